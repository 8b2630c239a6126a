// The words of sweeps and tolerance runs.
#include "app/words/sweep_text.h"

#include <cfloat>
#include <cmath>

#include "app/words/refusal_text.h"
#include "circuit/filetext.h"
#include "numtext/numtext.h"

namespace app {

namespace {

using namespace circuit;

// Words the faults of a sweep plan and writes the CSV lines of sweeps and tolerance runs. A header
// and its rows are built by separate functions that have to agree on the columns and their order:
// the parameters, the results, then error. A point that was refused, or whose results do not fit a
// double, keeps its parameters and its number of columns, but its results are empty and the last
// column gives the reason.
std::string AxisName(const SweepPlan& plan, int axis) {
  return SweepParameterNames[plan.Axis[axis].Parameter];
}

// The columns after the parameters, before error.
constexpr const char* ResultColumns =
    "efficiency,time_of_largest_vc3,largest_vc3,f1,f2,f3,peak_il1,peak_vc2,peak_reverse_vc1,"
    "peak_resonator_voltage,i2t_il1,irms_il1,quench_time,energy_lost_r1_at_end,energy_lost_r2_at_"
    "end,"
    "energy_lost_r3_at_end,energy_lost_rs_at_end,energy_lost_arc_at_end,"
    "energy_balance_error_at_end";
// Has to equal the number of names in ResultColumns and of fields that ResultFields writes, since
// a refused point is filled up with this many commas.
constexpr int ResultColumnCount = 19;

// A CSV field that holds a comma or a quote goes between quotes, its quotes doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  // The field a"b,c becomes "a""b,c".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The result columns of a point, each followed by a comma, and its error column: empty
// results and the reason for a refused point, or for one with a result beyond the range of a
// double (which a reader would take for infinity).
std::string ResultFields(const SweepPoint& point, std::string& error) {
  // The reason goes through CsvField because a refusal's sentence can hold a comma.
  if (!point.Computed) {
    error = CsvField(RefusalText(point.Refused));
    return std::string(ResultColumnCount, ',');
  }
  const WaveformReport& r = point.Report;
  bool fits = true;
  // Formats one field and notes whether it fits. Once false, fits stays false, and a NaN fails the
  // comparison too, so a single test after the last field covers the whole row.
  const auto N = [&fits](long double x) {
    fits = fits && std::fabs(x) <= DBL_MAX;
    return RoundTripNumber(x) + ",";
  };
  std::string row = N(r.Efficiency) + N(r.Vc3.Time) + N(std::fabs(r.Vc3.Value));
  // A circuit with fewer than three oscillating modes leaves the last columns empty but keeps
  // their commas: with two, f1 and f2 are filled and f3 is not.
  for (int m = 0; m < 3; ++m) row += m < point.Oscillating ? N(point.Frequency[m]) : ",";
  const WaveformRatings& g = r.Ratings;
  row += N(std::fabs(g.PeakIl1.Value)) + N(std::fabs(g.PeakVc2.Value)) + N(g.PeakReverseVc1) +
         N(std::fabs(g.PeakResonatorVoltage.Value)) + N(g.I2tIl1);
  // An RMS current needs a repetition rate, so the field is empty when the break rate is 0.
  row += point.Circuit.G.BreakRate > 0 ? N(g.IrmsIl1) : ",";
  row += r.Quenched ? N(r.QuenchTime) : ",";
  const EnergyBalance& e = r.AtEnd;
  row += N(e.LostR1) + N(e.LostR2) + N(e.LostR3) + N(e.LostRs) + N(e.LostArc) + N(e.Error);
  error.clear();
  if (fits) return row;
  error = "a result is beyond the range of a double";
  // One result out of range empties them all, those that fit included. The reason has no comma or
  // quote and needs no CsvField.
  return std::string(ResultColumnCount, ',');
}

}  // namespace

// The axis is read only for the faults that name a parameter, and has to be a valid index of the
// plan then; the refusal is read only for SweepSpanRefused.
std::string SweepFaultText(const SweepPlan& plan, SweepFault fault, int axis,
                           const Refusal& refusal) {
  switch (fault) {
    case NoSweepFault:
      return "no fault";
    case SweepPointsBelowOne:
      return "the sweep of " + AxisName(plan, axis) + " needs at least one point";
    case SweepTooManyPoints:
      return "a sweep has at most " + std::to_string(MostSweepPoints) + " points";
    case SweepFactorOfZero:
      return AxisName(plan, axis) + " is 0: it has no factors; sweep its values instead";
    case SweepLogNotOneSign:
      return "a logarithmic sweep of " + AxisName(plan, axis) +
             " needs both ends above 0 or both below";
    case SweepSameParameterTwice:
      return AxisName(plan, axis) + " is swept twice";
    case SweepToleranceOutOfRange:
      return "the tolerance lies from 0 up to (not including) 100 %";
    case SweepRunsOutOfRange:
      return "the runs number from 1 to " + std::to_string(MostToleranceRuns);
    case SweepSpanRefused:
      return RefusalText(refusal);
  }
  return "not swept";
}

std::string SweepCsvHeader(const SweepPlan& plan) {
  std::string header;
  for (int a = 0; a < plan.Axes; ++a) header += AxisName(plan, a) + ",";
  return header + ResultColumns + ",error";
}

std::string SweepCsvRow(const SweepPlan& plan, const SweepPoint& point) {
  std::string row;
  for (int a = 0; a < plan.Axes; ++a) {
    // The value is read from the circuit of the point, not worked out again from the plan, so the
    // row shows what was computed.
    row += RoundTripNumber(SweepValue(point.Circuit, plan.Axis[a].Parameter)) + ",";
  }
  std::string error;
  // This call also sets error, so it has to come before error is appended; the result columns
  // already end in a comma.
  row += ResultFields(point, error);
  return row + error;
}

std::string ToleranceCsvHeader() {
  std::string header = "run,";
  // The parts are the first TolerancePartCount entries of SweepParameterNames; ToleranceCsvRow
  // goes through them in the same order.
  for (int j = 0; j < TolerancePartCount; ++j) {
    header += std::string(SweepParameterNames[j]) + ",";
  }
  return header + "efficiency,largest_vc3,error";
}

// The index k alone tells what a point is: from FirstRunPoint on a run, numbered from 0, at
// NominalPoint the nominal circuit, and otherwise a swing of one part.
std::string ToleranceCsvRow(std::size_t k, const SweepPoint& point) {
  std::string row;
  if (k >= FirstRunPoint) {
    row = std::to_string(k - FirstRunPoint);
  } else if (k == NominalPoint) {
    row = "nominal";
  } else {
    // The swings lie in pairs, low before high, one pair for each part: an offset of 5 is odd and
    // 5 / 2 is 2, so it is "high-" with the name at index 2.
    const std::size_t swing = k - SwingPoint(0, 0);
    row = std::string(swing % 2 == 0 ? "low-" : "high-") + SweepParameterNames[swing / 2];
  }
  for (int j = 0; j < TolerancePartCount; ++j) {
    row += "," + RoundTripNumber(SweepValue(point.Circuit, static_cast<SweepParameter>(j)));
  }
  const long double efficiency = point.Report.Efficiency, peak = std::fabs(point.Report.Vc3.Value);
  // The first comma ends the last part's value, and the other two leave efficiency and largest_vc3
  // empty before the reason.
  if (!point.Computed) return row + ",,," + CsvField(RefusalText(point.Refused));
  // Written as a negation so that a NaN, which fails every comparison, is caught as well.
  if (!(peak <= DBL_MAX)) return row + ",,,a result is beyond the range of a double";
  // The last comma leaves the error column empty.
  return row + "," + RoundTripNumber(efficiency) + "," + RoundTripNumber(peak) + ",";
}

}  // namespace app
