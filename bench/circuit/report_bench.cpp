// What `korvane report` computes on a design, in process: the automatic span and the report
// over it, for the lossless design of modes 1, 2, 3 (the design window's start inputs) without
// a gap (Arg 0) and with a 100 V arc quenched at the notch (Arg 1). Goal: both well below the
// millisecond that keeps the whole command within 1.5 times `korvane --version`
// (bench/app/run_report_bench.sh sets the two side by side).
#include <benchmark/benchmark.h>

#include "circuit/waveforms.h"

namespace {

using namespace circuit;

// The values file of run_report_bench.sh, at the command line's Vp.
constexpr CircuitParameters Design = {0,     1.75046666666667e-4L, 1e-8L,   0,
                                      1.80833333333333e-2L, 9.38666666666667e-11L,
                                      0,     2.17e-2L,             4.4e-11L, 0.674199862463242L,
                                      StartParameters.Vp};

GapAndStreamer DesignGap(long arg) {
  GapAndStreamer g = LinearCircuit;
  if (arg != 0) {
    g.ArcVoltage = 100;
    g.Quench = QuenchAtNotch;
  }
  return g;
}

// The roots are kept for the latest circuit asked (roots.cpp): Vp alternates between two
// values so that each round finds them once, as one command does.
void BM_ReportCommand(benchmark::State& state) {
  const GapAndStreamer g = DesignGap(state.range(0));
  WaveformSpan span{};
  WaveformReport report{};
  Refusal refusal;
  CircuitParameters p = Design;
  for (auto _ : state) {
    p.Vp = p.Vp == Design.Vp ? Design.Vp / 2 : Design.Vp;
    if (!AutomaticWaveformSpan(p, g, MaxWaveformSamples, span, refusal) ||
        !ComputeWaveformReport(p, g, span.Span, report, refusal)) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ReportCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The two parts of it apart (the roots found once for all rounds).
void BM_ReportCommandSpan(benchmark::State& state) {
  const GapAndStreamer g = DesignGap(state.range(0));
  WaveformSpan span{};
  Refusal refusal;
  for (auto _ : state) {
    if (!AutomaticWaveformSpan(Design, g, MaxWaveformSamples, span, refusal)) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(span);
  }
}
BENCHMARK(BM_ReportCommandSpan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReportCommandReport(benchmark::State& state) {
  const GapAndStreamer g = DesignGap(state.range(0));
  WaveformSpan span{};
  WaveformReport report{};
  Refusal refusal;
  if (!AutomaticWaveformSpan(Design, g, MaxWaveformSamples, span, refusal)) {
    state.SkipWithError("refused");
  }
  for (auto _ : state) {
    if (!ComputeWaveformReport(Design, g, span.Span, report, refusal)) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ReportCommandReport)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
