// Speed of the waveform engine: samples per second against a plain 6x6 matrix-vector loop, the
// automatic span, the report and the modes (ngspice_bench sets the whole program beside
// ngspice).
#include <benchmark/benchmark.h>

#include <vector>

#include "circuit/waveforms.h"

namespace {

using namespace circuit;

constexpr const CircuitParameters& StartValues = StartParameters;

// The whole sampling, the step's exponential included, for the window's largest count.
void BM_SampleWaveforms(benchmark::State& state) {
  const long samples = state.range(0);
  std::vector<WaveformSample> out;
  circuit::Refusal refusal;
  for (auto _ : state) {
    if (!SampleWaveforms(StartValues, 2e-5L, samples, out, refusal))
      state.SkipWithError("refused");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (samples + 1));
}
BENCHMARK(BM_SampleWaveforms)->Arg(32767);

// The limit: x(i+1) = Φ·x(i) stored sample by sample, with nothing else. Goal: the engine's
// time per sample at most 1.5 times this.
void BM_MatrixVectorLoop(benchmark::State& state) {
  const long samples = state.range(0);
  long double phi[6][6];
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) phi[i][j] = (i == j ? 0.999L : 0) + (i + j == 5 ? 1e-3L : 0);
  }
  std::vector<WaveformSample> out(static_cast<std::size_t>(samples) + 1);
  for (auto _ : state) {
    long double x[6] = {0, 0, 0, 10000, 0, 0};
    for (WaveformSample& s : out) {
      long double next[6];
      for (int i = 0; i < 6; ++i) {
        s.Value[i] = x[i];
        long double sum = 0;
        for (int j = 0; j < 6; ++j) sum += phi[i][j] * x[j];
        next[i] = sum;
      }
      for (int i = 0; i < 6; ++i) x[i] = next[i];
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (samples + 1));
}
BENCHMARK(BM_MatrixVectorLoop)->Arg(32767);

// What the window does on opening and after each change of the circuit: the roots of D(s) and
// the search for the first transfer, which the start values reach at 26.4 us.
void BM_AutomaticWaveformSpan(benchmark::State& state) {
  WaveformSpan span{};
  circuit::Refusal refusal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AutomaticWaveformSpan(StartValues, 32767, span, refusal));
    benchmark::DoNotOptimize(span);
  }
}
BENCHMARK(BM_AutomaticWaveformSpan)->Unit(benchmark::kMicrosecond);

// The longest searches, which find no transfer: an uncoupled resonator over 200 periods of the
// lowest mode (32200 steps), and with a secondary 33 times faster than the primary over the
// most steps, 250000. Goal: well below the 1 s that the window may take without progress.
void BM_AutomaticSpanWithoutTransfer(benchmark::State& state) {
  CircuitParameters p = StartValues;
  p.k12 = 0;
  if (state.range(0) != 0) p.C2 = 1e-12L;
  WaveformSpan span{};
  circuit::Refusal refusal;
  for (auto _ : state) {
    if (!AutomaticWaveformSpan(p, 32767, span, refusal) || !span.TransferMissing) {
      state.SkipWithError("a transfer was found");
    }
    benchmark::DoNotOptimize(span);
  }
}
BENCHMARK(BM_AutomaticSpanWithoutTransfer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Report": the start values over 100 us (2400 steps of the grid), and over about the longest
// span it takes, 12500 periods of the fastest mode (500000 steps; the grid counts the periods
// by the root's modulus, a hair above its frequency, so one period less). Goal: the longest
// below 1 s.
void BM_WaveformReport(benchmark::State& state) {
  const long double span = state.range(0) != 0 ? 12499 / 599254.136883954906L : 100e-6L;
  WaveformReport report{};
  circuit::Refusal refusal;
  for (auto _ : state) {
    if (!ComputeWaveformReport(StartValues, span, report, refusal)) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_WaveformReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The circuit as it runs beside the linear circuit, side by side: the start values over 100 us
// at SamplesPerPeriod samples a period of the fastest mode (3796 samples), without a gap
// (Arg 0, the linear circuit's path) and with a 10 V arc that never quenches (Arg 1: a zero of
// Il1 every half period of the primary's ringing, 120 of them). Goal: the arc at most 3 times
// the linear circuit.
GapAndStreamer BenchGap(long arg) {
  GapAndStreamer g = LinearCircuit;
  if (arg != 0) g.ArcVoltage = 10;
  return g;
}

void BM_SamplesWithArc(benchmark::State& state) {
  const GapAndStreamer g = BenchGap(state.range(0));
  const long double span = 100e-6L;
  long samples = 0;
  circuit::Refusal refusal;
  if (!SamplesForSpan(StartValues, g, span, samples, refusal)) state.SkipWithError("refused");
  std::vector<WaveformSample> out;
  for (auto _ : state) {
    if (!SampleWaveforms(StartValues, g, span, samples, out, refusal)) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (samples + 1));
}
BENCHMARK(BM_SamplesWithArc)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The report of the same span with its balance and ratings, by the engine with and without
// the arc, beside the linear circuit's report (Arg 2), which has neither.
void BM_ReportWithArc(benchmark::State& state) {
  const GapAndStreamer g = BenchGap(state.range(0) == 1);
  WaveformReport report{};
  circuit::Refusal refusal;
  for (auto _ : state) {
    const bool done = state.range(0) == 2
                          ? ComputeWaveformReport(StartValues, 100e-6L, report, refusal)
                          : ComputeWaveformReport(StartValues, g, 100e-6L, report, refusal);
    if (!done) state.SkipWithError("refused");
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ReportWithArc)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The automatic span of the circuit as it runs: the first transfer of the run with the arc
// and the notch quench. Goal: within a few times the linear circuit's (BM_AutomaticWaveformSpan).
void BM_AutomaticSpanWithArc(benchmark::State& state) {
  GapAndStreamer g = BenchGap(1);
  g.Quench = QuenchAtNotch;
  WaveformSpan span{};
  circuit::Refusal refusal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AutomaticWaveformSpan(StartValues, g, 32767, span, refusal));
    benchmark::DoNotOptimize(span);
  }
}
BENCHMARK(BM_AutomaticSpanWithArc)->Unit(benchmark::kMicrosecond);

void BM_CircuitModes(benchmark::State& state) {
  CircuitModes modes{};
  circuit::Refusal refusal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeCircuitModes(StartValues, modes, refusal));
    benchmark::DoNotOptimize(modes);
  }
}
BENCHMARK(BM_CircuitModes);

}  // namespace
