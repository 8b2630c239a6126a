// Opening, raising, moving and closing a window over others, each set against copying the
// pixels of the window's rectangle with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace toolkit;

constexpr int Left = 100, Top = 100, Width = 300, Height = 200;  // the window that is worked

void Quit() { ExitRequested = true; }

void StartScreen() {
  headless::Start();
  platform::SetQuitHandler(Quit);
  StartGraphics(gfx::Detect, 0);
}

Control* MakeWindow(int x, int y, int w, int h) {
  Control* c = CreateControl(Window);
  c->Text = "Window";
  c->X = WrapToInt16(x);
  c->Y = WrapToInt16(y);
  c->Width = WrapToInt16(w);
  c->Height = WrapToInt16(h);
  for (int i = 0; i < 4; ++i) {
    Control* b = CreateControl(Button);
    b->Text = "Button";
    b->X = WrapToInt16(10 + 60 * i);
    b->Y = 10;
  }
  return c;
}

// Two windows below the one that is worked, both overlapping it.
void OpenBackground() {
  OpenWindow(*MakeWindow(20, 40, 400, 300));
  OpenWindow(*MakeWindow(250, 200, 360, 260));
}

// One copy of the window's rectangle, row by row, as a grab or a put moves it.
void BM_MemcpyWindowRectangle(benchmark::State& state) {
  StartScreen();
  std::vector<std::uint8_t> copy(static_cast<std::size_t>((Width + 1) * (Height + 1)));
  for (auto _ : state) {
    for (int y = 0; y <= Height; ++y) {
      std::memcpy(&copy[static_cast<std::size_t>(y * (Width + 1))],
                  &platform::Video.Pixels[(Top + y) * 640 + Left], Width + 1);
    }
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyWindowRectangle);

void BM_OpenAndClose(benchmark::State& state) {
  StartScreen();
  OpenBackground();
  Control* w = MakeWindow(Left, Top, Width, Height);
  for (auto _ : state) {
    OpenWindow(*w);
    CloseWindow(*w);
  }
}
BENCHMARK(BM_OpenAndClose);

// Each half alone; the other half runs with the clock stopped.
void BM_Open(benchmark::State& state) {
  StartScreen();
  OpenBackground();
  Control* w = MakeWindow(Left, Top, Width, Height);
  for (auto _ : state) {
    OpenWindow(*w);
    state.PauseTiming();
    CloseWindow(*w);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Open);

void BM_Close(benchmark::State& state) {
  StartScreen();
  OpenBackground();
  Control* w = MakeWindow(Left, Top, Width, Height);
  for (auto _ : state) {
    state.PauseTiming();
    OpenWindow(*w);
    state.ResumeTiming();
    CloseWindow(*w);
  }
}
BENCHMARK(BM_Close);

// Two overlapping windows raised in turn: each raise lifts both and lays them back.
void BM_Raise(benchmark::State& state) {
  StartScreen();
  OpenBackground();
  Control* a = MakeWindow(Left, Top, Width, Height);
  Control* b = MakeWindow(Left + 50, Top + 40, Width, Height);
  OpenWindow(*a);
  OpenWindow(*b);
  bool first = true;
  for (auto _ : state) {
    OpenWindow(first ? *a : *b);
    first = !first;
  }
}
BENCHMARK(BM_Raise);

// A whole window drawn from its records, as an open or a resize draws it: four buttons, a
// number field, a one-of choice and a stretched canvas.
void BM_DrawWindow(benchmark::State& state) {
  StartScreen();
  Control* w = MakeWindow(Left, Top, Width, Height);
  Control* f = CreateControl(Field);
  f->Text = "Value";
  f->Y = 30;
  f->Fld.ValueType = RealField;
  f->Fld.RealValue = 4.4e-11L;
  Control* c = CreateControl(Choice);
  c->Text = "Use";
  c->Y = 50;
  AddItem("w0");
  AddItem("L3");
  c->List.OneOf = 1;
  c->List.Selection = 2;
  Control* canvas = CreateControl(Canvas);
  canvas->Y = 70;
  OpenWindow(*w);
  for (auto _ : state) DrawControl(*w);
}
BENCHMARK(BM_DrawWindow);

// Drags by the title bar through the event loop, 40 pixels each: the outline follows the
// pointer and the window moves once, at the release. Reported per move.
void BM_MoveEach(benchmark::State& state) {
  StartScreen();
  OpenBackground();
  Control* w = MakeWindow(Left, Top, Width, Height);
  OpenWindow(*w);
  constexpr int drags = 2000;
  int x = Left + 150;
  for (int i = 0; i < drags; ++i) {
    const int to = i % 2 == 0 ? x + 40 : x - 40;
    headless::Move(x, Top + 10);
    headless::Buttons(headless::Left);
    headless::Move(to, Top + 10);
    headless::Buttons(0);
    x = to;
  }
  headless::Call([] { ExitRequested = true; });
  headless::Key(0, 68);
  for (auto _ : state) RunEventLoop(*w);
  state.counters["per_move_us"] =
      benchmark::Counter(drags, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveEach)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
