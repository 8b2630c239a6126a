// Speed of the transforms, one design, the circuit's roots (the polynomial's, and the state
// matrix's eigenvalues with the streamer and with the primary open) and the integer text form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "circuit/design.h"
#include "circuit/filetext.h"
#include "circuit/roots.h"
#include "circuit/transforms.h"
#include "numtext/numtext.h"

namespace {

using namespace circuit;

const CircuitParameters Defaults = {0.1L,  0.0001L, 1e-8L,   10.0L, 0.001L, 1e-10L,
                                    100.0L, 0.0217L, 4.4e-11L, 0.5L, 10000.0L};
const DesignInputs DesignDefaults = {ScaleByL3, 200000.0L, UnitHertz, 1e-08L, 4.4e-11L, 0.0217L};

void BM_ComputeTransforms(benchmark::State& state) {
  circuit::Refusal refusal;
  for (auto _ : state) {
    FillCircuitValues(Defaults);
    benchmark::DoNotOptimize(ComputeTransforms(1000.0L, refusal));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeTransforms);

void BM_OneDesign(benchmark::State& state) {
  Refusal reason;
  DesignValues d{};
  for (auto _ : state) {
    ComputeDesignRatios({1, 2, 3});
    benchmark::DoNotOptimize(ComputeDesignValues(DesignDefaults, d, reason));
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_OneDesign);

// Arg 0: the six roots of D(s); 1: the seven eigenvalues with a 3 pF streamer through 220 kohm;
// 2: the five with the primary open.
void BM_CircuitRoots(benchmark::State& state) {
  GapAndStreamer g = LinearCircuit;
  if (state.range(0) > 0) g.StreamerC = 3e-12L;
  Refusal refusal;
  CircuitRoots roots{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(state.range(0) == 2 ? FindOpenPrimaryRoots(Defaults, g, roots, refusal)
                                                 : FindCircuitRoots(Defaults, g, roots, refusal));
    benchmark::DoNotOptimize(roots);
  }
}
BENCHMARK(BM_CircuitRoots)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_IntegerText(benchmark::State& state) {
  std::int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numtext::IntegerText(n, 2));
    n = (n + 7) % 1000;
  }
}
BENCHMARK(BM_IntegerText);

}  // namespace

BENCHMARK_MAIN();
