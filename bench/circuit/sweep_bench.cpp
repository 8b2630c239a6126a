// Speed of sweeps, side by side in one run: a 2000-point sweep of the (1,2,3) design on one
// thread and on every core (goal: a speed-up of at least 0.8 times the cores, up to 16), and a
// sweep's cost a point against one report of the same circuit in the process (goal: at most
// 3 times).
#include <benchmark/benchmark.h>

#include <thread>

#include "circuit/design.h"
#include "circuit/sweep.h"
#include "circuit/waveforms.h"

namespace {

using namespace circuit;

constexpr long SweepPoints = 2000;

CircuitParameters Design123() {
  ComputeDesignRatios({1, 2, 3});
  DesignValues design{};
  Refusal refusal;
  ComputeDesignValues(StartDesignInputs, design, refusal);
  return {0, design.L1, design.C1, 0, design.L2, design.C2, 0, design.L3, design.C3, design.k12,
          StartParameters.Vp};
}

SweepPlan Plan123() {
  SweepPlan plan{};
  plan.Kind = GridSweep;
  plan.Nominal = {Design123(), LinearCircuit};
  plan.Axes = 1;
  plan.Axis[0] = {SweepL1, 0.9L, 1.1L, SweepPoints};
  plan.Relative = true;
  SweepFault fault{};
  int axis = 0;
  Refusal refusal;
  PrepareSweep(plan, fault, axis, refusal);
  return plan;
}

// One report of the nominal circuit over the sweep's span: the cost a point is measured by.
void BM_Report123(benchmark::State& state) {
  const SweepPlan plan = Plan123();
  WaveformReport report{};
  Refusal refusal;
  for (auto _ : state) {
    if (!ComputeWaveformReport(plan.Nominal.P, plan.Nominal.G, plan.Span, report, refusal)) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(report);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Report123);

// The whole sweep on `jobs` threads (0: one per core), points as items: items per second over
// those of BM_Report123 is the cost a point in reports (on one job), and the two rows of jobs
// give the speed-up.
void BM_Sweep123(benchmark::State& state) {
  const SweepPlan plan = Plan123();
  const unsigned jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    SweepRun run;
    RunSweep(run, plan, jobs);
    benchmark::DoNotOptimize(run.Points.data());
  }
  state.SetItemsProcessed(state.iterations() * SweepPoints);
  state.counters["jobs"] = SweepJobs(jobs);
}
BENCHMARK(BM_Sweep123)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
