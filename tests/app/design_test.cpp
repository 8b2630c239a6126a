// "Design": the report in the log, the refused inputs, and "Update" into the parameters.
#include <gtest/gtest.h>

#include "app/parameter_window.h"
#include "circuit/design.h"
#include "numtext/numtext.h"
#include "support/app.h"
#include "toolkit/windows.h"

namespace {

using namespace support;

// Items count from 1 in the order listed, so 1 is "n" and 2 is "y". The two numbers are the
// position of the choice in the design window and have to follow its layout.
Point UpdateItem(int item) { return ChoiceItem(DesignClient, 0, 105, "Update", {"n", "y"}, item); }
Point LossyItem(int item) { return ChoiceItem(DesignClient, 82, 105, "Lossy", {"n", "y"}, item); }
Point UseItem(int item) { return ChoiceItem(DesignClient, 156, 105, "Use", {"w0", "L3"}, item); }
Point TeslaItem(int item) {
  return ChoiceItem(DesignClient, 80, 120, "Show Tesla coil case", {"n", "y"}, item);
}
Point UnitItem(int item) { return ChoiceItem(DesignClient, 190, 45, "", {"rad/s", "Hz"}, item); }

// These are the heights of the input fields, by which DesignField finds the one to type into; W0Y
// is also the height of the unit choice beside it.
constexpr int KY = 0, LY = 15, MY = 31, W0Y = 45, C1Y = 60, C3Y = 75, L3Y = 90;

// The start inputs are the modes 1, 2, 3 and the scale by L3. From w0^2*L3*C3 = 1/4 with 21.7 mH
// and 44 pF follows w0 = 511698 rad/s, and from L2/L3 = 15/18 follows L2 = 18.0833 mH. The
// transfer time is pi/w0 = 6.14 us and the gain sqrt(C1/C3) = sqrt(10000/44) = 15.08.
const std::string DefaultReport = Lines({
    "\n\rMagnifier: Mode 1,2,3",
    "Design equations:",
    "w0^2*L1*C1=33/72=0.458333333333333",
    "w0^2*L2*C2=4/9=0.444444444444444",
    "w0^2*L3*C3=1/4=0.25",
    "K12^2=     15/33=0.454545454545455",
    "L2/L3=     15/18=0.833333333333333",
    "Magnifier: Component values:",
    "L1=0.175046666666667 mH",
    "L2=18.083333333333333 mH",
    "L3=21.7 mH",
    "C1=10000 pF",
    "C2=93.866666666666667 pF",
    "C3=44 pF",
    "k12=0.674199862463242",
    "\n\rTesla coil: Mode 1,2",
    "(simplification for large m, C2=0, L23=L2+L3)",
    "Design equations:",
    "w0^2*L1*C1= 5/8=0.625",
    "w0^2*L23*C3=5/8=0.625",
    "K1,23=      3/5=0.6",
    "Tesla coil: Component values",
    "L1=    0.2387 mH",
    "L23=   54.25 mH",
    "C1=    10000 pF",
    "C3=    44 pF",
    "k1,23= 0.6",
    "\n\rw0=511698.093854466193 rad/s",
    "f0=81439.2810076388854 Hz",
    "Transfer time: 6.139543397406722 us",
    "Voltage gain: 15.075567228888181",
});

// The report up to the last design equation, line 7.
const std::size_t EquationsLength = DefaultReport.find("Magnifier: Component values:");

class AppDesign : public AppTest {};

// The clicks are set up before RunProgram and take effect in that order while it runs. Exit has to
// be the last of them, as it ends the run, and the log and the fields are examined afterwards.
TEST_F(AppDesign, StartValuesGiveTheFullReport) {
  StartHost();
  Click(DesignButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(), DefaultReport);
  EXPECT_EQ(app::L1Field->Fld.RealValue, 0.0001L);  // "Update" is "n": no Field changes
  EXPECT_EQ(app::FileTitleField->Fld.ValueText, "kvr");
}

// The lines of a report that depend on the scale, by their labels.
std::string ReportLine(const std::string& log, const std::string& label) {
  for (std::size_t at = log.find(label); at != std::string::npos; at = log.find(label, at + 1)) {
    if (at > 0 && (log[at - 1] == '\n' || log[at - 1] == '\r')) {
      return log.substr(at, log.find("\r\n", at) - at);
    }
  }
  return "";
}

TEST_F(AppDesign, ScaleByW0InHertzAndInRadiansPerSecond) {
  StartHost();
  Click(UseItem(1));
  Click(TeslaItem(1));
  Click(DesignButton());
  Click(UnitItem(1));
  Click(DesignButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  // The log begins with the heading of the first report, at position 0; searching from 1 therefore
  // finds the second one.
  const std::size_t second = log.find("\n\rMagnifier", 1);
  ASSERT_NE(second, std::string::npos);
  const std::string hertz = log.substr(0, second);
  const std::string radians = log.substr(second);
  EXPECT_EQ(ReportLine(hertz, "f0="), "f0=200000 Hz");
  // Half a period at 200000 Hz: 1 / (2 * 200000) = 2.5 us.
  EXPECT_EQ(ReportLine(hertz, "Transfer time: "), "Transfer time: 2.5 us");
  EXPECT_EQ(ReportLine(hertz, "L3="), "L3=3.598053396389836 mH");
  // The frequency cancels out of C2: the design equations give C2 = (4/9) / (1/4) * (18/15) * C3 =
  // 2.1333 * 44 pF = 93.8667 pF.
  EXPECT_EQ(ReportLine(hertz, "C2="), "C2=93.866666666666667 pF");  // C2 and k12 as with L3
  EXPECT_EQ(ReportLine(hertz, "k12="), "k12=0.674199862463242");
  EXPECT_EQ(hertz.find("Tesla coil"), std::string::npos);
  // Without the two-coil block the frequency lines follow the components, after an empty line.
  EXPECT_NE(hertz.find("k12=0.674199862463242\r\n\n\rw0="), std::string::npos);
  EXPECT_EQ(ReportLine(radians, "w0="), "w0=200000 rad/s");
}

TEST_F(AppDesign, InvalidTripleWritesOnlyTheMessage) {
  StartHost();
  // This makes the modes 1, 3, 4, in ascending order but with the even difference 3 - 1 = 2. The
  // second press uses 1, 2, 3 again and must give the default report.
  TypeInto(DesignField(LY), "3");
  TypeInto(DesignField(MY), "4");
  Click(UpdateItem(2));
  Click(DesignButton());
  TypeInto(DesignField(LY), "2");
  TypeInto(DesignField(MY), "3");
  Click(UpdateItem(1));
  Click(DesignButton());  // a later valid design is unaffected
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(), Lines({"The combination k,l,m is invalid.",
                                           "They must be different integers,",
                                           "in ascending order, with odd differences."}) +
                                        DefaultReport);
  EXPECT_EQ(app::FileTitleField->Fld.ValueText, "kvr");  // no update came of the invalid press
}

// Which inputs are refused depends on the scale. By L3, w0 follows from 1 / (4*L3*C3), so that
// product must be positive; by w0, it is w0 itself that must not be 0. The gain needs a positive
// C1/C3.
TEST_F(AppDesign, InputsThatWouldDivideByZeroAreRefused) {
  struct Case {
    int useItem, field;
    const char* value;
    const char* log;
  };
  const Case cases[] = {
      {2, C1Y, "0", "Design not computed: C1 must not be 0."},
      {2, L3Y, "0", "Design not computed: L3 must not be 0."},
      {2, L3Y, "-1", "Design not computed: L3 and C3 must have the same sign."},
      {1, W0Y, "0", "Design not computed: w0 must not be 0."},
      {1, C3Y, "-1e-12", "Design not computed: C1 and C3 must have the same sign."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    StartHost();
    // "Update" is on, so the unchanged L1 and title checked below show that a refused design is
    // not copied into the parameters.
    Click(UpdateItem(2));
    Click(UseItem(c.useItem));
    TypeInto(DesignField(c.field), c.value);
    Click(DesignButton());
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    // The design equations come first: they depend on the modes only.
    EXPECT_EQ(LogAfterIntroduction(), DefaultReport.substr(0, EquationsLength) + Lines({c.log}));
    EXPECT_EQ(app::L1Field->Fld.RealValue, 0.0001L);
    EXPECT_EQ(app::FileTitleField->Fld.ValueText, "kvr");
  }
}

// SeeTop takes no arguments and returns nothing, so it leaves the top window here. The pointer is
// only compared after the run, not followed.
const toolkit::Control* SeenTop = nullptr;
void SeeTop() { SeenTop = toolkit::TopWindow; }

TEST_F(AppDesign, UpdateCopiesTheDesignIntoTheParameters) {
  // 1 is "n" and sets the three resistances to 0; 2 is "y" and leaves them at their start values.
  for (int lossy : {1, 2}) {
    SCOPED_TRACE(lossy);
    StartHost();
    TypeInto(DesignField(KY), "11");
    TypeInto(DesignField(LY), "14");
    TypeInto(DesignField(MY), "17");
    Click(UpdateItem(2));
    Click(LossyItem(lossy));
    Click(DesignButton());
    headless::Call(SeeTop);
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(SeenTop, app::ParameterWindow);
    EXPECT_EQ(app::FileTitleField->Fld.ValueText, "m111417");
    // The magnifier design of 11, 14, 17 from the start inputs, in SI units.
    circuit::ComputeDesignRatios({11, 14, 17});
    circuit::DesignValues design{};
    circuit::Refusal refusal;
    // With the scale by L3 the 200000 Hz are passed along but do not set the result, just as the
    // default report shows another w0.
    ASSERT_TRUE(circuit::ComputeDesignValues(
        {circuit::ScaleByL3, 200000.0L, circuit::UnitHertz, 1e-8L, 4.4e-11L, 0.0217L}, design,
        refusal));
    EXPECT_EQ(app::L1Field->Fld.RealValue, design.L1);
    EXPECT_EQ(app::L2Field->Fld.RealValue, design.L2);
    EXPECT_EQ(app::L3Field->Fld.RealValue, 0.0217L);
    EXPECT_EQ(app::C1Field->Fld.RealValue, 1e-8L);
    EXPECT_EQ(app::C2Field->Fld.RealValue, design.C2);
    EXPECT_EQ(app::C3Field->Fld.RealValue, 4.4e-11L);
    EXPECT_EQ(app::K12Field->Fld.RealValue, design.k12);
    EXPECT_EQ(app::R1Field->Fld.RealValue, lossy == 1 ? 0.0L : 0.1L);
    EXPECT_EQ(app::R2Field->Fld.RealValue, lossy == 1 ? 0.0L : 10.0L);
    EXPECT_EQ(app::R3Field->Fld.RealValue, lossy == 1 ? 0.0L : 100.0L);
    EXPECT_EQ(app::VpField->Fld.RealValue, 10000.0L);
    EXPECT_EQ(app::KiField->Fld.RealValue, 1000.0L);
    // The reopened window was drawn from the new values.
    EXPECT_EQ(app::K12Field->Fld.ValueText, numtext::NumberText(app::K12Field->Fld.RealValue));
  }
}

// The update must bring the parameter window to the top whether it was closed, here by a middle
// click on its title, or merely lay under another window.
TEST_F(AppDesign, UpdateReopensAClosedOrCoveredParameterWindow) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "covered");
    StartHost();
    if (closed) {
      headless::Click(ParameterTitle.x, ParameterTitle.y, headless::Middle);
    } else {
      ChooseOption(WriteTable);  // the table window covers the parameter window
    }
    Click(UpdateItem(2));
    Click(DesignButton());
    headless::Call(SeeTop);
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(SeenTop, app::ParameterWindow);
    EXPECT_TRUE(app::ParameterWindow->Win.IsOpen);
    EXPECT_EQ(app::FileTitleField->Fld.ValueText, "m123");
    // The "Lossy" choice was not touched and starts at "n", so the update sets R2 to 0.
    EXPECT_EQ(app::R2Field->Fld.RealValue, 0.0L);
  }
}

}  // namespace
