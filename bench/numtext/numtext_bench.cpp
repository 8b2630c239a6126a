// Speed of the number text forms, each beside snprintf("%.14Le") of the same values (the
// round-trip text beside "%.16Le"), and of a design table line beside one snprintf of the
// same line.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "circuit/design.h"
#include "circuit/filetext.h"
#include "numtext/numtext.h"

namespace {

// Values like those of a design: 18 random significant digits, magnitudes from 10^lowest to
// 10^highest, both signs.
std::vector<long double> Values(int lowest, int highest) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> exponent(lowest, highest);
  std::vector<long double> values(1024);
  for (long double& v : values) {
    v = std::pow(10.0L, static_cast<long double>(exponent(random)));
    if (random() & 1) v = -v;
  }
  return values;
}

const std::vector<long double> Component = Values(-15, 15);
const std::vector<long double> Table = Values(-3, 5);  // the magnitudes of a table column

template <typename Form>
void Run(benchmark::State& state, const std::vector<long double>& values, Form form) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(form(values[i]));
    i = (i + 1) % values.size();
  }
}

// The anchor of every form: the C library's scientific text with 15 significant digits.
std::string LibraryText(long double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.14Le", x);
  return text;
}

void BM_ScientificText(benchmark::State& state) { Run(state, Component, numtext::ScientificText); }
void BM_ScientificSnprintf(benchmark::State& state) { Run(state, Component, LibraryText); }
void BM_NumberText(benchmark::State& state) { Run(state, Component, numtext::NumberText); }
void BM_NumberSnprintf(benchmark::State& state) { Run(state, Component, LibraryText); }
void BM_FixedText(benchmark::State& state) {
  Run(state, Table, [](long double x) { return numtext::FixedText(x, 7, 3); });
}
void BM_FixedSnprintf(benchmark::State& state) { Run(state, Table, LibraryText); }
// The 17-digit numbers of the CSV rows, written into a buffer as the rows are.
void BM_RoundTripText(benchmark::State& state) {
  char text[numtext::RoundTripTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numtext::WriteRoundTripText(Component[i], text));
    benchmark::ClobberMemory();
    i = (i + 1) % Component.size();
  }
}
void BM_RoundTripSnprintf(benchmark::State& state) {
  char text[numtext::RoundTripTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.16Le", Component[i]));
    benchmark::ClobberMemory();
    i = (i + 1) % Component.size();
  }
}
BENCHMARK(BM_RoundTripText);
BENCHMARK(BM_RoundTripSnprintf);
BENCHMARK(BM_ScientificText);
BENCHMARK(BM_ScientificSnprintf);
BENCHMARK(BM_NumberText);
BENCHMARK(BM_NumberSnprintf);
BENCHMARK(BM_FixedText);
BENCHMARK(BM_FixedSnprintf);

circuit::DesignValues TableDesign() {
  const circuit::DesignInputs inputs = circuit::StartDesignInputs;
  circuit::ComputeDesignRatios({1, 2, 3});
  circuit::DesignValues d{};
  circuit::Refusal refusal;
  circuit::ComputeDesignValues(inputs, d, refusal);
  return d;
}

void BM_DesignTableLine(benchmark::State& state) {
  const circuit::DesignValues d = TableDesign();
  for (auto _ : state) benchmark::DoNotOptimize(circuit::DesignTableLine({1, 2, 3}, d));
}
BENCHMARK(BM_DesignTableLine);

// The same line through one snprintf with the library's own rounding.
void BM_DesignTableLineSnprintf(benchmark::State& state) {
  const circuit::DesignValues d = TableDesign();
  char line[256];
  for (auto _ : state) {
    std::snprintf(line, sizeof line,
                  "Mode= %2d,%2d,%2d: L1=%7.5Lf mH L2=%7.3Lf mH L3=%7.3Lf mH C1=%6.1Lf pF"
                  " C2=%6.1Lf pF C3=%6.1Lf pF k12=%5.3Lf time: %7.2Lf us",
                  1, 2, 3, d.L1 * 1000, d.L2 * 1000, d.L3 * 1000, d.C1 / 1e-12L, d.C2 / 1e-12L,
                  d.C3 / 1e-12L, d.k12, circuit::TransferTime(d) / 1e-06L);
    benchmark::DoNotOptimize(std::string(line));
  }
}
BENCHMARK(BM_DesignTableLineSnprintf);

}  // namespace

BENCHMARK_MAIN();
