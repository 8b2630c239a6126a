// Speed of the capacitance solve: a 1000-turn resonator of 40 sections with its toroid over the
// floor, refined until converged, beside its dense LU with partial pivoting alone at the order of
// its finest mesh, the floor of any direct method. The solve must stay within twice that floor.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "circuit/capacitance.h"

namespace {

using namespace circuit;

// 1000 turns of 0.75 mm wire close wound on a 260 mm form: 0.762 m of winding.
CapacitanceModel Resonator() {
  CapacitanceModel model;
  model.winding.radius = 0.1305L;
  for (int i = 0; i <= 40; ++i) model.winding.nodes.push_back(0.762L * i / 40);
  model.conductors.push_back({ToroidConductor, 0.229L, 0.076L, 0.912L, 0});
  return model;
}

std::size_t FinestPanels() {
  static const std::size_t panels = SolveCapacitance(Resonator()).panels.size();
  return panels;
}

void BM_ResonatorWithToroid(benchmark::State& state) {
  const CapacitanceModel model = Resonator();
  CapacitanceSolution solution;
  for (auto _ : state) {
    solution = SolveCapacitance(model);
    benchmark::DoNotOptimize(solution.matrix.data());
  }
  state.counters["panels"] = static_cast<double>(solution.panels.size());
  state.counters["converged"] = solution.converged ? 1 : 0;
}
BENCHMARK(BM_ResonatorWithToroid)->Unit(benchmark::kMillisecond);

// The solve's own LU alone, of a diagonally dominant matrix of the finest mesh's order.
void BM_DenseLuOfTheSameOrder(benchmark::State& state) {
  const std::size_t n = FinestPanels();
  std::vector<double> matrix(n * n);
  std::uint32_t seed = 12345;
  for (double& x : matrix) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<double>(seed) / 4294967296.0;
  }
  for (std::size_t i = 0; i < n; ++i) matrix[i * n + i] += static_cast<double>(n);
  std::vector<double> a;
  std::vector<std::size_t> pivot;
  for (auto _ : state) {
    a = matrix;
    FactorDense(a, n, pivot);
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["order"] = static_cast<double>(n);
}
BENCHMARK(BM_DenseLuOfTheSameOrder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
