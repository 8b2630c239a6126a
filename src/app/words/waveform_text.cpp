// The responses' names, the logged values, the span notes, the transfer report and the modes.
#include "app/words/waveform_text.h"

#include <cmath>

#include "app/words/refusal_text.h"
#include "circuit/units.h"
#include "numtext/numtext.h"

namespace app {

using circuit::Microsecond;
using circuit::WaveformSample;
using numtext::NumberText;

const circuit::WaveformResponse PlotOrder[PlotResponseCount] = {
    circuit::ResponseVc1, circuit::ResponseVc2, circuit::ResponseVc3,
    circuit::ResponseIl1, circuit::ResponseIl2, circuit::ResponseIl3};
const char* const PlotNames[PlotResponseCount] = {"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3"};

const char* PlotUnit(int plotIndex) { return plotIndex < 3 ? " V" : " A"; }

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

std::vector<std::string> WaveformValueLines(long double t, const WaveformSample& sample) {
  std::vector<std::string> lines{"Waveforms at t=" + NumberText(t / Microsecond) + " us:"};
  for (int i = 0; i < PlotResponseCount; ++i) {
    lines.push_back(std::string(PlotNames[i]) + "=" + NumberText(sample.Value[PlotOrder[i]]) +
                    PlotUnit(i));
  }
  return lines;
}

bool WaveformReportLines(const circuit::CircuitParameters& p, long double span,
                         std::vector<std::string>& lines, std::string& reason) {
  circuit::WaveformReport report{};
  circuit::Refusal refusal;
  if (!circuit::ComputeWaveformReport(p, span, report, refusal)) {
    reason = RefusalText(refusal);
    return false;
  }
  lines = {
      "\n\rWaveform report over " + NumberText(span / Microsecond) + " us:",
      "Initial energy 1/2*C1*Vp^2=" + NumberText(report.InitialEnergy) + " J",
      "Ideal peak Vp*sqrt(C1/C3)=" + NumberText(report.IdealPeak) + " V",
      "Largest |Vc3|=" + NumberText(std::fabs(report.Vc3.Value)) + " V at t=" +
          NumberText(report.Vc3.Time / Microsecond) + " us",
  };
  if (report.InitialEnergy > 0) {
    lines.push_back("Transfer efficiency C3*Vc3^2/(C1*Vp^2)=" + NumberText(report.Efficiency));
  } else {
    lines.push_back("Transfer efficiency: none, the initial energy is 0");
  }
  lines.push_back("Peak |Il1| up to then=" + NumberText(std::fabs(report.Il1.Value)) + " A");
  lines.push_back("Peak |Vc2| up to then=" + NumberText(std::fabs(report.Vc2.Value)) + " V");
  return true;
}

std::vector<std::string> ModeLines(const circuit::CircuitModes& modes) {
  std::vector<std::string> lines;
  for (int i = 0; i < modes.Count; ++i) {
    const circuit::CircuitMode& m = modes.Mode[i];
    const std::string number = "Mode " + std::to_string(i + 1) + ": ";
    if (m.Kind == circuit::OverdampedMode) {
      lines.push_back(number + "overdamped, time constants " + NumberText(m.TimeConstant[0]) +
                      " s and " + NumberText(m.TimeConstant[1]) + " s");
    } else {
      lines.push_back(number + "f=" + NumberText(m.Frequency) + " Hz, Q=" +
                      (m.Lossless ? std::string("INF") : NumberText(m.Q)) +
                      ", f/f1=" + NumberText(m.Ratio));
    }
  }
  return lines;
}

bool ModeReportLines(const circuit::CircuitParameters& p, std::vector<std::string>& lines,
                     std::string& reason) {
  lines.clear();
  circuit::CircuitModes modes{};
  circuit::Refusal refusal;
  if (!circuit::ComputeCircuitModes(p, modes, refusal)) {
    reason = RefusalText(refusal);
    return false;
  }
  lines = ModeLines(modes);
  return true;
}

}  // namespace app
