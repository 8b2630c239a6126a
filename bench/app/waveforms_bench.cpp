// Benchmarks of the "Waveforms" canvas: the picture of six traces drawn from samples already
// computed (a redraw, as after "Show" or a raise of the window), and the whole canvas drawn
// after a parameter changed, which samples the circuit again first.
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

}  // namespace

BENCHMARK_MAIN();
