// The waveform picture: layout, ticks with engineering prefixes, grid, legend and traces.
#include "app/waveform_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/graph.h"
#include "toolkit/control.h"

namespace app {

using circuit::WaveformResponse;
using circuit::WaveformSample;

const WaveformResponse PlotOrder[PlotResponseCount] = {
    circuit::ResponseVc1, circuit::ResponseVc2, circuit::ResponseVc3,
    circuit::ResponseIl1, circuit::ResponseIl2, circuit::ResponseIl3};
const char* const PlotNames[PlotResponseCount] = {"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3"};

namespace {

using toolkit::WrapToInt16;

// The left margin holds value labels of up to six characters and the units.
constexpr int LeftMargin = 56;
constexpr int RightMargin = 12;
constexpr int TopBand = 12;     // the voltage panel's unit and legend
constexpr int MiddleBand = 15;  // the current panel's unit and legend
constexpr int BottomBand = 15;  // the time labels
constexpr int MinPanelHeight = 24;
constexpr int MinPlotWidth = 64;
constexpr int ValueTickSpacing = 28;  // pixels a value tick at least
constexpr int TimeTickSpacing = 64;
constexpr int MarkSpacing = 40;       // pixels between the marks of one trace

constexpr int ResponsesPerPanel = 3;  // responses 0..2 are voltages, 3..5 currents

const char* const Prefixes[] = {"p", "n", "\xB5", "m", "", "k", "M", "G"};
constexpr int LowestExponent = -12;
constexpr int HighestExponent = 9;

long long PowerOfTen(int n) {
  long long p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

void Text(int x, int y, const std::string& text) {
  gfx::OutTextXY(WrapToInt16(x), WrapToInt16(y), text);
}

int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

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

struct GridStyle {
  std::int16_t Colour;
  int Every;  // a dot every so many pixels
};

GridStyle GridFor(std::int16_t maxColor, std::int16_t ink) {
  if (maxColor >= 15) return {7, 2};
  if (maxColor >= 3) return {1, 2};
  return {ink, 4};
}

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
    default:  // diamond
      Line(x, y - 3, x + 3, y);
      Line(x + 3, y, x, y + 3);
      Line(x, y + 3, x - 3, y);
      Line(x - 3, y, x, y - 3);
      break;
  }
}

void DottedRow(int x1, int x2, int y, const GridStyle& grid) {
  for (int x = x1; x <= x2; x += grid.Every) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), grid.Colour);
}

void DottedColumn(int x, int y1, int y2, const GridStyle& grid) {
  for (int y = y1; y <= y2; y += grid.Every) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), grid.Colour);
}

// ---- One panel ------------------------------------------------------------------------------

struct Axis {
  long double Low, High;
  int Near, Far;  // pixels of Low and High
  int Pixel(long double v) const {
    return Near + static_cast<int>(std::lround(static_cast<double>((v - Low) / (High - Low)) *
                                               (Far - Near)));
  }
};

// The smallest and largest value of every response, found in one pass over the samples.
struct ResponseRanges {
  double Low[PlotResponseCount];
  double High[PlotResponseCount];
};

ResponseRanges RangesOf(const std::vector<WaveformSample>& samples) {
  ResponseRanges ranges{};
  for (int r = 0; r < PlotResponseCount; ++r) {
    ranges.Low[r] = ranges.High[r] = static_cast<double>(samples[0].Value[PlotOrder[r]]);
  }
  for (const WaveformSample& s : samples) {
    for (int r = 0; r < PlotResponseCount; ++r) {
      const double v = static_cast<double>(s.Value[PlotOrder[r]]);
      ranges.Low[r] = std::min(ranges.Low[r], v);
      ranges.High[r] = std::max(ranges.High[r], v);
    }
  }
  return ranges;
}

// The range of the shown responses of a panel, widened where it would be empty.
void PanelRange(const ResponseRanges& ranges, std::uint16_t shown, int firstResponse,
                long double& low, long double& high) {
  bool any = false;
  low = 0;
  high = 0;
  for (int r = firstResponse; r < firstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    low = any ? std::min<long double>(low, ranges.Low[r]) : ranges.Low[r];
    high = any ? std::max<long double>(high, ranges.High[r]) : ranges.High[r];
    any = true;
  }
  const long double size = std::max(std::fabs(low), std::fabs(high));
  if (high - low <= size * 1e-9L) {
    const long double margin = size > 0 ? size / 10 : 1;
    low -= margin;
    high += margin;
  }
}

// Pixel positions are never far from 0, so adding a half and truncating rounds them.
int RoundToPixel(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

// The pixels of every sample of the shown responses, found in one pass over the samples:
// row i of response r is Y[i * PlotResponseCount + r]. Kept between draws for its memory.
struct TracePixels {
  std::vector<int> X;
  std::vector<int> Y;
};

TracePixels Pixels;

void FindPixels(const std::vector<WaveformSample>& samples, std::uint16_t shown,
                const Axis& time, const Axis (&value)[PlotResponseCount]) {
  const std::size_t rows = samples.size();
  const double xScale = (time.Far - time.Near) / (rows > 1 ? static_cast<double>(rows - 1) : 1.0);
  double yScale[PlotResponseCount], yOffset[PlotResponseCount];
  for (int r = 0; r < PlotResponseCount; ++r) {
    const Axis& a = value[r];
    yScale[r] = (a.Far - a.Near) / static_cast<double>(a.High - a.Low);
    yOffset[r] = a.Near - static_cast<double>(a.Low) * yScale[r];
  }
  Pixels.X.resize(rows);
  Pixels.Y.resize(rows * PlotResponseCount);
  int* y = Pixels.Y.data();
  for (std::size_t i = 0; i < rows; ++i, y += PlotResponseCount) {
    Pixels.X[i] = time.Near + RoundToPixel(static_cast<double>(i) * xScale);
    for (int r = 0; r < PlotResponseCount; ++r) {
      if ((shown & (1u << r)) == 0) continue;
      y[r] = RoundToPixel(static_cast<double>(samples[i].Value[PlotOrder[r]]) * yScale[r] +
                          yOffset[r]);
    }
  }
}

// A trace drawn column by column: where several samples fall into one pixel column, the
// column shows their whole range, so fast oscillations stay visible at any sample count.
void DrawTrace(int response, const Axis& time, bool marks) {
  const std::size_t rows = Pixels.X.size();
  const int* ys = Pixels.Y.data() + response;
  const int markStart = time.Near + 6 + response % ResponsesPerPanel * (MarkSpacing / 3);

  int x = Pixels.X[0];
  int y = ys[0];
  int top = y, bottom = y;
  int nextMark = markStart;
  std::vector<gfx::PointType> markAt;
  for (std::size_t i = 1; i < rows; ++i) {
    const int xi = Pixels.X[i];
    const int yi = ys[i * PlotResponseCount];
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
  for (const gfx::PointType& p : markAt) DrawMark(response, p.x, p.y);
}

// The unit at the left, then a short line (with its mark) and the name of each shown response.
void DrawLegend(int y, const PlotRect& panel, const std::string& unit, std::uint16_t shown,
                int firstResponse, std::int16_t ink, std::int16_t maxColor) {
  gfx::SetColor(ink);
  Text(2, y, unit);
  int x = panel.Left;
  for (int r = firstResponse; r < firstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    gfx::SetColor(TraceColour(r, maxColor));
    Line(x, y + 3, x + 14, y + 3);
    if (UsesMarks(maxColor)) DrawMark(r, x + 7, y + 3);
    Text(x + 19, y, PlotNames[r]);
    x += 19 + TextWidth(PlotNames[r]) + 14;
  }
}

// A panel's grid, tick labels and legend; the value axis it chose.
Axis DrawPanelGrid(const PlotInput& input, const ResponseRanges& ranges, const PlotRect& panel,
                   const Axis& time, const AxisTicks& timeTicks, int firstResponse,
                   const char* unit, int legendY, std::int16_t ink, std::int16_t maxColor) {
  long double low, high;
  PanelRange(ranges, input.Shown, firstResponse, low, high);
  const int height = panel.Bottom - panel.Top;
  AxisTicks ticks = ChooseTicks(low, high, std::max(2, height / ValueTickSpacing), unit);
  // The value axis reaches out to whole ticks, so the frame's edges are grid lines.
  ticks.First = std::floor(low / ticks.Step + 1e-9L) * ticks.Step;
  const long double lastTick = std::ceil(high / ticks.Step - 1e-9L) * ticks.Step;
  ticks = ChooseTicks(ticks.First, lastTick, std::max(2, height / ValueTickSpacing), unit);
  const Axis value{ticks.First, ticks.First + (ticks.Count - 1) * ticks.Step, panel.Bottom,
                   panel.Top};

  const GridStyle grid = GridFor(maxColor, ink);
  for (int i = 0; i < ticks.Count; ++i) {
    const int y = value.Pixel(ticks.First + i * ticks.Step);
    DottedRow(panel.Left, panel.Right, y, grid);
    const std::string label = TickLabel(ticks, i);
    gfx::SetColor(ink);
    Text(panel.Left - 4 - TextWidth(label), std::clamp(y - 3, legendY + 9, panel.Bottom - 3),
         label);
  }
  for (int i = 0; i < timeTicks.Count; ++i) {
    DottedColumn(time.Pixel(timeTicks.First + i * timeTicks.Step), panel.Top, panel.Bottom, grid);
  }
  DrawLegend(legendY, panel, ticks.Unit, input.Shown, firstResponse, ink, maxColor);
  return value;
}

}  // namespace

PlotLayout LayoutPlot(int width, int height) {
  PlotLayout layout{};
  const int left = LeftMargin;
  const int right = width - 1 - RightMargin;
  const int panels = height - TopBand - MiddleBand - BottomBand;
  const int panelHeight = panels / 2;
  layout.Voltages = {left, TopBand, right, TopBand + panelHeight - 1};
  layout.Currents = {left, layout.Voltages.Bottom + MiddleBand + 1, right,
                     layout.Voltages.Bottom + MiddleBand + panelHeight};
  layout.Fits = panelHeight >= MinPanelHeight && right - left >= MinPlotWidth;
  return layout;
}

AxisTicks ChooseTicks(long double low, long double high, int maxTicks, const char* unit) {
  AxisTicks ticks{};
  const long double raw = (high - low) / std::max(1, maxTicks);
  int power = static_cast<int>(std::floor(std::log10(raw)));
  const long double norm = raw / std::pow(10.0L, power);
  int mantissa = 1;
  if (norm > 5.0L * (1 + 1e-9L)) {
    power += 1;
  } else if (norm > 2.0L * (1 + 1e-9L)) {
    mantissa = 5;
  } else if (norm > 1.0L * (1 + 1e-9L)) {
    mantissa = 2;
  }
  ticks.Step = mantissa * std::pow(10.0L, power);
  const long long first = std::llround(std::ceil(low / ticks.Step - 1e-9L));
  const long long last = std::llround(std::floor(high / ticks.Step + 1e-9L));
  ticks.First = static_cast<long double>(first) * ticks.Step;
  ticks.Count = static_cast<int>(last - first + 1);

  const long double largest = std::max(std::fabs(ticks.First),
                                       std::fabs(static_cast<long double>(last) * ticks.Step));
  int exponent = largest > 0 ? 3 * static_cast<int>(std::floor(std::log10(largest) / 3)) : 0;
  exponent = std::clamp(exponent, LowestExponent, HighestExponent);
  ticks.Exponent = exponent;
  ticks.Decimals = std::max(0, exponent - power);
  ticks.Unit = std::string(Prefixes[(exponent - LowestExponent) / 3]) + unit;
  return ticks;
}

// Labels are formed from whole numbers (the tick's index times the step's mantissa), so they
// carry no rounding and 0 never shows as -0.
std::string TickLabel(const AxisTicks& ticks, int index) {
  const long double units = (ticks.First + index * ticks.Step) / std::pow(10.0L, ticks.Exponent);
  const long long scaled =
      std::llround(units * static_cast<long double>(PowerOfTen(ticks.Decimals)));
  if (scaled == 0) return "0";
  const std::size_t point = static_cast<std::size_t>(ticks.Decimals);
  std::string digits = std::to_string(std::llabs(scaled));
  if (digits.size() <= point) digits = std::string(point + 1 - digits.size(), '0') + digits;
  std::string text = scaled < 0 ? "-" : "";
  text.append(digits, 0, digits.size() - point);
  if (point > 0) text.append(1, '.').append(digits, digits.size() - point, point);
  return text;
}

void DrawWaveformPlot(const PlotInput& input, int width, int height) {
  const PlotLayout layout = LayoutPlot(width, height);
  if (!layout.Fits || input.Samples == nullptr || input.Samples->empty() || !(input.Span > 0)) {
    return;
  }
  const std::int16_t ink = gfx::GetColor();
  const std::int16_t maxColor = gfx::GetMaxColor();
  const PlotRect& currents = layout.Currents;

  const AxisTicks timeTicks =
      ChooseTicks(0, input.Span, std::max(1, (currents.Right - currents.Left) / TimeTickSpacing), "s");
  const Axis time{0, input.Span, currents.Left, currents.Right};

  const ResponseRanges ranges = RangesOf(*input.Samples);
  const Axis voltages = DrawPanelGrid(input, ranges, layout.Voltages, time, timeTicks, 0, "V", 2,
                                      ink, maxColor);
  const Axis amperes = DrawPanelGrid(input, ranges, currents, time, timeTicks, ResponsesPerPanel,
                                     "A", layout.Voltages.Bottom + 5, ink, maxColor);
  const Axis value[PlotResponseCount] = {voltages, voltages, voltages, amperes, amperes, amperes};
  FindPixels(*input.Samples, input.Shown, time, value);
  for (int r = 0; r < PlotResponseCount; ++r) {
    if ((input.Shown & (1u << r)) == 0) continue;
    gfx::SetColor(TraceColour(r, maxColor));
    DrawTrace(r, time, UsesMarks(maxColor));
  }
  // The frames last, so that traces along the edges do not break them.
  gfx::SetColor(ink);
  for (const PlotRect& panel : {layout.Voltages, currents}) {
    gfx::Rectangle(WrapToInt16(panel.Left), WrapToInt16(panel.Top), WrapToInt16(panel.Right),
                   WrapToInt16(panel.Bottom));
  }

  gfx::SetColor(ink);
  const int labelY = currents.Bottom + 6;
  for (int i = 0; i < timeTicks.Count; ++i) {
    const std::string label = TickLabel(timeTicks, i);
    const int x = time.Pixel(timeTicks.First + i * timeTicks.Step) - TextWidth(label) / 2;
    Text(std::clamp(x, currents.Left - 4, width - 1 - TextWidth(label)), labelY, label);
  }
  Text(currents.Left - 12 - TextWidth(timeTicks.Unit), labelY, timeTicks.Unit);
}

long SampleAtColumn(const PlotLayout& layout, int x, long rows) {
  if (rows <= 1) return 0;
  const int left = layout.Currents.Left;
  const int right = layout.Currents.Right;
  const int clamped = std::clamp(x, left, right);
  return std::lround(static_cast<double>(clamped - left) * static_cast<double>(rows - 1) /
                     (right - left));
}

}  // namespace app
