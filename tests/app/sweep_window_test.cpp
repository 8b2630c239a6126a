// The "Sweep" window pressed as a user presses it: a sweep of one parameter drawn as curves and
// logged, a grid as a map, a tolerance run as a histogram, "Save sweep", a stop with Esc, and
// the refusals; each against the same plan computed by the circuit alone.
#include "app/sweep_window.h"
#include "app/waveforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/words/sweep_text.h"
#include "circuit/sweep.h"
#include "numtext/numtext.h"
#include "platform/headless.h"
#include "support/app.h"
#include "support/screen.h"

namespace {

using namespace support;
using app::Control;

constexpr Point SweepClient{10 + 5, 40 + 22};
constexpr Point SweepTitle{320, 50};
// The canvas interior at the window's start size, on the screen.
constexpr int Left = SweepClient.x + 1, Top = SweepClient.y + 61;
constexpr int Right = Left + 609 - 1, Bottom = Top + 342 - 1;

// The edit box of a Field whose label has `label` characters, at (x, y) of the client area.
Point FieldAt(int x, int y, int label) {
  return {SweepClient.x + x + 8 * label + 12, SweepClient.y + y + 4};
}
const Point NameField = FieldAt(0, 0, 4), FromField = FieldAt(80, 0, 4),
            ToField = FieldAt(240, 0, 2), PointsField = FieldAt(384, 0, 6),
            Name2Field = FieldAt(0, 15, 4), Points2Field = FieldAt(384, 15, 6),
            ToleranceField = FieldAt(0, 45, 11), RunsField = FieldAt(144, 45, 4);
constexpr Point SweepButton{SweepClient.x + 232 + 10, SweepClient.y + 45 + 5};
constexpr Point ToleranceButton{SweepClient.x + 284 + 10, SweepClient.y + 45 + 5};
constexpr Point SaveSweepButton{SweepClient.x + 368 + 10, SweepClient.y + 45 + 5};

// A press on "Sweep" or "Tolerance", and polls without input for the busy loop's looks while
// the run lasts (a look every 100 ms), so that the steps after it come once it is done.
void Press(Point button) {
  Click(button);
  headless::Idle(300);
}

// The window's plan as the circuit computes it alone: the start parameters, L1 by the factors
// 0.9 to 1.1 in 21 points unless changed.
circuit::SweepPlan StartPlan() {
  circuit::SweepPlan plan{};
  plan.Kind = circuit::GridSweep;
  plan.Nominal = {circuit::StartParameters, circuit::LinearCircuit};
  plan.Axes = 1;
  plan.Axis[0] = {circuit::SweepL1, 0.9L, 1.1L, 21};
  plan.Relative = true;
  circuit::SweepFault fault{};
  int axis = 0;
  circuit::Refusal refusal;
  EXPECT_TRUE(circuit::PrepareSweep(plan, fault, axis, refusal));
  return plan;
}

std::vector<circuit::SweepPoint> PointsOf(const circuit::SweepPlan& plan) {
  circuit::SweepRun run;
  circuit::RunSweep(run, plan, 0);
  return run.Points;
}

int Counted[16];
void CountCanvasColours() {
  for (int c = 0; c < 16; ++c) Counted[c] = CountColour(Left, Top, Right, Bottom, c);
}

class AppSweep : public AppTest {};

TEST_F(AppSweep, TheWindowAndItsPlaceInOptions) {
  StartHost();
  ChooseOption(Sweep);
  headless::Call([] { Shot("sweep_start"); });
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const toolkit::ListPart& menu = app::OptionsMenu->List;
  EXPECT_EQ(*menu.Items[app::OptionsItemNumber("Coil") + 1], "Sweep");
  const Control& w = *app::SweepWindow;
  EXPECT_EQ(w.Text, "Sweep");
  EXPECT_EQ(w.Win.IsOpen, 1);
  EXPECT_EQ(w.Win.MinWidth, 572);
  // Every control lies within the least width, right of which the bar ends.
  for (const Control* c = w.Next; c != nullptr; c = c->Next) {
    if (c->Kind != toolkit::Canvas) {
      EXPECT_LE(c->X + c->Width, w.Win.MinWidth - 10) << c->Text;
    }
  }
  EXPECT_EQ(app::SweepNameField->Fld.ValueText, "L1");
  EXPECT_EQ(app::RunsField->Fld.IntValue, 1000);
}

// The curves, the log line and the saved file are those of the same plan computed alone.
TEST_F(AppSweep, ASweepDrawsLogsAndSavesItsPoints) {
  StartHost();
  ChooseOption(Sweep);
  Press(SweepButton);
  headless::Move(5, 475);
  headless::Call(CountCanvasColours);
  headless::Call([] { Shot("sweep_curves"); });
  Click(SaveSweepButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const circuit::SweepPlan plan = StartPlan();
  const std::vector<circuit::SweepPoint> points = PointsOf(plan);
  const auto best = std::max_element(
      points.begin(), points.end(),
      [](const auto& a, const auto& b) { return a.Report.Efficiency < b.Report.Efficiency; });
  const std::vector<std::string> log = LogLinesAfterIntroduction();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Sweep of L1: 21 points, 0 refused; the largest efficiency " +
                        numtext::NumberText(best->Report.Efficiency) +
                        " at L1=" + numtext::NumberText(best->Circuit.P.L1));
  EXPECT_EQ(log[1], "Sweep saved in file kvr.swp.csv");
  std::string expected = app::SweepCsvHeader(plan) + "\r\n";
  for (const auto& point : points) expected += app::SweepCsvRow(plan, point) + "\r\n";
  EXPECT_EQ(ReadFile(Directory / "kvr.swp.csv"), expected);
  EXPECT_GT(Counted[1], 100);  // the efficiency
  EXPECT_GT(Counted[4], 100);  // the largest |Vc3|
}

// The circuit swept is the parameter window's with the gap and the streamer of the Waveforms
// window's Fields.
TEST_F(AppSweep, TheCircuitRunsWithTheWaveformsWindowsGap) {
  StartHost();
  headless::Call([] {
    app::ArcField->Fld.RealValue = 100;
    app::StreamerCField->Fld.RealValue = 3;
  });
  ChooseOption(Sweep);
  TypeInto(PointsField, "5");
  Press(SweepButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  circuit::SweepPlan plan = StartPlan();
  plan.Nominal.G.ArcVoltage = 100;
  plan.Nominal.G.StreamerC = 3e-12L;
  plan.Axis[0].Points = 5;
  circuit::SweepFault fault{};
  int axis = 0;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::PrepareSweep(plan, fault, axis, refusal));
  const std::vector<circuit::SweepPoint> points = PointsOf(plan);
  const auto best = std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
    return a.Report.Efficiency < b.Report.Efficiency;
  });
  const std::vector<std::string> log = LogLinesAfterIntroduction();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "Sweep of L1: 5 points, 0 refused; the largest efficiency " +
                        numtext::NumberText(best->Report.Efficiency) + " at L1=" +
                        numtext::NumberText(best->Circuit.P.L1));
  const std::vector<circuit::SweepPoint> linear = PointsOf(StartPlan());
  EXPECT_LT(best->Report.Efficiency, linear[10].Report.Efficiency - 0.01L);
}

// A grid of L1 and k12 as a map of the efficiency: its levels' colours on 16 colours, their
// patterns on 4 and 2, at the window's least size too.
TEST_F(AppSweep, AGridDrawsAMapOfTheEfficiency) {
  struct Case {
    platform::Adapter Display;
    bool Least;
    const char* Shot;
  };
  for (const Case& c :
       {Case{platform::Vga16, false, "sweep_map"}, Case{platform::Vga16, true, "sweep_map_least"},
        Case{platform::FourColour, true, "sweep_map_four"},
        Case{platform::TwoColour, false, "sweep_map_two"}}) {
    SCOPED_TRACE(c.Shot);
    StartHost({.Display = c.Display});
    if (c.Least) {
      headless::Call([] {
        app::SweepWindow->Width = app::SweepWindow->Win.MinWidth;
        app::SweepWindow->Height = app::SweepWindow->Win.MinHeight;
      });
    }
    ChooseOption(Sweep);
    TypeInto(Name2Field, "k12");
    TypeInto(PointsField, "11");
    Press(SweepButton);
    headless::Move(5, 475);
    headless::Call(CountCanvasColours);
    static std::string name;
    name = c.Shot;
    headless::Call([] { Shot(name); });
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    const std::vector<std::string> log = LogLinesAfterIntroduction();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].substr(0, 42), "Sweep of L1 and k12: 121 points, 0 refused");
    if (c.Display == platform::Vga16) {
      int levels = 0;
      for (const int colour : {1, 9, 3, 11, 2, 10, 14, 12}) levels += Counted[colour] > 20;
      EXPECT_GE(levels, 6);
    }
  }
}

// The log of a tolerance run against the same runs summarised alone; the saved file holds the
// nominal circuit, the swings and every run.
TEST_F(AppSweep, AToleranceRunDrawsAHistogramAndLogsItsSummary) {
  StartHost();
  ChooseOption(Sweep);
  TypeInto(RunsField, "200");
  Press(ToleranceButton);
  headless::Move(5, 475);
  headless::Call(CountCanvasColours);
  headless::Call([] { Shot("sweep_histogram"); });
  Click(SaveSweepButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  circuit::SweepPlan plan{};
  plan.Kind = circuit::ToleranceRun;
  plan.Nominal = {circuit::StartParameters, circuit::LinearCircuit};
  plan.Tolerance = 0.05L;
  plan.Runs = 200;
  plan.Seed = 1;
  circuit::SweepFault fault{};
  int axis = 0;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::PrepareSweep(plan, fault, axis, refusal));
  const std::vector<circuit::SweepPoint> points = PointsOf(plan);
  circuit::ToleranceSummary s{};
  ASSERT_TRUE(circuit::SummariseTolerance(plan, points, points.size(), s));
  const std::vector<std::string> log = LogLinesAfterIntroduction();
  ASSERT_GE(log.size(), 16u);
  EXPECT_EQ(log[0], "Tolerance +-5 % (uniform), 200 runs, 0 refused:");
  const auto F = [](long double x) { return numtext::FixedText(x, 0, 4); };
  EXPECT_EQ(log[1], "Efficiency: min " + F(s.Efficiency.Minimum) + ", 5 % " + F(s.Efficiency.P5) +
                        ", median " + F(s.Efficiency.Median) + ", 95 % " + F(s.Efficiency.P95) +
                        ", max " + F(s.Efficiency.Maximum));
  EXPECT_EQ(log[12], "  C3: share " + numtext::FixedText(s.Share[8], 0, 3) + ", " +
                         F(s.SwingLow[8]) + " and " + F(s.SwingHigh[8]));
  EXPECT_EQ(log[14].substr(0, 37), "The shares (correlation ratios) sum t");
  EXPECT_EQ(log[15], "Sweep saved in file kvr.swp.csv");
  std::string expected = app::ToleranceCsvHeader() + "\r\n";
  for (std::size_t k = 0; k < points.size(); ++k) {
    expected += app::ToleranceCsvRow(k, points[k]) + "\r\n";
  }
  EXPECT_EQ(ReadFile(Directory / "kvr.swp.csv"), expected);
  EXPECT_GT(Counted[3], 500);  // the bars
}

// Esc stops a long sweep between points; the points computed up to then are kept, drawn and
// logged.
TEST_F(AppSweep, EscStopsALongSweepAndKeepsItsPoints) {
  app::SweepWorkers = 1;
  StartHost();
  ChooseOption(Sweep);
  TypeInto(PointsField, "30000");
  Click(SweepButton);
  headless::KeyName("Esc");
  headless::Move(5, 475);
  headless::Call(CountCanvasColours);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  app::SweepWorkers = 0;
  const std::vector<std::string> log = LogLinesAfterIntroduction();
  ASSERT_GE(log.size(), 2u);
  const std::string stopped = "Sweep stopped after ";
  ASSERT_EQ(log[0].substr(0, stopped.size()), stopped);
  const long kept = std::stol(log[0].substr(stopped.size()));
  EXPECT_GE(kept, 1);
  EXPECT_LT(kept, 30000);
  EXPECT_EQ(log[0], stopped + std::to_string(kept) + " of 30000 points.");
  const std::string keptLine = "Sweep of L1: " + std::to_string(kept) + " points, 0 refused";
  EXPECT_EQ(log[1].substr(0, keptLine.size()), keptLine);
  EXPECT_GT(Counted[1], 10);
}

TEST_F(AppSweep, PlansThatCannotRunAreRefusedInTheLog) {
  struct Case {
    void (*Steps)();
    const char* Line;
  };
  const Case cases[] = {
      {[] {
         TypeInto(NameField, "X");
         Press(SweepButton);
       },
       "Sweep refused: 'X' is no parameter; sweep one of R1, L1, C1, R2, L2, C2, R3, L3, C3, "
       "k12, Vp, Va, Cs, Rs."},
      {[] {
         TypeInto(NameField, "Va");
         Press(SweepButton);
       },
       "Sweep refused: Va is 0: it has no factors; sweep its values instead."},
      {[] {
         TypeInto(Name2Field, "C2");
         TypeInto(PointsField, "400");
         TypeInto(Points2Field, "400");
         Press(SweepButton);
       },
       "Sweep refused: a sweep has at most 100000 points."},
      {[] {
         TypeInto(ToleranceField, "100");
         Press(ToleranceButton);
       },
       "Tolerance run refused: the tolerance lies from 0 up to (not including) 100 %."},
      {[] { Click(SaveSweepButton); }, "Nothing swept yet: no sweep saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    StartHost();
    ChooseOption(Sweep);
    c.Steps();
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    const std::vector<std::string> log = LogLinesAfterIntroduction();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], c.Line);
  }
}

}  // namespace
