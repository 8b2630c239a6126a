// The busy loop on scripted input: what stops the work (Esc, a press on its button, the close
// box), what does not, and the progress bar.
#include "toolkit/busy.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using namespace toolkit;

constexpr std::int64_t Steps = 4'000'000'000;  // more than any test reaches

// A window with the stop button and the bar right of it, open on the desktop.
struct Busy : ::testing::Test {
  Control* Win = nullptr;
  Control* Stop = nullptr;
  BusyLoop Loop{};

  void SetUp() override {
    Begin();
    Win = MakeWindow("Work", 100, 100, 260, 100);
    Stop = MakeControl(Button, "Stop", 10, 40);
    MakeControl(Label, "Note", 10, 10);
    OpenWindow(*Win);
    Loop.Window = Win;
    Loop.StopButton = Stop;
    Loop.BarX = 100;
    Loop.BarY = 40;
    Loop.BarWidth = 120;
    Loop.BarHeight = 12;
    Loop.Total = Steps;
    Loop.StepsPerLook = 1;
  }

  // Runs the work until it stops, the loop's quit handler in place only meanwhile.
  void Run() {
    const platform::QuitHandler before = platform::SetQuitHandler(nullptr);
    platform::SetQuitHandler(before);
    StartBusy(Loop);
    while (Loop.Done < Loop.Total && BusyStep(Loop)) {
    }
    EndBusy(Loop);
    EXPECT_EQ(platform::SetQuitHandler(before), before);
  }

  ScreenPoint OnStop() const { return ClientToScreen(*Win, Stop->X + 5, Stop->Y + 5); }
};

bool KeyLeft() {
  platform::KeyStroke key{};
  return platform::TakeBufferedKey(&key);
}

TEST_F(Busy, EscStopsItAndOtherKeysAreDropped) {
  headless::Type("7");
  headless::KeyName("Enter");
  headless::KeyName("Esc");
  Run();
  EXPECT_EQ(Loop.Escaped, 1);
  EXPECT_EQ(Loop.Pressed, 0);
  EXPECT_EQ(Loop.Closed, 0);
  EXPECT_LT(Loop.Done, Steps);
  EXPECT_FALSE(KeyLeft());
  FinishBusy(Loop);
  EXPECT_FALSE(ExitRequested);
}

// Presses that miss the button, or fall on it through a window above, go on; a press on the
// button stops the work, and its release is waited for after the report.
TEST_F(Busy, APressOnItsButtonStopsIt) {
  const ScreenPoint free = ClientToScreen(*Win, 5, 60);
  headless::Click(free.x, free.y);
  const ScreenPoint note = ClientToScreen(*Win, 12, 12);
  headless::Click(note.x, note.y);
  const ScreenPoint on = OnStop();
  headless::Call([] { OpenWindow(*MakeWindow("Cover", 90, 130, 100, 60)); });
  headless::Click(on.x, on.y);
  headless::Call([] { CloseWindow(*TopWindow); });
  headless::Move(on.x, on.y);
  headless::Buttons(headless::Left);
  headless::Buttons(0);
  Run();
  EXPECT_EQ(Loop.Pressed, 1);
  EXPECT_EQ(Loop.Escaped, 0);
  EXPECT_EQ(Loop.Closed, 0);
  EXPECT_FALSE(headless::Finished());  // the release is still to come
  FinishBusy(Loop);
  EXPECT_TRUE(headless::Finished());
  EXPECT_FALSE(ExitRequested);
}

// The close box and the quit signals reach the program through the quit handler: the work
// stops, and after its report the event loop is asked to end.
TEST_F(Busy, TheCloseBoxStopsItAndEndsTheEventLoop) {
  headless::Call(platform::HostQuit);
  Run();
  EXPECT_EQ(Loop.Closed, 1);
  EXPECT_EQ(Loop.Escaped, 0);
  EXPECT_EQ(Loop.Pressed, 0);
  FinishBusy(Loop);
  EXPECT_TRUE(ExitRequested);
}

// The bar, read at a look (the input is taken after the bar is drawn): a sunken box filled
// from the left with the share done, its pixels floor(119 * done / total).
BusyLoop* Current = nullptr;
// A pixel of the bar, from its corner.
int Corner(int dx, int dy) {
  const ScreenPoint at =
      ClientToScreen(*Current->Window, Current->BarX + dx, Current->BarY + dy);
  return Px(at.x, at.y);
}
void SeeBar() {
  int filled = 0;
  for (int x = 1; x < 120; ++x) {
    const int pixel = Corner(x, 6);
    if (pixel == EditTextColor) {
      EXPECT_EQ(filled, x - 1) << "a gap in the bar at " << x;
      ++filled;
    } else {
      EXPECT_EQ(pixel, SunkenColor) << x;
    }
  }
  EXPECT_EQ(Corner(50, 0), DarkColor);  // the sunken edge
  EXPECT_EQ(filled, 119 * Current->Done / Current->Total);
}
template <int Percent>
void SetDone() {
  Current->Done = Current->Total / 100 * Percent;
}
int CoverColours = -1;
void SeeCover() {
  CoverColours = CountColour(150, 150, 300, 170, EditTextColor);
}

TEST_F(Busy, TheBarShowsTheShareDoneAndGoesAtTheEnd) {
  Current = &Loop;
  headless::Call(SeeBar);
  headless::Call(SetDone<50>);
  headless::Call(SeeBar);
  headless::Call([] { Shot("busy_bar_half"); });
  headless::Call(SetDone<90>);
  headless::Call(SeeBar);
  // Covered, the bar is not drawn over the window above it.
  headless::Call([] { OpenWindow(*MakeWindow("Cover", 150, 130, 200, 60)); });
  headless::Call(SetDone<95>);
  headless::Call(SeeCover);
  headless::Call([] { CloseWindow(*TopWindow); });
  headless::Call(SeeBar);
  headless::KeyName("Esc");
  Run();
  EXPECT_EQ(CoverColours, 0);
  // Gone at the end: the window's face again.
  const ScreenPoint corner = ClientToScreen(*Win, 100, 40);
  EXPECT_EQ(CountColour(corner.x, corner.y, corner.x + 120, corner.y + 12, FaceColor), 121 * 13);
}

}  // namespace
