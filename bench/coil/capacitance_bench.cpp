// Speed of the capacitance solve: a 1000-turn resonator of 40 sections with its toroid over the
// floor, refined until converged, beside one dense LU with partial pivoting of the order of its
// finest mesh, the floor of any direct method. The solve must stay within twice that floor.
#include <benchmark/benchmark.h>

#include <cmath>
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

void Eliminate(double* __restrict row, const double* __restrict top, double factor,
               std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) row[j] -= factor * top[j];
}

// The textbook right-looking LU of a diagonally dominant matrix of the finest mesh's order.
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
  for (auto _ : state) {
    a = matrix;
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t best = k;
      for (std::size_t i = k + 1; i < n; ++i)
        if (std::fabs(a[i * n + k]) > std::fabs(a[best * n + k])) best = i;
      for (std::size_t j = 0; j < n && best != k; ++j) std::swap(a[k * n + j], a[best * n + j]);
      for (std::size_t i = k + 1; i < n; ++i) {
        const double factor = a[i * n + k] / a[k * n + k];
        a[i * n + k] = factor;
        Eliminate(&a[i * n + k + 1], &a[k * n + k + 1], factor, n - k - 1);
      }
    }
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["order"] = static_cast<double>(n);
}
BENCHMARK(BM_DenseLuOfTheSameOrder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
