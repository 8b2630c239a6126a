// Speed of the coil geometry: one primary-secondary coupling of 20 x 1500 filament pairs, the
// height search for a wanted k12 on the same pair and at the bounds of its work, the largest
// coupling summed, the turns for a wanted inductance; the distributed winding's modes beside a
// dense LU of the same order, the whole resonator with a toroid as the Coil window computes it,
// and the longest the window waits between two stop points of a resonator's solves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "circuit/coil.h"
#include "circuit/winding.h"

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

// The line's modes of n sections of a 1000-turn coil: the inductance matrix from the filaments,
// Cholesky, the symmetric product and Jacobi; the capacitances a grounded ladder's.
void BM_LineModes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const HelicalCoil coil{0.26L, 0.00076L, 1000, 0};
  std::vector<int> bounds;
  for (int k = 0; k <= n; ++k) bounds.push_back(k * 1000 / n);
  std::vector<long double> c(static_cast<std::size_t>(n * n), 0.0L);
  for (int i = 0; i < n; ++i) {
    c[static_cast<std::size_t>(i * n + i)] = 2e-12L;
    if (i + 1 < n) c[static_cast<std::size_t>(i * n + i + 1)] = -0.5e-12L;
    if (i > 0) c[static_cast<std::size_t>(i * n + i - 1)] = -0.5e-12L;
  }
  for (auto _ : state) {
    LineModes modes = LineNaturalModes(SectionInductances(coil, bounds, 1e5L), c, n);
    benchmark::DoNotOptimize(modes);
  }
}
BENCHMARK(BM_LineModes)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// The floor of a direct method of the same order: LU with partial pivoting, in long double.
void BM_DenseLu(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<long double> a0(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      a0[static_cast<std::size_t>(i * n + j)] =
          1.0L / (1 + std::fabs(static_cast<long double>(i - j)));
    }
  }
  for (auto _ : state) {
    std::vector<long double> a = a0;
    for (int k = 0; k < n; ++k) {
      int p = k;
      for (int i = k + 1; i < n; ++i) {
        if (std::fabs(a[static_cast<std::size_t>(i * n + k)]) >
            std::fabs(a[static_cast<std::size_t>(p * n + k)])) {
          p = i;
        }
      }
      for (int j = 0; j < n; ++j) {
        std::swap(a[static_cast<std::size_t>(k * n + j)], a[static_cast<std::size_t>(p * n + j)]);
      }
      for (int i = k + 1; i < n; ++i) {
        const long double f =
            a[static_cast<std::size_t>(i * n + k)] / a[static_cast<std::size_t>(k * n + k)];
        for (int j = k; j < n; ++j) {
          a[static_cast<std::size_t>(i * n + j)] -= f * a[static_cast<std::size_t>(k * n + j)];
        }
      }
    }
    benchmark::DoNotOptimize(a.data());
  }
}
BENCHMARK(BM_DenseLu)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// What the Coil window's Compute of a 1000-turn resonator under a 610 x 152 mm toroid takes:
// the solves, the search over the sections and the modes.
void BM_ResonatorWithToroid(benchmark::State& state) {
  Resonator r;
  r.coil = {0.26L, 0.00076L, 1000, 0.762L};
  r.top = {ToroidTopLoad, 0.61L, 0.152L, 0.076L};
  for (auto _ : state) {
    ResonatorModes modes;
    benchmark::DoNotOptimize(ResonatorNaturalModes(r, modes));
    state.counters["sections"] = modes.sections;
    state.counters["panels"] = static_cast<double>(modes.panels);
  }
}
BENCHMARK(BM_ResonatorWithToroid)->Iterations(1)->Unit(benchmark::kSecond);

// The longest the window waits for a look at its input: the longest stretch between two stop
// points of a bare 725-turn coil's solves at 128 sections, the largest the window runs.
std::chrono::steady_clock::time_point LastStop;
double LongestStretch = 0;

bool TimeStretch(std::size_t /*panels*/, long double /*share*/) {
  const auto now = std::chrono::steady_clock::now();
  LongestStretch = std::max(LongestStretch, std::chrono::duration<double>(now - LastStop).count());
  LastStop = now;
  return true;
}

void BM_LongestStretchBetweenStopPoints(benchmark::State& state) {
  Resonator r;
  r.coil = {0.578L, 0.002053L, 725, 1.6L};
  r.sections = 128;
  for (auto _ : state) {
    ResonatorModes modes;
    LongestStretch = 0;
    LastStop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ResonatorNaturalModes(r, modes, TimeStretch));
    state.counters["panels"] = static_cast<double>(modes.panels);
  }
  state.counters["longest_s"] = LongestStretch;
}
BENCHMARK(BM_LongestStretchBetweenStopPoints)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
