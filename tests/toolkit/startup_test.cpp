// Graphics start-up: the palette for the screen's colour depth, the desktop, area fills, and
// the end of the program when graphics cannot start.
#include <unistd.h>

#include <gtest/gtest.h>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/edit.h"
#include "toolkit/events.h"
#include "toolkit/frame.h"
#include "toolkit/logpane.h"
#include "toolkit/menu.h"
#include "toolkit/palette.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using namespace toolkit;

struct PaletteCase {
  platform::Adapter Display;
  std::vector<int> Entries;  // Face, Sunken, Light, Dark, DefaultFill, DefaultText, Overwrite,
                             // EditText, Insert, Desktop colour, Desktop pattern
};

TEST(ToolkitStartup, PaletteFollowsTheColourDepth) {
  const PaletteCase cases[] = {
      {platform::Vga16, {7, 2, 15, 0, 15, 0, 12, 1, 14, 3, 8}},
      {platform::FourColour, {1, 2, 3, 0, 3, 0, 3, 0, 2, 1, 8}},
      {platform::TwoColour, {0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 8}},
      {platform::Vga16, {7, 2, 15, 0, 15, 0, 12, 1, 14, 3, 8}},  // after two colours
  };
  for (const PaletteCase& c : cases) {
    InsertMode = true;  // left over from an earlier run: start-up clears it
    EventHook = nullptr;
    Begin({.Display = c.Display});
    const std::vector<int> got = {FaceColor,      SunkenColor,   LightColor,   DarkColor,
                                  DefaultFillColor, DefaultTextColor, OverwriteColor,
                                  EditTextColor, InsertColor,   DesktopColor, DesktopPattern};
    EXPECT_EQ(got, c.Entries) << "adapter " << int(c.Display);
    EXPECT_EQ(TopWindow, nullptr);
    EXPECT_EQ(EventHook, NoHook);
    EXPECT_FALSE(InsertMode);
  }
}

// Whatever an earlier run left in any module, a start begins from the start values.
TEST(ToolkitStartup, EveryModuleStartsAfresh) {
  Begin();
  Control* w = MakeWindow("Left over", 10, 10, 200, 100);
  OpenWindow(*w);
  LogBufferSize = 5;
  DefaultFieldWidth = 3;
  DefaultTag = 9;
  DrawingWindow = true;
  MemoryOk = false;
  NeedSaveUnder = true;
  ExitRequested = true;
  InsertMode = true;
  PreviousText = "old";
  RootMenu = w;
  ChosenMenu = w;
  PageLimit = 3;
  TabWidth = 8;
  EventCode = 1001;
  EventX = 4;
  HitControl = w;
  EventHook = nullptr;
  ShowPaneText = NoAction;

  Begin();
  EXPECT_EQ(BuildWindow, nullptr);
  EXPECT_EQ(LastCreated, nullptr);
  EXPECT_EQ(LogBufferSize, 1000);
  EXPECT_EQ(DefaultFieldWidth, 16);
  EXPECT_EQ(DefaultTag, 0u);
  EXPECT_EQ(TopWindow, nullptr);
  EXPECT_FALSE(DrawingWindow);
  EXPECT_TRUE(MemoryOk);
  EXPECT_FALSE(NeedSaveUnder);
  EXPECT_FALSE(ExitRequested);
  EXPECT_FALSE(InsertMode);
  EXPECT_EQ(PreviousText, "");
  EXPECT_EQ(RootMenu, nullptr);
  EXPECT_EQ(ChosenMenu, nullptr);
  EXPECT_EQ(PageLimit, -1);
  EXPECT_EQ(TabWidth, 40);
  EXPECT_EQ(EventCode, 0);
  EXPECT_EQ(EventX, 0);
  EXPECT_EQ(HitControl, nullptr);
  EXPECT_EQ(EventHook, NoHook);
  EXPECT_EQ(ShowPaneText, ShowPage);
}

TEST(ToolkitStartup, DesktopIsCrossHatchedUnlessPreserved) {
  Begin();
  int desktop = 0, black = 0, other = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int p = Px(x, y);
      if (p == 3) ++desktop;
      else if (p == 0) ++black;
      else ++other;
      // The hatch repeats every 8 pixels both ways, aligned to the screen.
      if (x >= 8 && p != Px(x - 8, y)) ++other;
      if (y >= 8 && p != Px(x, y - 8)) ++other;
    }
  }
  EXPECT_GT(desktop, 0);
  EXPECT_GT(black, desktop);
  EXPECT_EQ(other, 0);

  Begin({}, true);
  EXPECT_EQ(DifferingPixels(Snap(), Pixels(640 * 480, 0)), 0);
  PreserveDesktop = false;
}

TEST(ToolkitStartup, TwoColourFillsAreDitheredAndButtonFacesBlack) {
  Begin({.Display = platform::TwoColour});
  SetAreaFill(1);
  gfx::Bar(100, 100, 107, 107);
  for (int y = 100; y <= 107; ++y) {
    for (int x = 100; x <= 107; ++x) {
      EXPECT_EQ(Px(x, y), ((x + y) % 2 == 0) ? 1 : 0) << x << "," << y;
    }
  }
  Control* w = MakeWindow("Mono", 50, 50, 200, 120);
  Control* b = MakeControl(Button, "Black", 10, 10);
  OpenWindow(*w);
  ASSERT_TRUE(MemoryOk);
  for (int dy = 1; dy < b->Height; ++dy) EXPECT_EQ(Px(ScreenX(*b, 1), ScreenY(*b, dy)), 0);
  // The title bar's sunken face is the checkerboard of colour 1.
  EXPECT_NE(Px(w->X + 6, w->Y + 6), Px(w->X + 7, w->Y + 6));
  Shot("two-colour");
}

TEST(ToolkitStartup, FourColourWindow) {
  Begin({.Display = platform::FourColour});
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  EXPECT_EQ(Px(d.Alpha->X, d.Alpha->Y), 3);                  // light edge
  EXPECT_EQ(Px(d.Alpha->X + 1, d.Alpha->Y + 20), 1);         // face
  EXPECT_EQ(Px(d.Alpha->X + 6, d.Alpha->Y + 6), 2);          // sunken title bar
  EXPECT_EQ(Px(d.Alpha->X + d.Alpha->Width, d.Alpha->Y + 50), 0);  // dark edge
  Shot("four-colour");
}

TEST(ToolkitStartup, FailedStartWritesTheMessageAndEnds) {
  const std::string message = gfx::GraphErrorMsg(gfx::grNotDetected);
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the message goes to standard output; let the death test see it
        Begin({.Display = platform::NoAdapter});
      },
      ::testing::ExitedWithCode(1), message);
}

}  // namespace
