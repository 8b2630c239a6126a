// The Waveforms window as an instrument: a drag zooms the view and the trace follows the exact
// state, half-view steps return to the same picture, the cursors' readout against the CSV's
// values, "Log cursors", the view's refusals and the keyboard pointer's way to the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/parameter_window.h"
#include "app/waveform_plot.h"
#include "app/waveforms.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/waveforms.h"
#include "numtext/numtext.h"
#include "platform/headless.h"
#include "support/app.h"
#include "support/screen.h"
#include "toolkit/control.h"

namespace {

using namespace support;

constexpr Point Client{10 + 5, 40 + 22};
constexpr Point FreeSpot{12, 300};  // the window's left border: a press raises it
Point At(int dx, int dy) { return {Client.x + dx, Client.y + dy}; }
// A point of the canvas's interior, which begins inside its outline.
Point CanvasPoint(int x, int y) { return At(1 + x, 107 + y); }
Point StepOn() { return At(500, 64); }
Point StepBack() { return At(480, 64); }
Point Whole() { return At(430, 64); }
Point LogCursors() { return At(500, 49); }
Point CursorB() { return ChoiceItem(Client, 400, 45, "Cursor", {"A", "B"}, 2); }
Point ShowItem(int item) {
  return ChoiceItem(Client, 0, 15, "Show", {"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3", "Energy"},
                    item);
}

const app::PlotLayout Layout = app::LayoutPlot(609, 296);

class AppWaveformView : public AppTest {};

// The arc of 100 V quenched at the notch, on the start values.
void ArcAtTheNotch() {
  TypeInto(At(10, 34), "100");
  Click(ChoiceItem(Client, 136, 30, "Quench", {"never", "notch", "zero"}, 2));
}

void Drag(Point from, Point to) {
  headless::Move(from.x, from.y);
  headless::Buttons(headless::Left);
  headless::Move((from.x + to.x) / 2, from.y);
  headless::Move(to.x, to.y);
  headless::Buttons(0);
}

long double Span() { return app::SpanField->Fld.RealValue * 1e-6L; }

// The exact state at t, as the CSV gives it: the last row of the samples of a span t.
circuit::WaveformSample CsvAt(long double t) {
  std::vector<circuit::WaveformSample> rows;
  circuit::Refusal refusal;
  EXPECT_TRUE(circuit::SampleWaveforms(app::WindowParameters(), app::WaveformsGap(), t, 1000,
                                       rows, refusal))
      << app::RefusalText(refusal);
  return rows.back();
}

// The canvas interior's pixels, kept at a point of the scenario.
std::vector<std::uint8_t> Canvas() {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 296; ++y) {
    for (int x = 0; x < 609; ++x) pixels.push_back(headless::Pixel(Client.x + 1 + x, Client.y + 107 + y));
  }
  return pixels;
}

std::vector<std::uint8_t> Before, After;

// The pointer's arrow off the canvas, so that a kept canvas holds the picture only.
void PointerAway() {
  headless::Move(FreeSpot.x, FreeSpot.y);
  headless::Idle(2);
}

// After a drag across the canvas the view is the time range of its ends, and Vc1 (shown alone)
// is drawn at the exact value of each column's time, against the value axis that fits the view.
TEST_F(AppWaveformView, ADragZoomsToTheExactState) {
  StartHost();
  ChooseOption(Waveforms);
  ArcAtTheNotch();
  for (int item = 2; item <= 6; ++item) Click(ShowItem(item));
  constexpr int A = 300, B = 420;
  Drag(CanvasPoint(A, 60), CanvasPoint(B, 70));
  headless::Call([] { Before = Canvas(); });
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const long double span = Span();
  const long double a = app::TimeAtColumn(Layout, A, 0, span);
  const long double b = app::TimeAtColumn(Layout, B, 0, span);
  EXPECT_NEAR(static_cast<double>(app::ViewFromField->Fld.RealValue * 1e-6L),
              static_cast<double>(a), 1e-18);
  EXPECT_NEAR(static_cast<double>(app::ViewWidthField->Fld.RealValue * 1e-6L),
              static_cast<double>(b - a), 1e-18);

  // The value axis from the exact values over the view, on a grid far finer than the columns.
  long double low = HUGE_VALL, high = -HUGE_VALL;
  std::vector<circuit::WaveformSample> dense;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(app::WindowParameters(), app::WaveformsGap(), b, 20000,
                                       dense, refusal));
  for (std::size_t i = 0; i < dense.size(); ++i) {
    if (b * static_cast<long double>(i) / 20000 < a) continue;
    low = std::fmin(low, dense[i].Value[circuit::ResponseVc1]);
    high = std::fmax(high, dense[i].Value[circuit::ResponseVc1]);
  }
  const app::AxisTicks ticks = app::PanelTicks(low, high, Layout.Voltages, "V");
  const long double bottom = app::TickValue(ticks, 0), top = app::TickValue(ticks, ticks.Count - 1);
  const app::PlotRect& panel = Layout.Voltages;
  for (int x = panel.Left + 5; x < panel.Right - 5; x += 37) {
    const long double t = app::TimeAtColumn(Layout, x, a, b - a);
    const long double v = CsvAt(t).Value[circuit::ResponseVc1];
    const int row = panel.Bottom -
                    static_cast<int>(std::lround(static_cast<double>(
                        (v - bottom) / (top - bottom) * (panel.Bottom - panel.Top))));
    bool drawn = false;
    for (int y = row - 1; y <= row + 1; ++y) drawn = drawn || Before[static_cast<std::size_t>(y * 609 + x)] == 1;
    EXPECT_TRUE(drawn) << "column " << x << ", t=" << static_cast<double>(t) << ", row " << row;
  }
}

// Two steps on and two back return to the same start and the same picture, pixel for pixel;
// a step on moves the start by half the width.
TEST_F(AppWaveformView, HalfViewStepsReturnExactly) {
  StartHost();
  ChooseOption(Waveforms);
  ArcAtTheNotch();
  Drag(CanvasPoint(123, 60), CanvasPoint(201, 60));
  PointerAway();
  headless::Call([] { Before = Canvas(); });
  static long double from = 0, stepped = 0;
  headless::Call([] { from = app::ViewFromField->Fld.RealValue; });
  Click(StepOn());
  headless::Call([] { stepped = app::ViewFromField->Fld.RealValue; });
  Click(StepOn());
  Click(StepBack());
  Click(StepBack());
  PointerAway();
  headless::Call([] { After = Canvas(); });
  Click(Whole());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NEAR(static_cast<double>(stepped - from),
              static_cast<double>(app::TimeAtColumn(Layout, 201, 0, Span()) -
                                  app::TimeAtColumn(Layout, 123, 0, Span())) /
                  2e-6,
              1e-12);
  EXPECT_TRUE(Before == After);
  EXPECT_NE(std::count(Before.begin(), Before.end(), 1), 0);  // Vc1 drawn
  EXPECT_EQ(app::ViewFromField->Fld.RealValue, 0);          // "Whole"
  EXPECT_EQ(app::ViewWidthField->Fld.RealValue, app::SpanField->Fld.RealValue);
}

// The readout shows the times and the values of the CSV at the cursors' times to its digits;
// "Log cursors" writes them at full precision.
TEST_F(AppWaveformView, TheReadoutIsTheCsvAtTheCursors) {
  StartHost();
  ChooseOption(Waveforms);
  ArcAtTheNotch();
  constexpr int A = 150, B = 400;
  Click(CanvasPoint(A, 100));
  Click(CursorB());
  Click(CanvasPoint(B, 200));
  Click(LogCursors());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const long double ta = app::TimeAtColumn(Layout, A, 0, Span());
  const long double tb = app::TimeAtColumn(Layout, B, 0, Span());
  const std::string rows = app::ReadoutLabels[0]->Text + "\n" + app::ReadoutLabels[1]->Text +
                           "\n" + app::ReadoutLabels[2]->Text;
  EXPECT_EQ(app::ReadoutLabels[0]->Text,
            "A " + app::EngineeringText(ta, "s") + "  B " + app::EngineeringText(tb, "s") +
                "  B-A " + app::EngineeringText(tb - ta, "s") + "  1/(B-A) " +
                app::EngineeringText(1 / (tb - ta), "Hz"));
  const circuit::WaveformSample a = CsvAt(ta), b = CsvAt(tb);
  for (int i = 0; i < 4; ++i) {  // the first four responses fit the rows
    const circuit::WaveformResponse r = app::PlotOrder[i];
    const char* unit = i < 3 ? "V" : "A";
    const std::string entry = std::string(app::PlotNames[i]) + " " +
                              app::EngineeringText(a.Value[r], unit) + " " +
                              app::EngineeringText(b.Value[r], unit) + " " +
                              app::EngineeringText(b.Value[r] - a.Value[r], unit);
    EXPECT_NE(rows.find(entry), std::string::npos) << entry << " in\n" << rows;
  }
  for (const std::string& row : {app::ReadoutLabels[1]->Text, app::ReadoutLabels[2]->Text}) {
    EXPECT_LE(row.size(), 76u);
  }
  const std::string log = LogAfterIntroduction();
  const std::size_t at = log.find("Cursor A at t=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.substr(at, log.find("\r\n", at) - at),
            "Cursor A at t=" + numtext::NumberText(ta / 1e-6L) + " us:");
  const std::size_t vc3 = log.find("\r\nVc3=", log.find("Cursor B at t="));
  ASSERT_NE(vc3, std::string::npos);
  const long double logged = std::strtold(log.c_str() + vc3 + 6, nullptr);
  EXPECT_NEAR(static_cast<double>(logged), static_cast<double>(b.Value[circuit::ResponseVc3]),
              1e-6);
  EXPECT_NE(log.find("\r\nB-A: dt=" + numtext::NumberText((tb - ta) / 1e-6L) + " us, 1/dt="),
            std::string::npos);
}

// A view outside the span is refused with its reason, and the Fields show the view again.
TEST_F(AppWaveformView, ViewsOutsideTheSpanAreRefused) {
  StartHost();
  ChooseOption(Waveforms);
  TypeInto(At(20, 64), "-1");
  Click(FreeSpot);
  TypeInto(At(228, 64), "1000");
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  const std::string span = numtext::NumberText(app::SpanField->Fld.RealValue);
  EXPECT_NE(log.find("View from (\xB5s) -1 refused: the view starts within the span, from 0 to "
                     "below " + span + " us.\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("View width (\xB5s) 1000 refused: the view's width is above 0 and at most "
                     "the span, " + span + " us.\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(app::ViewFromField->Fld.RealValue, 0);
  EXPECT_EQ(app::ViewWidthField->Fld.RealValue, app::SpanField->Fld.RealValue);
}

// Without a mouse the view's Fields are typed, and a click on the canvas sets cursor A in the
// typed view.
TEST_F(AppWaveformView, TheKeyboardPointerTypesTheView) {
  headless::Options options;
  options.HasMouse = false;
  StartHost(options);
  KeyPointer pointer;
  pointer.Click({ParameterTitle.x, ParameterTitle.y});
  headless::KeyName("Space");  // the right button: "Options"
  pointer.Click({ParameterTitle.x + 8, ParameterTitle.y + 8 * Waveforms + 10});
  headless::Idle(10);
  pointer.Click(At(20, 64));
  headless::Type("5");
  headless::KeyName("Enter");
  headless::Idle(10);
  pointer.Click(At(228, 64));
  headless::Type("2");
  headless::KeyName("Enter");
  headless::Idle(10);
  pointer.Click(CanvasPoint(Layout.Currents.Left + (Layout.Currents.Right - Layout.Currents.Left) / 2, 100));
  headless::Idle(10);
  pointer.Click({ParameterTitle.x, ParameterTitle.y});
  headless::KeyName("Space");
  pointer.Click({ParameterTitle.x + 8, ParameterTitle.y + 8 * Exit + 10});
  headless::Idle(10);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(app::ViewFromField->Fld.RealValue, 5);
  EXPECT_EQ(app::ViewWidthField->Fld.RealValue, 2);
  EXPECT_EQ(app::ReadoutLabels[0]->Text.substr(0, 10), "A 6.00000\xB5");
}

// The readout's numbers: 6 significant digits under the prefix of their size, a rounding up
// to 1000 carried to the next prefix, and beyond the prefixes the power of ten.
TEST(WaveformReadout, EngineeringText) {
  const std::pair<long double, const char*> cases[] = {
      {0, "0V"},
      {-12345.649L, "-12.3456kV"},
      {0.678742L, "678.742mV"},
      {5.703294e-6L, "5.70329\xB5V"},
      {999.9996L, "1.00000kV"},
      {-999999.6L, "-1.00000MV"},
      {1, "1.00000V"},
      {1.5e-33L, "1.50000e-33V"},
      {2e34L, "20.0000e33V"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(app::EngineeringText(value, "V"), text);
}

}  // namespace
