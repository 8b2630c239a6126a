// The "Coil" window: its records, the four parts' geometries kept across the part Choice, the
// lines of "Compute" and the copy of "Use" into the circuit parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/coil_window.h"
#include "app/io/coil_file.h"
#include "app/options.h"
#include "app/parameter_window.h"
#include "app/words/refusal_text.h"
#include "circuit/capacitance.h"
#include "circuit/coil.h"
#include "circuit/units.h"
#include "circuit/wire.h"
#include "numtext/numtext.h"
#include "platform/headless.h"
#include "support/app.h"
#include "support/screen.h"
#include "toolkit/palette.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using app::Control;
using numtext::NumberText;
using support::ReadFile;

// Top left of the window's client area on the screen: the window opens at (20, 100), which the
// first test checks, and its frame and title take 5 and 22 pixels. The points below add a
// control's own offset to it, so moving the window means changing only this line.
constexpr Point CoilClient{20 + 5, 100 + 22};

// Items count from 1 in the order of the labels, so 2 is the secondary and 4 the top load. The
// numbers that the tests pass to PartItem rest on this order.
Point PartItem(int part) {
  return ChoiceItem(CoilClient, 0, 0, "Part", {"primary", "secondary", "resonator", "top load"},
                    part);
}
// Both "Shape" choices stand at the same offset (0, 90) and the shown part decides which one is
// visible. This helper therefore needs the primary shown, and TopLoadShapeItem needs the top load.
Point PrimaryShapeItem(int item) {
  return ChoiceItem(CoilClient, 0, 90, "Shape", {"flat", "helical"}, item);
}
Point TopLoadShapeItem(int item) {
  return ChoiceItem(CoilClient, 0, 90, "Shape", {"sphere", "toroid"}, item);
}
// A point inside the entry area of the row at offset y: the inner diameter at 15 gives (25 + 160,
// 122 + 15 + 4) = (185, 141).
Point CoilField(int y) { return {CoilClient.x + 160, CoilClient.y + y + 4}; }
constexpr Point ComputeButton{CoilClient.x + 10, CoilClient.y + 109};
constexpr Point UseButton{CoilClient.x + 80, CoilClient.y + 109};
// The rows stay where they are when the part changes, but their meaning does not: LengthY is the
// turn spacing of the primary and the winding length of the secondary and the resonator.
constexpr int SizeY = 15, WireY = 30, TurnsY = 45, LengthY = 60, HeightY = 75;

// Each test first lays down its input as a script (StartHost, then clicks, typing and menu
// choices) and only RunProgram plays it. Checks written after RunProgram see the final state; a
// state in between has to be looked at from a headless::Call placed in the script. Every script
// ends with Exit, so that the program returns 0.
class AppCoil : public AppTest {};

TEST_F(AppCoil, TheWindowAndItsPlaceInOptions) {
  StartHost();
  ChooseOption(Coil);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const toolkit::ListPart& menu = app::OptionsMenu->List;
  ASSERT_EQ(menu.ItemCount, 9);
  const char* items[] = {"Parameters", "Waveforms", "Modes", "Coil", "Sweep", "Exit"};
  // Places in the menu, counted from 1; the entries at 2 to 4 are covered only by the count of 9.
  const int numbers[] = {1, 5, 6, 7, 8, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*menu.Items[numbers[i]], items[i]);

  const Control& w = *app::CoilWindow;
  EXPECT_EQ(w.Text, "Coil");
  EXPECT_EQ(w.X, 20);
  EXPECT_EQ(w.Y, 100);
  EXPECT_EQ(w.Width, 336);
  EXPECT_EQ(w.Height, 222);
  EXPECT_TRUE(w.Win.IsOpen);
  EXPECT_EQ(w.Popup, app::OptionsMenu);
  // In creation order, with the primary shown.
  const struct {
    Control* control;
    toolkit::ControlKind kind;
    int x, y;
    const char* text;
  } rows[] = {
      {app::CoilPartChoice, toolkit::Choice, 0, 0, "Part"},
      {app::CoilSizeField, toolkit::Field, 0, 15, "Inner diameter  mm"},
      {app::CoilWireField, toolkit::Field, 0, 30, "Wire diameter   mm"},
      {app::CoilTurnsField, toolkit::Field, 0, 45, "Turns             "},
      {app::CoilLengthField, toolkit::Field, 0, 60, "Turn spacing    mm"},
      {app::CoilHeightField, toolkit::Field, 0, 75, "Height          mm"},
      {app::CoilPrimaryShapeChoice, toolkit::Choice, 0, 90, "Shape"},
      {app::CoilTopLoadShapeChoice, toolkit::Choice, 0, 90, ""},
      {app::CoilComputeButton, toolkit::Button, 0, 105, "Compute"},
      {app::CoilUseButton, toolkit::Button, 72, 105, "Use"},
      {app::CoilUnitChoice, toolkit::Choice, 184, 90, "Units"},
      {app::CoilGaugeField, toolkit::Field, 248, 30, "AWG"},
      {app::CoilFrequencyField, toolkit::Field, 184, 105, "f  Hz"},
      {app::CoilDistributedLines[0], toolkit::Label, 0, 122, "Distributed"},
      {app::CoilDistributedLines[1], toolkit::Label, 0, 134, ""},
      {app::CoilDistributedLines[2], toolkit::Label, 0, 146, ""},
      {app::CoilDistributedLines[3], toolkit::Label, 0, 158, ""},
  };
  // The controls form a linked list behind the window. Walking it beside the table checks the
  // creation order too, and the null at the end shows that there is no control beyond the 17
  // listed.
  const Control* c = w.Next;
  for (const auto& row : rows) {
    // This has to stop the test: after a mismatch c may be null or another control, and the lines
    // below read through it.
    ASSERT_EQ(c, row.control) << row.text;
    EXPECT_EQ(c->Kind, row.kind) << row.text;
    // An empty text in the table stands for a hidden control: the top load's shape while the
    // primary is shown, and the three result lines before any Compute.
    EXPECT_EQ(c->Hidden != 0, row.text[0] == '\0') << row.text;
    EXPECT_EQ(c->X, row.x) << row.text;
    EXPECT_EQ(c->Y, row.y) << row.text;
    EXPECT_EQ(c->Text, row.text);
    c = c->Next;
  }
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(app::CoilSizeField->Fld.ValueText, "240");
  EXPECT_EQ(app::CoilPartChoice->List.Selection, app::CoilPrimary);
}

// Edits three parts in turn and comes back to the primary only after the others were changed. Its
// Compute must still find 5 turns and the helix, although the same fields have held the
// secondary's and the top load's numbers since.
TEST_F(AppCoil, EachPartKeepsItsGeometry) {
  StartHost();
  ChooseOption(Coil);
  TypeInto(CoilField(TurnsY), "5");
  Click(PrimaryShapeItem(2));
  Click(PartItem(2));
  TypeInto(CoilField(SizeY), "200");
  Click(PartItem(4));
  Click(TopLoadShapeItem(1));  // a sphere
  TypeInto(CoilField(SizeY), "300");
  Click(ComputeButton);
  Click(PartItem(1));
  Click(ComputeButton);
  Click(PartItem(2));
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NE(LogAfterIntroduction().find("Coil: primary, helix\r\nTurns=5\r\n"),
            std::string::npos);
  // The window takes millimetres and the engine metres, so the 300 typed is a diameter of 0.3
  // here. The engine's farads are divided by 1e-12 for the picofarads of the log.
  EXPECT_NE(LogAfterIntroduction().find("Coil: top load, sphere\r\nC3=" +
                                        NumberText(circuit::SphereCapacitance(0.3L) / 1e-12L) +
                                        " pF\r\n"),
            std::string::npos);
  // Back on the secondary, its own form diameter.
  EXPECT_EQ(app::CoilSizeField->Fld.RealValue, 200);
  EXPECT_NE(app::CoilPrimaryShapeChoice->Hidden, 0);
}

TEST_F(AppCoil, LabelsAndHiddenControlsFollowThePart) {
  const struct {
    int part;
    // Labels in the order size, wire, turns, length, height. An empty one means that the part has
    // no such quantity and its field must be hidden, as the top load's turns and winding length
    // are.
    const char* labels[5];
    bool primaryShape, topLoadShape;
  } cases[] = {
      {2, {"Form diameter   mm", "Wire diameter   mm", "Turns (0: for L2) ", "Winding length  mm",
           ""}, false, false},
      {3, {"Form diameter   mm", "Wire diameter   mm", "Turns (0: for L3) ", "Winding length  mm",
           "Base height     mm"}, false, false},
      {4, {"Outer diameter  mm", "Tube diameter   mm", "", "", "Top height      mm"}, false, true},
  };
  // Each case is a whole run of the program, because the labels are read after Exit and show only
  // the part selected last.
  for (const auto& c : cases) {
    StartHost();
    ChooseOption(Coil);
    TypeInto(CoilField(WireY), "2");  // the primary's
    Click(PartItem(c.part));
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    Control* fields[] = {app::CoilSizeField, app::CoilWireField, app::CoilTurnsField,
                         app::CoilLengthField, app::CoilHeightField};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(fields[i]->Text, c.labels[i]) << c.part << " " << i;
      EXPECT_EQ(fields[i]->Hidden == 0, c.labels[i][0] != '\0') << c.part;
    }
    EXPECT_EQ(app::CoilPrimaryShapeChoice->Hidden == 0, c.primaryShape);
    EXPECT_EQ(app::CoilTopLoadShapeChoice->Hidden == 0, c.topLoadShape);
    EXPECT_NE(app::CoilWireField->Fld.RealValue, 2) << "the primary's wire stays the primary's";
  }
}

// The start geometries as the engine takes them.
const circuit::Primary StartPrimary{circuit::FlatSpiral, 0.24L, 0.006L, 8, 0.012L, 0};
// The turns start at 0 and are found from the inductance. The winding length stays 0, which means
// close wound: the length is then the turns times the wire diameter.
circuit::HelicalCoil StartCoil(long double form, long double wire, long double inductance) {
  circuit::HelicalCoil coil{form, wire, 0, 0};
  circuit::Refusal refusal;
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
  // function that returns the coil.
  EXPECT_TRUE(circuit::TurnsForInductance(coil, inductance, coil.turns, refusal))
      << app::RefusalText(refusal);
  return coil;
}

// The expected lines go through the same number formatting as the log, so they can be compared as
// exact text without a tolerance.
std::string T(long double x) { return NumberText(x); }

TEST_F(AppCoil, ComputeReportsEachPart) {
  StartHost();
  ChooseOption(Coil);
  Click(ComputeButton);
  Click(PartItem(2));
  Click(ComputeButton);
  Click(PartItem(4));
  Click(ComputeButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);

  const circuit::HelicalCoil secondary = StartCoil(0.16L, 0.001L, 0.001L);
  const long double k12 = circuit::CouplingCoefficient(StartPrimary, secondary);
  const circuit::HeightSearch half = circuit::FindHeightForCoupling(StartPrimary, secondary, 0.5L);
  // Guards the expected text below: if the primary could reach 0.5, the log would give heights and
  // not the three lines about the largest k12.
  ASSERT_TRUE(half.heights.empty());  // the start primary cannot reach the start k12 of 0.5
  long double c2 = 0;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::MedhurstCapacitance(secondary, c2, refusal));
  // The values come straight from the engine in SI units and are scaled here: henries and metres
  // by 1000 to mH and mm. The secondary's winding length is its turns times 1.0 because its wire
  // is 1 mm thick. Both windings report the same k12, as it belongs to the pair.
  const std::vector<std::string> expected = {
      "\n\rCoil: primary, flat spiral",
      "Turns=8",
      "L1=" + T(circuit::PrimaryInductance(StartPrimary) * 1000) + " mH",
      "k12=" + T(k12) + " at height 0 mm",
      "k12=0.5 is reached at no height;",
      "the largest is k12=" + T(half.best) + ",",
      "at height " + T(half.bestHeight * 1000) + " mm",
      "\n\rCoil: secondary",
      "Turns=" + T(secondary.turns),
      "(found for L2=1 mH)",
      "Winding length=" + T(secondary.turns * 1.0L) + " mm",
      "L2=" + T(circuit::HelicalInductance(secondary) * 1000) + " mH",
      "Self-capacitance=" + T(c2 / 1e-12L) + " pF",
      "k12=" + T(k12) + " at height 0 mm",
      "\n\rCoil: top load, toroid",
      "C3=" + T(circuit::FreeToroidCapacitance(0.61L, 0.152L) / 1e-12L) + " pF",
  };
  EXPECT_EQ(LogLinesAfterIntroduction(), expected);
}

TEST_F(AppCoil, ComputeNamesWhatIsWrong) {
  StartHost();
  ChooseOption(Coil);
  // The inner radius falls from 120 to 50 mm, while 8 turns 12 mm apart still span 84 mm. The
  // spiral thus runs from about 50 to 134 mm, across the secondary's radius of about 80. Its own
  // inductance remains valid, so only the k12 line turns into a refusal.
  TypeInto(CoilField(SizeY), "100");  // the primary now crosses the secondary's radius
  Click(ComputeButton);
  TypeInto(CoilField(TurnsY), "2.5");
  Click(ComputeButton);
  Click(PartItem(2));
  TypeInto(CoilField(TurnsY), "500");
  TypeInto(CoilField(LengthY), "100");  // 500 mm of wire in 100
  Click(ComputeButton);
  Click(PartItem(4));
  // The start toroid is 610 mm across, so a tube of 700 mm cannot belong to it.
  TypeInto(CoilField(WireY), "700");
  Click(ComputeButton);
  Click(UseButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> lines = LogLinesAfterIntroduction();
  // Four lines for the first Compute (title, turns, L1, refusal), two for each of the other three
  // (title, refusal) and one for Use. The fixed indices below depend on this count, hence the
  // fatal assertion.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[3], "k12 needs the primary and the secondary: The primary's turns reach the "
                      "secondary's winding radius.");
  EXPECT_EQ(lines[5], "The primary's turns must be a whole number from 1 to 1000.");
  EXPECT_EQ(lines[7], "The turns do not fit: they need a winding length of at least 500 mm.");
  EXPECT_EQ(lines[9],
            "The toroid needs a tube diameter above 0 and below its outer diameter.");
  EXPECT_EQ(lines[10], "Nothing used: " + lines[9]);
  // Still the start value: a refused Use leaves the parameter as it was.
  EXPECT_EQ(app::C3Field->Fld.RealValue, 4.4e-11L);
}

// Uses the secondary, the top load and then the primary lowered by 30 mm. The order matters for
// k12, which both windings write: the secondary's Use sets it for height 0 and the primary's later
// one replaces it.
TEST_F(AppCoil, UseCopiesIntoTheParameters) {
  StartHost();
  ChooseOption(Coil);
  Click(PartItem(2));
  Click(UseButton);
  Click(PartItem(4));  // "Use" leaves the Coil window on top
  Click(UseButton);
  Click(PartItem(1));
  TypeInto(CoilField(HeightY), "-30");
  Click(UseButton);
  // Looks at the windows before Exit: Use has opened the parameter window, yet the Coil window
  // must stay on top, or the next click in the script would miss it.
  headless::Call([] {
    Shot("coil_after_use");
    EXPECT_EQ(toolkit::TopWindow, app::CoilWindow);
    EXPECT_TRUE(app::ParameterWindow->Win.IsOpen);
  });
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);

  const circuit::HelicalCoil secondary = StartCoil(0.16L, 0.001L, 0.001L);
  circuit::Primary lowered = StartPrimary;
  lowered.height = -0.03L;
  const long double L2 = circuit::HelicalInductance(secondary);
  const long double C3 = circuit::FreeToroidCapacitance(0.61L, 0.152L);
  // Taken from the primary at height 0, because raising or lowering a coil changes its coupling
  // but not its own inductance.
  const long double L1 = circuit::PrimaryInductance(StartPrimary);
  const long double k0 = circuit::CouplingCoefficient(StartPrimary, secondary);
  const long double k30 = circuit::CouplingCoefficient(lowered, secondary);
  EXPECT_EQ(app::L1Field->Fld.RealValue, L1);
  EXPECT_EQ(app::L2Field->Fld.RealValue, L2);
  // No Use was made of the resonator, so L3 keeps its start value.
  EXPECT_EQ(app::L3Field->Fld.RealValue, 0.0217L);
  EXPECT_EQ(app::C3Field->Fld.RealValue, C3);
  EXPECT_EQ(app::K12Field->Fld.RealValue, k30);
  // The turns found for L2 and L3 give them back.
  EXPECT_NEAR(static_cast<double>(L2), 0.001, 1e-17);
  // R2 is the secondary's wire at the circuit's lowest mode: above its resistance at 0 Hz.
  EXPECT_GT(app::R2Field->Fld.RealValue, circuit::CoilDcResistance(secondary));
  const std::vector<std::string> expected = {
      "Parameters from the coil: L2=" + T(L2 * 1000) + " mH, k12=" + T(k0) + ", R2=" +
          T(app::R2Field->Fld.RealValue) + " Ohm",
      "Parameters from the coil: C3=" + T(C3 / 1e-12L) + " pF",
      "Parameters from the coil: L1=" + T(L1 * 1000) + " mH, k12=" + T(k30),
  };
  EXPECT_EQ(LogLinesAfterIntroduction(), expected);
}

// What a geometry gives must be a value the circuit can take: a winding too short against its
// diameter for the current-sheet formula is refused, and Use then changes nothing.
TEST_F(AppCoil, AGeometryOutsideTheFormulasIsRefused) {
  StartHost();
  ChooseOption(Coil);
  Click(PartItem(2));
  // With one turn and no winding length given, the winding is as long as its wire is thick: 1e-9
  // mm against a form of 160 mm.
  TypeInto(CoilField(WireY), "1e-9");
  TypeInto(CoilField(TurnsY), "1");
  Click(ComputeButton);
  Click(UseButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> lines = LogLinesAfterIntroduction();
  ASSERT_EQ(lines.size(), 3u);
  // rfind with position 0 can match only at the start of the line, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(lines[1].rfind("The winding is too short", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Nothing used: " + lines[1]);
  EXPECT_EQ(app::L2Field->Fld.RealValue, 0.001L);
  EXPECT_EQ(app::K12Field->Fld.RealValue, 0.5L);
}

// A primary whose height search would run for long (turns 1e10 mm apart; a thousand turns over
// four thousand) reports its inductance and k12 and gives the search's reason at once.
TEST_F(AppCoil, AnOversizedHeightSearchIsRefusedWithItsReason) {
  // The secondary gets its 4000 turns first, as the primary's height search works on both coils.
  // The primary then runs twice: 8 turns with the huge spacing, and 1000 turns, the most it
  // accepts, at 100 mm.
  StartHost();
  ChooseOption(Coil);
  Click(PartItem(2));
  TypeInto(CoilField(TurnsY), "4000");
  Click(PartItem(1));
  Click(PrimaryShapeItem(2));
  TypeInto(CoilField(LengthY), "1e10");
  Click(ComputeButton);
  TypeInto(CoilField(TurnsY), "1000");
  TypeInto(CoilField(LengthY), "100");
  Click(ComputeButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> lines = LogLinesAfterIntroduction();
  ASSERT_EQ(lines.size(), 10u);
  // Each Compute writes five lines: title, turns, L1, k12 and the reason. The reasons are
  // therefore at 4 and 9, each with its k12 line just before it.
  for (const std::size_t at : {4u, 9u}) {
    EXPECT_EQ(lines[at - 1].rfind("k12=", 0), 0u) << lines[at - 1];
    EXPECT_EQ(lines[at].rfind("The height search", 0), 0u) << lines[at];
  }
}

}  // namespace

// ---- Saved geometry ---------------------------------------------------------------------------

Point UnitItem(int item) { return ChoiceItem(CoilClient, 184, 90, "Units", {"mm", "in"}, item); }
// The gauge field shares the wire diameter's row, at offset 30, further to the right.
constexpr Point GaugeField{CoilClient.x + 290, CoilClient.y + 30 + 4};

// Carries the first saved text out of the running program. The second save writes the same file
// again, so it has to be read between the two.
std::string SavedCoilFile;
void KeepCoilFile() { SavedCoilFile = ReadFile("kvr.coil"); }

// Every part's Fields and shape, and the unit, typed in.
void TypeGeometry(const char* const (&values)[4][5], int primaryShape, int topLoadShape,
                  int unit) {
  // The unit comes first so that the numbers typed afterwards are taken in it; a later change
  // would convert them.
  Click(UnitItem(unit));
  // How many fields are typed for each part, with index 0 idle because parts count from 1: five
  // for the primary, four for the two other windings, two for the top load. The resonator's base
  // height and the top load's height are left alone.
  const int used[5] = {0, 5, 4, 4, 2};
  for (int part = 1; part <= 4; ++part) {
    Click(PartItem(part));
    for (int i = 0; i < used[part]; ++i) TypeInto(CoilField(15 * (i + 1)), values[part - 1][i]);
  }
  // A shape can be clicked only while its part is shown. The top load comes last and so stays
  // selected, which the load test relies on.
  Click(PartItem(1));
  Click(PrimaryShapeItem(primaryShape));
  Click(PartItem(4));
  Click(TopLoadShapeItem(topLoadShape));
}

// Saves one geometry, overwrites it with another, loads the file and saves again. The second set
// differs from the first in every typed field, both shapes and the unit, so anything that loading
// missed would make the two files differ.
TEST_F(AppCoil, SaveAndLoadBringEveryFieldBack) {
  const char* const saved[4][5] = {{"10", "0.25", "7", "0.5", "1.5"},
                                   {"6", "0.04", "400", "20", ""},
                                   {"4", "0.015", "0", "0", ""},
                                   {"30", "6", "", "", ""}};
  const char* const other[4][5] = {{"300", "8", "3", "20", "7"},
                                   {"100", "2", "9", "50", ""},
                                   {"90", "0.7", "11", "60", ""},
                                   {"500", "100", "", "", ""}};
  StartHost();
  ChooseOption(Coil);
  TypeGeometry(saved, 2, 1, 2);  // in inches, a helical primary, a sphere
  // Save belongs to the parameter window, which has to come to the front before its button can be
  // clicked; the Coil option then brings the other window back.
  Click(ParameterTitle);
  Click(SaveButton());
  headless::Call(KeepCoilFile);
  ChooseOption(Coil);
  TypeGeometry(other, 1, 2, 1);
  ChooseOption(LoadSavedValues);
  Click(SaveButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFile("kvr.coil"), SavedCoilFile);
  // The file keeps millimetres; the window shows the top load in inches again.
  EXPECT_NE(SavedCoilFile.find("units=in\r\nprimary.size=254\r\n"), std::string::npos)
      << SavedCoilFile;
  EXPECT_NE(SavedCoilFile.find("top-load.shape=sphere\r\n"), std::string::npos);
  EXPECT_EQ(app::CoilUnitChoice->List.Selection, 2);
  EXPECT_EQ(app::CoilPartChoice->List.Selection, app::CoilTopLoad);
  // 30 inches went into the file as 762 mm and came back divided by 25.4, so the last digits may
  // differ; the tolerance is a relative 1e-15.
  EXPECT_NEAR(static_cast<double>(app::CoilSizeField->Fld.RealValue), 30, 30e-15);
  const std::vector<std::string> log = LogLinesAfterIntroduction();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Coil geometry saved in file kvr.coil"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Coil geometry read from file kvr.coil"), 1);
}

TEST_F(AppCoil, AGaugeFillsTheWireDiameterInTheUnitShown) {
  StartHost();
  ChooseOption(Coil);
  Click(PartItem(2));
  TypeInto(GaugeField, "22");
  Click(UnitItem(2));
  Click(PartItem(3));
  // Typed while inches are shown, yet the log line still gives the diameter in millimetres, as for
  // the 22 typed before the change of unit.
  TypeInto(GaugeField, "0000");
  Click(PartItem(4));  // the top load has no wire
  TypeInto(GaugeField, "41");
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  long double d22 = 0, d0000 = 0;
  ASSERT_TRUE(app::GaugeDiameter("22", d22));
  // The gauge is passed as text because its zeros count: 0000 is a thicker wire than 0.
  ASSERT_TRUE(app::GaugeDiameter("0000", d0000));
  EXPECT_EQ(LogLinesAfterIntroduction(), (std::vector<std::string>{"AWG 22: wire diameter " + NumberText(d22) +
                                                         " mm",
                                                     "AWG 0000: wire diameter " +
                                                         NumberText(d0000) + " mm"}));
  EXPECT_TRUE(app::CoilGaugeField->Hidden != 0);
}

namespace {

// The number after a line's prefix, up to the unit.
long double After(const std::string& line, const std::string& prefix) {
  EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
  // strtold stops at the first character that is no part of a number, so the unit behind it needs
  // no cutting off.
  return std::strtold(line.c_str() + prefix.size(), nullptr);
}

std::string LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  // Records the failure but still returns the prefix, so that After finds an empty rest and gives
  // 0 instead of reading past the end of a shorter string.
  ADD_FAILURE() << "no line " << prefix;
  return prefix;
}

// The start resonator (turns for L3) with the start toroid resting on it, standing on the floor:
// Compute shows and logs the distributed winding, Use copies its lumped pair and its wire.
long double StartR1 = 0;

TEST_F(AppCoil, TheResonatorIsComputedAndUsedAsADistributedWinding) {
  StartHost();
  ChooseOption(Coil);
  // Read before any Use, to show later that using the resonator changes R3 and leaves R1 alone.
  headless::Call([] { StartR1 = app::R1Field->Fld.RealValue; });
  Click(PartItem(3));
  Click(ComputeButton);
  // The busy loop's looks at the input take these idle polls.
  headless::Idle(200);
  headless::Call([] {
    Shot("coil_distributed");
    EXPECT_EQ(app::CoilDistributedLines[1]->Hidden, 0);
    EXPECT_EQ(app::CoilDistributedLines[1]->Text.rfind("f1 ", 0), 0u);
    EXPECT_GT(app::TopLoadBreakout, 0);
  });
  Click(UseButton);
  headless::Idle(200);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> lines = LogLinesAfterIntroduction();
  const long double l3 = app::L3Field->Fld.RealValue, c3 = app::C3Field->Fld.RealValue;
  EXPECT_EQ(lines.back(), "Parameters from the coil: L3=" + T(l3 * 1000) + " mH, C3=" +
                              T(c3 / 1e-12L) + " pF, R3=" + T(app::R3Field->Fld.RealValue) +
                              " Ohm (distributed)");
  EXPECT_EQ(app::R1Field->Fld.RealValue, StartR1);  // the gap's
  // The pair gives the loaded first frequency that the log compares with the lumped one.
  const std::string loaded = LineStarting(lines, "f1 loaded=");
  // The log gives kilohertz; times 1000 it is in hertz, like the 1 / (2 pi sqrt(L3 C3)) it is
  // compared with. The two may differ by one part in 1e12, so the lumped pair has to reproduce the
  // loaded winding's frequency and not just come near it.
  const long double f1 = After(loaded, "f1 loaded=") * 1000;
  EXPECT_NEAR(static_cast<double>(1 / (2 * circuit::Pi * std::sqrt(l3 * c3)) / f1), 1, 1e-12);
  EXPECT_LT(c3, circuit::FreeToroidCapacitance(0.61L, 0.152L) + 14e-12L);
  EXPECT_NE(loaded.find(" (lumped "), std::string::npos);
  EXPECT_EQ(LineStarting(lines, "Breakout at "),
            "Breakout at " + T(app::TopLoadBreakout / 1000) + " kV peak");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "(no capacitance to the primary and the secondary)"),
            lines.end());
}

// A tall coil under a small sphere well above it needs 128 sections and seconds of solves. An
// Esc in the middle of its Compute stops it at the solve's next stop point, the bar by then
// partly filled; the window answers at once and its next Compute runs to its result.
constexpr Point BarLeft{CoilClient.x + 2, CoilClient.y + 176};
constexpr Point BarRight{CoilClient.x + 314, CoilClient.y + 176};
// Set in the middle of the solve and checked after the run. It needs both ends of the bar: the
// left one in the fill colour shows that work has begun, the right one not yet filled that it has
// not finished.
bool BarPartlyFilled = false;

TEST_F(AppCoil, EscStopsALongComputeAndTheWindowAnswers) {
  StartHost();
  ChooseOption(Coil);
  Click(PartItem(3));
  TypeInto(CoilField(SizeY), "577.947");
  TypeInto(CoilField(WireY), "2.053");
  TypeInto(CoilField(TurnsY), "725");
  TypeInto(CoilField(LengthY), "1600");
  Click(PartItem(4));
  Click(TopLoadShapeItem(1));  // a sphere
  TypeInto(CoilField(SizeY), "100");
  TypeInto(CoilField(HeightY), "400");
  Click(PartItem(3));
  Click(ComputeButton);
  headless::Idle(3);  // three looks at the input, some 0.3 s into the solves
  headless::Call([] {
    Shot("coil_busy");
    BarPartlyFilled = headless::Pixel(BarLeft.x, BarLeft.y) == toolkit::EditTextColor &&
                      headless::Pixel(BarRight.x, BarRight.y) != toolkit::EditTextColor;
  });
  headless::KeyName("Esc");
  headless::Idle(3);
  // A stopped Compute must leave no result behind: the first result line is still hidden.
  headless::Call([] { EXPECT_NE(app::CoilDistributedLines[1]->Hidden, 0); });
  // A larger sphere, set lower, replaces the small high one before the second Compute, which is
  // given 200 idle polls to finish.
  Click(PartItem(4));
  TypeInto(CoilField(SizeY), "400");
  TypeInto(CoilField(HeightY), "250");
  Click(PartItem(3));
  Click(ComputeButton);
  headless::Idle(200);
  headless::Call([] { EXPECT_EQ(app::CoilDistributedLines[1]->Hidden, 0); });
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(BarPartlyFilled);
  const std::vector<std::string> lines = LogLinesAfterIntroduction();
  const auto stopped = std::find(lines.begin(), lines.end(), "Distributed winding stopped.");
  ASSERT_NE(stopped, lines.end());
  // The search starts at the stop message, so the breakout line has to come from the Compute made
  // after Esc and not from the one it ended.
  EXPECT_NE(std::find(stopped, lines.end(), "Breakout at " +
                                                T(app::TopLoadBreakout / 1000) +
                                                " kV peak"),
            lines.end());
}

}  // namespace
