// The SVG of a 32767-sample picture beside the CSV of the same samples, the two texts that
// "Save picture" and "Save waveforms" write (into memory here, so the disk does not count).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/io/csv.h"
#include "app/waveform_picture.h"
#include "app/waveform_plot.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"
#include "platform/pc.h"

namespace {

constexpr long Samples = 32767;
constexpr int Width = 609, Height = 296;  // the canvas interior at the window's start size

// The span is kept beside the rows because a row's time is not looked up in it: BM_Csv works it
// out from the span, the row's index and the row count.
struct Run {
  long double Span = 0;
  std::vector<circuit::WaveformSample> Rows;
};

// Computed on the first call and kept in a static, so both benchmarks read the same samples. Each
// calls this before its timing loop, which leaves the sampling out of the measured time.
const Run& StartRun() {
  static Run run;
  if (run.Rows.empty()) {
    circuit::WaveformSpan span{};
    circuit::Refusal refusal;
    // The span has to come first, since the sampling below runs over it.
    circuit::AutomaticWaveformSpan(circuit::StartParameters, Samples, span, refusal);
    run.Span = span.Span;
    circuit::SampleWaveforms(circuit::StartParameters, run.Span, Samples, run.Rows, refusal);
  }
  return run;
}

void BM_Csv(benchmark::State& state) {
  const Run& run = StartRun();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Built anew in every iteration, so the growth of the string is part of the measured time.
    std::string text = std::string(app::WaveformCsvHeader) + "\r\n";
    char row[app::WaveformCsvRowSize];
    for (std::size_t i = 0; i < run.Rows.size(); ++i) {
      // The writer's result is the count of characters to append, so one buffer serves every row
      // and nothing left from a longer row gets in.
      text.append(row, app::WriteWaveformCsvRow(app::SampleTime(run.Span, i, run.Rows.size()),
                                                run.Rows[i], row));
      text += "\r\n";
    }
    // Assigned, not summed: the counter gives the size of one text, whatever the number of
    // iterations.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond);

void BM_Svg(benchmark::State& state) {
  const Run& run = StartRun();
  const platform::Rgb palette[16] = {{0, 0, 0},       {0, 0, 170},    {0, 170, 0},
                                     {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
                                     {170, 85, 0},    {170, 170, 170}, {85, 85, 85},
                                     {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                     {255, 85, 85},   {255, 85, 255}, {255, 255, 85},
                                     {255, 255, 255}};
  const app::PlotColours colours{palette, 15, 0, 15};
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The plot takes the samples by pointer; they stay in the static run, so no iteration copies
    // them here.
    const std::string svg = app::WaveformSvg({&run.Rows, run.Span, app::AllResponsesShown},
                                             Width, Height, 1, colours);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Svg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
