// The waveform picture: layout, ticks with engineering prefixes, grid, legend and traces.
#include "app/waveform_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/units.h"
#include "gfx/graph.h"
#include "numtext/numtext.h"
#include "toolkit/control.h"

namespace app {

using circuit::WaveformResponse;
using circuit::WaveformSample;

namespace {

using toolkit::WrapToInt16;

// The left margin holds value labels of up to MaxLabelLength characters, 4 pixels left of the
// axis, and the units.
constexpr int LeftMargin = 56;
constexpr int RightMargin = 12;
constexpr int TopBand = 12;     // the voltage panel's unit and legend
constexpr int MiddleBand = 15;  // the current panel's unit and legend
constexpr int BottomBand = 15;  // the time labels
constexpr int MinPanelHeight = 24;
constexpr int MinPlotWidth = 64;
// Value ticks stand ValueTickSpacing pixels apart or more, but a low panel takes up to
// LeastValueSteps steps as close as MinTickSpacing (labels 8 pixels high still part there),
// so that its axis hugs the data.
constexpr int ValueTickSpacing = 24;
constexpr int MinTickSpacing = 10;
constexpr int LeastValueSteps = 4;

constexpr int ResponsesPerPanel = 3;  // responses 0..2 are voltages, 3..5 currents

// The SI prefixes from quecto (10^-30) to quetta (10^30).
const char* const Prefixes[] = {"q", "r", "y", "z", "a", "f", "p", "n", "\xB5", "m", "",
                                "k", "M", "G", "T", "P", "E", "Z", "Y", "R", "Q"};
constexpr int LowestPrefix = -30;
constexpr int HighestPrefix = 30;

// Shown values of a smaller size are drawn as zero: their steps would leave the range of
// normal numbers.
constexpr long double SmallestAxisSize = 1e-4900L;

using circuit::Microsecond;

void Text(int x, int y, const std::string& text) {
  gfx::OutTextXY(WrapToInt16(x), WrapToInt16(y), text);
}

int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

void Line(int x1, int y1, int x2, int y2) {
  gfx::Line(WrapToInt16(x1), WrapToInt16(y1), WrapToInt16(x2), WrapToInt16(y2));
}

// Six marks, one per response, each about 7 pixels across, centred on (x, y).
void DrawMark(int response, int x, int y) {
  switch (response) {
    case 0:  // square
      gfx::Rectangle(WrapToInt16(x - 2), WrapToInt16(y - 2), WrapToInt16(x + 2), WrapToInt16(y + 2));
      break;
    case 1:  // diagonal cross
      Line(x - 3, y - 3, x + 3, y + 3);
      Line(x - 3, y + 3, x + 3, y - 3);
      break;
    case 2:  // triangle
      Line(x, y - 3, x - 3, y + 3);
      Line(x - 3, y + 3, x + 3, y + 3);
      Line(x + 3, y + 3, x, y - 3);
      break;
    case 3:  // filled square
      for (int dy = -2; dy <= 2; ++dy) Line(x - 2, y + dy, x + 2, y + dy);
      break;
    case 4:  // upright cross
      Line(x - 3, y, x + 3, y);
      Line(x, y - 3, x, y + 3);
      break;
    case 5:  // diamond
      Line(x, y - 3, x + 3, y);
      Line(x + 3, y, x, y + 3);
      Line(x, y + 3, x - 3, y);
      Line(x - 3, y, x, y - 3);
      break;
    case 6:  // I-beam
      Line(x, y - 3, x, y + 3);
      Line(x - 2, y - 3, x + 2, y - 3);
      Line(x - 2, y + 3, x + 2, y + 3);
      break;
    default:  // two bars
      Line(x - 3, y - 1, x + 3, y - 1);
      Line(x - 3, y + 1, x + 3, y + 1);
      break;
  }
}

void DottedRow(int x1, int x2, int y, const GridStyle& grid) {
  for (int x = x1; x <= x2; x += grid.Every) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), grid.Colour);
}

void DottedColumn(int x, int y1, int y2, const GridStyle& grid) {
  for (int y = y1; y <= y2; y += grid.Every) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), grid.Colour);
}

// ---- Ticks and their labels ------------------------------------------------------------------

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Step number n of the sequence ..., 0.5, 1, 2, 5, 10, ...: step 0 is 1.
struct TickStep {
  int Mantissa;
  int Power;
  long double Scale;  // 10^|Power|
};

TickStep StepNumber(int n) {
  static const int Mantissas[3] = {1, 2, 5};
  const int power = static_cast<int>(FloorDiv(n, 3));
  return {Mantissas[n - 3 * power], power, std::pow(10.0L, std::abs(power))};
}

// k steps, rounded once: powers of ten up to 10^27 are exact, so a tick is the nearest
// extended real to its decimal value, as a typed value is.
long double Multiple(long double k, const TickStep& step) {
  const long double whole = k * step.Mantissa;
  return step.Power >= 0 ? whole * step.Scale : whole / step.Scale;
}

// The indices of the first and last tick of a step, around [low, high] or within it. The
// ticks are tested as they are drawn, so the ends hold whatever the division rounded.
void TickIndices(long double low, long double high, const TickStep& step, TickReach reach,
                 long double& first, long double& last) {
  const long double size = Multiple(1, step);
  if (reach == TicksAround) {
    first = std::floor(low / size);
    while (Multiple(first, step) > low) first -= 1;
    while (Multiple(first + 1, step) <= low) first += 1;
    last = std::ceil(high / size);
    while (Multiple(last, step) < high) last += 1;
    while (Multiple(last - 1, step) >= high) last -= 1;
  } else {
    first = std::ceil(low / size);
    while (Multiple(first, step) < low) first += 1;
    while (Multiple(first - 1, step) >= low) first -= 1;
    last = std::floor(high / size);
    while (Multiple(last, step) > high) last -= 1;
    while (Multiple(last + 1, step) <= high) last += 1;
  }
}

int DigitCount(long long n) { return static_cast<int>(std::to_string(n).size()); }

// The engineering exponent of the largest tick, largest * 10^power, from whole numbers, so
// that no logarithm rounds across a power of ten.
int ExponentOf(long long largest, int power) {
  return 3 * static_cast<int>(FloorDiv(DigitCount(largest) - 1 + power, 3));
}

std::string UnitText(int exponent, const char* unit) {
  if (exponent < LowestPrefix || exponent > HighestPrefix) {
    return "1e" + std::to_string(exponent) + " " + unit;
  }
  return std::string(Prefixes[(exponent - LowestPrefix) / 3]) + unit;
}

// A label from a whole number in units of its last digit (1234 with 2 decimals is "12.34"; with
// -2, "123400"), so it carries no rounding and 0 never shows as -0.
std::string LabelText(long long scaled, int decimals) {
  if (scaled == 0) return "0";
  std::string digits = std::to_string(scaled < 0 ? -scaled : scaled);
  std::string text = scaled < 0 ? "-" : "";
  if (decimals <= 0) return text + digits + std::string(static_cast<std::size_t>(-decimals), '0');
  const std::size_t point = static_cast<std::size_t>(decimals);
  if (digits.size() <= point) digits = std::string(point + 1 - digits.size(), '0') + digits;
  text.append(digits, 0, digits.size() - point);
  return text.append(1, '.').append(digits, digits.size() - point, point);
}

// The ticks of one step and their labels; false when a label would not fit the margin.
bool LabelledTicks(long double first, long double last, const TickStep& step, const char* unit,
                   AxisTicks& ticks) {
  ticks.FirstIndex = static_cast<long long>(first);
  ticks.Mantissa = step.Mantissa;
  ticks.Power = step.Power;
  ticks.Scale = step.Scale;
  ticks.Count = static_cast<int>(last - first) + 1;
  const long long lastIndex = ticks.FirstIndex + ticks.Count - 1;
  const long long largest =
      std::max({std::llabs(ticks.FirstIndex), std::llabs(lastIndex), 1LL}) * step.Mantissa;
  ticks.Exponent = ExponentOf(largest, step.Power);
  ticks.Unit = UnitText(ticks.Exponent, unit);
  // The longest labels are those of the largest ticks, at the ends.
  return TickLabel(ticks, 0).size() <= MaxLabelLength &&
         TickLabel(ticks, ticks.Count - 1).size() <= MaxLabelLength;
}

// The steps of a value axis: ValueTickSpacing pixels apart, but LeastValueSteps where they
// keep MinTickSpacing, and never fewer than the two that a range across 0 needs.
int ValueSteps(int height) {
  return std::max({2, height / ValueTickSpacing,
                   std::min(LeastValueSteps, height / MinTickSpacing)});
}

// ---- One panel ------------------------------------------------------------------------------

struct Axis {
  long double Low, High;
  int Near, Far;  // pixels of Low and High
  int Pixel(long double v) const {
    // In extended reals, so that no value leaves the range of double.
    const long double fraction = (v - Low) / (High - Low);
    return Near + static_cast<int>(std::lround(static_cast<double>(fraction) * (Far - Near)));
  }
};

// The smallest and largest value of every response, one response at a time, so that the two
// extended reals stay in registers.
struct ResponseRanges {
  long double Low[PlotResponseCount];
  long double High[PlotResponseCount];
};

template <typename Row>
ResponseRanges RangesOf(const std::vector<Row>& samples) {
  ResponseRanges ranges{};
  for (int r = 0; r < PlotResponseCount; ++r) {
    const int response = PlotOrder[r];
    long double low = samples[0].Value[response];
    long double high = low;
    for (const Row& s : samples) {
      const long double v = s.Value[response];
      low = std::min(low, v);
      high = std::max(high, v);
    }
    ranges.Low[r] = low;
    ranges.High[r] = high;
  }
  return ranges;
}

// The range of the shown responses of a panel; 0..0 when none is shown.
void PanelRange(const ResponseRanges& ranges, std::uint16_t shown, int firstResponse,
                long double& low, long double& high) {
  bool any = false;
  low = 0;
  high = 0;
  for (int r = firstResponse; r < firstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    low = any ? std::min(low, ranges.Low[r]) : ranges.Low[r];
    high = any ? std::max(high, ranges.High[r]) : ranges.High[r];
    any = true;
  }
}

// Pixel positions are never far from 0, so adding a half and truncating rounds them.
int RoundToPixel(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

// The pixels of every sample of the shown traces, inside their panel (whose top left corner
// is 0, 0), found in one pass over the samples: row i of trace r is Y[i * Stride + r]. Kept
// between draws for their memory: the responses' and the energies'.
struct TracePixels {
  std::vector<int> X;
  std::vector<int> Y;
  int Stride;
};

TracePixels Pixels{{}, {}, PlotResponseCount};
TracePixels EnergyPixels{{}, {}, circuit::EnergyCount};

// The value of trace r of a row: the responses in the plot's order, the energies in theirs.
struct ResponseTrace {
  template <typename Row>
  long double operator()(const Row& row, int r) const { return row.Value[PlotOrder[r]]; }
};
struct EnergyTrace {
  long double operator()(const EnergyRow& row, int k) const { return row.Value[k]; }
  long double operator()(const circuit::ViewSample& row, int k) const { return row.Energy[k]; }
};

template <typename Row, typename Trace>
void FindPixels(const std::vector<Row>& samples, Trace trace, std::uint16_t shown,
                const Axis& time, const Axis* value, TracePixels& pixels) {
  const int n = pixels.Stride;
  const std::size_t rows = samples.size();
  const double xScale = (time.Far - time.Near) / (rows > 1 ? static_cast<double>(rows - 1) : 1.0);
  long double yScale[circuit::EnergyCount];
  for (int r = 0; r < n; ++r) {
    yScale[r] = (value[r].Far - value[r].Near) / (value[r].High - value[r].Low);
  }
  pixels.X.resize(rows);
  pixels.Y.resize(rows * static_cast<std::size_t>(n));
  int* y = pixels.Y.data();
  for (std::size_t i = 0; i < rows; ++i, y += n) {
    pixels.X[i] = time.Near + RoundToPixel(static_cast<double>(i) * xScale);
    for (int r = 0; r < n; ++r) {
      if ((shown & (1u << r)) == 0) continue;
      const Axis& a = value[r];
      const long double offset = (trace(samples[i], r) - a.Low) * yScale[r];
      y[r] = a.Near + RoundToPixel(static_cast<double>(offset));
    }
  }
}

// A trace drawn column by column: where several samples fall into one pixel column, the
// column shows their whole range, so fast oscillations stay visible at any sample count.
void DrawTrace(const TracePixels& pixels, int response, int mark, const Axis& time, bool marks) {
  const std::size_t rows = pixels.X.size();
  const std::size_t stride = static_cast<std::size_t>(pixels.Stride);
  const int* ys = pixels.Y.data() + response;
  const int markStart = time.Near + 6 + response % ResponsesPerPanel * (MarkSpacing / 3);

  int x = pixels.X[0];
  int y = ys[0];
  int top = y, bottom = y;
  int nextMark = markStart;
  std::vector<gfx::PointType> markAt;
  for (std::size_t i = 1; i < rows; ++i) {
    const int xi = pixels.X[i];
    const int yi = ys[i * stride];
    if (xi == x) {
      top = std::min(top, yi);
      bottom = std::max(bottom, yi);
      y = yi;
      continue;
    }
    if (bottom != top) Line(x, top, x, bottom);
    Line(x, y, xi, yi);
    if (marks && xi >= nextMark) {
      markAt.push_back({WrapToInt16(xi), WrapToInt16(yi)});
      nextMark += MarkSpacing;
    }
    x = xi;
    y = top = bottom = yi;
  }
  if (bottom != top) Line(x, top, x, bottom);
  if (rows == 1) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), gfx::GetColor());
  for (const gfx::PointType& p : markAt) DrawMark(mark, p.x, p.y);
}

// The unit at the left, then a short line (with its mark) and the name of each shown response.
void DrawLegend(int y, const PlotRect& panel, const std::string& unit, std::uint16_t shown,
                int firstResponse, std::int16_t ink, std::int16_t maxColor) {
  gfx::SetColor(ink);
  Text(2, y, unit);
  int x = std::max(panel.Left, 2 + TextWidth(unit) + 8);  // a unit "1e33 V" pushes it right
  for (int r = firstResponse; r < firstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    gfx::SetColor(TraceColour(r, maxColor));
    Line(x, y + 3, x + 14, y + 3);
    if (UsesMarks(maxColor)) DrawMark(r, x + 7, y + 3);
    Text(x + 19, y, PlotNames[r]);
    x += 19 + TextWidth(PlotNames[r]) + 14;
  }
}

// A row of dashes, 4 pixels on and 2 off.
void DashedRow(int x1, int x2, int y) {
  for (int x = x1; x <= x2; x += 6) Line(x, y, std::min(x + 3, x2), y);
}

// The energy panel's legend: the unit, each shown energy, and E0 as its dashed line.
void DrawEnergyLegend(int y, const PlotRect& panel, const std::string& unit,
                      std::uint16_t shown, std::int16_t ink, std::int16_t maxColor) {
  gfx::SetColor(ink);
  Text(2, y, unit);
  int x = std::max(panel.Left, 2 + TextWidth(unit) + 8);
  for (int k = 0; k < circuit::EnergyCount; ++k) {
    if ((shown & (1u << k)) == 0) continue;
    gfx::SetColor(EnergyColour(k, maxColor, ink));
    Line(x, y + 3, x + 14, y + 3);
    if (UsesMarks(maxColor)) DrawMark(k, x + 7, y + 3);
    Text(x + 19, y, EnergyNames[k]);
    x += 19 + TextWidth(EnergyNames[k]) + 14;
  }
  gfx::SetColor(ink);
  DashedRow(x, x + 14, y + 3);
  Text(x + 19, y, "E0");
}

// A panel's grid and frame, under its traces; its tick labels left of it and its legend.
void DrawPanel(const PlotRect& panel, const AxisTicks& ticks, const Axis& time,
               const AxisTicks& timeTicks, int legendY, std::int16_t ink, std::int16_t maxColor) {
  const Axis value{TickValue(ticks, 0), TickValue(ticks, ticks.Count - 1), panel.Bottom,
                   panel.Top};
  const GridStyle grid = GridFor(maxColor, ink);
  for (int i = 0; i < ticks.Count; ++i) {
    DottedRow(panel.Left, panel.Right, value.Pixel(TickValue(ticks, i)), grid);
  }
  for (int i = 0; i < timeTicks.Count; ++i) {
    DottedColumn(time.Pixel(TickValue(timeTicks, i)), panel.Top, panel.Bottom, grid);
  }
  gfx::SetColor(ink);
  gfx::Rectangle(WrapToInt16(panel.Left), WrapToInt16(panel.Top), WrapToInt16(panel.Right),
                 WrapToInt16(panel.Bottom));
  for (int i = 0; i < ticks.Count; ++i) {
    const int y = value.Pixel(TickValue(ticks, i));
    const std::string label = TickLabel(ticks, i);
    Text(panel.Left - 4 - TextWidth(label), std::clamp(y - 3, legendY + 9, panel.Bottom - 3),
         label);
  }
}

// The cursors in view across a panel, under its traces.
void DrawCursors(const PlotRect& panel, const Axis& time, const long double (&cursor)[2],
                 std::int16_t ink, std::int16_t maxColor) {
  for (int c = 0; c < 2; ++c) {
    const long double t = cursor[c];
    if (!(t >= time.Low && t <= time.High)) continue;
    const int x = time.Pixel(t);
    if (maxColor >= 15) {
      gfx::SetColor(CursorColours[c]);
      Line(x, panel.Top + 1, x, panel.Bottom - 1);
      continue;
    }
    gfx::SetColor(ink);
    const int on = c == 0 ? 4 : 1, every = c == 0 ? 6 : 2;
    for (int y = panel.Top + 1; y < panel.Bottom; y += every) {
      Line(x, y, x, std::min(y + on - 1, panel.Bottom - 1));
    }
  }
}

// The traces of a panel's shown responses, clipped to the panel, whose corner is their 0, 0.
void DrawPanelTraces(const PlotRect& panel, std::uint16_t shown, int firstResponse,
                     const Axis& time, std::int16_t maxColor) {
  const gfx::StateSaver saved;
  gfx::ViewPortType view{};
  gfx::GetViewSettings(view);
  gfx::SetViewPort(WrapToInt16(view.x1 + panel.Left), WrapToInt16(view.y1 + panel.Top),
                   WrapToInt16(view.x1 + panel.Right), WrapToInt16(view.y1 + panel.Bottom), true);
  for (int r = firstResponse; r < firstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    gfx::SetColor(TraceColour(r, maxColor));
    DrawTrace(Pixels, r, r, time, UsesMarks(maxColor));
  }
}

// The energy panel's traces, clipped to it, over the dashed line of E0.
void DrawEnergyTraces(const PlotRect& panel, std::uint16_t shown, const Axis& time,
                      int e0Row, std::int16_t ink, std::int16_t maxColor) {
  const gfx::StateSaver saved;
  gfx::ViewPortType view{};
  gfx::GetViewSettings(view);
  gfx::SetViewPort(WrapToInt16(view.x1 + panel.Left), WrapToInt16(view.y1 + panel.Top),
                   WrapToInt16(view.x1 + panel.Right), WrapToInt16(view.y1 + panel.Bottom), true);
  gfx::SetColor(ink);
  DashedRow(0, panel.Right - panel.Left, e0Row);
  for (int k = 0; k < circuit::EnergyCount; ++k) {
    if ((shown & (1u << k)) == 0) continue;
    gfx::SetColor(EnergyColour(k, maxColor, ink));
    DrawTrace(EnergyPixels, k, k, time, UsesMarks(maxColor));
  }
}

}  // namespace

// ---- Colours and marks ------------------------------------------------------------------------

// One colour per response on 16 colours; on 4 and 2 colours the colours repeat and each
// response carries a mark of its own as well.
std::int16_t TraceColour(int response, std::int16_t maxColor) {
  static const std::int16_t Sixteen[PlotResponseCount] = {1, 2, 4, 5, 6, 3};
  static const std::int16_t Four[PlotResponseCount] = {0, 2, 1, 0, 2, 1};
  if (maxColor >= 15) return Sixteen[response];
  if (maxColor >= 3) return Four[response];
  return 0;
}

bool UsesMarks(std::int16_t maxColor) { return maxColor < 15; }

// The energies' colours: the capacitors' and inductors' as far as they go, the sum in the text
// colour and the losses dark grey; their marks follow the responses' and two more.
std::int16_t EnergyColour(int energy, std::int16_t maxColor, std::int16_t ink) {
  static const std::int16_t Sixteen[circuit::EnergyCount] = {1, 2, 4, 3, 5, 6, 0, 8};
  static const std::int16_t Four[circuit::EnergyCount] = {0, 2, 1, 0, 2, 1, 0, 1};
  if (energy == circuit::EnergySum) return ink;
  if (maxColor >= 15) return Sixteen[energy];
  if (maxColor >= 3) return Four[energy];
  return 0;
}

GridStyle GridFor(std::int16_t maxColor, std::int16_t ink) {
  if (maxColor >= 15) return {7, 2};
  if (maxColor >= 3) return {1, 2};
  return {ink, 4};
}

bool SpanIsDrawable(long double span) {
  constexpr long double Rounding = 1e-15L;
  return span >= ShortestPlotSpan * (1 - Rounding) && span <= LongestPlotSpan * (1 + Rounding);
}

std::string DrawableSpansText() {
  return "only spans from " + numtext::NumberText(ShortestPlotSpan / Microsecond) + " to " +
         numtext::NumberText(LongestPlotSpan / Microsecond) + " us can be drawn";
}

const char* const EnergyNames[circuit::EnergyCount] = {"C1",  "C2", "C3",  "Cs",
                                                       "L1-L2", "L3", "Sum", "Lost"};

PlotLayout LayoutPlot(int width, int height, bool energy) {
  PlotLayout layout{};
  const int left = LeftMargin;
  const int right = width - 1 - RightMargin;
  const int panels =
      height - TopBand - MiddleBand - BottomBand - (energy ? MiddleBand + 1 : 0);
  const int panelHeight = panels / (energy ? 3 : 2);
  layout.Voltages = {left, TopBand, right, TopBand + panelHeight - 1};
  layout.Currents = {left, layout.Voltages.Bottom + MiddleBand + 1, right,
                     layout.Voltages.Bottom + MiddleBand + panelHeight};
  layout.Energy = layout.Currents;
  if (energy) {
    layout.Energy = {left, layout.Currents.Bottom + MiddleBand + 1, right,
                     layout.Currents.Bottom + MiddleBand + panelHeight};
  }
  layout.Fits = panelHeight >= MinPanelHeight && right - left >= MinPlotWidth;
  return layout;
}

AxisTicks ChooseTicks(long double low, long double high, int maxIntervals, TickReach reach,
                      const char* unit) {
  maxIntervals = std::max(1, maxIntervals);
  const long double raw = (high - low) / maxIntervals;
  // From a step finer than any that can do, coarser ones until the ticks and labels fit: a
  // step that reaches past the largest size has labels of a few characters.
  // A label shows every digit of its index times the mantissa, so a step a million times
  // finer than the values cannot do.
  constexpr long double Finest = 1e-6L;
  const long double size = std::max(std::fabs(low), std::fabs(high));
  AxisTicks ticks{};
  for (int n = 3 * static_cast<int>(std::floor(std::log10(raw))) - 2;; ++n) {
    const TickStep step = StepNumber(n);
    const long double stepSize = Multiple(1, step);
    if (stepSize < raw * (1 - 1e-12L) || stepSize < size * Finest) continue;
    long double first, last;
    TickIndices(low, high, step, reach, first, last);
    if (last - first <= maxIntervals && LabelledTicks(first, last, step, unit, ticks)) {
      return ticks;
    }
  }
}

std::string TickLabel(const AxisTicks& ticks, int index) {
  return LabelText((ticks.FirstIndex + index) * ticks.Mantissa, ticks.Exponent - ticks.Power);
}

long double TickValue(const AxisTicks& ticks, int index) {
  return Multiple(static_cast<long double>(ticks.FirstIndex + index),
                  {ticks.Mantissa, ticks.Power, ticks.Scale});
}

AxisTicks PanelTicks(long double low, long double high, const PlotRect& panel, const char* unit) {
  const long double size = std::max(std::fabs(low), std::fabs(high));
  if (!(size >= SmallestAxisSize)) {
    low = -1;
    high = 1;
  } else if (high - low <= size * 1e-9L) {
    low -= size / 10;
    high += size / 10;
  }
  return ChooseTicks(low, high, ValueSteps(panel.Bottom - panel.Top), TicksAround, unit);
}

namespace {

// The range of the shown energies, with 0 and E0, so that E0's line is always in the panel.
template <typename Row>
void EnergyRange(const std::vector<Row>& rows, std::uint16_t shown, long double e0,
                 long double& low, long double& high) {
  low = std::min(0.0L, e0);
  high = std::max(0.0L, e0);
  const EnergyTrace trace;
  for (int k = 0; k < circuit::EnergyCount; ++k) {
    if ((shown & (1u << k)) == 0) continue;
    for (const Row& row : rows) {
      low = std::min(low, trace(row, k));
      high = std::max(high, trace(row, k));
    }
  }
}

// The picture from rows of responses and, for the energy panel, rows of energies (null: none),
// which may be the same rows.
template <typename Row, typename EnergyRows>
void DrawPlot(const PlotInput& input, const std::vector<Row>& samples,
              const EnergyRows* energyRows, int width, int height) {
  const bool energy = (input.Shown & EnergyPanelShown) != 0 && energyRows != nullptr &&
                      energyRows->size() == samples.size();
  const PlotLayout layout = LayoutPlot(width, height, energy);
  if (!layout.Fits || samples.empty()) return;
  if (!SpanIsDrawable(input.Span)) {
    Text(8, height / 2 - 4, "Span not drawn: " + DrawableSpansText() + ".");
    return;
  }
  const std::int16_t ink = gfx::GetColor();
  const std::int16_t maxColor = gfx::GetMaxColor();
  const PlotRect& voltages = layout.Voltages;
  const PlotRect& currents = layout.Currents;
  const PlotRect& lowest = layout.Energy;  // the currents' panel without the energy's

  const long double end = input.From + input.Span;
  const AxisTicks timeTicks =
      ChooseTicks(input.From, end, (currents.Right - currents.Left) / TimeTickSpacing,
                  TicksWithin, "s");
  const Axis time{input.From, end, currents.Left, currents.Right};

  long double low, high;
  const ResponseRanges ranges = RangesOf(samples);
  PanelRange(ranges, input.Shown, 0, low, high);
  const AxisTicks voltTicks = PanelTicks(low, high, voltages, "V");
  PanelRange(ranges, input.Shown, ResponsesPerPanel, low, high);
  const AxisTicks ampereTicks = PanelTicks(low, high, currents, "A");
  DrawPanel(voltages, voltTicks, time, timeTicks, 2, ink, maxColor);
  DrawLegend(2, voltages, voltTicks.Unit, input.Shown, 0, ink, maxColor);
  DrawPanel(currents, ampereTicks, time, timeTicks, voltages.Bottom + 5, ink, maxColor);
  DrawLegend(voltages.Bottom + 5, currents, ampereTicks.Unit, input.Shown, ResponsesPerPanel,
             ink, maxColor);
  AxisTicks jouleTicks{};
  if (energy) {
    EnergyRange(*energyRows, input.EnergyShown, input.InitialEnergy, low, high);
    jouleTicks = PanelTicks(low, high, layout.Energy, "J");
    DrawPanel(layout.Energy, jouleTicks, time, timeTicks, currents.Bottom + 5, ink, maxColor);
    DrawEnergyLegend(currents.Bottom + 5, layout.Energy, jouleTicks.Unit, input.EnergyShown,
                     ink, maxColor);
  }
  DrawCursors(voltages, time, input.Cursor, ink, maxColor);
  DrawCursors(currents, time, input.Cursor, ink, maxColor);
  if (energy) DrawCursors(layout.Energy, time, input.Cursor, ink, maxColor);

  // The traces in panel pixels, over the grids, frames and cursors.
  const int rows = voltages.Bottom - voltages.Top;
  const Axis traceTime{0, input.Span, 0, currents.Right - currents.Left};
  const Axis volts{TickValue(voltTicks, 0), TickValue(voltTicks, voltTicks.Count - 1), rows, 0};
  const Axis amperes{TickValue(ampereTicks, 0), TickValue(ampereTicks, ampereTicks.Count - 1),
                     rows, 0};
  const Axis value[PlotResponseCount] = {volts, volts, volts, amperes, amperes, amperes};
  FindPixels(samples, ResponseTrace{}, input.Shown, traceTime, value, Pixels);
  DrawPanelTraces(voltages, input.Shown, 0, traceTime, maxColor);
  DrawPanelTraces(currents, input.Shown, ResponsesPerPanel, traceTime, maxColor);
  if (energy) {
    const Axis joules{TickValue(jouleTicks, 0), TickValue(jouleTicks, jouleTicks.Count - 1),
                      rows, 0};
    Axis energies[circuit::EnergyCount];
    for (Axis& a : energies) a = joules;
    FindPixels(*energyRows, EnergyTrace{}, input.EnergyShown, traceTime, energies, EnergyPixels);
    DrawEnergyTraces(layout.Energy, input.EnergyShown, traceTime, joules.Pixel(input.InitialEnergy),
                     ink, maxColor);
  }

  gfx::SetColor(ink);
  const int labelY = lowest.Bottom + 6;
  for (int i = 0; i < timeTicks.Count; ++i) {
    const std::string label = TickLabel(timeTicks, i);
    const int x = time.Pixel(TickValue(timeTicks, i)) - TextWidth(label) / 2;
    Text(std::clamp(x, currents.Left - 4, width - 1 - TextWidth(label)), labelY, label);
  }
  Text(currents.Left - 12 - TextWidth(timeTicks.Unit), labelY, timeTicks.Unit);
}

}  // namespace

void DrawWaveformPlot(const PlotInput& input, int width, int height) {
  if (input.View != nullptr) {
    DrawPlot(input, *input.View, input.View, width, height);
  } else if (input.Samples != nullptr) {
    DrawPlot(input, *input.Samples, input.Energies, width, height);
  }
}

long double TimeAtColumn(const PlotLayout& layout, int x, long double from, long double span) {
  const int left = layout.Currents.Left;
  const int right = layout.Currents.Right;
  const int clamped = std::clamp(x, left, right);
  return from + span * static_cast<long double>(clamped - left) / (right - left);
}

}  // namespace app
