// Speed of the transforms, one design, the number text forms and the design-table line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "circuit/design.h"
#include "circuit/filetext.h"
#include "circuit/transforms.h"
#include "toolkit/numtext.h"

namespace {

using namespace circuit;

const CircuitParameters Defaults = {0.1L,  0.0001L, 1e-8L,   10.0L, 0.001L, 1e-10L,
                                    100.0L, 0.0217L, 4.4e-11L, 0.5L, 10000.0L};
const DesignInputs DesignDefaults = {ScaleByL3, 200000.0L, UnitHertz, 1e-08L, 4.4e-11L, 0.0217L};

void BM_ComputeTransforms(benchmark::State& state) {
  std::string reason;
  for (auto _ : state) {
    FillCircuitValues(Defaults);
    benchmark::DoNotOptimize(ComputeTransforms(1000.0L, reason));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeTransforms);

void BM_OneDesign(benchmark::State& state) {
  std::string reason;
  DesignValues d{};
  for (auto _ : state) {
    ComputeDesignRatios({1, 2, 3});
    benchmark::DoNotOptimize(ComputeDesignValues(DesignDefaults, d, reason));
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_OneDesign);

// Values that exercise both paths of NumberText and the carry of the scientific form.
const long double Samples[] = {1.0L / 3.0L, 1.55180705167895e6L, 4.4e-11L,
                               9.999999999999995L, 123456.75L, -2.5e-12L};

template <std::string (*Form)(long double)>
void BM_Text(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Form(Samples[i]));
    i = (i + 1) % std::size(Samples);
  }
}
BENCHMARK(BM_Text<toolkit::ScientificText>)->Name("BM_ScientificText");
BENCHMARK(BM_Text<toolkit::NumberText>)->Name("BM_NumberText");

void BM_FixedText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(toolkit::FixedText(Samples[i] * 1000, 7, 3));
    i = (i + 1) % std::size(Samples);
  }
}
BENCHMARK(BM_FixedText);

void BM_IntegerText(benchmark::State& state) {
  std::int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(toolkit::IntegerText(n, 2));
    n = (n + 7) % 1000;
  }
}
BENCHMARK(BM_IntegerText);

DesignValues TableDesign() {
  ComputeDesignRatios({1, 2, 3});
  DesignValues d{};
  std::string reason;
  ComputeDesignValues(DesignDefaults, d, reason);
  return d;
}

void BM_DesignTableLine(benchmark::State& state) {
  const DesignValues d = TableDesign();
  for (auto _ : state) benchmark::DoNotOptimize(DesignTableLine({1, 2, 3}, d));
}
BENCHMARK(BM_DesignTableLine);

// Baseline: the same line through one snprintf with the library's own rounding, which is
// not the table's rounding; it shows what the exact digit stages cost.
void BM_DesignTableLineSnprintf(benchmark::State& state) {
  const DesignValues d = TableDesign();
  char line[256];
  for (auto _ : state) {
    std::snprintf(line, sizeof line,
                  "Mode= %2d,%2d,%2d: L1=%7.5Lf mH L2=%7.3Lf mH L3=%7.3Lf mH C1=%6.1Lf pF"
                  " C2=%6.1Lf pF C3=%6.1Lf pF k12=%5.3Lf time: %7.2Lf us",
                  1, 2, 3, d.L1 * 1000, d.L2 * 1000, d.L3 * 1000, d.C1 / 1e-12L, d.C2 / 1e-12L,
                  d.C3 / 1e-12L, d.k12, Pi / d.w0 / 1e-06L);
    benchmark::DoNotOptimize(std::string(line));
  }
}
BENCHMARK(BM_DesignTableLineSnprintf);

}  // namespace

BENCHMARK_MAIN();
