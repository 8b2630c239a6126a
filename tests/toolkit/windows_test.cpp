// The window ring and saved backgrounds: opening, raising and closing overlapping windows, the
// screen put back pixel for pixel, strips, clamping, and the memory rules.
#include <unistd.h>

#include <gtest/gtest.h>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/logpane.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using namespace toolkit;

TEST(ToolkitRing, FirstWindowSavesNothingAndItsCloseRepaintsTheDesktop) {
  Begin();
  const Pixels desktop = Snap();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  EXPECT_TRUE(d.Alpha->Win.IsOpen);
  EXPECT_EQ(d.Alpha->Win.SavedUnder, nullptr);
  EXPECT_EQ(TopWindow, d.Alpha);
  EXPECT_EQ(d.Alpha->Win.Above, d.Alpha);
  EXPECT_EQ(d.Alpha->Win.Below, d.Alpha);
  EXPECT_GT(DifferingPixels(Snap(), desktop), 0);

  CloseWindow(*d.Alpha);
  EXPECT_EQ(DifferingPixels(Snap(), desktop), 0);
  EXPECT_FALSE(d.Alpha->Win.IsOpen);
  EXPECT_EQ(TopWindow, nullptr);
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(CountCalls(d.Alpha, false), 1);  // its Action still runs
}

TEST(ToolkitRing, TouchingEdgesCountAsOverlap) {
  struct Case {
    int secondX;
    bool saves;
  };
  for (const Case c : {Case{350, true}, Case{351, false}}) {
    Begin();
    Control* left = MakeWindow("L", 0, 0, 350, 200);
    Control* right = MakeWindow("R", c.secondX, 0, 638 - c.secondX, 200);
    OpenWindow(*left);
    OpenWindow(*right);
    EXPECT_EQ(right->Win.SavedUnder != nullptr, c.saves) << c.secondX;
    EXPECT_EQ(Overlaps(*left, right->X, right->Y, right->Width, right->Height), c.saves);
  }
}

TEST(ToolkitRing, OverlapIsTestedOnClosedRanges) {
  Begin();
  Control* w = MakeWindow("", 100, 100, 50, 20);  // covers 100..150 by 100..120
  struct Case {
    int x, y, wd, ht;
    bool overlaps;
  };
  const Case cases[] = {
      {150, 120, 10, 10, true},  {151, 110, 10, 10, false}, {40, 110, 60, 5, true},
      {40, 110, 59, 5, false},   {110, 121, 5, 5, false},   {110, 90, 5, 10, true},
      {110, 89, 5, 10, false},   {0, 0, 639, 479, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Overlaps(*w, WrapToInt16(c.x), WrapToInt16(c.y), WrapToInt16(c.wd), WrapToInt16(c.ht)), c.overlaps)
        << c.x << "," << c.y << " " << c.wd << "x" << c.ht;
  }
}

TEST(ToolkitRing, StripsOfSixtyRows) {
  Begin();
  const std::int32_t free = platform::MaxAvail();
  struct Case {
    int height, fullStrips, lastRows;
  };
  for (const Case c : {Case{120, 2, 1}, Case{59, 0, 60}, Case{60, 1, 1}, Case{130, 2, 11}}) {
    StripSet* set = NewStripSet(99, WrapToInt16(c.height));
    EXPECT_EQ(set->FullStrips, c.fullStrips) << c.height;
    EXPECT_EQ(set->StripBytes, gfx::ImageSize(0, 0, 99, 59));
    EXPECT_EQ(set->LastStripBytes, gfx::ImageSize(0, 0, 99, WrapToInt16(c.lastRows - 1))) << c.height;
    const std::int32_t s = gfx::ImageSize(0, 0, 99, 59);
    const std::int32_t r = gfx::ImageSize(0, 0, 99, WrapToInt16(c.lastRows - 1));
    EXPECT_EQ(StripSetSize(10, 20, 109, WrapToInt16(20 + c.height)), c.fullStrips * (s + 4) + r + 10);
    // A grab and a put elsewhere copy the rectangle exactly, rows 59 and 60 included.
    UseFullScreen();
    for (int y = 0; y <= c.height; ++y) {
      for (int x = 0; x <= 99; ++x) gfx::PutPixel(WrapToInt16(x), WrapToInt16(y), WrapToInt16((x * 7 + y) % 16));
    }
    GrabStrips(0, 0, 99, WrapToInt16(c.height), *set);
    PutStrips(300, 200, *set, gfx::CopyPut);
    int differing = 0;
    for (int y = 0; y <= c.height; ++y) {
      for (int x = 0; x <= 99; ++x) differing += Px(x, y) != Px(300 + x, 200 + y);
    }
    EXPECT_EQ(differing, 0) << c.height;
    FreeStripSet(set);
  }
  EXPECT_EQ(platform::MaxAvail(), free);  // every block went back
}

TEST(ToolkitRing, OpenClampsToTheScreen) {
  Begin();
  struct Case {
    int x, y, w, h;
    int wantX, wantY, wantW, wantH;
  };
  const Case cases[] = {
      {0, 0, 200, 480, 0, 0, 200, 479},   {100, 10, 700, 100, 0, 10, 639, 100},
      {-20, -5, 120, 120, 0, 0, 120, 120}, {600, 400, 120, 120, 519, 359, 120, 120},
      {10, 10, 50, 20, 10, 10, 99, 99},
  };
  for (const Case& c : cases) {
    Control* w = MakeWindow("", c.x, c.y, c.w, c.h);
    OpenWindow(*w);
    EXPECT_EQ((std::vector<int>{w->X, w->Y, w->Width, w->Height}),
              (std::vector<int>{c.wantX, c.wantY, c.wantW, c.wantH}))
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
    CloseWindow(*w);
  }
}

TEST(ToolkitRing, CloseOfTheTopWindowPutsTheScreenBack) {
  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  const Pixels alphaOnly = Snap();
  OpenWindow(*d.Beta);
  ASSERT_NE(d.Beta->Win.SavedUnder, nullptr);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Beta, d.Alpha}));
  EXPECT_TRUE(RingConsistent());
  CloseWindow(*d.Beta);
  EXPECT_EQ(DifferingPixels(Snap(), alphaOnly), 0);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Alpha}));
  EXPECT_TRUE(RingConsistent());
  EXPECT_FALSE(ExitRequested);
  EXPECT_EQ(CountCalls(d.Beta, false), 1);
}

// The screen after a raise is the one that opening the windows in the new order gives.
TEST(ToolkitRing, RaiseGivesTheScreenOfTheNewOrder) {
  Begin();
  Demo ref = BuildDemo();
  OpenWindow(*ref.Gamma);
  OpenWindow(*ref.Beta);
  OpenWindow(*ref.Alpha);
  const Pixels expected = Snap();

  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  OpenWindow(*d.Gamma);
  OpenWindow(*d.Beta);
  OpenWindow(*d.Alpha);  // raises it over Beta
  EXPECT_TRUE(MemoryOk);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Alpha, d.Beta, d.Gamma}));
  EXPECT_TRUE(RingConsistent());
  EXPECT_EQ(DifferingPixels(Snap(), expected), 0);
  // Alpha lies over Beta now and keeps a background; Beta lies over the desktop only.
  EXPECT_NE(d.Alpha->Win.SavedUnder, nullptr);
  EXPECT_EQ(d.Beta->Win.SavedUnder, nullptr);
}

TEST(ToolkitRing, RaiseOverNothingOnlyRelinks) {
  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Gamma);
  OpenWindow(*d.Alpha);
  const Pixels before = Snap();
  const int beeps = headless::Beeps();
  OpenWindow(*d.Gamma);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Gamma, d.Alpha}));
  EXPECT_TRUE(RingConsistent());
  EXPECT_EQ(DifferingPixels(Snap(), before), 0);
  EXPECT_EQ(headless::Beeps(), beeps);
  EXPECT_EQ(d.Gamma->Win.SavedUnder, nullptr);
}

TEST(ToolkitRing, CloseOfACoveredWindowRaisesItFirst) {
  Begin();
  Demo ref = BuildDemo();
  OpenWindow(*ref.Beta);
  OpenWindow(*ref.Gamma);
  const Pixels expected = Snap();

  Begin();
  const std::int32_t free = platform::MaxAvail();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  OpenWindow(*d.Beta);
  OpenWindow(*d.Gamma);
  CloseWindow(*d.Alpha);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Gamma, d.Beta}));
  EXPECT_TRUE(RingConsistent());
  EXPECT_EQ(DifferingPixels(Snap(), expected), 0);
  EXPECT_EQ(d.Beta->Win.SavedUnder, nullptr);  // Beta was laid back over the desktop only

  // Closing the rest leaves the bare desktop and the heap as it was.
  CloseWindow(*d.Gamma);
  CloseWindow(*d.Beta);
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(platform::MaxAvail(), free);
}

TEST(ToolkitRing, PointerHomeOnOpen) {
  Begin();
  Demo d = BuildDemo();
  d.Alpha->Win.PointerHome = d.Alpha;
  OpenWindow(*d.Alpha);
  EXPECT_EQ(pointer::PointerX, 40 + 320 / 2);
  EXPECT_EQ(pointer::PointerY, 40 + 11);
  d.Beta->Win.PointerHome = d.Go;
  OpenWindow(*d.Beta);
  EXPECT_EQ(pointer::PointerX, 300 + WindowBorder + 10 + d.Go->Width / 2);
  EXPECT_EQ(pointer::PointerY, 150 + ClientTop + 10 + 6);
  OpenWindow(*d.Gamma);  // no home: the pointer stays
  EXPECT_EQ(pointer::PointerX, 300 + WindowBorder + 10 + d.Go->Width / 2);
}

TEST(ToolkitRing, ShortMemoryRefusesAnOverlappingOpenOnly) {
  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  const std::int32_t need =
      StripSetSize(d.Beta->X, d.Beta->Y, WrapToInt16(d.Beta->X + d.Beta->Width),
                   WrapToInt16(d.Beta->Y + d.Beta->Height));
  headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + need + MemoryReserve - 1);
  const Pixels before = Snap();
  const int beeps = headless::Beeps();
  OpenWindow(*d.Beta);
  EXPECT_FALSE(MemoryOk);
  EXPECT_FALSE(d.Beta->Win.IsOpen);
  EXPECT_EQ(headless::Beeps(), beeps + 1);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Alpha}));
  EXPECT_EQ(DifferingPixels(Snap(), before), 0);

  // The same window over bare desktop needs no copy and opens.
  CloseWindow(*d.Alpha);
  OpenWindow(*d.Beta);
  EXPECT_TRUE(MemoryOk);
  EXPECT_TRUE(d.Beta->Win.IsOpen);
  EXPECT_EQ(headless::Beeps(), beeps + 1);

  // One byte more and the overlapping open goes through.
  CloseWindow(*d.Beta);
  OpenWindow(*d.Alpha);
  headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + need + MemoryReserve);
  OpenWindow(*d.Beta);
  EXPECT_TRUE(MemoryOk);
  EXPECT_TRUE(d.Beta->Win.IsOpen);
}

TEST(ToolkitRing, RefusedRaiseChangesNothing) {
  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  OpenWindow(*d.Beta);
  headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + 1000);
  const Pixels before = Snap();
  StripSet* saved = d.Beta->Win.SavedUnder;
  OpenWindow(*d.Alpha);
  EXPECT_FALSE(MemoryOk);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Beta, d.Alpha}));
  EXPECT_EQ(d.Beta->Win.SavedUnder, saved);
  EXPECT_EQ(d.Alpha->Win.SavedUnder, nullptr);
  EXPECT_EQ(DifferingPixels(Snap(), before), 0);
  // A close that needs the refused raise leaves the window open.
  CloseWindow(*d.Alpha);
  EXPECT_TRUE(d.Alpha->Win.IsOpen);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Beta, d.Alpha}));
}

// Raising Alpha from under Beta lifts both; Alpha has no copy yet, so the raise needs the
// reserve, Alpha's copy, and room above that for the larger of the two.
TEST(ToolkitRing, RaiseNeedsMoreThanTheLargestCopyBeyondTheReserve) {
  struct Case {
    int spare;
    bool raised;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    Begin();
    Demo d = BuildDemo();
    OpenWindow(*d.Alpha);
    OpenWindow(*d.Beta);
    ASSERT_GT(d.Alpha->Win.SaveSize, d.Beta->Win.SaveSize);
    headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + MemoryReserve +
                            2 * d.Alpha->Win.SaveSize + c.spare);
    OpenWindow(*d.Alpha);
    EXPECT_EQ(MemoryOk, c.raised) << c.spare;
    EXPECT_EQ(TopWindow, c.raised ? d.Alpha : d.Beta) << c.spare;
  }
}

// Delta lies over Alpha and under Beta, which also covers Alpha: a redraw of Alpha lifts both.
Control* MakeDelta() { return MakeWindow("Delta", 250, 180, 120, 100); }

// A window drawn again in place shows its new picture where it is uncovered, keeps it under
// the windows above, and gives it to them: closing them uncovers it. The canvas, stretched to
// its window, is laid out in Alpha and not in the window on top.
TEST(ToolkitRing, RedrawInPlaceDrawsACoveredWindowUnderTheOnesAbove) {
  Begin();
  Demo ref = BuildDemo();
  Control* refDelta = MakeDelta();
  ref.Paint->FillColor = 2;
  OpenWindow(*ref.Alpha);
  OpenWindow(*ref.Gamma);
  const Pixels uncovered = Snap();
  OpenWindow(*refDelta);
  OpenWindow(*ref.Beta);
  const Pixels covered = Snap();

  Begin();
  Demo d = BuildDemo();
  Control* delta = MakeDelta();
  OpenWindow(*d.Alpha);
  OpenWindow(*d.Gamma);
  OpenWindow(*delta);
  OpenWindow(*d.Beta);
  const std::vector<Control*> ring = Ring();
  const std::int32_t free = platform::MaxAvail();
  const int beeps = headless::Beeps();
  ASSERT_GT(DifferingPixels(Snap(), covered), 0);
  d.Paint->FillColor = 2;
  RedrawInPlace(*d.Alpha);
  EXPECT_TRUE(MemoryOk);
  EXPECT_EQ(Ring(), ring);
  EXPECT_TRUE(RingConsistent());
  EXPECT_EQ(DifferingPixels(Snap(), covered), 0);
  EXPECT_EQ(platform::MaxAvail(), free);
  EXPECT_EQ(headless::Beeps(), beeps);
  CloseWindow(*d.Beta);
  CloseWindow(*delta);
  EXPECT_EQ(DifferingPixels(Snap(), uncovered), 0);
}

// A log pane shows its text in a window drawn in place without raising it.
TEST(ToolkitRing, RedrawInPlaceOfACoveredLogWindowLeavesItCovered) {
  Pixels expected;
  for (const bool reference : {true, false}) {
    Begin();
    LogBufferSize = 200;
    Control* log = MakeWindow(reference ? "New" : "Old", 20, 20, 300, 200);
    CreateControl(LogPane);
    Control* cover = MakeWindow("Cover", 200, 100, 300, 200);
    OpenWindow(*log);
    LogWrite(*log->Next, "first line\r\nsecond line\r\n");
    OpenWindow(*cover);
    if (reference) {
      expected = Snap();
      continue;
    }
    log->Text = "New";
    RedrawInPlace(*log);
    EXPECT_EQ(Ring(), (std::vector<Control*>{cover, log}));
    EXPECT_EQ(DifferingPixels(Snap(), expected), 0);
  }
}

TEST(ToolkitRing, RefusedRedrawInPlaceChangesNothing) {
  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  OpenWindow(*d.Beta);
  headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + 1000);
  const Pixels before = Snap();
  const int beeps = headless::Beeps();
  d.Paint->FillColor = 2;
  RedrawInPlace(*d.Alpha);
  EXPECT_FALSE(MemoryOk);
  EXPECT_EQ(headless::Beeps(), beeps + 1);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Beta, d.Alpha}));
  EXPECT_EQ(DifferingPixels(Snap(), before), 0);
}

// Brought on top afresh, a window shows what opening it last gives; the only open window so
// redrawn leaves the exit flag clear and runs no Action, as a close and reopen would.
TEST(ToolkitRing, RedrawOnTopRaisesAndDrawsAgainWithoutClosing) {
  Begin();
  Demo ref = BuildDemo();
  ref.Paint->FillColor = 2;
  OpenWindow(*ref.Beta);
  OpenWindow(*ref.Alpha);
  const Pixels expected = Snap();

  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  OpenWindow(*d.Beta);
  d.Paint->FillColor = 2;
  RedrawOnTop(*d.Alpha);
  EXPECT_TRUE(MemoryOk);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Alpha, d.Beta}));
  EXPECT_EQ(DifferingPixels(Snap(), expected), 0);

  CloseWindow(*d.Beta);
  RedrawOnTop(*d.Alpha);
  EXPECT_FALSE(ExitRequested);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Alpha}));
  EXPECT_EQ(CountCalls(d.Alpha, false), 0);
  RedrawOnTop(*d.Gamma);  // a closed window opens
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Gamma, d.Alpha}));
}

TEST(ToolkitRing, RefusedOpenKeepsTheClampedRectangle) {
  Begin();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  Control* w = MakeWindow("Off", -50, -30, 700, 150);
  headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + 100);
  OpenWindow(*w);
  EXPECT_FALSE(MemoryOk);
  EXPECT_FALSE(w->Win.IsOpen);
  EXPECT_EQ((std::vector<int>{w->X, w->Y, w->Width, w->Height}),
            (std::vector<int>{0, 0, 639, 150}));
}

TEST(ToolkitRing, PreservedDesktopIsSavedUnderEveryWindow) {
  Begin({}, true);
  UseFullScreen();
  gfx::SetFillStyle(gfx::SolidFill, 9);
  gfx::Bar(0, 0, 639, 479);  // what the program found on the screen
  const Pixels before = Snap();
  Demo d = BuildDemo();
  OpenWindow(*d.Alpha);
  EXPECT_NE(d.Alpha->Win.SavedUnder, nullptr);
  CloseWindow(*d.Alpha);
  EXPECT_EQ(DifferingPixels(Snap(), before), 0);

  // A first window refused for want of memory leaves no closed window in the ring.
  headless::SetHeapBudget(100);
  OpenWindow(*d.Alpha);
  EXPECT_FALSE(MemoryOk);
  EXPECT_EQ(TopWindow, nullptr);
  headless::SetHeapBudget(platform::StandardHeapBudget);
  OpenWindow(*d.Gamma);
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Gamma}));
  PreserveDesktop = false;
}

TEST(ToolkitRing, AnImageBlockBeyondTheBudgetEndsTheProgram) {
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report goes to standard output; let the death test see it
        Begin();
        headless::SetHeapBudget(0);
        NewStripSet(99, 99);
      },
      ::testing::ExitedWithCode(1), "Out of memory");
}

}  // namespace
