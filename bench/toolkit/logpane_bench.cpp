// Speed of the message log: one line written onto a full page (each write turns the page),
// one line written onto a page with room for it (the usual write), and a full page drawn
// again, in a pane the size of the application's "Messages" window with a 50000-character
// ring.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "toolkit/control.h"
#include "toolkit/logpane.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace toolkit;

const std::string Line = "Pane line of forty characters, 0123456\r\n";
static_assert(sizeof "Pane line of forty characters, 0123456\r\n" == 41);

// A window like "Messages" (288 x 480 at the right edge) holding one pane, on top.
Control* MakeLog() {
  headless::Start();
  TopWindow = nullptr;
  BuildWindow = nullptr;
  StartGraphics(gfx::Detect, 0);
  LogBufferSize = 50000;
  Control* w = CreateControl(Window);
  w->X = 351;
  w->Width = 288;
  w->Height = 480;
  w->Text = "Messages";
  Control* pane = CreateControl(LogPane);
  OpenWindow(*w);
  return pane;
}

// Writes lines until the next character would turn the page.
void FillPage(Control& pane) {
  do {
    LogWrite(pane, Line);
  } while (pane.Pane.PenY + 12 <= pane.Height);
}

void BM_LogWriteLineOntoFullPage(benchmark::State& state) {
  Control& pane = *MakeLog();
  FillPage(pane);
  const std::int16_t fullPenY = pane.Pane.PenY;
  for (auto _ : state) {
    pane.Pane.PenY = fullPenY;  // the page is full again: the write turns it first
    LogWrite(pane, Line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWriteLineOntoFullPage);

// The pen goes back to the top line before the page would turn: the line is drawn over the
// text there, and the page is never cleared.
void BM_LogWriteLineOntoPage(benchmark::State& state) {
  Control& pane = *MakeLog();
  FillPage(pane);
  for (auto _ : state) {
    if (pane.Pane.PenY + 12 + 8 > pane.Height) pane.Pane.PenY = 0;
    LogWrite(pane, Line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWriteLineOntoPage);

void BM_FullPageRedraw(benchmark::State& state) {
  Control& pane = *MakeLog();
  FillPage(pane);
  std::int32_t drawn = 0;
  for (auto _ : state) {
    pane.Pane.DrawIndex = pane.Pane.TopIndex;
    pane.Pane.PenY = pane.Height;
    PageLimit = 1;
    LogWrite(pane, std::string());
    drawn = RingCount(pane, pane.Pane.TopIndex, pane.Pane.DrawIndex);
  }
  state.counters["characters"] = static_cast<double>(drawn);
}
BENCHMARK(BM_FullPageRedraw);

}  // namespace

BENCHMARK_MAIN();
