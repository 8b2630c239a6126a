// The waveform picture: its frames, grid and a known trace at their pixels, the ticks and their
// prefixed labels, and responses that stay apart on screens of 4 and 2 colours.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/waveform_plot.h"
#include "gfx/graph.h"
#include "platform/headless.h"
#include "toolkit/startup.h"

namespace {

using app::PlotLayout;
using circuit::WaveformSample;

// A canvas interior of the window's start size, at its place on the screen.
constexpr int X0 = 16, Y0 = 93, Width = 609, Height = 372;

void StartScreen(platform::Adapter adapter) {
  headless::Options options;
  options.Display = adapter;
  headless::Start(options);
  toolkit::StartGraphics(gfx::Detect, 0);
  gfx::SetViewPort(X0, Y0, X0 + Width - 1, Y0 + Height - 1, true);
  gfx::SetFillStyle(gfx::SolidFill, toolkit::DefaultFillColor);
  gfx::Bar(0, 0, Width - 1, Height - 1);
  gfx::SetColor(toolkit::DefaultTextColor);
}

int Pixel(int x, int y) { return headless::Pixel(X0 + x, Y0 + y); }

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
  StartScreen(platform::Vga16);
  const std::vector<WaveformSample> samples = RampSamples();
  app::DrawWaveformPlot({&samples, 20e-6L, Vc1Bit | Il1Bit}, Width, Height);
  const PlotLayout layout = app::LayoutPlot(Width, Height);
  ASSERT_TRUE(layout.Fits);

  for (const app::PlotRect& r : {layout.Voltages, layout.Currents}) {
    SCOPED_TRACE(r.Top);
    EXPECT_EQ(r.Left, layout.Voltages.Left);  // one time axis for both
    EXPECT_EQ(r.Right, layout.Voltages.Right);
    for (int y = r.Top; y <= r.Bottom; y += 9) {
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

TEST(WaveformPlot, TicksCarryEngineeringPrefixes) {
  struct Case {
    long double low, high;
    int maxTicks;
    const char* unit;
    const char* expectUnit;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, 25.13e-6L, 9, "s", "\xB5s", {"0", "5", "10", "15", "20", "25"}},
      {-150e3L, 100e3L, 5, "V", "kV", {"-150", "-100", "-50", "0", "50", "100"}},
      {-1, 1, 4, "A", "A", {"-1.0", "-0.5", "0", "0.5", "1.0"}},
      {0, 2.5e-3L, 5, "s", "ms", {"0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
      {-0.004L, 0.012L, 4, "A", "mA", {"0", "5", "10"}},
      {0, 3e-9L, 3, "s", "ns", {"0", "1", "2", "3"}},
      {-2e6L, 2e6L, 4, "V", "MV", {"-2", "-1", "0", "1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectUnit);
    const app::AxisTicks ticks = app::ChooseTicks(c.low, c.high, c.maxTicks, c.unit);
    EXPECT_EQ(ticks.Unit, c.expectUnit);
    std::vector<std::string> labels;
    for (int i = 0; i < ticks.Count; ++i) labels.push_back(app::TickLabel(ticks, i));
    EXPECT_EQ(labels, c.labels);
  }
}

// Each response's legend swatch (its line, with its mark on few colours) differs from every
// other's, so the traces can be told apart on every adapter.
TEST(WaveformPlot, ResponsesStayDistinguishableOnEveryAdapter) {
  for (const platform::Adapter adapter : {platform::Vga16, platform::FourColour,
                                          platform::TwoColour}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    StartScreen(adapter);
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
