// The "Waveforms" window and the "Modes" item: the records and their layout, the automatic
// span and samples, the values at a pressed time, the report, the CSV and netlist files, and
// the refusals and failures that leave the program running.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/parameter_window.h"
#include "app/waveform_plot.h"
#include "app/waveforms.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/waveforms.h"
#include "numtext/numtext.h"
#include "support/app.h"
#include "toolkit/control.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
namespace fs = std::filesystem;
using toolkit::Control;

constexpr Point WaveformsClient{10 + 5, 40 + 22};
// A spot of the window's left border below the parameter window and left of the log's
// window: a press there raises it (and drags nothing).
constexpr Point WaveformsFreeSpot{12, 300};

Point At(Point origin, int dx, int dy) { return {origin.x + dx, origin.y + dy}; }
Point SpanBox() { return At(WaveformsClient, 90, 4); }
Point SamplesBox() { return At(WaveformsClient, 490, 4); }
Point ReportButton() { return At(WaveformsClient, 282, 19); }
Point SaveWaveformsButton() { return At(WaveformsClient, 342, 19); }
Point SaveNetlistButton() { return At(WaveformsClient, 466, 19); }

// The canvas interior at the window's start size.
const app::PlotLayout StartLayout = app::LayoutPlot(609, 296);

// The lossless design of modes 1, 2, 3 from the start inputs, copied in by "Update".
constexpr long double DesignW0 = 511698.093854466193L;
void UpdateToTheLosslessDesign() {
  Click(ChoiceItem(DesignClient, 0, 105, "Update", {"n", "y"}, 2));
  Click(DesignButton());
}

std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = text.find(end, at);
    if (next == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

long double RelativeError(long double value, long double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

class AppWaveforms : public AppTest {};

struct ExpectedControl {
  const Control* control;
  toolkit::ControlKind kind;
  const char* text;
  int x, y;
};

// Every control as drawn lies inside the client area, whose columns run from 0 to the window's
// Width - 10, and apart from every other.
void ExpectControlsApart(const std::vector<ExpectedControl>& expected, int lastColumn) {
  for (const ExpectedControl& a : expected) {
    EXPECT_LE(a.control->X + a.control->Width, lastColumn) << a.text << " at " << lastColumn;
    for (const ExpectedControl& b : expected) {
      if (&a == &b) continue;
      const bool apart = a.control->X + a.control->Width < b.control->X ||
                         b.control->X + b.control->Width < a.control->X ||
                         a.control->Y + a.control->Height < b.control->Y ||
                         b.control->Y + b.control->Height < a.control->Y;
      EXPECT_TRUE(apart) << a.text << " and " << b.text << " at " << lastColumn;
    }
  }
}

// The readout's first row while no cursor is set.
constexpr const char* NoCursorRow =
    "A press on the picture sets cursor A (B with Cursor on B); a drag zooms in.";

std::vector<ExpectedControl> ExpectedControls() {
  return {
      {app::SpanField, toolkit::Field, "Span \xB5s (0=auto)", 0, 0},
      {app::SamplesField, toolkit::Field, "Samples 1-32767 (0=auto)", 288, 0},
      {app::ReportButton, toolkit::Button, "Report", 272, 15},
      {app::SaveWaveformsButton, toolkit::Button, "Save waveforms", 332, 15},
      {app::SaveNetlistButton, toolkit::Button, "Save netlist", 456, 15},
      {app::ShowChoice, toolkit::Choice, "Show", 0, 15},
      {app::ArcField, toolkit::Field, "Arc (V)", 0, 30},
      {app::QuenchChoice, toolkit::Choice, "Quench", 136, 30},
      {app::QuenchZeroField, toolkit::Field, "N", 320, 30},
      {app::BpsField, toolkit::Field, "BPS", 384, 30},
      {app::SavePictureButton, toolkit::Button, "Save picture", 472, 30},
      {app::StreamerCField, toolkit::Field, "Streamer C (pF)", 0, 45},
      {app::StreamerRField, toolkit::Field, "Streamer R (kohm)", 192, 45},
      {app::CursorChoice, toolkit::Choice, "Cursor", 400, 45},
      {app::LogCursorsButton, toolkit::Button, "Log cursors", 486, 45},
      {app::ViewFromField, toolkit::Field, "View from (\xB5s)", 0, 60},
      {app::ViewWidthField, toolkit::Field, "View width (\xB5s)", 208, 60},
      {app::WholeButton, toolkit::Button, "Whole", 424, 60},
      {app::StepBackButton, toolkit::Button, "<", 476, 60},
      {app::StepOnButton, toolkit::Button, ">", 496, 60},
      {app::ReadoutLabels[0], toolkit::Label, NoCursorRow, -1, 75},
      {app::ReadoutLabels[1], toolkit::Label, "", -1, 85},
      {app::ReadoutLabels[2], toolkit::Label, "", -1, 95},
      {app::WaveformCanvas, toolkit::Canvas, "", 0, 106},
  };
}

// The span and sample Fields hold the automatic values of the parameters in the window.
void ExpectAutomaticSpanAndSamples() {
  circuit::WaveformSpan automatic{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::AutomaticWaveformSpan(app::WindowParameters(), app::WindowSampleLimit,
                                             automatic, refusal)) << app::RefusalText(refusal);
  EXPECT_EQ(app::SpanField->Fld.RealValue, automatic.Span / 1e-6L);
  EXPECT_EQ(app::SamplesField->Fld.IntValue, automatic.Samples);
}

TEST_F(AppWaveforms, RecordsLayoutAndTheMenu) {
  StartHost();
  ChooseOption(Waveforms);
  headless::Call([] { ExpectControlsApart(ExpectedControls(), 620 - 10); });
  // The bottom right corner dragged far up and left: the window takes its least size and the
  // canvas follows.
  headless::Move(628, 468);
  headless::Buttons(headless::Left);
  headless::Move(300, 100);
  headless::Buttons(0);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);

  const toolkit::ListPart& menu = app::OptionsMenu->List;
  std::vector<std::string> items;
  for (int i = 1; i <= menu.ItemCount; ++i) items.push_back(*menu.Items[i]);
  EXPECT_EQ(items, (std::vector<std::string>{"Parameters", "Design", "Load saved values",
                                             "Write table", "Waveforms", "Modes", "Coil",
                                             "Sweep", "Exit"}));

  const Control& w = *app::WaveformsWindow;
  EXPECT_EQ(w.Text, "Waveforms");
  EXPECT_EQ(w.Popup, app::OptionsMenu);
  EXPECT_EQ(w.Width, 620);
  EXPECT_EQ(w.Height, 276);
  const std::vector<ExpectedControl> expected = ExpectedControls();
  const Control* c = w.Next;
  for (const ExpectedControl& e : expected) {
    ASSERT_EQ(c, e.control) << e.text;  // the child chain in creation order
    EXPECT_EQ(c->Kind, e.kind) << e.text;
    EXPECT_EQ(c->Text, e.text);
    EXPECT_EQ(c->X, e.x) << e.text;
    EXPECT_EQ(c->Y, e.y) << e.text;
    c = c->Next;
  }
  EXPECT_EQ(c, nullptr);
  ExpectControlsApart(expected, 620 - 10);
  // The Samples label names the range the editor keeps it in, 0 standing for automatic.
  EXPECT_EQ(app::SamplesField->Fld.MinValue, 0);
  EXPECT_EQ(app::SamplesField->Fld.MaxValue, app::WindowSampleLimit);
  EXPECT_EQ(app::WaveformCanvas->Width, 620 - 10);
  EXPECT_EQ(app::WaveformCanvas->Height, 276 - 27 - 106);
  EXPECT_EQ(app::ShowChoice->List.Selection, app::AllResponsesShown);
  EXPECT_EQ(app::ShowChoice->List.OneOf, 0);
}

// For k = 1 the lowest mode is w0 itself: the automatic span is two of its periods, four
// transfer times, with at least 40 samples a period of the fastest mode, 3 w0.
TEST_F(AppWaveforms, TheAutomaticSpanOfALosslessDesign) {
  StartHost();
  UpdateToTheLosslessDesign();
  ChooseOption(Waveforms);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const long double span = app::SpanField->Fld.RealValue * 1e-6L;
  EXPECT_LT(RelativeError(span, 4 * std::numbers::pi_v<long double> / DesignW0), 1e-12L);
  EXPECT_GE(app::SamplesField->Fld.IntValue, 40 * 6);
  EXPECT_EQ(app::SpanField->Fld.ValueText, numtext::NumberText(app::SpanField->Fld.RealValue));
}

// In a lossless design all of the energy reaches C3 at the transfer time pi/w0 (and again at
// 3 pi/w0), where |Vc3| is the ideal peak.
TEST_F(AppWaveforms, TheReportOfALosslessDesign) {
  StartHost();
  UpdateToTheLosslessDesign();
  ChooseOption(Waveforms);
  Click(ReportButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  const std::string report = log.substr(log.find("\n\rWaveform report over "));
  const circuit::CircuitParameters p = app::WindowParameters();
  const long double ideal = p.Vp * std::sqrt(p.C1 / p.C3);

  EXPECT_LT(RelativeError(NumberAfter(report, "Initial energy 1/2*C1*Vp^2="), 0.5L), 1e-15L);
  EXPECT_LT(RelativeError(NumberAfter(report, "Ideal peak Vp*sqrt(C1/C3)="), ideal), 1e-15L);
  EXPECT_LT(RelativeError(NumberAfter(report, "Largest |Vc3|="), ideal), 1e-12L);
  const long double t = NumberAfter(report, " V at t=") * 1e-6L;
  const long double transfer = std::numbers::pi_v<long double> / DesignW0;
  const long double periodsIn = t / transfer;
  EXPECT_TRUE(std::fabs(periodsIn - 1) < 1e-6L || std::fabs(periodsIn - 3) < 1e-6L) << periodsIn;
  EXPECT_LT(std::fabs(NumberAfter(report, "Transfer efficiency C3*Vc3^2/(C1*Vp^2)=") - 1), 1e-11L);

  // The peaks up to then, against a dense sampling of [0, t].
  std::vector<circuit::WaveformSample> dense;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(p, t, 200000, dense, refusal)) << app::RefusalText(refusal);
  long double il1 = 0, vc2 = 0;
  for (const circuit::WaveformSample& s : dense) {
    il1 = std::max(il1, std::fabs(s.Value[circuit::ResponseIl1]));
    vc2 = std::max(vc2, std::fabs(s.Value[circuit::ResponseVc2]));
  }
  EXPECT_LT(RelativeError(NumberAfter(report, "Peak |Il1| up to then="), il1), 1e-7L);
  EXPECT_LT(RelativeError(NumberAfter(report, "Peak |Vc2| up to then="), vc2), 1e-7L);
}

TEST_F(AppWaveforms, SaveWaveformsWritesTheSamplesAsCsv) {
  StartHost();
  ChooseOption(Waveforms);
  TypeInto(SamplesBox(), "50");
  Click(SaveWaveformsButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NE(LogAfterIntroduction().find("Waveforms saved in file kvr.csv\r\n"), std::string::npos);

  const std::string text = ReadFile(Directory / "kvr.csv");
  ASSERT_GE(text.size(), 2u);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> lines = SplitLines(text, "\r\n");
  for (const std::string& line : lines) ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos);
  ASSERT_EQ(lines.size(), 1u + 51u);
  EXPECT_EQ(lines[0], "t,Vc1,Vc2,Vc3,Il1,Il2,Il3");

  const long double span = app::SpanField->Fld.RealValue * 1e-6L;
  std::vector<circuit::WaveformSample> samples;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(app::WindowParameters(), span, 50, samples, refusal));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(lines[i + 1]);
    const char* at = lines[i + 1].c_str();
    char* end = nullptr;
    long double values[7];
    for (int column = 0; column < 7; ++column) {
      values[column] = std::strtold(at, &end);
      ASSERT_NE(end, at);
      ASSERT_EQ(*end, column < 6 ? ',' : '\0');
      at = end + 1;
    }
    EXPECT_LE(std::fabs(values[0] - span * static_cast<long double>(i) / 50),
              1e-16L * span);
    for (int column = 1; column < 7; ++column) {
      const long double v = samples[i].Value[app::PlotOrder[column - 1]];
      EXPECT_LE(std::fabs(values[column] - v), 1e-16L * std::fabs(v)) << column;
    }
  }
}

TEST_F(AppWaveforms, SaveNetlistWritesTheCircuitOverTheSpan) {
  StartHost();
  ChooseOption(Waveforms);
  TypeInto(SpanBox(), "30");
  Click(SaveNetlistButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NE(LogAfterIntroduction().find("Netlist saved in file kvr.cir\r\n"), std::string::npos);
  std::string expected;
  for (const std::string& line : circuit::NetlistLines(app::WindowParameters(), 30e-6L, "kvr")) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(ReadFile(Directory / "kvr.cir"), expected);
}

// A typed span stays when the circuit changes, with the samples following it; 0 gives the
// automatic span back.
std::uint32_t CanvasSum() {
  std::uint32_t sum = 0;
  for (int y = 100; y < 460; ++y) {
    for (int x = 20; x < 340; ++x) sum = sum * 31 + headless::Pixel(x, y);
  }
  return sum;
}
std::uint32_t SumBefore, SumAfter;

TEST_F(AppWaveforms, TypedAndAutomaticSpans) {
  StartHost();
  ChooseOption(Waveforms);
  TypeInto(SpanBox(), "40");
  headless::Call([] {
    EXPECT_EQ(app::SpanField->Fld.RealValue, 40.0L);
    EXPECT_EQ(app::SamplesField->Fld.ValueText,
              std::to_string(app::SamplesField->Fld.IntValue));
    SumBefore = CanvasSum();
  });
  ChooseOption(Parameters);
  TypeInto(ParameterField(1), "0.0004");  // L1: the primary's frequency halves
  Click(WaveformsFreeSpot);
  headless::Move(200, 300);  // over the canvas
  headless::Call([] {
    EXPECT_EQ(app::SpanField->Fld.RealValue, 40.0L);
    SumAfter = CanvasSum();
  });
  TypeInto(SpanBox(), "0");
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NE(SumBefore, SumAfter);
  ExpectAutomaticSpanAndSamples();
}

// The open windows from the top down.
std::vector<const Control*> Stacking() {
  std::vector<const Control*> ring;
  const Control* w = toolkit::TopWindow;
  do {
    ring.push_back(w);
    w = w->Win.Below;
  } while (w != toolkit::TopWindow);
  return ring;
}

constexpr Point WaveformsTitle{320, 50};
std::vector<const Control*> StackingBefore;
bool ChangeLogs;
Pixels ShownAfterRaise;

// However the parameters change while the Waveforms window lies under the parameter window,
// the window follows at once where it lies: its span is the new circuit's, it is not raised,
// and raised afterwards (its pixels moved, not drawn) it shows what drawing it afresh shows.
TEST_F(AppWaveforms, ACoveredPictureFollowsTheParametersInPlace) {
  struct Change {
    const char* name;
    void (*steps)();
    bool logs;  // a log line brings the messages window up
  };
  const Change changes[] = {
      {"an edit", [] { TypeInto(ParameterField(9), "0.3"); }, false},  // k12
      {"a load", [] { ChooseOption(LoadSavedValues); }, true},
      {"an update",
       [] {
         ChooseOption(Design);  // up from under the Waveforms window
         UpdateToTheLosslessDesign();
       },
       true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // The start values with k12 = 0.3, for the load.
    std::ofstream(Directory / "kvr.kvr", std::ios::binary)
        << "0.1\r\n0.0001\r\n1e-8\r\n10\r\n0.001\r\n1e-10\r\n100\r\n0.0217\r\n4.4e-11\r\n0.3\r\n";
    StartHost();
    ChooseOption(Waveforms);
    ChooseOption(Parameters);  // the parameter window comes up over the picture
    headless::Call([] { StackingBefore = Stacking(); });
    change.steps();
    ChangeLogs = change.logs;
    headless::Call([] {
      ExpectAutomaticSpanAndSamples();
      EXPECT_NE(toolkit::TopWindow, app::WaveformsWindow);
      if (!ChangeLogs) {
        EXPECT_EQ(Stacking(), StackingBefore);
      }
    });
    Click(WaveformsFreeSpot);
    headless::Move(5, 475);  // the pointer off every window
    headless::Call([] { ShownAfterRaise = Snap(); });
    ChooseOption(Waveforms, WaveformsTitle);  // drawn afresh on top
    headless::Move(5, 475);
    headless::Call([] { EXPECT_EQ(DifferingPixels(Snap(), ShownAfterRaise), 0); });
    ChooseOption(Exit, WaveformsTitle);
    ASSERT_EQ(RunProgram(), 0);
  }
}

// A circuit that cannot be computed is named in the log once for each change of the
// parameters, not at each drawing, choice, look or edit that changes nothing.
TEST_F(AppWaveforms, ARefusalIsLoggedOncePerChange) {
  StartHost();
  TypeInto(ParameterField(1), "0");  // L1
  ChooseOption(Waveforms);
  ChooseOption(Waveforms, WaveformsTitle);
  Click(ChoiceItem(WaveformsClient, 0, 15, "Show", {"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3"}, 2));
  headless::Move(200, 300);
  headless::Move(300, 200);
  ChooseOption(Parameters, WaveformsTitle);
  TypeInto(ParameterField(1), "0");     // the same L1
  TypeInto(ParameterField(2), "2e-8");  // C1: another circuit, refused as well
  // A k12 that is not a number (a coil's result could give one) is one circuit too.
  headless::Call([] { app::K12Field->Fld.RealValue = NAN; });
  TypeInto(ParameterField(2), "2e-8");
  for (int i = 0; i < 3; ++i) {  // raised over the messages window each time, and looked at
    Click(WaveformsFreeSpot);
    headless::Move(200, 300);
  }
  ChooseOption(Exit, WaveformsTitle);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  int refusals = 0;
  for (std::size_t at = log.find("Waveforms not computed"); at != std::string::npos;
       at = log.find("Waveforms not computed", at + 1)) {
    ++refusals;
  }
  EXPECT_EQ(refusals, 3) << log;
}

TEST_F(AppWaveforms, AFastModeBeyondTheSamplesIsDrawnUnderResolved) {
  StartHost();
  TypeInto(ParameterField(5), "1e-19");  // C2: the secondary rings far above the rest
  ChooseOption(Waveforms);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(app::SamplesField->Fld.IntValue, 32767);
  EXPECT_NE(LogAfterIntroduction().find(Lines({app::UnderResolvedText(32767).c_str()})),
            std::string::npos);
}

// A circuit the transforms refuse is drawn as its reason and writes no file; a file that
// cannot be created is logged; the program goes on in both cases.
TEST_F(AppWaveforms, RefusalsAndFailuresAreLogged) {
  StartHost();
  TypeInto(ParameterField(1), "0");  // L1
  ChooseOption(Waveforms);
  Click(SaveNetlistButton());
  Click(WaveformsFreeSpot);  // each line raises the log's window over the buttons
  Click(SaveWaveformsButton());
  Click(WaveformsFreeSpot);
  Click(ReportButton());
  ChooseOption(Parameters);
  TypeInto(ParameterField(1), "0.0001");
  TypeInto(ParameterField(11), "missing/kvr");  // the title
  ChooseOption(Waveforms);
  Click(SaveNetlistButton());
  Click(WaveformsFreeSpot);
  Click(SaveWaveformsButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  circuit::Refusal refusal;
  std::vector<circuit::WaveformSample> none;
  circuit::CircuitParameters refused = app::WindowParameters();
  refused.L1 = 0;
  ASSERT_FALSE(circuit::SampleWaveforms(refused, 1e-5L, 10, none, refusal));
  const std::string reason = app::RefusalText(refusal);
  const std::string log = LogAfterIntroduction();
  EXPECT_NE(log.find(reason + " No netlist saved.\r\n" + reason + " No waveforms saved.\r\n" +
                     reason + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("File missing/kvr.cir: create failed"), std::string::npos) << log;
  EXPECT_NE(log.find("File missing/kvr.csv: create failed"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(Directory));
}

TEST_F(AppWaveforms, ModesLogsTheCircuitsModesOrWhyNot) {
  StartHost();
  ChooseOption(Modes);
  TypeInto(ParameterField(9), "1");  // k12 = 1 is refused
  ChooseOption(Modes);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  std::vector<std::string> lines;
  std::string reason;
  circuit::CircuitParameters p = app::WindowParameters();
  p.k12 = 0.5L;
  ASSERT_TRUE(app::ModeReportLines(p, lines, reason)) << reason;
  std::string expected = "\n\rModes of the circuit:\r\n";
  for (const std::string& line : lines) expected += line + "\r\n";
  p.k12 = 1;
  ASSERT_FALSE(app::ModeReportLines(p, lines, reason));
  expected += reason + "\r\n";
  EXPECT_EQ(LogAfterIntroduction(), expected);
}

}  // namespace
