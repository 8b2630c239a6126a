// Speed of the coil geometry: one primary-secondary coupling of 20 x 1500 filament pairs, the
// height search for a wanted k12 on the same pair and at the bounds of its work, the largest
// coupling summed, and the turns for a wanted inductance.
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

// The largest searches the height search takes: a flat primary over a secondary of 6000 turns
// (near the bound on pairs), for a k12 in the range and for one far below it; and a helix so tall
// that the lattice of heights is near its bound. Each must stay under a second.
const Primary BoundFlat{FlatSpiral, 0.24L, 0.006L, 20, 0.012L, 0.0L};
const HelicalCoil FineSecondary{0.16L, 0.0002L, 6000, 0.0L};
const Primary TallHelix{HelicalPrimary, 0.24L, 0.006L, 2, 190.0L, 0.0L};

void BM_HeightSearchAtItsBound(benchmark::State& state) {
  const Primary& primary = state.range(0) == 2 ? TallHelix : BoundFlat;
  Refusal refusal;
  if (!CheckHeightSearch(primary, FineSecondary, refusal)) state.SkipWithError("refused");
  const long double wanted = state.range(0) == 1 ? 1e-9L : 0.1L;
  for (auto _ : state) {
    HeightSearch found = FindHeightForCoupling(primary, FineSecondary, wanted);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_HeightSearchAtItsBound)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The largest coupling summed at one height: a 1000-turn helix over 4000 turns, 4e6 pairs.
void BM_CouplingOfTheMostPairs(benchmark::State& state) {
  const Primary helix{HelicalPrimary, 0.24L, 0.006L, 1000, 0.1L, 0.0L};
  const HelicalCoil secondary{0.16L, 0.001L, 4000, 0.0L};
  for (auto _ : state) benchmark::DoNotOptimize(CouplingCoefficient(helix, secondary));
}
BENCHMARK(BM_CouplingOfTheMostPairs)->Unit(benchmark::kMillisecond);

void BM_TurnsForInductance(benchmark::State& state) {
  const HelicalCoil form{0.16L, 0.0004L, 0, 0};
  long double turns = 0;
  Refusal refusal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TurnsForInductance(form, 18.08e-3L, turns, refusal));
    benchmark::DoNotOptimize(turns);
  }
}
BENCHMARK(BM_TurnsForInductance)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
