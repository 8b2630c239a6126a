// The "Sweep" window: a sweep or a tolerance run of the circuit in the parameter window, computed
// on worker threads in the busy loop, drawn on the canvas and logged; "Save sweep" writes it.
#include "app/sweep_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/io/textfile.h"
#include "app/messages.h"
#include "app/parameter_window.h"
#include "app/records.h"
#include "app/waveform_plot.h"
#include "app/waveforms.h"
#include "app/words/refusal_text.h"
#include "app/words/sweep_text.h"
#include "circuit/sweep.h"
#include "gfx/graph.h"
#include "numtext/numtext.h"
#include "toolkit/busy.h"
#include "toolkit/draw.h"
#include "toolkit/geometry.h"
#include "toolkit/windows.h"

namespace app {

// Turns the fields of one window into a plan, computes the plan's points on workers while the user
// can stop it, and reports the result as log lines, a picture and a CSV file. The two run buttons
// check the plan first and then hand it to RunPlan, which replaces the shared result Last. The log
// text, the canvas painter and the save action read that result and compute no points themselves.
// The actions log and redraw after RunPlan has returned, and a tolerance run is summarised before
// both. BuildSweepWindow must run before anything else here, as the control pointers are null
// until then.
Control* SweepWindow;
Control* SweepNameField;
Control* SweepFromField;
Control* SweepToField;
Control* SweepPointsField;
Control* SweepName2Field;
Control* SweepFrom2Field;
Control* SweepTo2Field;
Control* SweepPoints2Field;
Control* SweepValuesChoice;
Control* SweepStepsChoice;
Control* SpreadChoice;
Control* ToleranceField;
Control* RunsField;
Control* SweepButton;
Control* ToleranceButton;
Control* SaveSweepButton;
Control* SweepCanvas;
// Handed unchanged to StartSweep at each run, so a change takes effect at the next press of a
// button.
unsigned SweepWorkers = 0;

namespace {

using circuit::SweepPlan;
using circuit::SweepPoint;
using numtext::FixedText;
using numtext::NumberText;
using toolkit::WrapToInt16;

// The seed of the window's tolerance runs: the same runs at every press, as `korvane tolerance`
// gives them without --seed.
constexpr std::uint64_t WindowSeed = 1;

// The last sweep or tolerance run and the points it kept, in order.
struct SweepResult {
  // True when the last run kept at least one point. The painter and the save action test it before
  // they look at the plan or the points.
  bool Any = false;
  SweepPlan Plan{};
  std::vector<SweepPoint> Points;
  // Set by ToleranceAction alone, after RunPlan has put a fresh result in place. While it is
  // false, ToleranceLines uses none of the numbers in Summary.
  bool Summarised = false;
  circuit::ToleranceSummary Summary{};
};

// RunPlan replaces it as a whole, so the plan and the points in it belong together. A plan that is
// refused returns before RunPlan, and the former result then stays for the canvas and for saving.
SweepResult Last;

// Kept outside RunPlan because the actions still call FinishBusy on it after RunPlan has returned.
toolkit::BusyLoop Busy;

// The progress bar, right of the buttons.
constexpr std::int16_t BarX = 460, BarY = 45, BarWidth = 100, BarHeight = 12;

void LogLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogLine(line);
}

// Cuts spaces only; tabs stay. For " L1 " the first other character is at 1 and the last at 2, so
// 2 - 1 + 1 = 2 characters are taken. A text of spaces alone gives "", which ReadGrid takes as no
// second parameter.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ParameterList() {
  std::string names;
  for (const char* name : circuit::SweepParameterNames) {
    names += std::string(names.empty() ? "" : ", ") + name;
  }
  return names;
}

// Fills axis only when the name is known; otherwise it sets reason to a clause without a full
// stop, because SweepAction puts it between "Sweep refused: " and the stop. The range and the
// number of points are taken as typed and left to PrepareSweep to judge.
bool ReadAxis(const Control& name, const Control& from, const Control& to, const Control& points,
              circuit::SweepAxis& axis, std::string& reason) {
  const std::string text = Trimmed(name.Fld.ValueText);
  circuit::SweepParameter which{};
  if (!circuit::FindSweepParameter(text.c_str(), which)) {
    reason = "'" + text + "' is no parameter; sweep one of " + ParameterList();
    return false;
  }
  axis = {which, from.Fld.RealValue, to.Fld.RealValue, points.Fld.IntValue};
  return true;
}

// Fills in what both kinds of run share; the axes stay zero until ReadGrid sets them for a sweep.
// Choice selections count from 1, so 2 means the second item: "factors", "log" or "normal". The
// order of the items in BuildSweepWindow must therefore stay in step with these tests.
SweepPlan WindowPlan(circuit::SweepKind kind) {
  SweepPlan plan{};
  plan.Kind = kind;
  plan.Nominal = {WindowParameters(), WaveformsGap()};
  plan.Relative = SweepValuesChoice->List.Selection == 2;
  plan.Log = SweepStepsChoice->List.Selection == 2;
  // From per cent to a fraction: 5 in the field becomes 0.05 in the plan.
  plan.Tolerance = ToleranceField->Fld.RealValue / 100;
  plan.Runs = RunsField->Fld.IntValue;
  plan.Seed = WindowSeed;
  plan.Spread = SpreadChoice->List.Selection == 2 ? circuit::NormalSpread : circuit::UniformSpread;
  return plan;
}

// The first row is required. A blank name in the second row makes a sweep of one parameter, and
// that row's From, To and Points are then ignored.
bool ReadGrid(SweepPlan& plan, std::string& reason) {
  plan.Axes = 1;
  if (!ReadAxis(*SweepNameField, *SweepFromField, *SweepToField, *SweepPointsField, plan.Axis[0],
                reason)) {
    return false;
  }
  if (Trimmed(SweepName2Field->Fld.ValueText).empty()) return true;
  plan.Axes = 2;
  return ReadAxis(*SweepName2Field, *SweepFrom2Field, *SweepTo2Field, *SweepPoints2Field,
                  plan.Axis[1], reason);
}

// Must succeed before the plan goes to RunPlan. The fault, the axis and the refusal exist just to
// be turned into the reason's text.
bool Prepare(SweepPlan& plan, std::string& reason) {
  circuit::SweepFault fault{};
  int axis = 0;
  circuit::Refusal refusal;
  if (circuit::PrepareSweep(plan, fault, axis, refusal)) return true;
  reason = SweepFaultText(plan, fault, axis, refusal);
  return false;
}

// Computes the plan's points on the workers, one busy step a point in order, until they are
// done or the user stops them; the points computed up to then are kept. The run and its threads
// are this call's own, so that a program that ends while it runs ends them with it.
void RunPlan(const SweepPlan& plan, Control& button) {
  const std::size_t total = circuit::SweepPointCount(plan);
  // Starts from a fresh record, so that nothing of an earlier run's progress is carried over.
  Busy = toolkit::BusyLoop{};
  Busy.Window = SweepWindow;
  Busy.StopButton = &button;
  Busy.BarX = BarX;
  Busy.BarY = BarY;
  Busy.BarWidth = BarWidth;
  Busy.BarHeight = BarHeight;
  Busy.Total = static_cast<std::int64_t>(total);
  Busy.StepsPerLook = 1;
  toolkit::StartBusy(Busy);
  circuit::SweepRun run;
  circuit::StartSweep(run, plan, SweepWorkers);
  std::size_t kept = 0;
  bool goOn = true;
  // kept is both the number of points done and the index of the next one to wait for: with 3
  // points it waits for 0, 1 and 2 and ends at 3. The stop and the count are tested before the
  // wait, so the loop waits neither after a stop nor for a point past the end.
  while (goOn && kept < total && circuit::AwaitSweepPoint(run, kept)) {
    ++kept;
    goOn = toolkit::BusyStep(Busy);
  }
  // The workers are stopped before the lines below shrink run.Points and move it away.
  circuit::StopSweep(run);
  toolkit::EndBusy(Busy);
  // Drops what lies beyond the last point waited for. The rest is an unbroken beginning of the
  // plan, so an index still tells a point's place in the grid or in the tolerance run; DrawMap and
  // the tests against FirstRunPoint rely on that.
  run.Points.resize(kept);
  // The fresh result also clears Summarised from an earlier tolerance run. It is assigned even
  // when no point was kept, so a stop before the first point takes the previous picture away.
  Last = SweepResult{};
  Last.Any = kept > 0;
  Last.Plan = plan;
  Last.Points = std::move(run.Points);
}

std::string ValueText(const SweepPoint& point, circuit::SweepParameter which) {
  return std::string(circuit::SweepParameterNames[which]) + "=" +
         NumberText(circuit::SweepValue(point.Circuit, which));
}

// "Sweep of L1: 21 points, 0 refused; the largest efficiency 0.9999 at L1=0.0001".
std::vector<std::string> SweepLines(std::size_t total) {
  const SweepPlan& plan = Last.Plan;
  std::vector<std::string> lines;
  const std::size_t kept = Last.Points.size();
  if (kept < total) {
    lines.push_back("Sweep stopped after " + std::to_string(kept) + " of " + std::to_string(total) +
                    " points.");
  }
  std::string names = circuit::SweepParameterNames[plan.Axis[0].Parameter];
  if (plan.Axes == 2) {
    names += std::string(" and ") + circuit::SweepParameterNames[plan.Axis[1].Parameter];
  }
  std::size_t refused = 0;
  // Stays null when no point was computed. The comparison is strict, so of several points with the
  // same largest efficiency the first in sweep order is named.
  const SweepPoint* best = nullptr;
  for (const SweepPoint& point : Last.Points) {
    if (!point.Computed) {
      ++refused;
    } else if (best == nullptr || point.Report.Efficiency > best->Report.Efficiency) {
      best = &point;
    }
  }
  std::string line = "Sweep of " + names + ": " + std::to_string(kept) + " points, " +
                     std::to_string(refused) + " refused";
  if (best != nullptr) {
    line += "; the largest efficiency " + NumberText(best->Report.Efficiency) + " at " +
            ValueText(*best, plan.Axis[0].Parameter);
    if (plan.Axes == 2) line += ", " + ValueText(*best, plan.Axis[1].Parameter);
  }
  lines.push_back(line);
  // With nothing computed, the first point's reason stands for all of them. The test for an empty
  // list comes first because front() needs an element.
  if (best == nullptr && !Last.Points.empty()) {
    lines.push_back(RefusalText(Last.Points.front().Refused));
  }
  return lines;
}

std::string Share(long double x) { return FixedText(x, 0, 3); }
std::string Efficiency(long double x) { return FixedText(x, 0, 4); }

// The caller chooses how the five numbers are written: efficiencies take Efficiency with 4
// decimals, voltages take Volts in whole volts.
std::string DistributionLine(const std::string& what, const circuit::Distribution& d,
                             std::string (*text)(long double)) {
  return what + ": min " + text(d.Minimum) + ", 5 % " + text(d.P5) + ", median " + text(d.Median) +
         ", 95 % " + text(d.P95) + ", max " + text(d.Maximum);
}

// Rounds to whole volts before the conversion, halves away from zero: 12345.6 is shown as 12346.
std::string Volts(long double x) { return NumberText(std::round(x)); }

std::vector<std::string> ToleranceLines(std::size_t total) {
  const SweepPlan& plan = Last.Plan;
  const circuit::ToleranceSummary& s = Last.Summary;
  const std::size_t kept = Last.Points.size();
  std::vector<std::string> lines;
  if (kept < total) {
    // The points before FirstRunPoint are not random runs and are not counted as such. The
    // comparison is needed because the type is unsigned: a stop among those first points would
    // otherwise wrap round to a huge number.
    const std::size_t runs = kept > circuit::FirstRunPoint ? kept - circuit::FirstRunPoint : 0;
    lines.push_back("Tolerance run stopped after " + std::to_string(runs) + " of " +
                    std::to_string(plan.Runs) + " runs.");
  }
  // Without a summary the report ends here. If not even one run's point was kept, the refusal line
  // is left out too, as there is no run to take a reason from.
  if (!Last.Summarised) {
    if (kept > circuit::FirstRunPoint) {
      lines.push_back("Every run was refused: " +
                      RefusalText(Last.Points[circuit::FirstRunPoint].Refused));
    }
    return lines;
  }
  const std::string percent = NumberText(plan.Tolerance * 100) + " %";
  lines.push_back("Tolerance +-" + percent + " (" +
                  (plan.Spread == circuit::NormalSpread ? "normal, 3 sigma" : "uniform") + "), " +
                  std::to_string(s.Runs) + " runs, " + std::to_string(s.Refused) + " refused:");
  lines.push_back(DistributionLine("Efficiency", s.Efficiency, Efficiency));
  lines.push_back(DistributionLine("Largest |Vc3| V", s.LargestVc3, Volts));
  lines.push_back("Share of the efficiency's variance, and the efficiency with the part alone" +
                  std::string(" at -") + percent + " and +" + percent + ":");
  // j indexes both the summary's arrays and SweepParameterNames, so the parts with a tolerance
  // must be the first names of that list, in the same order.
  for (int j = 0; j < circuit::TolerancePartCount; ++j) {
    // 0 asks for the part at its low end and 1 at its high end. A circuit that could not be
    // computed there gives the word "refused" in place of a number.
    const auto Swing = [&s, j](int high) {
      return s.SwingComputed[j][high] ? Efficiency(high ? s.SwingHigh[j] : s.SwingLow[j])
                                           : std::string("refused");
    };
    lines.push_back(std::string("  ") + circuit::SweepParameterNames[j] + ": share " +
                    Share(s.Share[j]) + ", " + Swing(0) + " and " + Swing(1));
  }
  lines.push_back("The shares (correlation ratios) sum to " + Share(s.ShareSum) +
                  "; the rest is the parts' interaction.");
  return lines;
}

// ---- The picture ----------------------------------------------------------------------------

constexpr int LeftMargin = 56;
constexpr int RightMargin = 56;  // the second value axis, or the map's colour scale
constexpr int TopBand = 14;
constexpr int BottomBand = 18;
constexpr int TickSpacing = 64;
constexpr int MapLevels = 8;

// Indexed by SweepParameter, in the order of SweepParameterNames. An empty text marks a plain
// ratio without a unit. A new parameter needs its entry here: an element left out would be a null
// pointer, which TickText reads through.
const char* const ParameterUnits[circuit::SweepParameterCount] = {
    "ohm", "H", "F", "ohm", "H", "F", "ohm", "H", "F", "", "V", "V", "F", "ohm"};

void Text(int x, int y, const std::string& text) {
  gfx::OutTextXY(WrapToInt16(x), WrapToInt16(y), text);
}
// Counts 8 pixels a character. Centring and right-aligning labels depend on it, so it must agree
// with the font in use.
int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }
void Line(int x1, int y1, int x2, int y2) {
  gfx::Line(WrapToInt16(x1), WrapToInt16(y1), WrapToInt16(x2), WrapToInt16(y2));
}

// Values to pixels along one axis, evenly or in equal ratios.
struct Scale {
  // Low is the value at pixel From and High the one at pixel To. From may be the larger pixel:
  // vertical scales run from the panel's bottom up to its top.
  long double Low, High;
  int From, To;
  bool Log;
  // With values 0 to 100 on pixels 200 to 20, the value 25 has the share 0.25 and lands at 200 -
  // 45 = 155. In equal ratios from 1 to 100, the value 10 lies halfway. Low and High must differ,
  // and with Log they and v must be positive. Nothing is clamped: a value outside the range gives
  // a pixel outside the panel, which the caller has to check.
  int Pixel(long double v) const {
    const long double share =
        Log ? std::log(v / Low) / std::log(High / Low) : (v - Low) / (High - Low);
    return From + static_cast<int>(std::lround(static_cast<double>(share) * (To - From)));
  }
};

// A range that is not empty.
void Widen(long double& low, long double& high) {
  // Equal ends would make Scale and the shares divide by zero. 50 to 50 becomes 45 to 55; for 0
  // the floor of 1e-30 still leaves a tiny range around it. A range that already has a width is
  // left as it is.
  if (high > low) return;
  const long double size = std::max(std::fabs(low), 1e-30L);
  low -= size / 10;
  high += size / 10;
}

// Short labels of the ends of an axis in equal ratios.
std::string EndLabel(long double v) {
  // Three significant digits, with an exponent where that is shorter: 0.00012345 gives 0.000123.
  char text[32];
  std::snprintf(text, sizeof text, "%.3Lg", v);
  return text;
}

// The label of a tick: with the engineering prefix of the axis's unit, or for a plain ratio
// (no unit) in decimals to the tick's step.
std::string TickText(const AxisTicks& ticks, int i, const char* unit) {
  // A Power of -2 gives two decimals. A Power of 0 or more gives none, since the number of
  // decimals must not be negative.
  if (*unit != 0) return TickLabel(ticks, i);
  return FixedText(TickValue(ticks, i), 0, static_cast<std::int16_t>(std::max(0, -ticks.Power)));
}

// The ticks of an axis in the unit of what it shows, under it (horizontal, with the name and the
// unit at its right end) or left of it; returns the unit with its prefix.
std::string DrawAxisLabels(const Scale& s, bool horizontal, int at, const std::string& name,
                           const char* unit) {
  const long double low = std::min(s.Low, s.High), high = std::max(s.Low, s.High);
  const int length = std::abs(s.To - s.From);
  // Under a horizontal axis the label is centred on its pixel, with a short tick mark above it. At
  // a vertical axis the label ends at the given x and is lifted 3 pixels, about half its height.
  const auto Place = [&](long double v, const std::string& label) {
    const int p = s.Pixel(v);
    if (horizontal) {
      Text(p - TextWidth(label) / 2, at, label);
      Line(p, at - 5, p, at - 2);
    } else {
      Text(at - TextWidth(label), p - 3, label);
    }
  };
  std::string shown = unit;
  // In equal ratios just the two ends are labelled, and the unit stays without a prefix.
  if (s.Log) {
    Place(s.Low, EndLabel(s.Low));
    Place(s.High, EndLabel(s.High));
  } else {
    // Asks for about one tick in 64 pixels: 500 pixels give 7. An axis shorter than 64 pixels
    // still asks for one.
    const AxisTicks ticks =
        ChooseTicks(low, high, std::max(1, length / TickSpacing), TicksWithin, unit);
    for (int i = 0; i < ticks.Count; ++i) Place(TickValue(ticks, i), TickText(ticks, i, unit));
    if (*unit != 0) shown = ticks.Unit;
  }
  // The space is put in only when there is both a name and a unit: the histogram passes no name
  // and gets "%" alone, and a ratio gets its name alone.
  const std::string caption = name.empty() || shown.empty() ? name + shown : name + " " + shown;
  if (horizontal) Text(std::max(s.From, s.To) + 12, at, caption);
  return shown;
}

void DottedColumn(int x, int y1, int y2, std::int16_t colour) {
  for (int y = y1; y <= y2; y += 3) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), colour);
}

// The nominal value's marker: a dotted line across the panel and a triangle under it.
void DrawNominal(int x, const PlotRect& panel, std::int16_t ink) {
  // The range swept need not include the nominal value; outside the panel nothing is drawn. The
  // test uses the full int, before WrapToInt16 could bring a far pixel back into the panel.
  if (x < panel.Left || x > panel.Right) return;
  DottedColumn(x, panel.Top, panel.Bottom, ink);
  gfx::SetColor(ink);
  Line(x, panel.Bottom + 1, x - 3, panel.Bottom + 4);
  Line(x - 3, panel.Bottom + 4, x + 3, panel.Bottom + 4);
  Line(x + 3, panel.Bottom + 4, x, panel.Bottom + 1);
}

// Taken from the circuit the point was computed with, so it is the parameter's own value even when
// the axis was typed as factors.
long double AxisValue(const SweepPoint& point, int axis) {
  return circuit::SweepValue(point.Circuit, Last.Plan.Axis[axis].Parameter);
}

// Factors are turned into values first: 0.9 to 1.1 of a nominal 0.0001 becomes 0.00009 to 0.00011,
// which matches what AxisValue gives. The smaller value goes to pixel from, whichever way round
// the ends were typed.
Scale AxisScale(int axis, int from, int to) {
  const SweepPlan& plan = Last.Plan;
  const circuit::SweepParameter which = plan.Axis[axis].Parameter;
  const long double factor = plan.Relative ? circuit::SweepValue(plan.Nominal, which) : 1;
  long double low = plan.Axis[axis].From * factor, high = plan.Axis[axis].To * factor;
  if (low > high) std::swap(low, high);
  if (!plan.Log) Widen(low, high);
  // A single value in equal ratios is widened upwards only: 10 to 10 becomes 10 to 11. That keeps
  // the logarithm Scale divides by from being 0.
  if (plan.Log && !(high > low)) high = low * 1.1L;
  return {low, high, from, to, plan.Log};
}

// What a trace shows of a point: the efficiency in per cent, or the largest |Vc3|.
long double Drawn(const SweepPoint& point, bool peak) {
  return peak ? std::fabs(point.Report.Vc3.Value) : 100 * point.Report.Efficiency;
}

// A trace through the computed points in order, broken at refused ones; crosses at the points
// on screens of few colours.
void DrawTrace(const Scale& x, const Scale& y, bool peak, bool crosses) {
  // False at the start and after a refused point, so px and py are used only while they hold the
  // computed point just before.
  bool joined = false;
  int px = 0, py = 0;
  for (const SweepPoint& point : Last.Points) {
    if (!point.Computed) {
      joined = false;
      continue;
    }
    const long double v = Drawn(point, peak);
    const int nx = x.Pixel(AxisValue(point, 0)), ny = y.Pixel(v);
    if (joined) Line(px, py, nx, ny);
    if (crosses) {
      Line(nx - 2, ny - 2, nx + 2, ny + 2);
      Line(nx - 2, ny + 2, nx + 2, ny - 2);
    }
    px = nx;
    py = ny;
    joined = true;
  }
}

// Without a computed point the range stays inverted, from plus to minus infinity, and gives no
// usable scale. PaintSweep therefore asks AnyComputed before it draws curves or a map.
void ValueRange(bool peak, long double& low, long double& high) {
  low = HUGE_VALL;
  high = -HUGE_VALL;
  for (const SweepPoint& point : Last.Points) {
    if (!point.Computed) continue;
    const long double v = Drawn(point, peak);
    low = std::min(low, v);
    high = std::max(high, v);
  }
}

bool AnyComputed() {
  return std::any_of(Last.Points.begin(), Last.Points.end(),
                     [](const SweepPoint& p) { return p.Computed; });
}

// The efficiency in per cent (left axis) and the largest |Vc3| (right axis) against the
// parameter.
void DrawCurves(const PlotRect& panel, std::int16_t ink, std::int16_t maxColor) {
  long double low, high, lowV, highV;
  ValueRange(false, low, high);
  ValueRange(true, lowV, highV);
  const AxisTicks eta = PanelTicks(low, high, panel, "%");
  const AxisTicks volts = PanelTicks(lowV, highV, panel, "V");
  const Scale x = AxisScale(0, panel.Left, panel.Right);
  // The scale runs from the first to the last tick, not from the least to the largest value, so
  // those two ticks lie on the panel's edges. The ticks for volts are chosen apart, and each trace
  // must be drawn with its own scale.
  const Scale y{TickValue(eta, 0), TickValue(eta, eta.Count - 1), panel.Bottom, panel.Top, false};
  const Scale yV{TickValue(volts, 0), TickValue(volts, volts.Count - 1), panel.Bottom, panel.Top,
                 false};
  // With 16 colours the grid has a colour of its own and a dot at every second pixel. With fewer
  // it shares the ink, and dots at every fourth pixel keep it fainter than the traces.
  const std::int16_t grid = maxColor >= 15 ? 7 : ink;
  for (int i = 0; i < eta.Count; ++i) {
    const int py = y.Pixel(TickValue(eta, i));
    for (int px = panel.Left; px <= panel.Right; px += maxColor >= 15 ? 2 : 4) {
      gfx::PutPixel(WrapToInt16(px), WrapToInt16(py), grid);
    }
    gfx::SetColor(ink);
    Text(panel.Left - 4 - TextWidth(TickLabel(eta, i)), py - 3, TickLabel(eta, i));
  }
  for (int i = 0; i < volts.Count; ++i) {
    Text(panel.Right + 4, yV.Pixel(TickValue(volts, i)) - 3, TickLabel(volts, i));
  }
  gfx::SetColor(ink);
  gfx::Rectangle(WrapToInt16(panel.Left), WrapToInt16(panel.Top), WrapToInt16(panel.Right),
                 WrapToInt16(panel.Bottom));
  const circuit::SweepParameter which = Last.Plan.Axis[0].Parameter;
  DrawAxisLabels(x, true, panel.Bottom + 7, circuit::SweepParameterNames[which],
                 ParameterUnits[which]);
  DrawNominal(x.Pixel(circuit::SweepValue(Last.Plan.Nominal, which)), panel, ink);
  // With 4 colours the |Vc3| trace still gets its own colour; with 2 it shares the ink, and the
  // crosses tell it from the efficiency. It is drawn first, so the efficiency lies on top where
  // they meet.
  const std::int16_t peakColour = maxColor >= 15 ? 4 : (maxColor >= 3 ? 2 : ink);
  gfx::SetColor(peakColour);
  DrawTrace(x, yV, true, maxColor < 15);
  const std::string peakLabel = "|Vc3| " + volts.Unit;
  const int labelX = panel.Right + RightMargin - TextWidth(peakLabel);
  Text(labelX, 2, peakLabel);
  if (maxColor < 15) {  // the trace's mark beside its name
    Line(labelX - 8, 3, labelX - 4, 7);
    Line(labelX - 8, 7, labelX - 4, 3);
  }
  gfx::SetColor(maxColor >= 15 ? 1 : ink);
  DrawTrace(x, y, false, false);
  Text(2, 2, "%");
  Text(panel.Left, 2, std::string("efficiency against ") + circuit::SweepParameterNames[which]);
}

// The colours stand in order of rising level. The level must be from 0 to MapLevels - 1, which
// DrawMap ensures by a clamp and by its loop.
std::int16_t LevelColour(int level) {
  static const std::int16_t Colours[MapLevels] = {1, 9, 3, 11, 2, 10, 14, 12};
  return Colours[level];
}

// On 4 and 2 colours a level is an ordered dither of the paper and colour 0, from all paper to
// none: pixel (x, y) of the 8 x 8 cell is dark where Bayer's matrix is below the level's share.
void SetLevelPattern(int level, std::int16_t paper) {
  static const std::uint8_t Bayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // The number of dark pixels among the cell's 64, rounded to the nearest: level 0 gives 0, level
  // 4 gives (256 + 3) / 7 = 37 and level 7 gives 64. The matrix holds each number from 0 to 63
  // once, so exactly that many pixels fall below it.
  const int dark = (level * 64 + (MapLevels - 1) / 2) / (MapLevels - 1);
  std::uint8_t pattern[8];
  for (int y = 0; y < 8; ++y) {
    pattern[y] = 0;
    for (int x = 0; x < 8; ++x) {
      // A set bit is a pixel in the paper's colour, and the highest bit is the leftmost pixel.
      if (Bayer[y][x] >= dark) pattern[y] = static_cast<std::uint8_t>(pattern[y] | (0x80 >> x));
    }
  }
  gfx::SetFillPattern(pattern, paper);
}

// Sets the fill style or pattern anew for each box, so callers need not restore it between boxes.
void FillLevel(int level, int x1, int y1, int x2, int y2, std::int16_t paper,
               std::int16_t maxColor) {
  if (maxColor >= 15) {
    gfx::SetFillStyle(gfx::SolidFill, LevelColour(level));
  } else {
    SetLevelPattern(level, paper);
  }
  gfx::Bar(WrapToInt16(x1), WrapToInt16(y1), WrapToInt16(x2), WrapToInt16(y2));
}

// The efficiency over the grid of two parameters (the second across), in MapLevels levels from
// its least to its largest value, with their scale at the right; refused points stay empty.
void DrawMap(const PlotRect& panel, std::int16_t ink, std::int16_t paper, std::int16_t maxColor) {
  const SweepPlan& plan = Last.Plan;
  long double low, high;
  ValueRange(false, low, high);
  // When all points have the same efficiency the shares below would divide by zero. At 80
  // throughout, the range becomes 72 to 88 and every cell gets share 0.5, level 4.
  Widen(low, high);
  const long rows = plan.Axis[0].Points, columns = plan.Axis[1].Points;
  const int width = panel.Right - panel.Left + 1, height = panel.Bottom - panel.Top + 1;
  for (std::size_t k = 0; k < Last.Points.size(); ++k) {
    const SweepPoint& point = Last.Points[k];
    if (!point.Computed) continue;
    // The second parameter changes fastest: with 11 columns, point 25 is in row 2, column 3. Cells
    // of a stopped sweep that have no point are not visited and stay empty, like refused ones.
    const long row = static_cast<long>(k) / columns, column = static_cast<long>(k) % columns;
    // Each cell ends one pixel before the next begins, with the rounding spread over the cells:
    // 100 pixels in 3 columns give 0 to 32, 33 to 65 and 66 to 99. Rounding one cell width and
    // multiplying it would leave a strip at the right.
    const int x1 = panel.Left + static_cast<int>(column * width / columns);
    const int x2 = panel.Left + static_cast<int>((column + 1) * width / columns) - 1;
    // Rows are counted from the bottom, so the first row lies lowest and y1 is the upper edge.
    const int y2 = panel.Bottom - static_cast<int>(row * height / rows);
    const int y1 = panel.Bottom - static_cast<int>((row + 1) * height / rows) + 1;
    const long double share = (Drawn(point, false) - low) / (high - low);
    // A share of 0.5 gives level 4. The largest efficiency has share 1, which would give level 8,
    // one past the end; the clamp puts it in the top level.
    const int level = std::clamp(static_cast<int>(share * MapLevels), 0, MapLevels - 1);
    FillLevel(level, x1, y1, x2, y2, paper, maxColor);
  }
  gfx::SetColor(ink);
  gfx::Rectangle(WrapToInt16(panel.Left - 1), WrapToInt16(panel.Top - 1),
                 WrapToInt16(panel.Right + 1), WrapToInt16(panel.Bottom + 1));
  // Each axis's values at the middle of its first and last cell.
  const int halfColumn = width / static_cast<int>(2 * columns);
  const int halfRow = height / static_cast<int>(2 * rows);
  const Scale x = AxisScale(1, panel.Left + halfColumn, panel.Right - halfColumn);
  const Scale y = AxisScale(0, panel.Bottom - halfRow, panel.Top + halfRow);
  const circuit::SweepParameter across = plan.Axis[1].Parameter, up = plan.Axis[0].Parameter;
  DrawAxisLabels(x, true, panel.Bottom + 7, circuit::SweepParameterNames[across],
                 ParameterUnits[across]);
  const std::string upUnit = DrawAxisLabels(y, false, panel.Left - 4, "", ParameterUnits[up]);
  Text(2, 2, std::string(circuit::SweepParameterNames[up]) + " " + upUnit);
  Text(panel.Left + 48, 2,
       std::string("efficiency % over ") + circuit::SweepParameterNames[up] + " and " +
           circuit::SweepParameterNames[across]);
  // The nominal point: a cross.
  const int nx = x.Pixel(circuit::SweepValue(plan.Nominal, across));
  const int ny = y.Pixel(circuit::SweepValue(plan.Nominal, up));
  if (nx >= panel.Left && nx <= panel.Right && ny >= panel.Top && ny <= panel.Bottom) {
    gfx::SetColor(maxColor >= 15 ? 15 : ink);
    Line(nx - 4, ny, nx + 4, ny);
    Line(nx, ny - 4, nx, ny + 4);
  }
  // The scale: a box per level, its least efficiency beside it where there is room.
  const int spacing = height / MapLevels, box = std::min(9, spacing - 1);
  for (int level = 0; level < MapLevels; ++level) {
    const int y2 = panel.Bottom - level * spacing, y1 = y2 - box;
    FillLevel(level, panel.Right + 6, y1, panel.Right + 14, y2, paper, maxColor);
    gfx::SetColor(ink);
    gfx::Rectangle(WrapToInt16(panel.Right + 5), WrapToInt16(y1 - 1), WrapToInt16(panel.Right + 15),
                   WrapToInt16(y2 + 1));
    // Below 9 pixels of spacing the labels would run into each other, so just the lowest and the
    // highest level keep theirs. For a range of 72 to 88, level 3 is labelled 72 + 16 * 3 / 8 =
    // 78.0.
    if (spacing >= 9 || level == 0 || level == MapLevels - 1) {
      Text(panel.Right + 18, y2 - 7, FixedText(low + (high - low) * level / MapLevels, 0, 1));
    }
  }
}

// The runs' efficiencies (per cent) in bins, the nominal circuit's marked.
void DrawHistogram(const PlotRect& panel, std::int16_t ink, std::int16_t paper,
                   std::int16_t maxColor) {
  std::vector<long double> efficiency;
  for (std::size_t k = circuit::FirstRunPoint; k < Last.Points.size(); ++k) {
    if (Last.Points[k].Computed) efficiency.push_back(Drawn(Last.Points[k], false));
  }
  // Leaves the canvas without a picture when no run was computed. The smallest and largest element
  // below need at least one value.
  if (efficiency.empty()) return;
  long double low = *std::min_element(efficiency.begin(), efficiency.end());
  long double high = *std::max_element(efficiency.begin(), efficiency.end());
  const SweepPoint& nominal = Last.Points[circuit::NominalPoint];
  if (nominal.Computed) {  // its mark is in the picture, at a lossless design's edge too
    low = std::min(low, Drawn(nominal, false));
    high = std::max(high, Drawn(nominal, false));
  }
  Widen(low, high);
  // About the square root of the number of runs: 1000 runs give 31 bins. There are at least 5 and
  // at most one for every 4 pixels of width; the inner max keeps the upper limit from falling
  // below the lower one, which clamp does not allow.
  const int bins = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(efficiency.size()))),
                              5, std::max(5, (panel.Right - panel.Left) / 4));
  std::vector<long> count(static_cast<std::size_t>(bins));
  for (const long double e : efficiency) {
    // The value at the top of the range would give the index bins, one past the end; the clamp
    // counts it in the last bin.
    const int bin = std::clamp(static_cast<int>((e - low) / (high - low) * bins), 0, bins - 1);
    ++count[static_cast<std::size_t>(bin)];
  }
  const long most = *std::max_element(count.begin(), count.end());
  // Counts are scaled from 0 and not from the smallest bin, so that the bars' heights compare as
  // the numbers of runs do.
  const AxisTicks counts = PanelTicks(0, static_cast<long double>(most), panel, "");
  const Scale y{TickValue(counts, 0), TickValue(counts, counts.Count - 1), panel.Bottom, panel.Top,
                false};
  const Scale x{low, high, panel.Left, panel.Right, false};
  gfx::SetColor(ink);
  for (int b = 0; b < bins; ++b) {
    const long n = count[static_cast<std::size_t>(b)];
    // A bar without height would still leave its outline on the axis.
    if (n == 0) continue;
    const int x1 = panel.Left + b * (panel.Right - panel.Left) / bins;
    // The right edge of a bar is the left edge of the next, so neighbours share one outline.
    const int x2 = panel.Left + (b + 1) * (panel.Right - panel.Left) / bins;
    if (maxColor >= 15) {
      gfx::SetFillStyle(gfx::SolidFill, 3);
    } else {
      SetLevelPattern(MapLevels / 2, paper);  // half dark, so that the outlines part the bars
    }
    gfx::Bar3D(WrapToInt16(x1), WrapToInt16(y.Pixel(static_cast<long double>(n))), WrapToInt16(x2),
               WrapToInt16(panel.Bottom), 0, false);
  }
  for (int i = 0; i < counts.Count; ++i) {
    Text(panel.Left - 4 - TextWidth(TickLabel(counts, i)), y.Pixel(TickValue(counts, i)) - 3,
         TickLabel(counts, i));
  }
  gfx::Rectangle(WrapToInt16(panel.Left), WrapToInt16(panel.Top), WrapToInt16(panel.Right),
                 WrapToInt16(panel.Bottom));
  DrawAxisLabels(x, true, panel.Bottom + 7, "", "%");
  if (nominal.Computed) DrawNominal(x.Pixel(Drawn(nominal, false)), panel, ink);
  Text(panel.Left, 2, "runs by efficiency, " + std::to_string(efficiency.size()) + " runs");
}

void PaintSweep(Control& canvas) {
  const int width = canvas.Width - 1, height = canvas.Height - 1;
  // Read before the drawing changes the current colour; the parts of the picture set it back to
  // this ink after using others.
  const std::int16_t ink = gfx::GetColor();
  const std::int16_t maxColor = gfx::GetMaxColor();
  const PlotRect panel{LeftMargin, TopBand, width - 1 - RightMargin, height - 1 - BottomBand};
  // A panel narrower than 64 or lower than 24 pixels has no room for axes and labels, so nothing
  // is drawn at all.
  if (panel.Right - panel.Left < 64 || panel.Bottom - panel.Top < 24) return;
  if (!Last.Any) {
    Text(8, height / 2 - 4, "Sweep or Tolerance draws here.");
    return;
  }
  // Asked before AnyComputed because the histogram looks at the random runs alone and checks for
  // itself whether one was computed.
  if (Last.Plan.Kind == circuit::ToleranceRun) {
    DrawHistogram(panel, ink, canvas.FillColor, maxColor);
  } else if (!AnyComputed()) {
    Text(8, height / 2 - 4, "No point of the sweep was computed.");
  } else if (Last.Plan.Axes == 2) {
    DrawMap(panel, ink, canvas.FillColor, maxColor);
  } else {
    DrawCurves(panel, ink, maxColor);
  }
}

// ---- The actions ----------------------------------------------------------------------------

void SweepAction(Control& button) {
  SweepPlan plan = WindowPlan(circuit::GridSweep);
  std::string reason;
  // Prepare is reached only when the fields gave a grid. On a refusal nothing is run or redrawn.
  if (!ReadGrid(plan, reason) || !Prepare(plan, reason)) {
    LogLine("Sweep refused: " + reason + ".");
    return;
  }
  RunPlan(plan, button);
  LogLines(SweepLines(circuit::SweepPointCount(plan)));
  toolkit::RedrawOnTop(*SweepWindow);
  // EndBusy was already called in RunPlan, when the computing ended; this call comes after the
  // lines are logged and the window shows the new result.
  toolkit::FinishBusy(Busy);
}

void ToleranceAction(Control& button) {
  SweepPlan plan = WindowPlan(circuit::ToleranceRun);
  std::string reason;
  if (!Prepare(plan, reason)) {
    LogLine("Tolerance run refused: " + reason + ".");
    return;
  }
  RunPlan(plan, button);
  const std::size_t kept = Last.Points.size();
  // Comes after RunPlan, which clears the summary, and before the log lines, which read it. A run
  // stopped early is summarised over the points kept, provided at least one random run is among
  // them.
  Last.Summarised = kept > circuit::FirstRunPoint &&
                    circuit::SummariseTolerance(plan, Last.Points, kept, Last.Summary);
  LogLines(ToleranceLines(circuit::SweepPointCount(plan)));
  toolkit::RedrawOnTop(*SweepWindow);
  toolkit::FinishBusy(Busy);
}

// A tolerance row also gets its index, since a point's place in the list tells whether it is the
// nominal circuit or a random run. Refused points get their row like the others, and a stopped run
// gives the rows it kept.
std::vector<std::string> SavedLines() {
  std::vector<std::string> lines;
  if (Last.Plan.Kind == circuit::ToleranceRun) {
    lines.push_back(ToleranceCsvHeader());
    for (std::size_t k = 0; k < Last.Points.size(); ++k) {
      lines.push_back(ToleranceCsvRow(k, Last.Points[k]));
    }
    return lines;
  }
  lines.push_back(SweepCsvHeader(Last.Plan));
  for (const SweepPoint& point : Last.Points) lines.push_back(SweepCsvRow(Last.Plan, point));
  return lines;
}

void SaveSweepAction(Control& /*button*/) {
  if (!Last.Any) {
    LogLine("Nothing swept yet: no sweep saved.");
    return;
  }
  const std::string name = FileTitle() + ".swp.csv";
  // The steps run in this order and the first failure skips the rest; its text is then taken from
  // FileVar. Success is logged only after the close has worked too.
  if (!CreateFile(FileVar, name) || !WriteLines(FileVar, SavedLines()) || !CloseFile(FileVar)) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  LogLine("Sweep saved in file " + name);
}

Control* NewRowField(const char* label, std::int16_t x, std::int16_t y, std::int16_t width,
                     long double value) {
  Control* field = NewField(label, x, y, toolkit::RealField);
  field->Fld.DisplayWidth = width;
  field->Fld.RealValue = value;
  return field;
}

// 32767 is the largest value the 16-bit number of points can hold.
Control* NewPointsField(std::int16_t x, std::int16_t y, std::int16_t value) {
  Control* field = NewField("Points", x, y, toolkit::IntegerField);
  field->Fld.DisplayWidth = 5;
  field->Fld.MinValue = 1;
  field->Fld.MaxValue = 32767;
  field->Fld.IntValue = value;
  return field;
}

Control* NewNameField(const char* label, std::int16_t y, const char* value) {
  Control* field = NewField(label, 0, y, toolkit::TextField);
  field->Fld.DisplayWidth = 4;
  field->Fld.ValueText = value;
  return field;
}

}  // namespace

// Needs BuildSweepWindow to have run, as the pointer is null before.
void OpenSweepWindow() { toolkit::OpenWindow(*SweepWindow); }

// The window is created first, because each control made after it is added to the window created
// last; another window must not be created in between.
void BuildSweepWindow(Control& optionsMenu) {
  SweepWindow = NewWindow("Sweep", 10, 40, 620, 430, optionsMenu);
  SweepWindow->Win.MinWidth = 572;  // every control and the progress bar stay in reach
  SweepWindow->Win.MinHeight = 200;
  SweepNameField = NewNameField("Vary", 0, "L1");
  SweepFromField = NewRowField("From", 80, 0, 14, 0.9L);
  SweepToField = NewRowField("To", 240, 0, 14, 1.1L);
  SweepPointsField = NewPointsField(384, 0, 21);
  // Empty at the start, so the first press sweeps one parameter: 21 even points from 0.9 to 1.1
  // are steps of 0.01 of L1's nominal value.
  SweepName2Field = NewNameField("and ", 15, "");
  SweepFrom2Field = NewRowField("From", 80, 15, 14, 0.9L);
  SweepTo2Field = NewRowField("To", 240, 15, 14, 1.1L);
  SweepPoints2Field = NewPointsField(384, 15, 11);
  // Starts on "factors", which the starting ranges of 0.9 to 1.1 are meant for; as absolute values
  // they would be taken in the parameter's own unit.
  SweepValuesChoice = NewOneOfChoice("Values", 0, 30, {"absolute", "factors"}, 2);
  SweepStepsChoice = NewOneOfChoice("Steps", 192, 30, {"even", "log"}, 1);
  SpreadChoice = NewOneOfChoice("Spread", 312, 30, {"uniform", "normal"}, 1);
  ToleranceField = NewRowField("Tolerance %", 0, 45, 5, 5);
  RunsField = NewField("Runs", 144, 45, toolkit::IntegerField);
  RunsField->Fld.DisplayWidth = 5;
  RunsField->Fld.MinValue = 1;
  RunsField->Fld.MaxValue = 32767;
  RunsField->Fld.IntValue = 1000;
  SweepButton = NewButton("Sweep", 232, 45, SweepAction);
  ToleranceButton = NewButton("Tolerance", 284, 45, ToleranceAction);
  SaveSweepButton = NewButton("Save sweep", 368, 45, SaveSweepAction);
  // Made directly rather than through a helper, and placed below the four rows of controls, which
  // end above 60.
  SweepCanvas = toolkit::CreateControl(toolkit::Canvas);
  SweepCanvas->Y = 60;
  SweepCanvas->Pane.FillWidth = 1;
  SweepCanvas->Pane.FillHeight = 1;
  SweepCanvas->Action = PaintSweep;
  Last = SweepResult{};
}

}  // namespace app
