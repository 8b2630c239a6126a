// Benchmarks of the "Waveforms" canvas: the picture of six traces drawn from samples already
// computed (a redraw, as after "Show" or a raise of the window), the whole canvas drawn
// after a parameter changed, which samples the circuit again first, and beside it a step of a
// view of as many samples, which samples the view again from the run's exact state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/messages.h"
#include "app/options.h"
#include "app/parameter_window.h"
#include "app/waveform_plot.h"
#include "app/waveforms.h"
#include "circuit/waveforms.h"
#include "gfx/graph.h"
#include "platform/headless.h"
#include "toolkit/draw.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using toolkit::Control;

// The canvas interior at the window's start size.
constexpr int Width = 609, Height = 372;

void StartScreen() {
  headless::Start();
  toolkit::StartGraphics(gfx::Detect, 0);
}

// The start circuit over its automatic span, at the automatic count (321 samples) and at the
// most the "Samples" Field holds.
void BM_DrawSixTraces(benchmark::State& state) {
  StartScreen();
  const circuit::CircuitParameters p = circuit::StartParameters;
  circuit::WaveformSpan span{};
  circuit::Refusal refusal;
  circuit::AutomaticWaveformSpan(p, app::WindowSampleLimit, span, refusal);
  std::vector<circuit::WaveformSample> samples;
  if (!circuit::SampleWaveforms(p, span.Span, state.range(0), samples, refusal)) {
    state.SkipWithError("refused");
    return;
  }
  gfx::SetViewPort(16, 93, 16 + Width - 1, 93 + Height - 1, true);
  for (auto _ : state) {
    gfx::SetFillStyle(gfx::SolidFill, 15);
    gfx::Bar(0, 0, Width - 1, Height - 1);
    gfx::SetColor(0);
    app::DrawWaveformPlot({&samples, span.Span, app::AllResponsesShown}, Width, Height);
  }
  state.counters["samples"] = static_cast<double>(samples.size());
}
BENCHMARK(BM_DrawSixTraces)->Arg(321)->Arg(32767)->Unit(benchmark::kMicrosecond);

// The canvas drawn by the toolkit, as the window draws it, each time after Vp has changed.
void BM_CanvasAfterAnEdit(benchmark::State& state) {
  StartScreen();
  toolkit::LogBufferSize = app::MessageLogSize;
  app::BuildRecords();
  app::OpenWaveformsWindow();
  app::SamplesField->Fld.IntValue = static_cast<std::int16_t>(state.range(0));
  long double vp = 10000.0L;
  for (auto _ : state) {
    vp += 1.0L;
    app::VpField->Fld.RealValue = vp;
    toolkit::UseClientArea(*app::WaveformsWindow);
    toolkit::DrawControl(*app::WaveformCanvas);
  }
}
BENCHMARK(BM_CanvasAfterAnEdit)->Arg(321)->Arg(32767)->Unit(benchmark::kMicrosecond);

// A span of 3000 us at 32767 samples, typed, as a user types them; a view of half of it needs
// more than 32767 samples for the fastest mode, so it is drawn with 32767 as well.
void StartLongSpan() {
  StartScreen();
  toolkit::LogBufferSize = app::MessageLogSize;
  app::BuildRecords();
  app::OpenWaveformsWindow();
  app::SpanField->Fld.RealValue = 3000;
  app::SpanField->Action(*app::SpanField);
  app::SamplesField->Fld.IntValue = 32767;
  app::SamplesField->Action(*app::SamplesField);
}

// The first drawing of 32767 samples of the span: after an edit of Vp.
void BM_FirstDrawingOfTheSpan(benchmark::State& state) {
  StartLongSpan();
  long double vp = 10000.0L;
  for (auto _ : state) {
    vp += 1.0L;
    app::VpField->Fld.RealValue = vp;
    toolkit::UseClientArea(*app::WaveformsWindow);
    toolkit::DrawControl(*app::WaveformCanvas);
  }
}
BENCHMARK(BM_FirstDrawingOfTheSpan)->Unit(benchmark::kMillisecond);

// ">" and "<" in turn on a view of half the span: 32767 samples from the run's exact state,
// the picture, the view's Fields and the readout drawn again.
void BM_StepOfAView(benchmark::State& state) {
  StartLongSpan();
  app::ViewWidthField->Fld.RealValue = 1500;
  app::ViewWidthField->Action(*app::ViewWidthField);
  bool on = true;
  for (auto _ : state) {
    Control& button = on ? *app::StepOnButton : *app::StepBackButton;
    button.Action(button);
    on = !on;
  }
}
BENCHMARK(BM_StepOfAView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
