// CSV rows, logged values and the transfer report of the circuit's waveforms.
#include "app/waveform_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/waveform_plot.h"
#include "toolkit/numtext.h"

namespace app {

using circuit::WaveformResponse;
using circuit::WaveformSample;
using toolkit::NumberText;

namespace {

constexpr long double Microsecond = 1e-06L;

const char* UnitOf(int plotIndex) { return plotIndex < 3 ? " V" : " A"; }

// One response of the circuit at time t, from its exact state there.
bool ValueAt(const circuit::CircuitParameters& p, WaveformResponse response, long double t,
             long double& value, std::string& reason) {
  if (t <= 0) {
    value = response == circuit::ResponseVc1 ? p.Vp : 0.0L;
    return true;
  }
  std::vector<WaveformSample> state;
  if (!circuit::SampleWaveforms(p, t, 1, state, reason)) return false;
  value = state[1].Value[response];
  return true;
}

struct Peak {
  long double Time;
  long double Magnitude;  // |value|
  long double Value;
};

// The largest |response| in [a, b], where the samples showed a peak at `start`: golden-section
// search on the exact state. The sampled peak is kept when the search finds nothing larger.
bool RefinePeak(const circuit::CircuitParameters& p, WaveformResponse response, long double a,
                long double b, Peak start, Peak& peak, std::string& reason) {
  constexpr long double InverseGolden = 0.618033988749894848204586834365638118L;
  peak = start;
  auto magnitude = [&](long double t, long double& v) {
    if (!ValueAt(p, response, t, v, reason)) return false;
    if (std::fabs(v) > peak.Magnitude) peak = {t, std::fabs(v), v};
    return true;
  };
  long double c = b - InverseGolden * (b - a);
  long double d = a + InverseGolden * (b - a);
  long double vc, vd;
  if (!magnitude(c, vc) || !magnitude(d, vd)) return false;
  const long double resolution = (b - a) * 1e-17L;
  for (int i = 0; i < 90 && b - a > resolution; ++i) {
    if (std::fabs(vc) >= std::fabs(vd)) {
      b = d;
      d = c;
      vd = vc;
      c = b - InverseGolden * (b - a);
      if (!magnitude(c, vc)) return false;
    } else {
      a = c;
      c = d;
      vc = vd;
      d = a + InverseGolden * (b - a);
      if (!magnitude(d, vd)) return false;
    }
  }
  return true;
}

Peak SampledPeak(long double span, const std::vector<WaveformSample>& samples,
                 WaveformResponse response, std::size_t i) {
  const long double v = samples[i].Value[response];
  return {SampleTime(span, i, samples.size()), std::fabs(v), v};
}

// The largest |response| over rows 0..last, refined between the rows next to it and never
// beyond `limit`.
bool LargestUpTo(const circuit::CircuitParameters& p, long double span,
                 const std::vector<WaveformSample>& samples, WaveformResponse response,
                 std::size_t last, long double limit, Peak& peak, std::string& reason) {
  std::size_t best = 0;
  for (std::size_t i = 1; i <= last; ++i) {
    if (std::fabs(samples[i].Value[response]) > std::fabs(samples[best].Value[response])) best = i;
  }
  const std::size_t rows = samples.size();
  const long double a = SampleTime(span, best == 0 ? 0 : best - 1, rows);
  const long double b = std::min(limit, SampleTime(span, std::min(best + 1, rows - 1), rows));
  if (!(b > a)) {
    peak = SampledPeak(span, samples, response, best);
    return true;
  }
  return RefinePeak(p, response, a, b, SampledPeak(span, samples, response, best), peak, reason);
}

// The largest |Vc3| over the span. Several local maxima of the samples can lie within the
// sampling error of each other (a lossless design returns to full transfer every period), so
// the three largest are refined and the largest refined value wins.
bool LargestVc3(const circuit::CircuitParameters& p, long double span,
                const std::vector<WaveformSample>& samples, Peak& peak, std::string& reason) {
  constexpr WaveformResponse Vc3 = circuit::ResponseVc3;
  const std::size_t rows = samples.size();
  auto magnitude = [&](std::size_t i) { return std::fabs(samples[i].Value[Vc3]); };
  std::vector<std::size_t> maxima;
  for (std::size_t i = 0; i < rows; ++i) {
    const bool left = i == 0 || magnitude(i) >= magnitude(i - 1);
    const bool right = i + 1 == rows || magnitude(i) >= magnitude(i + 1);
    if (left && right) maxima.push_back(i);
  }
  const std::size_t candidates = std::min<std::size_t>(3, maxima.size());
  std::partial_sort(maxima.begin(), maxima.begin() + static_cast<std::ptrdiff_t>(candidates),
                    maxima.end(),
                    [&](std::size_t x, std::size_t y) { return magnitude(x) > magnitude(y); });
  peak = SampledPeak(span, samples, Vc3, maxima.empty() ? 0 : maxima[0]);
  for (std::size_t k = 0; k < candidates; ++k) {
    const std::size_t i = maxima[k];
    const long double a = SampleTime(span, i == 0 ? 0 : i - 1, rows);
    const long double b = SampleTime(span, std::min(i + 1, rows - 1), rows);
    Peak refined = SampledPeak(span, samples, Vc3, i);
    if (b > a && !RefinePeak(p, Vc3, a, b, refined, refined, reason)) return false;
    if (refined.Magnitude > peak.Magnitude) peak = refined;
  }
  return true;
}

}  // namespace

std::string UnderResolvedText(long samples) {
  return "The fastest mode is drawn under-resolved: " + std::to_string(samples) +
         " samples give fewer than " + NumberText(circuit::SamplesPerPeriod) +
         " a period of it.";
}

std::string CsvNumber(long double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16Le", x);
  return text;
}

long double SampleTime(long double span, std::size_t i, std::size_t rows) {
  if (rows <= 1) return 0;
  return static_cast<long double>(i) * span / static_cast<long double>(rows - 1);
}

std::string WaveformCsvRow(long double t, const WaveformSample& sample) {
  std::string row = CsvNumber(t);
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
                         const std::vector<WaveformSample>& samples,
                         std::vector<std::string>& lines, std::string& reason) {
  if (samples.empty() || !(span > 0)) {
    reason = "There are no samples to report on.";
    return false;
  }
  Peak vc3;
  if (!LargestVc3(p, span, samples, vc3, reason)) return false;
  const std::size_t rows = samples.size();
  std::size_t last = 0;
  while (last + 1 < rows && SampleTime(span, last + 1, rows) <= vc3.Time) ++last;
  Peak il1, vc2;
  if (!LargestUpTo(p, span, samples, circuit::ResponseIl1, last, vc3.Time, il1, reason) ||
      !LargestUpTo(p, span, samples, circuit::ResponseVc2, last, vc3.Time, vc2, reason)) {
    return false;
  }
  const long double energy = p.C1 * p.Vp * p.Vp / 2;
  lines = {
      "\n\rWaveform report over " + NumberText(span / Microsecond) + " us:",
      "Initial energy 1/2*C1*Vp^2=" + NumberText(energy) + " J",
      "Ideal peak Vp*sqrt(C1/C3)=" + NumberText(p.Vp * std::sqrt(p.C1 / p.C3)) + " V",
      "Largest |Vc3|=" + NumberText(vc3.Magnitude) + " V at t=" +
          NumberText(vc3.Time / Microsecond) + " us",
  };
  if (energy > 0) {
    lines.push_back("Transfer efficiency C3*Vc3^2/(C1*Vp^2)=" +
                    NumberText(p.C3 * vc3.Value * vc3.Value / (p.C1 * p.Vp * p.Vp)));
  } else {
    lines.push_back("Transfer efficiency: none, the initial energy is 0");
  }
  lines.push_back("Peak |Il1| up to then=" + NumberText(il1.Magnitude) + " A");
  lines.push_back("Peak |Vc2| up to then=" + NumberText(vc2.Magnitude) + " V");
  return true;
}

}  // namespace app
