// Speed of the coil geometry: one primary-secondary coupling of 20 x 1500 filament pairs, the
// height search for a wanted k12 on the same pair, and the turns for a wanted inductance.
#include <benchmark/benchmark.h>

#include <string>

#include "circuit/coil.h"

namespace {

using namespace circuit;

const Primary FlatPrimary{FlatSpiral, 0.24L, 0.006L, 20, 0.012L, 0.0L};
const HelicalCoil Secondary{0.16L, 0.0004L, 1500, 0.0L};

void BM_Coupling20x1500(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MutualInductance(FlatPrimary, Secondary));
  state.counters["pairs/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 20 * 1500, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Coupling20x1500)->Unit(benchmark::kMillisecond);

void BM_HeightForCoupling(benchmark::State& state) {
  for (auto _ : state) {
    HeightSearch found = FindHeightForCoupling(FlatPrimary, Secondary, 0.1L);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_HeightForCoupling)->Unit(benchmark::kMillisecond);

void BM_TurnsForInductance(benchmark::State& state) {
  const HelicalCoil form{0.16L, 0.0004L, 0, 0};
  long double turns = 0;
  std::string reason;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TurnsForInductance(form, 18.08e-3L, turns, reason));
    benchmark::DoNotOptimize(turns);
  }
}
BENCHMARK(BM_TurnsForInductance)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
