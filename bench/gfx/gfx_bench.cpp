// The bulk operations of the graphics device against memset / memcpy of the same bytes: a
// window-sized Bar, a full-screen fill, a 640 x 60 strip saved and put back (the toolkit's
// saved backgrounds), and a log pane's worth of text in both fonts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

void Start() {
  platform::Host host{};
  host.Display = platform::Vga16;
  platform::InstallHost(host);
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
}

std::uint8_t* Pixels() { return platform::Video.Pixels; }

// A 300 x 200 window face.
void BM_BarSolid300x200(benchmark::State& state) {
  Start();
  gfx::SetFillStyle(gfx::SolidFill, 7);
  for (auto _ : state) {
    gfx::Bar(100, 100, 399, 299);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 300 * 200);
}
BENCHMARK(BM_BarSolid300x200);

void BM_MemsetRows300x200(benchmark::State& state) {
  for (auto _ : state) {
    for (int y = 100; y < 300; ++y) std::memset(Pixels() + y * 640 + 100, 7, 300);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 300 * 200);
}
BENCHMARK(BM_MemsetRows300x200);

// The desktop: the whole screen in the cross-hatch, and solid.
void BM_FullScreenXHatch(benchmark::State& state) {
  Start();
  gfx::SetFillStyle(gfx::XHatchFill, 3);
  for (auto _ : state) {
    gfx::Bar(0, 0, 639, 479);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FullScreenXHatch);

void BM_FullScreenSolid(benchmark::State& state) {
  Start();
  gfx::SetFillStyle(gfx::SolidFill, 3);
  for (auto _ : state) {
    gfx::Bar(0, 0, 639, 479);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FullScreenSolid);

void BM_MemsetFullScreen(benchmark::State& state) {
  for (auto _ : state) {
    std::memset(Pixels(), 3, 640 * 480);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_MemsetFullScreen);

// One strip of a saved background: grabbed and put back.
void BM_GetImageStrip640x60(benchmark::State& state) {
  Start();
  std::vector<std::uint8_t> block(gfx::ImageSize(0, 0, 639, 59));
  for (auto _ : state) {
    gfx::GetImage(0, 200, 639, 259, block.data());
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 60);
}
BENCHMARK(BM_GetImageStrip640x60);

void BM_PutImageStrip640x60(benchmark::State& state) {
  Start();
  std::vector<std::uint8_t> block(gfx::ImageSize(0, 0, 639, 59));
  gfx::GetImage(0, 200, 639, 259, block.data());
  for (auto _ : state) {
    gfx::PutImage(0, 200, block.data(), gfx::CopyPut);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 60);
}
BENCHMARK(BM_PutImageStrip640x60);

void BM_MemcpyStrip640x60(benchmark::State& state) {
  std::vector<std::uint8_t> block(640 * 60);
  for (auto _ : state) {
    std::memcpy(block.data(), Pixels() + 200 * 640, block.size());
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 60);
}
BENCHMARK(BM_MemcpyStrip640x60);

// A page of text: 30 lines of 70 characters, in the 8 x 8 font and in the log pane's font.
const std::string Line = "Saved kvr.kvr  f0 = 1.234567890123456789E+0005 Hz  L2 = 45.6 mH  ok";

void TextPage(benchmark::State& state, std::uint16_t font, std::uint16_t size) {
  Start();
  gfx::SetColor(0);
  gfx::SetTextStyle(font, gfx::HorizDir, size);
  for (auto _ : state) {
    for (int line = 0; line < 30; ++line) gfx::OutTextXY(3, std::int16_t(line * 8), Line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 30 * std::int64_t(Line.size()));
}

void BM_TextPageDefaultFont(benchmark::State& state) { TextPage(state, gfx::DefaultFont, 1); }
BENCHMARK(BM_TextPageDefaultFont);

void BM_TextPageSmallFont(benchmark::State& state) { TextPage(state, gfx::SmallFont, 4); }
BENCHMARK(BM_TextPageSmallFont);

// The same rows of the screen written with memset, as a floor for the text.
void BM_MemsetTextRows(benchmark::State& state) {
  for (auto _ : state) {
    for (int y = 0; y < 240; ++y) std::memset(Pixels() + y * 640 + 3, 0, Line.size() * 8);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 30 * std::int64_t(Line.size()));
}
BENCHMARK(BM_MemsetTextRows);

}  // namespace
