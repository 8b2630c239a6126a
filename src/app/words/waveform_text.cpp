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

namespace {

std::string Joules(long double e) { return NumberText(e) + " J"; }

// Where the initial energy is at one time: stored, lost, and what the sum misses.
void AddBalanceLines(const std::string& where, const circuit::EnergyBalance& b,
                     const circuit::GapAndStreamer& g, std::vector<std::string>& lines) {
  const bool streamer = g.StreamerC > 0;
  lines.push_back("Energy " + where + ", t=" + NumberText(b.Time / Microsecond) + " us:");
  lines.push_back("Stored in C1=" + Joules(b.StoredC1) + ", C2=" + Joules(b.StoredC2) +
                  ", C3=" + Joules(b.StoredC3) +
                  (streamer ? ", Cs=" + Joules(b.StoredCs) : std::string()));
  lines.push_back("Stored in L1-L2=" + Joules(b.StoredL12) + ", L3=" + Joules(b.StoredL3));
  lines.push_back("Lost in R1=" + Joules(b.LostR1) + ", R2=" + Joules(b.LostR2) + ", R3=" +
                  Joules(b.LostR3) + (streamer ? ", Rs=" + Joules(b.LostRs) : std::string()));
  if (g.ArcVoltage > 0) lines.push_back("Lost in the arc=" + Joules(b.LostArc));
  lines.push_back("Balance error=" + Joules(b.Error));
}

void AddRatingLines(const circuit::WaveformRatings& r, const circuit::GapAndStreamer& g,
                    std::vector<std::string>& lines) {
  lines.push_back("Ratings over the span:");
  lines.push_back("C1 peak reverse voltage=" + NumberText(r.PeakReverseVc1) + " V");
  lines.push_back("C1 peak current |Il1|=" + NumberText(std::fabs(r.PeakIl1.Value)) + " A");
  lines.push_back("C1 peak dV/dt=" + NumberText(r.PeakDvdtC1) + " V/s");
  lines.push_back("Integral of Il1^2 over a bang=" + NumberText(r.I2tIl1) + " A^2*s");
  if (g.BreakRate > 0) {
    lines.push_back("RMS Il1 at " + NumberText(g.BreakRate) + " BPS=" + NumberText(r.IrmsIl1) +
                    " A");
  }
  lines.push_back("Peak |Vc2|=" + NumberText(std::fabs(r.PeakVc2.Value)) + " V, |Il2|=" +
                  NumberText(std::fabs(r.PeakIl2.Value)) + " A, |Il3|=" +
                  NumberText(std::fabs(r.PeakIl3.Value)) + " A");
  lines.push_back("Peak resonator voltage |Vc2-Vc3|=" +
                  NumberText(std::fabs(r.PeakResonatorVoltage.Value)) + " V");
}

// The lines of the transfer, as they were before the gap and the streamer.
std::vector<std::string> TransferLines(long double span, const circuit::WaveformReport& report) {
  std::vector<std::string> lines = {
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
  return lines;
}

}  // namespace

bool WaveformReportLines(const circuit::CircuitParameters& p, long double span,
                         std::vector<std::string>& lines, std::string& reason) {
  circuit::WaveformReport report{};
  circuit::Refusal refusal;
  if (!circuit::ComputeWaveformReport(p, span, report, refusal)) {
    reason = RefusalText(refusal);
    return false;
  }
  lines = TransferLines(span, report);
  return true;
}

bool WaveformReportLines(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                         long double span, std::vector<std::string>& lines,
                         std::string& reason) {
  circuit::WaveformReport report{};
  circuit::Refusal refusal;
  if (!circuit::ComputeWaveformReport(p, g, span, report, refusal)) {
    reason = RefusalText(refusal);
    return false;
  }
  lines = TransferLines(span, report);
  AddBalanceLines("at the largest |Vc3|", report.AtPeak, g, lines);
  AddBalanceLines("at the end of the span", report.AtEnd, g, lines);
  if (report.Quenched) {
    lines.push_back("Quench at t=" + NumberText(report.QuenchTime / Microsecond) +
                    " us, primary energy then 1/2*C1*Vc1^2=" +
                    Joules(report.PrimaryEnergyAtQuench));
  }
  AddRatingLines(report.Ratings, g, lines);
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
    } else if (m.Kind == circuit::RealMode) {
      lines.push_back(number + "real, time constant " + NumberText(m.TimeConstant[0]) + " s");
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

bool ModeReportLines(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                     std::vector<std::string>& lines, std::string& reason) {
  lines.clear();
  circuit::CircuitModes modes{}, open{};
  circuit::Refusal refusal;
  const bool quench = g.Quench != circuit::QuenchNever;
  if (!circuit::ComputeCircuitModes(p, g, modes, refusal) ||
      (quench && !circuit::ComputeOpenPrimaryModes(p, g, open, refusal))) {
    reason = RefusalText(refusal);
    return false;
  }
  lines = ModeLines(modes);
  if (!quench) return true;
  lines.push_back(OpenPrimaryModesHeading);
  for (const std::string& line : ModeLines(open)) lines.push_back(line);
  return true;
}

}  // namespace app
