// The waveform pictures: the SVG laid out as waveform_plot lays out its pixels, the PNG from the
// screen's pixels.
#include "app/waveform_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/words/svg_text.h"
#include "app/words/waveform_text.h"
#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"

namespace app {

namespace {

// The measures of the picture that DrawWaveformPlot draws, which the SVG repeats (the tests
// compare the two pictures' frames and ticks).
constexpr int ResponsesPerPanel = 3;
constexpr int CharWidth = 8;
// The canvas's colours on 16 colours, which the command line's plot is drawn in: black on
// white.
constexpr std::int16_t OffscreenInk = 0;
constexpr std::int16_t OffscreenPaper = 15;

int TextWidth(const std::string& text) { return CharWidth * static_cast<int>(text.size()); }


// The screen's eight marks, about 7 pixels across, centred on the pixel (x, y).
void Mark(std::string& svg, int kind, int x, int y, const std::string& colour) {
  switch (kind) {
    case 0:  // square
      SvgFrame(svg, x - 2, y - 2, x + 2, y + 2, colour);
      break;
    case 1:  // diagonal cross
      SvgSegment(svg, x - 3, y - 3, x + 3, y + 3, colour);
      SvgSegment(svg, x - 3, y + 3, x + 3, y - 3, colour);
      break;
    case 2:  // triangle
      SvgSegment(svg, x, y - 3, x - 3, y + 3, colour);
      SvgSegment(svg, x - 3, y + 3, x + 3, y + 3, colour);
      SvgSegment(svg, x + 3, y + 3, x, y - 3, colour);
      break;
    case 3:  // filled square
      for (int dy = -2; dy <= 2; ++dy) SvgRow(svg, x - 2, x + 2, y + dy, colour, 1, 0);
      break;
    case 4:  // upright cross
      SvgSegment(svg, x - 3, y, x + 3, y, colour);
      SvgSegment(svg, x, y - 3, x, y + 3, colour);
      break;
    case 5:  // diamond
      SvgSegment(svg, x, y - 3, x + 3, y, colour);
      SvgSegment(svg, x + 3, y, x, y + 3, colour);
      SvgSegment(svg, x, y + 3, x - 3, y, colour);
      SvgSegment(svg, x - 3, y, x, y - 3, colour);
      break;
    case 6:  // I-beam
      SvgSegment(svg, x, y - 3, x, y + 3, colour);
      SvgSegment(svg, x - 2, y - 3, x + 2, y - 3, colour);
      SvgSegment(svg, x - 2, y + 3, x + 2, y + 3, colour);
      break;
    default:  // two bars
      SvgSegment(svg, x - 3, y - 1, x + 3, y - 1, colour);
      SvgSegment(svg, x - 3, y + 1, x + 3, y + 1, colour);
      break;
  }
}

std::string Colour(const PlotColours& colours, std::int16_t index) {
  const platform::Rgb& c = colours.Palette[index & 15];
  return SvgColour(c.R, c.G, c.B);
}

// An axis from value Low at pixel Near to High at pixel Far; the ticks and cursors rounded to
// the pixel as the screen rounds them.
struct Axis {
  long double Low, High;
  int Near, Far;
  int Pixel(long double v) const {
    const long double fraction = (v - Low) / (High - Low);
    return Near + static_cast<int>(std::lround(static_cast<double>(fraction) * (Far - Near)));
  }
};

// One trace: its name, colour and value at each row.
struct Trace {
  const char* Name;
  std::int16_t Colour;
  int Index;  // the response in the plot's order, or the energy
};

struct Panel {
  PlotRect Rect;
  AxisTicks Ticks;
  int LegendY;
  const char* ClipId;
  std::vector<Trace> Traces;
  bool Energy;
};

// The rows drawn: a view's, which hold the energies too, or the span's samples.
std::size_t RowCount(const PlotInput& input) {
  if (input.View != nullptr) return input.View->size();
  return input.Samples != nullptr ? input.Samples->size() : 0;
}

// The energy panel is drawn when chosen and there are energies for every row.
bool HasEnergyPanel(const PlotInput& input) {
  return (input.Shown & EnergyPanelShown) != 0 &&
         (input.View != nullptr ||
          (input.Samples != nullptr && input.Energies != nullptr &&
           input.Energies->size() == input.Samples->size()));
}

long double TraceValue(const PlotInput& input, const Panel& panel, const Trace& trace,
                       std::size_t row) {
  if (input.View != nullptr) {
    const circuit::ViewSample& s = (*input.View)[row];
    return panel.Energy ? s.Energy[trace.Index] : s.Value[PlotOrder[trace.Index]];
  }
  return panel.Energy ? (*input.Energies)[row].Value[trace.Index]
                      : (*input.Samples)[row].Value[PlotOrder[trace.Index]];
}

// The range of a panel's traces; 0..0 without any, and with E0 and 0 for the energies.
void PanelRange(const PlotInput& input, const Panel& panel, long double& low, long double& high) {
  low = high = 0;
  if (panel.Energy) {
    low = std::min(0.0L, input.InitialEnergy);
    high = std::max(0.0L, input.InitialEnergy);
  }
  bool any = panel.Energy;
  for (const Trace& trace : panel.Traces) {
    for (std::size_t i = 0; i < RowCount(input); ++i) {
      const long double v = TraceValue(input, panel, trace, i);
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  }
}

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
    SvgRow(svg, r.Left, r.Right, value.Pixel(TickValue(panel.Ticks, i)), dots, 1, grid.Every - 1);
  }
  for (int i = 0; i < timeTicks.Count; ++i) {
    SvgColumn(svg, time.Pixel(TickValue(timeTicks, i)), r.Top, r.Bottom, dots, 1,
              grid.Every - 1);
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

// The unit, then a short line and the name of each trace; the energies' E0 as a dashed line.
void PanelLegend(std::string& svg, const Panel& panel, const PlotColours& colours) {
  const int y = panel.LegendY;
  const std::string ink = Colour(colours, colours.Ink);
  SvgCellText(svg, 2, y, panel.Ticks.Unit, ink);
  int x = std::max(panel.Rect.Left, 2 + TextWidth(panel.Ticks.Unit) + 8);
  for (const Trace& trace : panel.Traces) {
    const std::string colour = Colour(colours, trace.Colour);
    SvgRow(svg, x, x + 14, y + 3, colour, 1, 0);
    if (UsesMarks(colours.MaxColor)) Mark(svg, trace.Index, x + 7, y + 3, colour);
    SvgCellText(svg, x + 19, y, trace.Name, colour);
    x += 19 + TextWidth(trace.Name) + 14;
  }
  if (!panel.Energy) return;
  SvgRow(svg, x, x + 14, y + 3, ink, 4, 2);
  SvgCellText(svg, x + 19, y, "E0", ink);
}

// The cursors in view across a panel: solid in their colours on 16 colours, else in the text
// colour, A in dashes of 4 pixels 2 apart and B in dots 2 apart.
void PanelCursors(std::string& svg, const Panel& panel, const Axis& time, const PlotInput& input,
                  const PlotColours& colours) {
  for (int c = 0; c < 2; ++c) {
    const long double t = input.Cursor[c];
    if (!(t >= time.Low && t <= time.High)) continue;
    const bool many = colours.MaxColor >= 15;
    SvgColumn(svg, time.Pixel(t), panel.Rect.Top + 1, panel.Rect.Bottom - 1,
              Colour(colours, many ? CursorColours[c] : colours.Ink), c == 0 ? 4 : 1,
              many ? 0 : c == 0 ? 2 : 1);
  }
}

// A trace's marks where the screen puts them: at the first sample of each new pixel column
// from a start of its own on, every MarkSpacing pixels, on the pixels it rounds the samples to.
void TraceMarks(std::string& svg, const Panel& panel, const PlotInput& input, const Trace& trace,
                const std::string& colour) {
  const std::size_t rows = RowCount(input);
  const int columns = panel.Rect.Right - panel.Rect.Left;
  const int height = panel.Rect.Bottom - panel.Rect.Top;
  const double xScale = columns / (rows > 1 ? static_cast<double>(rows - 1) : 1.0);
  const long double low = TickValue(panel.Ticks, 0);
  const long double yScale = -height / (TickValue(panel.Ticks, panel.Ticks.Count - 1) - low);
  const auto round = [](double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); };
  int x = 0;
  int nextMark = 6 + trace.Index % ResponsesPerPanel * (MarkSpacing / 3);
  for (std::size_t i = 1; i < rows; ++i) {
    const int xi = round(static_cast<double>(i) * xScale);
    if (xi == x) continue;
    x = xi;
    if (xi < nextMark) continue;
    const long double offset = (TraceValue(input, panel, trace, i) - low) * yScale;
    Mark(svg, trace.Index, panel.Rect.Left + xi,
         panel.Rect.Top + height + round(static_cast<double>(offset)), colour);
    nextMark += MarkSpacing;
  }
}

// Every sample of each trace, through the centre of the pixel the screen rounds it to (so a
// point lies where the sample is on the axes), clipped to the panel, with its marks.
void PanelTraces(std::string& svg, const Panel& panel, const PlotInput& input, const Axis& time,
                 const PlotColours& colours) {
  const std::size_t rows = RowCount(input);
  const Axis value = ValueAxis(panel);
  const double last = rows > 1 ? static_cast<double>(rows - 1) : 1.0;
  SvgClipRect(svg, panel.ClipId, panel.Rect.Left, panel.Rect.Top, panel.Rect.Right,
              panel.Rect.Bottom);
  StartSvgGroup(svg, panel.ClipId);
  if (panel.Energy) {
    SvgRow(svg, panel.Rect.Left, panel.Rect.Right, value.Pixel(input.InitialEnergy),
           Colour(colours, colours.Ink), 4, 2);
  }
  // About 20 characters a point.
  svg.reserve(svg.size() + panel.Traces.size() * rows * 20);
  const double xScale = (time.Far - time.Near) / last;
  const long double yScale = (value.Far - value.Near) / (value.High - value.Low);
  for (const Trace& trace : panel.Traces) {
    StartSvgPolyline(svg, Colour(colours, trace.Colour));
    for (std::size_t i = 0; i < rows; ++i) {
      const double x = time.Near + 0.5 + static_cast<double>(i) * xScale;
      const long double offset = (TraceValue(input, panel, trace, i) - value.Low) * yScale;
      SvgPoint(svg, x, value.Near + 0.5 + static_cast<double>(offset));
    }
    EndSvgPolyline(svg);
    if (UsesMarks(colours.MaxColor)) {
      TraceMarks(svg, panel, input, trace, Colour(colours, trace.Colour));
    }
  }
  EndSvgGroup(svg);
}

std::vector<Trace> ResponseTraces(std::uint16_t shown, int first, std::int16_t maxColor) {
  std::vector<Trace> traces;
  for (int r = first; r < first + ResponsesPerPanel; ++r) {
    if ((shown & (1u << r)) != 0) traces.push_back({PlotNames[r], TraceColour(r, maxColor), r});
  }
  return traces;
}

std::vector<Trace> EnergyTraces(std::uint16_t shown, const PlotColours& colours) {
  std::vector<Trace> traces;
  for (int k = 0; k < circuit::EnergyCount; ++k) {
    if ((shown & (1u << k)) != 0) {
      traces.push_back({EnergyNames[k], EnergyColour(k, colours.MaxColor, colours.Ink), k});
    }
  }
  return traces;
}

// The panels as DrawWaveformPlot lays them out, each with its ticks.
std::vector<Panel> PlotPanels(const PlotInput& input, const PlotLayout& layout, bool energy,
                              const PlotColours& colours) {
  std::vector<Panel> panels;
  panels.push_back({layout.Voltages, {}, 2, "voltages",
                    ResponseTraces(input.Shown, 0, colours.MaxColor), false});
  panels.push_back({layout.Currents, {}, layout.Voltages.Bottom + 5, "currents",
                    ResponseTraces(input.Shown, ResponsesPerPanel, colours.MaxColor), false});
  if (energy) {
    panels.push_back({layout.Energy, {}, layout.Currents.Bottom + 5, "energies",
                      EnergyTraces(input.EnergyShown, colours), true});
  }
  const char* const units[] = {"V", "A", "J"};
  for (std::size_t k = 0; k < panels.size(); ++k) {
    long double low, high;
    PanelRange(input, panels[k], low, high);
    panels[k].Ticks = PanelTicks(low, high, panels[k].Rect, units[k]);
  }
  return panels;
}

}  // namespace

std::string WaveformSvg(const PlotInput& input, int width, int height, int scale,
                        const PlotColours& colours) {
  std::string svg;
  StartSvg(svg, width, height, scale, Colour(colours, colours.Paper));
  const bool energy = HasEnergyPanel(input);
  const PlotLayout layout = LayoutPlot(width, height, energy);
  if (!layout.Fits || RowCount(input) == 0 || !SpanIsDrawable(input.Span)) {
    EndSvg(svg);
    return svg;
  }
  const PlotRect& currents = layout.Currents;
  const long double end = input.From + input.Span;
  const AxisTicks timeTicks = ChooseTicks(
      input.From, end, (currents.Right - currents.Left) / TimeTickSpacing, TicksWithin, "s");
  const Axis time{input.From, end, currents.Left, currents.Right};
  const std::vector<Panel> panels = PlotPanels(input, layout, energy, colours);
  for (const Panel& panel : panels) {
    PanelGrid(svg, panel, time, timeTicks, colours);
    PanelLegend(svg, panel, colours);
  }
  for (const Panel& panel : panels) PanelCursors(svg, panel, time, input, colours);
  for (const Panel& panel : panels) PanelTraces(svg, panel, input, time, colours);
  const std::string ink = Colour(colours, colours.Ink);
  const int labelY = panels.back().Rect.Bottom + 6;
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

std::string SavePictureFiles(const std::string& title, const PlotInput& input, int width,
                             int height, const PalettePicture& picture, int scale,
                             const PlotColours& colours) {
  const std::string png = title + ".png";
  const std::string svgName = title + ".svg";
  if (!WritePngFile(FileVar, png, picture, scale)) return FileErrorText(FileVar);
  const std::string svg = WaveformSvg(input, width, height, scale, colours);
  if (!CreateFile(FileVar, svgName) || !WriteBytes(FileVar, svg.data(), svg.size()) ||
      !CloseFile(FileVar)) {
    return FileErrorText(FileVar);
  }
  return "Picture saved in files " + png + " and " + svgName;
}

int ScreenScale() {
  const int scale = platform::TheHost.Scale != nullptr ? platform::TheHost.Scale() : 1;
  return std::clamp(scale, 1, LargestPictureScale);
}

PalettePicture DrawOffscreenPlot(const PlotInput& input, int width, int height,
                                 PlotColours& colours) {
  headless::Start();
  std::int16_t driver = gfx::VGA, mode = gfx::VGAHi;
  gfx::InitGraph(driver, mode, "");
  gfx::SetViewPort(0, 0, static_cast<std::int16_t>(width - 1),
                   static_cast<std::int16_t>(height - 1), true);
  gfx::SetFillStyle(gfx::SolidFill, OffscreenPaper);
  gfx::Bar(0, 0, static_cast<std::int16_t>(width - 1), static_cast<std::int16_t>(height - 1));
  gfx::SetColor(OffscreenInk);
  DrawWaveformPlot(input, width, height);
  colours = {platform::Video.Palette, gfx::GetMaxColor(), OffscreenInk, OffscreenPaper};
  return {platform::Video.Pixels, width, height, platform::VideoMemory::Width,
          platform::Video.Palette};
}

void EndOffscreenPlot() { gfx::RestoreCrtMode(); }

}  // namespace app
