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

// Three tables must agree entry by entry: this one, PlotNames and the test i < 3 that PlotUnit and
// ShownValues use to tell volts from amperes. A new order has to keep the three voltages first, or
// currents are labelled V.
const circuit::WaveformResponse PlotOrder[PlotResponseCount] = {
    circuit::ResponseVc1, circuit::ResponseVc2, circuit::ResponseVc3,
    circuit::ResponseIl1, circuit::ResponseIl2, circuit::ResponseIl3};
const char* const PlotNames[PlotResponseCount] = {"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3"};

// The unit carries its own leading blank, to follow a bare number. ShownValues keeps units without
// one, because EngineeringText joins prefix and unit.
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

namespace {

// Indexed by (exponent + 30) / 3, so the order and the empty middle entry matter: -30 gives entry
// 0 (q), -3 entry 9 (m), 0 entry 10 (no prefix), 3 entry 11 (k) and 30 entry 20 (Q).
const char* const EngineeringPrefixes[] = {"q", "r", "y", "z", "a", "f", "p", "n", "\xB5", "m", "",
                                           "k", "M", "G", "T", "P", "E", "Z", "Y", "R", "Q"};

// The mantissa of x for the power of ten `exponent`, with 6 significant digits.
std::string MantissaText(long double x, int exponent) {
  const long double m = x / std::pow(10.0L, exponent);
  const long double size = std::fabs(m);
  // The decimals make up for the digits before the point: 130.645 takes 3, 12.3456 takes 4 and
  // 1.23456 takes 5.
  const std::int16_t decimals = size >= 100 ? 3 : size >= 10 ? 4 : 5;
  return numtext::FixedText(m, 1, decimals);
}

}  // namespace

std::string EngineeringText(long double x, const char* unit) {
  // Zero must leave here, as its logarithm is minus infinity and has no int value to convert to.
  if (x == 0) return std::string("0") + unit;
  // The floor, not a cast alone, is what keeps small values right: for 0.0123456 the logarithm
  // over 3 is about -0.64, which floors to -1 and gives 12.3456m. Truncation toward zero would
  // give exponent 0 and a mantissa of 0.0123456.
  int exponent = 3 * static_cast<int>(std::floor(std::log10(std::fabs(x)) / 3));
  std::string text = MantissaText(x, exponent);
  // Rounded up to 1000 of its prefix: the next prefix's 1.00000.
  if (text.find('.') == (x < 0 ? 5u : 4u)) {
    // The point's place shows the overflow, at index 4 in "1000.000" and at 5 behind a minus sign.
    // For example 999.9999 is first written with exponent 0 as "1000.000"; with exponent 3 the
    // mantissa 0.9999999 becomes "1.00000", and the result is "1.00000k".
    exponent += 3;
    text = MantissaText(x, exponent);
  }
  // Tested after the step above, since that can lift an exponent from 30 to 33, past the end of
  // the prefix table; it can also bring -33 back to -30, which has a prefix.
  if (exponent < -30 || exponent > 30) return text + "e" + std::to_string(exponent) + unit;
  return text + EngineeringPrefixes[(exponent + 30) / 3] + unit;
}

// Indexed by the same k as ViewSample::Energy. If EnergyCount grows without a name added here, the
// last entry is a null pointer, from which no std::string may be built.
const char* const EnergyReadoutNames[circuit::EnergyCount] = {
    "E(C1)", "E(C2)", "E(C3)", "E(Cs)", "E(L1-L2)", "E(L3)", "E(sum)", "E(lost)"};

namespace {

// One shown value of the cursors: its name, unit and value at a sample.
struct ShownValue {
  const char* Name;
  const char* Unit;
  // Lets responses and energies share one list and one loop. What Index means depends on this
  // function: a place in PlotOrder for ResponseOf, an index into Energy for EnergyOf.
  long double (*Of)(const circuit::ViewSample&, int);
  int Index;
};

// i is a place in the display order, so it goes through PlotOrder to find the circuit's own index.
long double ResponseOf(const circuit::ViewSample& s, int i) { return s.Value[PlotOrder[i]]; }
long double EnergyOf(const circuit::ViewSample& s, int k) { return s.Energy[k]; }

// Gives the selection in a fixed order, responses before energies, whatever was switched on first;
// bits past the last name are ignored. For example shown = 36 (bits 2 and 5) with energies = 1
// gives Vc3, Il3, E(C1).
std::vector<ShownValue> ShownValues(std::uint16_t shown, std::uint16_t energies) {
  std::vector<ShownValue> values;
  for (int i = 0; i < PlotResponseCount; ++i) {
    if ((shown & (1u << i)) != 0) values.push_back({PlotNames[i], i < 3 ? "V" : "A", ResponseOf, i});
  }
  for (int k = 0; k < circuit::EnergyCount; ++k) {
    if ((energies & (1u << k)) != 0) values.push_back({EnergyReadoutNames[k], "J", EnergyOf, k});
  }
  return values;
}

// Entries into rows, as many as fit, two blanks apart.
void Pack(const std::vector<std::string>& entries, std::vector<std::string>& rows) {
  // rows must already hold at least one row, since the entries continue its last one.
  for (const std::string& entry : entries) {
    std::string& row = rows.back();
    // The 2 is the gap between entries: a row of 60 characters still takes an entry of 14 (60 + 2
    // + 14 = 76) but not one of 15. An empty row takes its entry whatever the length, so no blank
    // row is left behind.
    if (row.empty() || row.size() + 2 + entry.size() <= ReadoutRowLength) {
      row += (row.empty() ? "" : "  ") + entry;
    } else if (rows.size() < ReadoutRows) {
      rows.push_back(entry);
    } else {
      // Stops at the first entry without room instead of trying shorter ones after it, so what is
      // shown is the beginning of the list with no gaps in it.
      return;
    }
  }
}

}  // namespace

std::vector<std::string> CursorReadoutRows(const CursorReading& c, std::uint16_t shown,
                                           std::uint16_t energies) {
  std::vector<std::string> rows{""};
  const bool a = c.Set[0], b = c.Set[1];
  if (!a && !b) {
    rows[0] = "A press on the picture sets cursor A (B with Cursor on B); a drag zooms in.";
    return rows;
  }
  std::vector<std::string> times;
  if (a) times.push_back("A " + EngineeringText(c.At[0].Time, "s"));
  if (b) times.push_back("B " + EngineeringText(c.At[1].Time, "s"));
  if (a && b) {
    // Signed: negative when B lies earlier than A, and its reciprocal with it.
    const long double dt = c.At[1].Time - c.At[0].Time;
    times.push_back("B-A " + EngineeringText(dt, "s"));
    // Both cursors can stand at the same time, and then there is no frequency to show.
    if (dt != 0) times.push_back("1/(B-A) " + EngineeringText(1 / dt, "Hz"));
  }
  Pack(times, rows);
  // Starts the values on a row of their own. Pack counts the rows of the times too, so when those
  // fill one row, two of the ReadoutRows are left for values.
  rows.emplace_back();
  std::vector<std::string> entries;
  for (const ShownValue& v : ShownValues(shown, energies)) {
    std::string entry = v.Name;
    for (int k = 0; k < 2; ++k) {
      if (c.Set[k]) entry += " " + EngineeringText(v.Of(c.At[k], v.Index), v.Unit);
    }
    if (a && b) {
      // Subtracts the values themselves, not their six-digit texts, so a small difference between
      // two large values keeps its digits.
      entry += " " + EngineeringText(v.Of(c.At[1], v.Index) - v.Of(c.At[0], v.Index), v.Unit);
    }
    entries.push_back(entry);
  }
  Pack(entries, rows);
  return rows;
}

std::vector<std::string> CursorLogLines(const CursorReading& c, std::uint16_t shown,
                                        std::uint16_t energies) {
  const std::vector<ShownValue> values = ShownValues(shown, energies);
  // NumberText gives the number alone, so the blank before the unit is added here.
  auto unit = [](const ShownValue& v) { return std::string(" ") + v.Unit; };
  std::vector<std::string> lines;
  if (!c.Set[0] && !c.Set[1]) {
    lines.push_back("No cursor is set: a press on the picture sets one.");
    return lines;
  }
  for (int k = 0; k < 2; ++k) {
    if (!c.Set[k]) continue;
    lines.push_back(std::string("Cursor ") + (k == 0 ? "A" : "B") +
                    " at t=" + NumberText(c.At[k].Time / Microsecond) + " us:");
    for (const ShownValue& v : values) {
      lines.push_back(std::string(v.Name) + "=" + NumberText(v.Of(c.At[k], v.Index)) + unit(v));
    }
  }
  if (!c.Set[0] || !c.Set[1]) return lines;
  const long double dt = c.At[1].Time - c.At[0].Time;
  // dt is in seconds: only the printed time is scaled, while the reciprocal is taken unscaled to
  // come out in hertz. A dt of 2.5e-6 s reads as 2.5 us and 400000 Hz.
  lines.push_back("B-A: dt=" + NumberText(dt / Microsecond) + " us" +
                  (dt != 0 ? ", 1/dt=" + NumberText(1 / dt) + " Hz" : std::string()) + ":");
  for (const ShownValue& v : values) {
    lines.push_back(std::string(v.Name) + "=" +
                    NumberText(v.Of(c.At[1], v.Index) - v.Of(c.At[0], v.Index)) + unit(v));
  }
  return lines;
}

namespace {

std::string Joules(long double e) { return NumberText(e) + " J"; }

// The largest |Vc3| against the top load's breakout voltage from the Coil window.
std::string BreakoutLine(long double largest, long double breakout) {
  const std::string voltage = NumberText(breakout) + " V (Coil window)";
  return largest > breakout
             ? "Largest |Vc3| exceeds the top load's breakout voltage " + voltage +
                   ": the top load breaks out into corona"
             : "Largest |Vc3| stays below the top load's breakout voltage " + voltage;
}

// Where the initial energy is at one time: stored, lost, and what the sum misses.
void AddBalanceLines(const std::string& where, const circuit::EnergyBalance& b,
                     const circuit::GapAndStreamer& g, std::vector<std::string>& lines) {
  // One flag governs both streamer terms, the energy stored in Cs and the energy lost in Rs, so
  // they appear or vanish together.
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
  // The peaks are kept with their sign, and the report wants the size, hence the absolute value
  // here and in the lines below.
  lines.push_back("C1 peak current |Il1|=" + NumberText(std::fabs(r.PeakIl1.Value)) + " A");
  lines.push_back("C1 peak dV/dt=" + NumberText(r.PeakDvdtC1) + " V/s");
  lines.push_back("Integral of Il1^2 over a bang=" + NumberText(r.I2tIl1) + " A^2*s");
  // The integral above belongs to a single bang and needs no rate; an RMS current exists only once
  // bangs repeat at one.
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
  // The efficiency divides by C1*Vp^2, twice the initial energy, so it has no value when that is
  // 0. By the formulas printed here it is the square of the largest |Vc3| over the ideal peak: 0.9
  // of the peak means 0.81.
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

bool WaveformReportLines(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                         long double span, long double breakout,
                         std::vector<std::string>& lines, std::string& reason) {
  circuit::WaveformReport report{};
  circuit::Refusal refusal;
  // On a refusal only reason is written and lines keeps what it held, unlike ModeReportLines,
  // which empties it first.
  if (!circuit::ComputeWaveformReport(p, g, span, report, refusal)) {
    reason = RefusalText(refusal);
    return false;
  }
  // Replaces whatever the caller had in lines; the sections after it are appended, so this one
  // must come first.
  lines = TransferLines(span, report);
  AddBalanceLines("at the largest |Vc3|", report.AtPeak, g, lines);
  AddBalanceLines("at the end of the span", report.AtEnd, g, lines);
  if (report.Quenched) {
    lines.push_back("Quench at t=" + NumberText(report.QuenchTime / Microsecond) +
                    " us, primary energy then 1/2*C1*Vc1^2=" +
                    Joules(report.PrimaryEnergyAtQuench));
  }
  AddRatingLines(report.Ratings, g, lines);
  if (breakout > 0) lines.push_back(BreakoutLine(std::fabs(report.Vc3.Value), breakout));
  return true;
}

std::vector<std::string> ModeLines(const circuit::CircuitModes& modes) {
  std::vector<std::string> lines;
  // Numbers run from 1 in the order of modes.Mode, with no sorting here, and start again at 1 on
  // each call.
  for (int i = 0; i < modes.Count; ++i) {
    const circuit::CircuitMode& m = modes.Mode[i];
    const std::string number = "Mode " + std::to_string(i + 1) + ": ";
    if (m.Kind == circuit::OverdampedMode) {
      lines.push_back(number + "overdamped, time constants " + NumberText(m.TimeConstant[0]) +
                      " s and " + NumberText(m.TimeConstant[1]) + " s");
    } else if (m.Kind == circuit::RealMode) {
      lines.push_back(number + "real, time constant " + NumberText(m.TimeConstant[0]) + " s");
    } else {
      // A lossless mode has no finite Q, so the flag decides and m.Q is not read for it.
      lines.push_back(number + "f=" + NumberText(m.Frequency) + " Hz, Q=" +
                      (m.Lossless ? std::string("INF") : NumberText(m.Q)) +
                      ", f/f1=" + NumberText(m.Ratio));
    }
  }
  return lines;
}

bool ModeReportLines(const circuit::CircuitParameters& p, std::vector<std::string>& lines,
                     std::string& reason) {
  // Cleared before the computation, so that a refusal leaves no lines from an earlier report.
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
  // The open-primary modes are computed only when the gap can quench and the first set succeeded,
  // so refusal belongs to the first computation that failed. Both finish before any line is
  // written; a refusal of the second therefore leaves no half report.
  if (!circuit::ComputeCircuitModes(p, g, modes, refusal) ||
      (quench && !circuit::ComputeOpenPrimaryModes(p, g, open, refusal))) {
    reason = RefusalText(refusal);
    return false;
  }
  lines = ModeLines(modes);
  if (!quench) return true;
  lines.push_back(OpenPrimaryModesHeading);
  // The second list has its own numbering, so Mode 1 here need not correspond to Mode 1 above the
  // heading.
  for (const std::string& line : ModeLines(open)) lines.push_back(line);
  return true;
}

}  // namespace app
