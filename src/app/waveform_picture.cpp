// The waveform pictures: the SVG laid out as waveform_plot lays out its pixels, the PNG from the
// screen's pixels.
#include "app/waveform_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/words/svg_text.h"
#include "app/words/waveform_text.h"
#include "toolkit/geometry.h"

namespace app {

using circuit::WaveformSample;

namespace {

// The measures of the picture that DrawWaveformPlot draws, which the SVG repeats (the tests
// compare the two pictures' frames and ticks).
constexpr int TimeTickSpacing = 64;
constexpr int ResponsesPerPanel = 3;
constexpr int CharWidth = 8;

int TextWidth(const std::string& text) { return CharWidth * static_cast<int>(text.size()); }

// The screen's trace colours (waveform_plot's), by their palette index.
std::int16_t TraceColour(int response, std::int16_t maxColor) {
  static const std::int16_t Sixteen[PlotResponseCount] = {1, 2, 4, 5, 6, 3};
  static const std::int16_t Four[PlotResponseCount] = {0, 2, 1, 0, 2, 1};
  if (maxColor >= 15) return Sixteen[response];
  if (maxColor >= 3) return Four[response];
  return 0;
}

struct GridStyle {
  std::int16_t Colour;
  int Every;
};

GridStyle GridFor(std::int16_t maxColor, std::int16_t ink) {
  if (maxColor >= 15) return {7, 2};
  if (maxColor >= 3) return {1, 2};
  return {ink, 4};
}

std::string Colour(const PlotColours& colours, std::int16_t index) {
  const platform::Rgb& c = colours.Palette[index & 15];
  return SvgColour(c.R, c.G, c.B);
}

// An axis from value Low at pixel Near to High at pixel Far: exact for the traces, rounded to
// the pixel for the ticks as the screen rounds them.
struct Axis {
  long double Low, High;
  int Near, Far;
  double Exact(long double v) const {
    return Near + static_cast<double>((v - Low) / (High - Low)) * (Far - Near);
  }
  int Pixel(long double v) const {
    const long double fraction = (v - Low) / (High - Low);
    return Near + static_cast<int>(std::lround(static_cast<double>(fraction) * (Far - Near)));
  }
};

// The range of the shown responses of a panel over the samples; 0..0 when none is shown.
void PanelRange(const std::vector<WaveformSample>& samples, std::uint16_t shown,
                int firstResponse, long double& low, long double& high) {
  bool any = false;
  low = high = 0;
  for (int r = firstResponse; r < firstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    for (const WaveformSample& s : samples) {
      const long double v = s.Value[PlotOrder[r]];
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  }
}

struct Panel {
  PlotRect Rect;
  AxisTicks Ticks;
  int FirstResponse;
  int LegendY;
  const char* ClipId;
};

Axis ValueAxis(const Panel& panel) {
  return {TickValue(panel.Ticks, 0), TickValue(panel.Ticks, panel.Ticks.Count - 1),
          panel.Rect.Bottom, panel.Rect.Top};
}

void PanelGrid(std::string& svg, const Panel& panel, const Axis& time, const AxisTicks& timeTicks,
               const PlotColours& colours) {
  const PlotRect& r = panel.Rect;
  const GridStyle grid = GridFor(colours.MaxColor, colours.Ink);
  const std::string dots = Colour(colours, grid.Colour);
  const Axis value = ValueAxis(panel);
  for (int i = 0; i < panel.Ticks.Count; ++i) {
    const int y = value.Pixel(TickValue(panel.Ticks, i));
    SvgPixelLine(svg, r.Left, y, r.Right, y, dots, grid.Every);
  }
  for (int i = 0; i < timeTicks.Count; ++i) {
    const int x = time.Pixel(TickValue(timeTicks, i));
    SvgPixelLine(svg, x, r.Top, x, r.Bottom, dots, grid.Every);
  }
  const std::string ink = Colour(colours, colours.Ink);
  SvgFrame(svg, r.Left, r.Top, r.Right, r.Bottom, ink);
  for (int i = 0; i < panel.Ticks.Count; ++i) {
    const int y = value.Pixel(TickValue(panel.Ticks, i));
    const std::string label = TickLabel(panel.Ticks, i);
    SvgCellText(svg, r.Left - 4 - TextWidth(label),
                std::clamp(y - 3, panel.LegendY + 9, r.Bottom - 3), label, ink);
  }
}

void PanelLegend(std::string& svg, const Panel& panel, std::uint16_t shown,
                 const PlotColours& colours) {
  const int y = panel.LegendY;
  SvgCellText(svg, 2, y, panel.Ticks.Unit, Colour(colours, colours.Ink));
  int x = std::max(panel.Rect.Left, 2 + TextWidth(panel.Ticks.Unit) + 8);
  for (int r = panel.FirstResponse; r < panel.FirstResponse + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) == 0) continue;
    const std::string colour = Colour(colours, TraceColour(r, colours.MaxColor));
    SvgPixelLine(svg, x, y + 3, x + 14, y + 3, colour, 0);
    SvgCellText(svg, x + 19, y, PlotNames[r], colour);
    x += 19 + TextWidth(PlotNames[r]) + 14;
  }
}

// Every sample of each shown response, through the centres of the pixels the screen rounds it
// to, clipped to its panel.
void PanelTraces(std::string& svg, const Panel& panel, const PlotInput& input, const Axis& time,
                 const PlotColours& colours) {
  const std::vector<WaveformSample>& samples = *input.Samples;
  const Axis value = ValueAxis(panel);
  const double last = samples.size() > 1 ? static_cast<double>(samples.size() - 1) : 1.0;
  SvgClipRect(svg, panel.ClipId, panel.Rect.Left, panel.Rect.Top, panel.Rect.Right,
              panel.Rect.Bottom);
  StartSvgGroup(svg, panel.ClipId);
  for (int r = panel.FirstResponse; r < panel.FirstResponse + ResponsesPerPanel; ++r) {
    if ((input.Shown & (1u << r)) == 0) continue;
    StartSvgPolyline(svg, Colour(colours, TraceColour(r, colours.MaxColor)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double x = time.Near + static_cast<double>(i) / last * (time.Far - time.Near);
      SvgPoint(svg, x + 0.5, value.Exact(samples[i].Value[PlotOrder[r]]) + 0.5);
    }
    EndSvgPolyline(svg);
  }
  EndSvgGroup(svg);
}

}  // namespace

std::string WaveformSvg(const PlotInput& input, int width, int height, int scale,
                        const PlotColours& colours) {
  std::string svg;
  StartSvg(svg, width, height, scale, Colour(colours, colours.Paper));
  const PlotLayout layout = LayoutPlot(width, height);
  if (!layout.Fits || input.Samples == nullptr || input.Samples->empty() ||
      !SpanIsDrawable(input.Span)) {
    EndSvg(svg);
    return svg;
  }
  const PlotRect& currents = layout.Currents;
  const AxisTicks timeTicks = ChooseTicks(
      0, input.Span, (currents.Right - currents.Left) / TimeTickSpacing, TicksWithin, "s");
  const Axis time{0, input.Span, currents.Left, currents.Right};
  long double low, high;
  PanelRange(*input.Samples, input.Shown, 0, low, high);
  const Panel voltages{layout.Voltages, PanelTicks(low, high, layout.Voltages, "V"), 0, 2,
                       "voltages"};
  PanelRange(*input.Samples, input.Shown, ResponsesPerPanel, low, high);
  const Panel amperes{currents, PanelTicks(low, high, currents, "A"), ResponsesPerPanel,
                      layout.Voltages.Bottom + 5, "currents"};
  for (const Panel* panel : {&voltages, &amperes}) {
    PanelGrid(svg, *panel, time, timeTicks, colours);
    PanelLegend(svg, *panel, input.Shown, colours);
  }
  for (const Panel* panel : {&voltages, &amperes}) PanelTraces(svg, *panel, input, time, colours);
  const std::string ink = Colour(colours, colours.Ink);
  const int labelY = currents.Bottom + 6;
  for (int i = 0; i < timeTicks.Count; ++i) {
    const std::string label = TickLabel(timeTicks, i);
    const int x = time.Pixel(TickValue(timeTicks, i)) - TextWidth(label) / 2;
    SvgCellText(svg, std::clamp(x, currents.Left - 4, width - 1 - TextWidth(label)), labelY,
                label, ink);
  }
  SvgCellText(svg, currents.Left - 12 - TextWidth(timeTicks.Unit), labelY, timeTicks.Unit, ink);
  EndSvg(svg);
  return svg;
}

std::string SavePictureFiles(const std::string& title, const PlotInput& input,
                             const PalettePicture& picture, int scale, const PlotColours& colours) {
  const std::string png = title + ".png";
  const std::string svgName = title + ".svg";
  if (!WritePngFile(FileVar, png, picture, scale)) return FileErrorText(FileVar);
  const std::string svg = WaveformSvg(input, picture.Width, picture.Height, scale, colours);
  if (!CreateFile(FileVar, svgName) || !WriteBytes(FileVar, svg.data(), svg.size()) ||
      !CloseFile(FileVar)) {
    return FileErrorText(FileVar);
  }
  return "Picture saved in files " + png + " and " + svgName;
}

PalettePicture CanvasPicture(const toolkit::Control& canvas) {
  using platform::VideoMemory;
  const toolkit::ScreenPoint corner =
      toolkit::ClientToScreen(*canvas.Owner, canvas.X + 1, canvas.Y + 1);
  const int left = std::clamp(corner.x, 0, VideoMemory::Width);
  const int top = std::clamp(corner.y, 0, VideoMemory::Height);
  const int right = std::clamp(corner.x + canvas.Width - 1, 0, VideoMemory::Width);
  const int bottom = std::clamp(corner.y + canvas.Height - 1, 0, VideoMemory::Height);
  return {platform::Video.Pixels + top * VideoMemory::Width + left, right - left, bottom - top,
          VideoMemory::Width, platform::Video.Palette};
}

}  // namespace app
