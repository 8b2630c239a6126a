// The cost of following the mouse: one move of the shown arrow (restore the block under it,
// save the new one, draw the arrow), and one poll of the mouse with no change.
#include <benchmark/benchmark.h>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "pointer/pointer.h"

namespace {

void IgnoreQuit() {}

void StartScreen() {
  platform::SetQuitHandler(IgnoreQuit);
  headless::Start();
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  pointer::StartPointer();
  gfx::SetFillStyle(gfx::XHatchFill, 3);
  gfx::Bar(0, 0, gfx::GetMaxX(), gfx::GetMaxY());
}

void BM_MoveShownPointer(benchmark::State& state) {
  StartScreen();
  pointer::ShowPointer();
  std::int16_t x = 100;
  for (auto _ : state) {
    x = x == 100 ? 101 : 100;
    pointer::MovePointer(x, 200);
    benchmark::DoNotOptimize(platform::Video.Pixels[200 * 640 + x]);
  }
}
BENCHMARK(BM_MoveShownPointer);

void BM_PollPointerNoChange(benchmark::State& state) {
  StartScreen();
  pointer::ShowPointer();
  headless::Idle(1 << 30);  // a scenario that never ends
  for (auto _ : state) {
    pointer::PollPointer();
    benchmark::DoNotOptimize(pointer::PointerButtons);
  }
}
BENCHMARK(BM_PollPointerNoChange);

}  // namespace

BENCHMARK_MAIN();
