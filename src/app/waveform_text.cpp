// CSV rows, logged values and the transfer report of the circuit's waveforms.
#include "app/waveform_text.h"

#include <cmath>
#include <cstdio>

#include "app/waveform_plot.h"
#include "numtext/numtext.h"

namespace app {

using circuit::WaveformResponse;
using circuit::WaveformSample;
using numtext::NumberText;

namespace {

// Turns computed waveform samples and the circuit's energy report into strings, leaving the
// writing and logging to the caller. Times come in as seconds: the CSV rows keep them so, while
// the log lines divide by Microsecond. The CSV path builds each row from a sample time and the
// responses in PlotOrder, and the logged values walk the same order, so both depend on that table.
constexpr long double Microsecond = 1e-06L;

// Positions 0 to 2 of PlotOrder must be the voltages and the later ones the currents; reordering
// the table without this test would mislabel units.
const char* UnitOf(int plotIndex) { return plotIndex < 3 ? " V" : " A"; }

}  // namespace

std::string UnderResolvedText(long samples) {
  return "The fastest mode is drawn under-resolved: " + std::to_string(samples) +
         " samples give fewer than " + NumberText(circuit::SamplesPerPeriod) +
         " a period of it.";
}

std::string NoTransferText(const circuit::WaveformSpan& span) {
  return "The first transfer to the resonator was not found within " +
         NumberText(span.SearchedSpan / Microsecond) +
         " us: the span is two periods of the lowest mode.";
}

std::string CsvNumber(long double x) {
  char text[40];
  // One digit before the point and 16 after it make the 17 significant digits; snprintf cuts off
  // anything beyond the buffer.
  std::snprintf(text, sizeof text, "%.16Le", x);
  return text;
}

long double SampleTime(long double span, std::size_t i, std::size_t rows) {
  // With one row the divisor would be 0, and with none the unsigned rows - 1 would wrap around.
  if (rows <= 1) return 0;
  // The first row is at 0 and the last at the span's end: 5 rows over 8 us fall at 0, 2, 4, 6 and
  // 8 us.
  return static_cast<long double>(i) * span / static_cast<long double>(rows - 1);
}

std::string WaveformCsvRow(long double t, const WaveformSample& sample) {
  std::string row = CsvNumber(t);
  // The columns follow PlotOrder, which must agree with the names in WaveformCsvHeader.
  for (const WaveformResponse response : PlotOrder) {
    row += ',';
    row += CsvNumber(sample.Value[response]);
  }
  return row;
}

std::vector<std::string> WaveformCsvLines(long double span,
                                          const std::vector<WaveformSample>& samples) {
  std::vector<std::string> lines;
  lines.reserve(samples.size() + 1);
  lines.emplace_back(WaveformCsvHeader);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    lines.push_back(WaveformCsvRow(SampleTime(span, i, samples.size()), samples[i]));
  }
  return lines;
}

std::vector<std::string> WaveformValueLines(long double t, const WaveformSample& sample) {
  std::vector<std::string> lines{"Waveforms at t=" + NumberText(t / Microsecond) + " us:"};
  for (int i = 0; i < PlotResponseCount; ++i) {
    lines.push_back(std::string(PlotNames[i]) + "=" + NumberText(sample.Value[PlotOrder[i]]) +
                    UnitOf(i));
  }
  return lines;
}

bool WaveformReportLines(const circuit::CircuitParameters& p, long double span,
                         std::vector<std::string>& lines, std::string& reason) {
  circuit::WaveformReport report{};
  // A refusal returns before lines is assigned, so the caller's vector keeps its contents.
  if (!circuit::ComputeWaveformReport(p, span, report, reason)) return false;
  lines = {
      "\n\rWaveform report over " + NumberText(span / Microsecond) + " us:",
      "Initial energy 1/2*C1*Vp^2=" + NumberText(report.InitialEnergy) + " J",
      "Ideal peak Vp*sqrt(C1/C3)=" + NumberText(report.IdealPeak) + " V",
      "Largest |Vc3|=" + NumberText(std::fabs(report.Vc3.Value)) + " V at t=" +
          NumberText(report.Vc3.Time / Microsecond) + " us",
  };
  // The efficiency divides by C1*Vp^2, which is 0 when the initial energy is.
  if (report.InitialEnergy > 0) {
    lines.push_back("Transfer efficiency C3*Vc3^2/(C1*Vp^2)=" + NumberText(report.Efficiency));
  } else {
    lines.push_back("Transfer efficiency: none, the initial energy is 0");
  }
  lines.push_back("Peak |Il1| up to then=" + NumberText(std::fabs(report.Il1.Value)) + " A");
  lines.push_back("Peak |Vc2| up to then=" + NumberText(std::fabs(report.Vc2.Value)) + " V");
  return true;
}

}  // namespace app
