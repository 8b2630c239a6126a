// Start-up, the introduction, the "Options" menu and the ways the program ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/design_table.h"
#include "app/design_window.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/parameter_window.h"
#include "platform/pc.h"
#include "support/app.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace support;

// Compared with the whole log, so a changed, added or missing line fails the start-up test.
// KORVANE_VERSION is joined to "Version " by literal concatenation and therefore has to be a
// string literal. The "\n\r" inside its entry belongs to the expected text and must keep that
// order.
const std::string Introduction = Lines({
    "Korvane",
    "by the Korvane developers",
    "korvane@users.noreply.example",
    "Version " KORVANE_VERSION,
    "\n\rThis program computes the Laplace transforms",
    "of the voltages and currents in a magnifier",
    "circuit, and can also compute optimum values",
    "for the lossless case, from the three",
    "oscillatory modes of the circuit, at",
    "frequencies k*w0, l*w0, and m*w0 rad/s.",
    "k is a positive integer, l=k+1, k+3,",
    "k+5, ... and m=l+1, l+3, l+5, ...",
    "The resulting waveforms can be plotted in the",
    "Tarnovel program, from the Laplace",
    "transforms computed by this program.",
    "(Use impulse inputs in Tarnovel.)",
    "It can also plot a table with component",
    "values for a specified range of modes.",
});

// The ring of open windows from the bottom up.
std::vector<const toolkit::Control*> OpenWindowsBottomUp() {
  std::vector<const toolkit::Control*> windows;
  if (toolkit::TopWindow == nullptr) return windows;
  // Above leads from the top window round to the bottom one, so the walk starts at the bottom. The
  // end test comes after the push: the top window is included as the last element, and a sole
  // window that is its own neighbour is listed once.
  const toolkit::Control* w = toolkit::TopWindow->Win.Above;
  for (;;) {
    windows.push_back(w);
    if (w == toolkit::TopWindow) break;
    w = w->Win.Above;
  }
  return windows;
}

// The functions given to headless::Call take no arguments and return nothing. They leave what they
// see during the run in these variables, and the tests check it after RunProgram has returned.
std::vector<const toolkit::Control*> SeenWindows;
std::uint8_t SeenTitlePixel, SeenParameterFace, SeenDesignFace;
bool SeenDesktop;
void SeeStartScreen() {
  SeenWindows = OpenWindowsBottomUp();
  SeenTitlePixel = headless::Pixel(20, 12);
  SeenParameterFace = headless::Pixel(345, 100);
  SeenDesignFace = headless::Pixel(250, 447);
  SeenDesktop = false;  // the cross-hatch between the parameter and design windows
  // A hatch does not colour every pixel alike, so one match among the eight pixels x = 10 to 17 is
  // enough. The == binds tighter than the |=, which gathers the results.
  for (int x = 0; x < 8; ++x) SeenDesktop |= headless::Pixel(10 + x, 260) == toolkit::DesktopColor;
}

class AppStartup : public AppTest {};

// The steps between StartHost and RunProgram are a script played while the program runs, so their
// order is the order of the user's actions. The screen has to be looked at before Exit, which
// brings back text mode.
TEST_F(AppStartup, ShowsTheIntroductionAndThreeWindowsThenExits) {
  StartHost();
  headless::Call(SeeStartScreen);
  ChooseOption(Exit);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(headless::Finished());

  EXPECT_EQ(LogText(), Introduction);
  EXPECT_EQ(SeenWindows, (std::vector<const toolkit::Control*>{
                             app::MessagesWindow, app::DesignWindow, app::ParameterWindow}));
  EXPECT_EQ(app::MessagesWindow->Height, 479);  // asked for 480, clamped to the screen
  EXPECT_EQ(app::MessageLog->Pane.BufferSize, 50000);
  EXPECT_EQ(platform::Video.Colours, 0);  // back in text mode

  EXPECT_EQ(SeenTitlePixel, toolkit::SunkenColor);
  EXPECT_EQ(SeenParameterFace, toolkit::FaceColor);
  EXPECT_EQ(SeenDesignFace, toolkit::FaceColor);
  EXPECT_TRUE(SeenDesktop);
}

TEST_F(AppStartup, RecordsHoldTheirStartValues) {
  StartHost();
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const toolkit::Control* reals[] = {app::R1Field, app::L1Field, app::C1Field, app::R2Field,
                                     app::L2Field, app::C2Field, app::R3Field, app::L3Field,
                                     app::C3Field, app::K12Field, app::VpField, app::KiField};
  // In the same order as reals above. The comparison is exact, so the L suffixes matter: 0.1 as a
  // double is not the same number as 0.1L where long double is wider.
  const long double values[] = {0.1L,   0.0001L,   1e-8L,    10.0L, 0.001L,  1e-10L,
                                100.0L, 0.0217L,   4.4e-11L, 0.5L,  10000.0L, 1000.0L};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(reals[i]->Fld.RealValue, values[i]) << i;
  EXPECT_EQ(app::FileTitleField->Fld.ValueText, "kvr");
  EXPECT_EQ(app::KiField->Fld.DisplayWidth, 12);
  EXPECT_EQ(app::FileTitleField->Fld.DisplayWidth, 16);
  EXPECT_EQ(app::MField->Y, 31);
  EXPECT_EQ(app::KField->Fld.MinValue, 1);
  EXPECT_EQ(app::TableFileField->Fld.ValueText, "kvr.klm");
  EXPECT_EQ(app::MaxKField->Fld.IntValue, 15);
  EXPECT_EQ(app::UseChoice->List.Selection, 2);
  EXPECT_EQ(app::FrequencyUnitChoice->List.Selection, 2);
  EXPECT_EQ(app::TeslaCaseChoice->List.Selection, 2);
  EXPECT_EQ(app::UpdateChoice->List.Selection, 1);
  EXPECT_EQ(app::LossyChoice->List.Selection, 1);
  EXPECT_EQ(app::MessageLog->Popup, app::MessagesMenu);
  for (const toolkit::Control* w : {app::ParameterWindow, app::MessagesWindow, app::DesignWindow,
                                    app::TableWindow}) {
    EXPECT_EQ(w->Popup, app::OptionsMenu) << w->Text;
  }
}

const toolkit::Control* SeenTop = nullptr;
void SeeTop() { SeenTop = toolkit::TopWindow; }
bool SeenTableOpen = false;
void SeeTableOpen() { SeenTableOpen = app::TableWindow->Win.IsOpen != 0; }

TEST_F(AppStartup, OptionsOpenAndRaiseWindows) {
  StartHost();
  ChooseOption(WriteTable);  // the table window lies over the parameter window
  headless::Call(SeeTableOpen);
  // The menu is opened from the messages title bar because the parameter window's own is covered
  // at this point. Once that window is raised, the Exit below can use the default place again.
  ChooseOption(Parameters, MessagesTitle);  // raises the covered parameter window
  headless::Call(SeeTop);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(SeenTableOpen);
  EXPECT_EQ(SeenTop, app::ParameterWindow);
}

// Changes only the number and leaves ValueText alone. The "7" expected later can therefore only
// appear if reopening the window formats the text anew from RealValue.
void SetR1WhileClosed() { app::R1Field->Fld.RealValue = 7.0L; }
std::string SeenR1Text;
void SeeTopAndR1() {
  SeenTop = toolkit::TopWindow;
  SeenR1Text = app::R1Field->Fld.ValueText;
}

TEST_F(AppStartup, ParametersReopensAClosedWindowFromItsFields) {
  StartHost();
  headless::Click(ParameterTitle.x, ParameterTitle.y, headless::Middle);
  headless::Call(SetR1WhileClosed);
  ChooseOption(Parameters, MessagesTitle);
  headless::Call(SeeTopAndR1);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(SeenTop, app::ParameterWindow);
  EXPECT_EQ(SeenR1Text, "7");
}

// The script has no Exit step: a middle click on each title bar closes that window, and closing
// the last one has to end the program with code 0 and an empty window ring.
TEST_F(AppStartup, ClosingEveryWindowEndsTheProgram) {
  StartHost();
  headless::Click(ParameterTitle.x, ParameterTitle.y, headless::Middle);
  headless::Click(DesignTitle.x, DesignTitle.y, headless::Middle);
  headless::Click(MessagesTitle.x, MessagesTitle.y, headless::Middle);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(headless::Finished());
  EXPECT_EQ(toolkit::TopWindow, nullptr);
}

TEST_F(AppStartup, RightPressOnTheLogOpensTheMessagesMenu) {
  StartHost();
  ChooseMessages(ClearMessages);  // the log menu: clearing leaves only the time stamp
  ChooseFromMenu(MessagesTitle, Exit);  // the title bar: "Options"
  ASSERT_EQ(RunProgram(), 0);
  // LogText is used here because the introduction itself must be gone. The exact match relies on a
  // fixed clock, and the time is written without leading zeros, as in 9:5:0.
  EXPECT_EQ(LogText(), "Korvane - 6/3/1998 9:5:0\r\n");
}

TEST_F(AppStartup, KeyboardPointerEditsSavesAndExits) {
  headless::Options options;
  options.HasMouse = false;
  StartHost(options);
  KeyPointer pointer;
  pointer.Click(ParameterField(11));
  headless::Type("keys");
  headless::KeyName("Enter");
  pointer.Click(SaveButton());
  pointer.RightClick(ParameterTitle);
  // The menu opens where the right click was made, so the entry is addressed relative to that
  // point: 8 pixels to the right, and 8 pixels further down for each step in the option's number,
  // plus 10.
  pointer.Click({ParameterTitle.x + 8, ParameterTitle.y + 8 * Exit + 10});
  headless::Idle(10);  // the release of the Enter click comes from the program's own polls
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(app::FileTitleField->Fld.ValueText, "keys");
  // The log line and the file on disk both carry the typed title, which shows that the text had
  // replaced "kvr" in the field before the Save click used it.
  EXPECT_NE(LogText().find("File keys.n3 saved (numerator of Vc3(s)).\r\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("keys.kvr"));
}

TEST(AppStartupDeathTest, FailedGraphicsEndsWithNonZeroCode) {
  // The threadsafe style runs the test binary again for the child process, so the statement does
  // not start from the state that earlier tests left in this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  headless::Options options;
  options.Display = platform::NoAdapter;
  // The host is started inside the statement, so only the child process is affected. The program
  // has to exit by itself with code 1: if RunProgram merely returned, the test would fail. The
  // empty pattern accepts whatever is written to stderr.
  EXPECT_EXIT(
      {
        StartHost(options);
        RunProgram();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
