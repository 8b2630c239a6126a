// The waveform picture: its frames, grid and a known trace at their pixels, value axes that
// enclose the data at every size, traces over the frames, the ticks and their prefixed labels
// that fit the margin, and responses that stay apart on screens of 4 and 2 colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/waveform_plot.h"
#include "app/words/refusal_text.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"
#include "gfx/graph.h"
#include "platform/headless.h"
#include "support/screen.h"
#include "toolkit/startup.h"

namespace {

using app::PlotLayout;
using circuit::WaveformSample;

// A canvas interior of the window's start size, at its place on the screen.
constexpr int X0 = 16, Y0 = 93, Width = 609, Height = 372;

// The support's screen on the adapter, the canvas interior cleared and made the view the plot
// draws in.
void StartCanvas(platform::Adapter adapter) {
  headless::Options options;
  options.Display = adapter;
  support::StartHost(options);
  toolkit::StartGraphics(gfx::Detect, 0);
  gfx::SetViewPort(X0, Y0, X0 + Width - 1, Y0 + Height - 1, true);
  gfx::SetFillStyle(gfx::SolidFill, toolkit::DefaultFillColor);
  gfx::Bar(0, 0, Width - 1, Height - 1);
  gfx::SetColor(toolkit::DefaultTextColor);
}

// A pixel of the canvas, from its interior's corner.
int Pixel(int x, int y) { return support::Px(X0 + x, Y0 + y); }

// Vc1 rises in a straight line from -100 V to 100 V over 200 rows; Il1 stays at 0.
std::vector<WaveformSample> RampSamples() {
  std::vector<WaveformSample> samples(201, WaveformSample{});
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i].Value[circuit::ResponseVc1] = -100.0L + static_cast<long double>(i);
  }
  return samples;
}

constexpr std::uint16_t Vc1Bit = 1u << 0, Il1Bit = 1u << 3;
constexpr std::uint8_t Vc1Colour = 1, Il1Colour = 5, GridColour = 7, Background = 15, Ink = 0;

TEST(WaveformPlot, FramesGridAndAKnownTrace) {
  StartCanvas(platform::Vga16);
  const std::vector<WaveformSample> samples = RampSamples();
  app::DrawWaveformPlot({&samples, 20e-6L, Vc1Bit | Il1Bit}, Width, Height);
  const PlotLayout layout = app::LayoutPlot(Width, Height);
  ASSERT_TRUE(layout.Fits);

  for (const app::PlotRect& r : {layout.Voltages, layout.Currents}) {
    SCOPED_TRACE(r.Top);
    EXPECT_EQ(r.Left, layout.Voltages.Left);  // one time axis for both
    EXPECT_EQ(r.Right, layout.Voltages.Right);
    for (int y = r.Top + 3; y <= r.Bottom - 3; y += 9) {  // the ramp covers two corners
      EXPECT_EQ(Pixel(r.Left, y), Ink);
      EXPECT_EQ(Pixel(r.Right, y), Ink);
    }
    // The time grid: 20 us in steps of 5 us, dotted every second pixel from the top.
    for (int tick = 1; tick < 4; ++tick) {
      const int x = r.Left + static_cast<int>(std::lround(tick / 4.0 * (r.Right - r.Left)));
      EXPECT_EQ(Pixel(x, r.Top + 2), GridColour) << "tick " << tick;
      EXPECT_EQ(Pixel(x, r.Top + 3), Background) << "tick " << tick;
    }
  }
  // The ramp fills its panel from corner to corner: its range is a whole number of ticks.
  const app::PlotRect& v = layout.Voltages;
  for (int x = v.Left + 5; x < v.Right - 5; x += 23) {
    const int y = v.Bottom - static_cast<int>(std::lround(static_cast<double>(x - v.Left) /
                                                          (v.Right - v.Left) * (v.Bottom - v.Top)));
    const bool onTrace = Pixel(x, y) == Vc1Colour || Pixel(x, y - 1) == Vc1Colour ||
                         Pixel(x, y + 1) == Vc1Colour;
    EXPECT_TRUE(onTrace) << "Vc1 at column " << x << ", row " << y;
  }
  // Il1 = 0 is drawn across the middle of its panel, whose range is widened to -1..1 A.
  const app::PlotRect& c = layout.Currents;
  const int zero = c.Bottom + static_cast<int>(std::lround(0.5 * (c.Top - c.Bottom)));
  for (int x = c.Left + 1; x < c.Right; x += 31) EXPECT_EQ(Pixel(x, zero), Il1Colour) << x;
  // A hidden response leaves no trace: Vc2 = 0 would cross the voltage panel's middle.
  const int vZero = v.Bottom + static_cast<int>(std::lround(0.5 * (v.Top - v.Bottom)));
  for (int x = v.Left + 1; x < v.Left + 100; x += 7) EXPECT_NE(Pixel(x, vZero), 2) << x;
}

// Pixels of a colour outside a panel, but for its legend row above it.
int StrayPixels(const app::PlotRect& panel, int legendY, int colour, int width, int height) {
  int stray = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= panel.Left && x <= panel.Right && y >= panel.Top && y <= panel.Bottom;
      const bool legend = y >= legendY && y <= legendY + 7 && x >= panel.Left;
      if (!inside && !legend && Pixel(x, y) == colour) ++stray;
    }
  }
  return stray;
}

// The highest and lowest rows of a panel that one of the colours reaches.
void RowsOf(const app::PlotRect& panel, const std::set<int>& colours, int& top, int& bottom) {
  top = panel.Bottom + 1;
  bottom = panel.Top - 1;
  for (int y = panel.Top; y <= panel.Bottom; ++y) {
    for (int x = panel.Left; x <= panel.Right; ++x) {
      if (colours.count(Pixel(x, y)) == 0) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
}

// The circuit in the parameter window at the program's start, with another k12.
std::vector<WaveformSample> StartCircuit(long double k12) {
  circuit::CircuitParameters p = circuit::StartParameters;
  p.k12 = k12;
  circuit::WaveformSpan span{};
  circuit::Refusal refusal;
  std::vector<WaveformSample> samples;
  EXPECT_TRUE(circuit::AutomaticWaveformSpan(p, 32767, span, refusal)) << app::RefusalText(refusal);
  EXPECT_TRUE(circuit::SampleWaveforms(p, span.Span, span.Samples, samples, refusal))
      << app::RefusalText(refusal);
  return samples;
}

// The cases where a value axis ended short of its data: each trace stays inside its panel,
// away from the edges it would run along if the axis were short. Canvas interiors: the
// window's start size, 620 x 300 and the least size 540 x 200.
TEST(WaveformPlot, TracesStayInsideTheirPanels) {
  std::vector<WaveformSample> loaded(401, WaveformSample{});
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const double phase = static_cast<double>(i) / 50.0;
    loaded[i].Value[circuit::ResponseIl1] = 100.0L * std::sin(phase) * (1 + 0.1 * std::cos(phase / 4));
  }
  loaded[40].Value[circuit::ResponseIl1] = 106.4L;
  loaded[240].Value[circuit::ResponseIl1] = -108.5L;
  struct Case {
    const char* name;
    std::vector<WaveformSample> samples;
    std::uint16_t shown;
    int width, height;
  };
  const Case cases[] = {
      {.name = "Il1 -108.5..106.4 A", .samples = loaded, .shown = Il1Bit, .width = 609, .height = 372},
      {.name = "Vc2 at 620 x 300", .samples = StartCircuit(0.5L), .shown = 1u << 1, .width = 609, .height = 242},
      {.name = "k12 0.3 at 540 x 200", .samples = StartCircuit(0.3L), .shown = app::AllResponsesShown, .width = 529, .height = 142},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCanvas(platform::Vga16);
    app::DrawWaveformPlot({&c.samples, 20e-6L, c.shown}, c.width, c.height);
    support::Shot(std::string("waveform_plot_inside_") + std::to_string(c.height));
    const PlotLayout layout = app::LayoutPlot(c.width, c.height);
    ASSERT_TRUE(layout.Fits);
    const int colours[6] = {1, 2, 4, 5, 6, 3};
    for (int first : {0, 3}) {
      const app::PlotRect& panel = first == 0 ? layout.Voltages : layout.Currents;
      const int legendY = first == 0 ? 2 : layout.Voltages.Bottom + 5;
      std::set<int> shown;
      for (int r = first; r < first + 3; ++r) {
        if ((c.shown & (1u << r)) == 0) continue;
        EXPECT_EQ(StrayPixels(panel, legendY, colours[r], c.width, c.height), 0)
            << app::PlotNames[r];
        shown.insert(colours[r]);
      }
      if (shown.empty()) continue;
      int top, bottom;
      RowsOf(panel, shown, top, bottom);
      EXPECT_LT(top, panel.Top + (panel.Bottom - panel.Top) / 3);  // not squeezed flat
      EXPECT_GT(bottom, panel.Bottom - (panel.Bottom - panel.Top) / 3);
    }
  }
}

// A trace along the panel's top edge and a spike at t = 0 along its left edge are drawn over
// the frame, not under it.
TEST(WaveformPlot, TracesLieOverTheFrame) {
  StartCanvas(platform::Vga16);
  std::vector<WaveformSample> samples(2001, WaveformSample{});  // a few to a column
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i].Value[circuit::ResponseVc1] = static_cast<long double>(i) / 20;  // 0..100 V
    samples[i].Value[circuit::ResponseVc2] = 100;  // on the top tick
  }
  samples[0].Value[circuit::ResponseIl1] = -1;  // 0 after, on the top tick
  app::DrawWaveformPlot({&samples, 20e-6L, Vc1Bit | (1u << 1) | Il1Bit}, Width, Height);
  support::Shot("waveform_plot_over_frame");
  const PlotLayout layout = app::LayoutPlot(Width, Height);
  const app::PlotRect& v = layout.Voltages;
  const app::PlotRect& c = layout.Currents;
  for (int x = v.Left + 1; x < v.Right; x += 17) EXPECT_EQ(Pixel(x, v.Top), 2) << x;
  for (int y = c.Top; y <= c.Bottom; y += 7) EXPECT_EQ(Pixel(c.Left, y), Il1Colour) << y;
  for (int x = c.Left + 1; x < c.Right; x += 17) EXPECT_EQ(Pixel(x, c.Top), Il1Colour) << x;
}

// A model of the picture over its heights and many ranges: every panel's axis runs from a tick
// at or below the smallest value to one at or above the largest, with ticks apart, and every
// label fits the margin and reads as its tick's value.
TEST(WaveformPlot, ValueAxesEncloseTheDataAtEverySize) {
  unsigned long long seed = 17;
  auto uniform = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<long double>(seed >> 11) / 9007199254740992.0L;
  };
  int panels = 0;
  // Every canvas height the layout takes, from below the least window's (142) to the screen's.
  for (int height = 80; height <= 422; height += 3) {
    const PlotLayout layout = app::LayoutPlot(529, height);
    if (!layout.Fits) {
      EXPECT_LT(height, 142);
      continue;
    }
    const app::PlotRect& panel = layout.Voltages;
    const int rows = panel.Bottom - panel.Top;
    for (int k = 0; k < 300; ++k) {
      const long double size = std::pow(10.0L, std::floor(uniform() * 80 - 40));
      long double low = size * (uniform() * 2 - 1);
      long double high = k % 10 == 0 ? low : low + size * std::pow(uniform(), 1 + k % 4 * 3);
      if (k % 7 == 0) low = high - size * (1 + uniform());
      const app::AxisTicks t = app::PanelTicks(low, high, panel, "V");
      const long double first = app::TickValue(t, 0), last = app::TickValue(t, t.Count - 1);
      ++panels;
      SCOPED_TRACE(testing::Message() << "rows " << rows << ", " << static_cast<double>(low)
                                      << ".." << static_cast<double>(high));
      ASSERT_GE(t.Count, 2);
      EXPECT_LE(first, low);
      EXPECT_GE(last, high);
      EXPECT_GE(rows / (t.Count - 1), 10);
      long double previous = -INFINITY;
      for (int i = 0; i < t.Count; ++i) {
        const std::string label = app::TickLabel(t, i);
        EXPECT_LE(8 * static_cast<int>(label.size()), panel.Left - 4) << label;
        const long double read = std::strtold(label.c_str(), nullptr) * std::pow(10.0L, t.Exponent);
        const long double tick = app::TickValue(t, i);
        EXPECT_LE(std::fabs(read - tick), 1e-9L * (last - first)) << label;
        EXPECT_GT(read, previous) << label;
        previous = read;
      }
    }
  }
  EXPECT_GT(panels, 25000);

  // The time axis over the drawable spans, at the least and the start width: its labels fit
  // between ticks 64 pixels apart and its unit left of the axis, with a prefix.
  for (int k = 0; k < 2000; ++k) {
    const long double span = app::ShortestPlotSpan * std::pow(1e24L, uniform());
    const int width = k % 2 == 0 ? 529 : 609;
    const app::AxisTicks t = app::ChooseTicks(0, span, (width - 68) / 64, app::TicksWithin, "s");
    SCOPED_TRACE(static_cast<double>(span));
    EXPECT_EQ(t.Unit.size(), t.Unit == "s" ? 1u : 2u) << t.Unit;
    EXPECT_GE(t.Count, 2);
    EXPECT_LE(app::TickValue(t, t.Count - 1), span);
    for (int i = 0; i < t.Count; ++i) {
      EXPECT_LE(app::TickLabel(t, i).size(), static_cast<std::size_t>(app::MaxLabelLength));
    }
  }
}

TEST(WaveformPlot, TicksCarryPrefixesAndFitTheMargin) {
  struct Case {
    long double low, high;
    int maxIntervals;
    app::TickReach reach;
    const char* unit;
    const char* expectUnit;
    std::vector<std::string> labels;
  };
  using app::TicksAround, app::TicksWithin;
  const Case cases[] = {
      {0, 25.13e-6L, 9, TicksWithin, "s", "\xB5s", {"0", "5", "10", "15", "20", "25"}},
      {-150e3L, 100e3L, 5, TicksWithin, "V", "kV", {"-150", "-100", "-50", "0", "50", "100"}},
      {-1, 1, 4, TicksWithin, "A", "A", {"-1.0", "-0.5", "0", "0.5", "1.0"}},
      {0, 2.5e-3L, 5, TicksWithin, "s", "ms", {"0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
      {-0.004L, 0.012L, 4, TicksWithin, "A", "mA", {"0", "5", "10"}},
      {0, 3e-9L, 3, TicksWithin, "s", "ns", {"0", "1", "2", "3"}},
      {-2e6L, 2e6L, 4, TicksWithin, "V", "MV", {"-2", "-1", "0", "1", "2"}},
      // Around: the ends reach past the data to whole ticks.
      {-108.5L, 106.4L, 6, TicksAround, "A", "A", {"-150", "-100", "-50", "0", "50", "100", "150"}},
      {-54e3L, 40e3L, 4, TicksAround, "V", "kV", {"-100", "-50", "0", "50"}},
      {-54e3L, 40e3L, 5, TicksAround, "V", "kV", {"-60", "-40", "-20", "0", "20", "40"}},
      // Vc1 over a nanosecond: 10 kV less a few mV, in as many digits as the margin holds.
      {9999.995L, 10000, 6, TicksAround, "V", "kV", {"9.999", "10.000"}},
      {-99999.95L, -99999.9L, 6, TicksAround, "V", "kV", {"-100.0", "-99.9"}},
      // Beyond G: tera and peta volts, and past the prefixes the power of ten in the unit.
      {-3e12L, 2.5e12L, 6, TicksAround, "V", "TV", {"-3", "-2", "-1", "0", "1", "2", "3"}},
      {0, 7e15L, 4, TicksAround, "V", "PV", {"0", "2", "4", "6", "8"}},
      {-2e-15L, 1e-15L, 3, TicksAround, "A", "fA", {"-2", "-1", "0", "1"}},
      {0, 4.2e40L, 3, TicksAround, "V", "1e39 V", {"0", "20", "40", "60"}},
      {0, 1e-306L, 8, TicksWithin, "s", "1e-306 s",
       {"0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectUnit);
    const app::AxisTicks ticks = app::ChooseTicks(c.low, c.high, c.maxIntervals, c.reach, c.unit);
    EXPECT_EQ(ticks.Unit, c.expectUnit);
    std::vector<std::string> labels;
    for (int i = 0; i < ticks.Count; ++i) labels.push_back(app::TickLabel(ticks, i));
    EXPECT_EQ(labels, c.labels);
  }
}

// A span the picture cannot draw is named, not drawn with labels that would not fit.
TEST(WaveformPlot, SpansOutsideTheLimitsAreNotDrawn) {
  for (const long double span : {app::ShortestPlotSpan / 2, 1e-306L, app::LongestPlotSpan * 2}) {
    SCOPED_TRACE(static_cast<double>(span));
    StartCanvas(platform::Vga16);
    const std::vector<WaveformSample> samples = RampSamples();
    app::DrawWaveformPlot({&samples, span, app::AllResponsesShown}, Width, Height);
    EXPECT_EQ(support::CountColour(X0, Y0, X0 + Width - 1, Y0 + Height - 1, Vc1Colour), 0);
    EXPECT_GT(support::CountColour(X0, Y0 + Height / 2 - 4, X0 + Width - 1, Y0 + Height / 2 + 3, Ink), 300);
  }
  EXPECT_EQ(app::DrawableSpansText(), "only spans from 1E-9 to 1E+15 us can be drawn");
}

// Each response's legend swatch (its line, with its mark on few colours) differs from every
// other's, so the traces can be told apart on every adapter.
TEST(WaveformPlot, ResponsesStayDistinguishableOnEveryAdapter) {
  for (const platform::Adapter adapter : {platform::Vga16, platform::FourColour,
                                          platform::TwoColour}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    StartCanvas(adapter);
    std::vector<WaveformSample> samples = RampSamples();
    app::DrawWaveformPlot({&samples, 20e-6L, app::AllResponsesShown}, Width, Height);
    const PlotLayout layout = app::LayoutPlot(Width, Height);
    std::set<std::vector<int>> swatches;
    for (int r = 0; r < app::PlotResponseCount; ++r) {
      const int legendY = r < 3 ? 2 : layout.Voltages.Bottom + 5;
      const int left = layout.Voltages.Left + (r % 3) * (19 + 24 + 14);
      std::vector<int> pixels;
      for (int y = legendY; y <= legendY + 7; ++y) {
        for (int x = left; x <= left + 14; ++x) pixels.push_back(Pixel(x, y));
      }
      swatches.insert(pixels);
    }
    EXPECT_EQ(swatches.size(), static_cast<std::size_t>(app::PlotResponseCount));
  }
}

}  // namespace
