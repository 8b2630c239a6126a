// The event loop on scripted input: press behaviours, raising presses, keys and moves to
// OtherAction, the hit test, closing, moving and resizing, and the memory rule of moving.
#include <gtest/gtest.h>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/logpane.h"
#include "toolkit/menu.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using namespace toolkit;

Demo D;
Pixels Before;

class ToolkitEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    Begin();
    D = BuildDemo();
  }
  // Opens Gamma, Beta and Alpha in that order and runs the loop with Alpha on top.
  static void RunOverAll() {
    OpenWindow(*D.Gamma);
    OpenWindow(*D.Beta);
    RunEventLoop(*D.Alpha);
  }
};

// Leaves this many bytes free above what is in use now.
void LeaveFree(std::int32_t bytes) {
  headless::SetHeapBudget(platform::StandardHeapBudget - platform::MaxAvail() + bytes);
}

void Press(int x, int y, headless::Button b = headless::Left) {
  headless::Move(x, y);
  headless::Buttons(b);
}

TEST_F(ToolkitEvents, ButtonAnimatesAndReleaseAnywhereCounts) {
  Press(60, 75);
  headless::Call([] {
    EXPECT_EQ(Px(ScreenX(*D.Press, 1), ScreenY(*D.Press, 1)), 2);  // drawn sunken
    EXPECT_EQ(CountCalls(D.Press, false), 0);                       // not before the release
  });
  headless::Move(500, 400);
  headless::Buttons(0);
  headless::Call([] {
    EXPECT_EQ(Px(ScreenX(*D.Press, 1), ScreenY(*D.Press, 1)), 7);
    EXPECT_EQ(CountCalls(D.Press, false), 1);
  });
  EndLoop();
  RunEventLoop(*D.Alpha);
  ASSERT_EQ(CountCalls(D.Press, false), 1);
  EXPECT_EQ(CountCalls(D.Press, true, 1001), 0);
  // The release happened inside the button's wait: no separate release event.
  EXPECT_EQ(CountCalls(D.Press, true, 1010), 0);
}

struct CallbackView {
  gfx::ViewPortType View;
  int X, Y;
};
CallbackView Seen;

void SeeFrame(Control& c) {
  gfx::GetViewSettings(Seen.View);
  Seen.X = EventX;
  Seen.Y = EventY;
  gfx::SetViewPort(1, 2, 3, 4, false);  // a callback's mess, undone by the frame
  gfx::SetWriteMode(gfx::XORPut);
  gfx::SetTextStyle(gfx::SmallFont, gfx::HorizDir, 4);
  gfx::SetTextJustify(gfx::CenterText, gfx::BottomText);
  RecordAction(c);
}

TEST_F(ToolkitEvents, CallbackFrameAndEventPosition) {
  D.Press->Action = SeeFrame;
  headless::Click(60, 75);
  headless::Call([] {
    gfx::ViewPortType v;
    gfx::GetViewSettings(v);
    const gfx::ViewPortType client = {45, 62, 355, 255, true};
    EXPECT_EQ(std::vector<int>({v.x1, v.y1, v.x2, v.y2, v.Clip}),
              std::vector<int>({client.x1, client.y1, client.x2, client.y2, client.Clip}));
    // The default font at size 1, left and top justified, drawn in copy mode.
    EXPECT_EQ(gfx::TextWidth("ABC"), 24);
    UseFullScreen();
    gfx::SetFillStyle(gfx::SolidFill, 5);
    gfx::Bar(480, 380, 540, 420);
    gfx::SetColor(14);
    gfx::OutTextXY(500, 400, "W");
    gfx::Rectangle(520, 390, 530, 395);
    gfx::Rectangle(520, 390, 530, 395);
    int inside = 0, outside = 0;
    for (int y = 380; y <= 420; ++y) {
      for (int x = 480; x < 520; ++x) {
        const bool cell = x >= 500 && x < 508 && y >= 400 && y < 408;
        (cell ? inside : outside) += Px(x, y) == 14;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(Px(520, 390), 14);  // drawn twice and still there: not XOR
  });
  EndLoop();
  RunEventLoop(*D.Alpha);
  ASSERT_EQ(CountCalls(D.Press, false), 1);
  const ViewRecord& cv = D.Alpha->Win.ClientView;  // the canvas interior
  EXPECT_EQ(std::vector<int>({Seen.View.x1, Seen.View.y1, Seen.View.x2, Seen.View.y2}),
            std::vector<int>({cv.x1, cv.y1, cv.x2, cv.y2}));
  EXPECT_EQ(Seen.X, 60 - 45 - 8);
  EXPECT_EQ(Seen.Y, 75 - 62 - 8);
}

TEST_F(ToolkitEvents, ChoicePresses) {
  // Positions from each choice's left edge: label 0..36, then the item boxes.
  struct Case {
    Control** choice;
    int dx;
    int selection;
  };
  static const Case cases[] = {
      {&D.Mode, 50, 1},   // One
      {&D.Mode, 20, 1},   // the label: unchanged
      {&D.Mode, 139, 3},  // the right edge of the last item
      {&D.Mode, 65, 1},   // the end of One's text span belongs to One
      {&D.Mode, 70, 2},   // Two
      {&D.Opts, 40, 4},   // A toggles off (5 was A and C)
      {&D.Opts, 55, 6},   // B on
      {&D.Opts, 36, 6},   // the label's last column
      {&D.Opts, 75, 2},   // C off, at the right edge
  };
  static int step = 0;
  for (const Case& c : cases) {
    headless::Click(ScreenX(**c.choice, c.dx), ScreenY(**c.choice, 5));
    headless::Call([] {
      const Case& k = cases[step++];
      EXPECT_EQ((*k.choice)->List.Selection, k.selection) << "case " << step;
    });
  }
  EndLoop();
  step = 0;
  RunEventLoop(*D.Alpha);
  EXPECT_EQ(step, 9);
  EXPECT_EQ(CountCalls(D.Mode, false, 1001), 5);  // the label press runs Action too
  EXPECT_EQ(CountCalls(D.Opts, false, 1001), 4);
  // Two of Mode, and B of Opts, are drawn sunken.
  EXPECT_EQ(Px(ScreenX(*D.Mode, 65 + 1), ScreenY(*D.Mode, 1)), 2);
  EXPECT_EQ(Px(ScreenX(*D.Mode, 36 + 1), ScreenY(*D.Mode, 1)), 7);
  EXPECT_EQ(Px(ScreenX(*D.Opts, 49 + 1), ScreenY(*D.Opts, 1)), 2);
  EXPECT_EQ(Px(ScreenX(*D.Opts, 62 + 1), ScreenY(*D.Opts, 1)), 7);
}

TEST_F(ToolkitEvents, PressOnACoveredWindowRaisesItAndActs) {
  OpenWindow(*D.Alpha);
  headless::Click(60, 75);  // Alpha's button, clear of Beta
  headless::Call([] {
    EXPECT_EQ(TopWindow, D.Alpha);
    EXPECT_EQ(CountCalls(D.Press, false), 1);
  });
  headless::Click(320, 186);  // where Beta's Go lay, now under Alpha's canvas
  EndLoop();
  RunEventLoop(*D.Beta);
  EXPECT_EQ(CountCalls(D.Go, false), 0);
  EXPECT_EQ(CountCalls(D.Paint, true, 1001), 1);
  EXPECT_EQ(CountCalls(D.Paint, false), 1);  // drawn once, when Alpha opened; never pressed
}

TEST_F(ToolkitEvents, KeysAndMovesReachOtherAction) {
  headless::Move(60, 75);
  headless::Key('a', 30);  // over a control of the top window
  headless::Key(0, 59);    // an extended key: 2000 + scan code
  headless::Move(406, 295);  // over Beta's label, Beta not on top
  headless::Key('b', 48);
  headless::Move(300, 100);  // Alpha's free area
  headless::Key('c', 46);
  headless::Move(630, 470);  // no window
  headless::Key('d', 32);
  Press(ScreenX(*D.Note, 5), ScreenY(*D.Note, 5));  // a label: no modal wait
  headless::Move(406, 295);  // dragged over Beta's label, Beta not on top
  headless::Buttons(0);
  EndLoop();
  RunOverAll();
  EXPECT_EQ(CountCalls(D.Beta, true, 257), 1);
  EXPECT_EQ(CountCalls(D.Beta, true, 1010), 1);
  EXPECT_EQ(CountCalls(D.Press, true, 'a'), 1);
  EXPECT_EQ(CountCalls(D.Press, true, 2059), 1);
  EXPECT_EQ(CountCalls(D.Beta, true, 256), 1);
  EXPECT_EQ(CountCalls(D.Beta, true, 'b'), 1);
  EXPECT_EQ(CountCalls(D.Tail, true), 0);
  EXPECT_EQ(CountCalls(D.Alpha, true, 'c'), 1);
  int d = 0;
  for (const Called& c : Calls) d += c.Code == 'd';
  EXPECT_EQ(d, 0);
  EXPECT_EQ(TopWindow, D.Alpha);  // keys and moves raise nothing
}

TEST_F(ToolkitEvents, RightPresses) {
  headless::Click(300, 100, headless::Right);  // Alpha without a menu: nothing
  headless::Click(60, 75, headless::Right);    // a control without a menu: its OtherAction
  Press(ScreenX(*D.Note, 5), ScreenY(*D.Note, 5));
  headless::Buttons(headless::Left | headless::Right);  // right while left is held
  headless::Buttons(0);
  EndLoop();
  RunEventLoop(*D.Alpha);
  EXPECT_EQ(CountCalls(D.Alpha, true, 1002), 0);
  EXPECT_EQ(CountCalls(D.Alpha, true, 1020), 1);
  EXPECT_EQ(CountCalls(D.Press, true, 1002), 1);
  EXPECT_EQ(CountCalls(D.Press, false), 0);
  EXPECT_EQ(CountCalls(D.Note, false, 1001), 1);
  EXPECT_EQ(CountCalls(D.Note, true, 1013), 1);
  EXPECT_EQ(CountCalls(D.Note, true, 1030), 1);
  EXPECT_TRUE(D.Alpha->Win.IsOpen);
}

TEST_F(ToolkitEvents, RightPressOpensTheMenuOfAControl) {
  Control* menu = CreateControl(PopupMenu);
  AddItem("Only");
  menu->Action = RecordAction;
  D.Press->Popup = menu;
  headless::Click(60, 75, headless::Right);
  headless::Click(60, 75, headless::Middle);  // cancels the menu
  EndLoop();
  RunEventLoop(*D.Alpha);
  EXPECT_EQ(CountCalls(D.Press, true, 1002), 0);
  EXPECT_EQ(CountCalls(menu, false), 0);
  EXPECT_EQ(RootMenu, nullptr);
}

TEST_F(ToolkitEvents, FirstControlInTheChainWinsAndEdgesHit) {
  Control* w = MakeWindow("Delta", 100, 100, 200, 150);
  Control* first = MakeControl(Button, "First", 10, 10);   // 10..54 by 10..22
  Control* second = MakeControl(Button, "Second", 30, 15); // 30..82 by 15..27
  struct Case {
    int cx, cy;
    Control* hit;
  };
  const Case cases[] = {{40, 18, first}, {54, 22, first}, {55, 23, second}, {82, 27, second},
                        {83, 20, nullptr}, {30, 28, nullptr}, {10, 10, first}};
  for (const Case& c : cases) {
    const ScreenPoint at = ClientToScreen(*w, c.cx, c.cy);
    headless::Click(at.x, at.y);
  }
  EndLoop();
  RunEventLoop(*w);
  std::vector<Control*> hits;
  for (const Called& c : Calls) {
    if (!c.Other && c.Code == 1001) hits.push_back(c.Target);
  }
  std::vector<Control*> expected;
  for (const Case& c : cases) {
    if (c.hit) expected.push_back(c.hit);
  }
  EXPECT_EQ(hits, expected);
}

// A hidden control leaves the picture a window has without it (here: moved out of the client
// area, where drawing clips it away), and a press there goes to what lies under it.
TEST_F(ToolkitEvents, HiddenControlsAreNeitherDrawnNorHit) {
  Control* w = MakeWindow("Delta", 100, 100, 200, 150);
  Control* first = MakeControl(Button, "First", 10, 10);    // 10..54 by 10..22
  Control* second = MakeControl(Button, "Second", 30, 15);  // 30..82 by 15..27
  Control* field = MakeControl(Field, "Value", 10, 60);
  OpenWindow(*w);
  const Pixels shown = Snap();
  CloseWindow(*w);
  first->X = field->X = 1000;
  OpenWindow(*w);
  const Pixels without = Snap();
  CloseWindow(*w);
  ASSERT_GT(DifferingPixels(shown, without), 0);

  first->X = field->X = 10;
  first->Hidden = field->Hidden = 1;
  OpenWindow(*w);
  EXPECT_EQ(DifferingPixels(Snap(), without), 0);
  DrawControl(*first, true);  // drawing it alone draws nothing either
  UseFullScreen();
  EXPECT_EQ(DifferingPixels(Snap(), without), 0);

  EXPECT_EQ(ControlAt(*w, 40, 18), second);
  EXPECT_EQ(ControlAt(*w, 12, 12), nullptr);
  for (const ScreenPoint at : {ClientToScreen(*w, 40, 18), ClientToScreen(*w, 12, 12),
                               ClientToScreen(*w, 14, 64)}) {
    headless::Click(at.x, at.y);
  }
  EndLoop();
  RunEventLoop(*w);
  EXPECT_EQ(CountCalls(first, false), 0);
  EXPECT_EQ(CountCalls(field, false), 0);
  EXPECT_EQ(CountCalls(second, false, LeftPress), 1);
  EXPECT_EQ(w->X, 100);  // the presses on the free area moved nothing
  EXPECT_EQ(field->Fld.RealValue, 0);

  first->Hidden = 0;
  EXPECT_EQ(ControlAt(*w, 40, 18), first);
}

TEST_F(ToolkitEvents, FieldPressEditsThenRunsAction) {
  headless::Click(ScreenX(*D.Value, 60), ScreenY(*D.Value, 4));
  headless::Type("5");
  headless::KeyName("Enter");
  EndLoop();
  RunEventLoop(*D.Alpha);
  EXPECT_EQ(D.Value->Fld.RealValue, 5.0L);
  EXPECT_EQ(D.Value->Fld.ValueText, "5");
  EXPECT_EQ(CountCalls(D.Value, false, 1001), 1);
}

TEST_F(ToolkitEvents, LogPanePressScrollsOnlyOnItsBar) {
  static Control* pane = nullptr;
  static std::uint16_t top = 0;
  Control* w = MakeWindow("Log", 300, 200, 300, 200);
  pane = MakeControl(LogPane, "", 0, 0);
  headless::Call([] {
    for (int i = 0; i < 40; ++i) LogWrite(*pane, "line " + std::to_string(i) + "\r\n");
    top = pane->Pane.TopIndex;
    EXPECT_NE(top, 0u);  // the text took more than one page
  });
  headless::Click(310, 300);  // the text column: the page stays
  headless::Call([] { EXPECT_EQ(pane->Pane.TopIndex, top); });
  headless::Click(305 + 290 - 5, 222 + 12);  // the track's top: back to the start
  EndLoop();
  RunEventLoop(*w);
  EXPECT_EQ(pane->Pane.TopIndex, 0u);
  EXPECT_EQ(CountCalls(pane, false, 1001), 2);
}

TEST_F(ToolkitEvents, CanvasPressesGoToOtherActionAndLabelPressesToAction) {
  headless::Click(ScreenX(*D.Paint, 30), ScreenY(*D.Paint, 30));
  headless::Click(ScreenX(*D.Note, 5), ScreenY(*D.Note, 5));
  EndLoop();
  RunEventLoop(*D.Alpha);
  EXPECT_EQ(CountCalls(D.Paint, true, 1001), 1);
  EXPECT_EQ(CountCalls(D.Paint, false), 1);  // only the drawing
  EXPECT_EQ(CountCalls(D.Note, false, 1001), 1);
}

TEST_F(ToolkitEvents, ThirdButtonAndTwoButtonsClose) {
  D.Gamma->Win.Closable = 0;
  Press(ScreenX(*D.Note, 5), ScreenY(*D.Note, 5));
  headless::Buttons(headless::Left | headless::Right);  // 1013 is no press from no buttons
  headless::Buttons(0);
  headless::Call([] { EXPECT_TRUE(D.Alpha->Win.IsOpen); });
  headless::Click(500, 50, headless::Middle);  // Gamma: raised, not closable
  headless::Call([] {
    EXPECT_TRUE(D.Gamma->Win.IsOpen);
    EXPECT_EQ(TopWindow, D.Gamma);
  });
  headless::Click(300, 100, headless::Middle);  // Alpha: raised, then closed
  headless::Call([] {
    EXPECT_FALSE(D.Alpha->Win.IsOpen);
    EXPECT_EQ(CountCalls(D.Alpha, false), 1);
  });
  headless::Move(500, 300);
  headless::Buttons(headless::Left | headless::Right);  // both at once on Beta: 1003
  headless::Buttons(0);
  headless::Call([] {
    EXPECT_FALSE(D.Beta->Win.IsOpen);
    D.Gamma->Win.Closable = 1;
  });
  headless::Click(500, 50, headless::Middle);  // the last window: the loop ends
  RunOverAll();
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(TopWindow, nullptr);
  EXPECT_EQ(CountCalls(D.Gamma, false), 1);
  EXPECT_TRUE(headless::Finished());
}

void CloseAndReopen(Control& c) {
  CloseWindow(*c.Owner);
  OpenWindow(*c.Owner);
}

TEST_F(ToolkitEvents, ClosingTheLastWindowEndsTheLoopEvenIfReopened) {
  D.Press->Action = CloseAndReopen;
  headless::Click(60, 75);
  headless::Click(60, 75);  // never delivered: the loop has ended
  RunEventLoop(*D.Alpha);
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(D.Alpha->Win.IsOpen);
  EXPECT_FALSE(headless::Finished());
}

void Drag(int x0, int y0, int x1, int y1) {
  Press(x0, y0);
  headless::Move(x1, y1);
  headless::Buttons(0);
}

std::vector<int> Rect(const Control& w) { return {w.X, w.Y, w.Width, w.Height}; }

TEST_F(ToolkitEvents, MovingByTheTitleBar) {
  Drag(520, 30, 420, 80);  // Gamma onto Alpha: it must now keep a background
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{320, 70, 200, 100}));
    EXPECT_NE(D.Gamma->Win.SavedUnder, nullptr);
    EXPECT_EQ(D.Gamma->Win.ClientView.x1, 320 + WindowBorder);
    Before = Snap();
  });
  Drag(420, 80, -300, 80);  // far off the left edge: clamped to 0
  headless::Call([] { EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{0, 70, 200, 100})); });
  Drag(100, 80, 520, 40);  // back over bare desktop: its background is dropped
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{420, 30, 200, 100}));
    EXPECT_EQ(D.Gamma->Win.SavedUnder, nullptr);
  });
  EndLoop();
  OpenWindow(*D.Alpha);
  RunEventLoop(*D.Gamma);

  // The screen after the first move is that of Gamma opened there over Alpha.
  Begin();
  Demo ref = BuildDemo();
  OpenWindow(*ref.Alpha);
  ref.Gamma->X = 320;
  ref.Gamma->Y = 70;
  OpenWindow(*ref.Gamma);
  EXPECT_EQ(DifferingPixels(Snap(), Before), 0);
}

TEST_F(ToolkitEvents, ResizingByEdgesAndCorners) {
  // Gamma is 420..620 by 20..120.
  Drag(618, 118, 628, 138);  // bottom right corner, by (10, 20)
  headless::Call([] { EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{420, 20, 210, 120})); });
  Drag(422, 70, 402, 70);  // left edge only, 20 to the left
  headless::Call([] { EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{400, 20, 230, 120})); });
  Drag(402, 22, 600, 300);  // top left corner, far past the bottom right: the minimum
  headless::Call([] { EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{540, 298, 99, 99})); });
  Drag(637, 340, 639, 340);  // the right edge past the screen: the window moves in
  headless::Call([] { EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{538, 298, 101, 99})); });
  EndLoop();
  RunEventLoop(*D.Gamma);
}

TEST_F(ToolkitEvents, FixedWindowBorderMovesAndAResizeRedraws) {
  D.Gamma->Win.Resizable = 0;
  Drag(422, 70, 402, 60);  // the border band of a fixed window moves it
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{400, 10, 200, 100}));
    D.Gamma->Win.Resizable = 1;
  });
  Drag(598, 108, 628, 118);  // the corner now resizes
  EndLoop();
  RunEventLoop(*D.Gamma);
  EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{400, 10, 230, 110}));
  // Drawn again at the new size: the bottom right handle sits at the new corner.
  EXPECT_EQ(Px(630 - 9, 120 - 2), 15);
  EXPECT_EQ(Px(630, 60), 0);
}

TEST_F(ToolkitEvents, DragReleasedWhereItStartedDrawsNothing) {
  static int beeps = 0;
  headless::Move(520, 30);
  headless::Call([] {
    Before = Snap();
    beeps = headless::Beeps();
    LeaveFree(100);  // too little for any move: a drag that ends at its start asks for none
  });
  headless::Buttons(headless::Left);
  headless::Move(560, 90);
  headless::Call([] {
    // The XOR outline is on screen at the dragged place.
    EXPECT_NE(Px(460, 80), Before[80 * 640 + 460]);
  });
  headless::Move(520, 30);
  headless::Buttons(0);
  headless::Call([] {
    EXPECT_EQ(DifferingPixels(Snap(), Before), 0);
    EXPECT_EQ(headless::Beeps(), beeps);
  });
  EndLoop();
  OpenWindow(*D.Alpha);
  RunEventLoop(*D.Gamma);
  EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{420, 20, 200, 100}));
}

TEST_F(ToolkitEvents, MovingNeedsACopyOfTheWindowAndABackground) {
  static const std::int32_t need = StripSetSize(0, 0, 200, 100);
  static int beeps = 0;
  headless::Call([] {
    LeaveFree(need + MemoryReserve + 10);  // a copy, but not a copy and a background too
    beeps = headless::Beeps();
    Before = Snap();
  });
  Drag(520, 30, 420, 80);
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{420, 20, 200, 100}));
    EXPECT_EQ(headless::Beeps(), beeps + 1);
    EXPECT_EQ(DifferingPixels(Snap(), Before), 0);
  });
  Drag(520, 30, 520, 330);  // over bare desktop a copy of the window is enough
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{420, 320, 200, 100}));
    EXPECT_EQ(headless::Beeps(), beeps + 1);
    LeaveFree(2 * (need + MemoryReserve));
  });
  Drag(520, 330, 420, 80);  // both fit now
  headless::Call([] { EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{320, 70, 200, 100})); });
  EndLoop();
  OpenWindow(*D.Alpha);
  RunEventLoop(*D.Gamma);
}

TEST_F(ToolkitEvents, ResizingNeedsMemoryOnlyToGrowOverAnotherWindow) {
  static int beeps = 0;
  OpenWindow(*D.Alpha);
  OpenWindow(*D.Gamma);
  headless::Call([] {
    LeaveFree(100);
    beeps = headless::Beeps();
  });
  Drag(558, 328, 538, 318);  // Beta shrinks: its old copy makes room for the new one
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Beta), (std::vector<int>{300, 150, 240, 170}));
    EXPECT_NE(D.Beta->Win.SavedUnder, nullptr);
    Before = Snap();
  });
  Drag(538, 318, 558, 328);  // growing needs more than there is
  headless::Call([] {
    EXPECT_EQ(Rect(*D.Beta), (std::vector<int>{300, 150, 240, 170}));
    EXPECT_EQ(headless::Beeps(), beeps + 1);
    EXPECT_EQ(DifferingPixels(Snap(), Before), 0);
  });
  Drag(618, 118, 628, 128);  // Gamma, over bare desktop, is raised and grows without a copy
  headless::Call([] {
    EXPECT_EQ(TopWindow, D.Gamma);
    EXPECT_EQ(Rect(*D.Gamma), (std::vector<int>{420, 20, 210, 110}));
    EXPECT_EQ(headless::Beeps(), beeps + 1);
  });
  EndLoop();
  RunEventLoop(*D.Beta);
}

// A window without a copy has no room to give back: a smaller size that now overlaps another
// window needs the memory like any other.
TEST_F(ToolkitEvents, ShrinkingOntoAnotherWindowWithoutACopyNeedsMemory) {
  static Control* lower = nullptr;
  static Control* upper = nullptr;
  static int beeps = 0;
  lower = MakeWindow("Lower", 0, 0, 300, 200);
  upper = MakeWindow("Upper", 250, 210, 200, 150);
  OpenWindow(*lower);
  headless::Call([] {
    ASSERT_EQ(upper->Win.SavedUnder, nullptr);
    LeaveFree(100);
    beeps = headless::Beeps();
    Before = Snap();
  });
  Drag(448, 212, 388, 197);  // the top right corner, by (-60, -15): smaller, onto Lower
  headless::Call([] {
    EXPECT_EQ(Rect(*upper), (std::vector<int>{250, 210, 200, 150}));
    EXPECT_EQ(headless::Beeps(), beeps + 1);
    EXPECT_EQ(DifferingPixels(Snap(), Before), 0);
    LeaveFree(100000);
  });
  Drag(448, 212, 388, 197);  // with memory it goes through
  headless::Call([] {
    EXPECT_EQ(Rect(*upper), (std::vector<int>{250, 195, 140, 165}));
    EXPECT_NE(upper->Win.SavedUnder, nullptr);
  });
  EndLoop();
  RunEventLoop(*upper);
}

TEST_F(ToolkitEvents, RefusedRaiseByAPressIsDropped) {
  OpenWindow(*D.Alpha);
  headless::Call([] {
    LeaveFree(1000);
    Before = Snap();
  });
  headless::Click(60, 75);  // Alpha's button: the raise is refused, the press dropped
  headless::Call([] {
    EXPECT_EQ(TopWindow, D.Beta);
    EXPECT_FALSE(MemoryOk);
    EXPECT_EQ(DifferingPixels(Snap(), Before), 0);
  });
  EndLoop();
  const int beeps = headless::Beeps();
  RunEventLoop(*D.Beta);
  EXPECT_EQ(CountCalls(D.Press, false), 0);
  EXPECT_EQ(headless::Beeps(), beeps + 1);
}

// What the hook and the callbacks see of each event.
std::vector<int> Hooked;
int HitSeen[2] = {0, 0};  // EventButtons and whether HitControl was the label, in its Action

void HookEvent() { Hooked.push_back(EventCode); }
void SeeLabelPress(Control& c) {
  HitSeen[0] = EventButtons;
  HitSeen[1] = HitControl == &c;
  RecordAction(c);
}

TEST_F(ToolkitEvents, HookSeesEveryEventAndAPollGivesOneEvent) {
  Hooked.clear();
  EventHook = HookEvent;
  D.Note->Action = SeeLabelPress;
  headless::Idle(3);          // past the loop's first wait for released buttons
  headless::Move(630, 470);  // over no window: the hook only
  headless::Key('d', 32);
  // The pointer arrives on the label with the left button already down: one event, the press.
  headless::Call([] {
    platform::HostPointer(ScreenX(*D.Note, 5), ScreenY(*D.Note, 5));
    platform::HostButtons(headless::Left);
  });
  headless::Buttons(0);
  EndLoop();
  ExitRequested = true;  // left over from before: the loop clears it when it starts
  RunEventLoop(*D.Alpha);
  EventHook = NoHook;
  EXPECT_EQ(Hooked, (std::vector<int>{256, 'd', 1001, 1010, 2068}));
  for (const Called& c : Calls) {
    EXPECT_TRUE(c.Target == D.Note || (c.Target == D.Paint && !c.Other)) << c.Code;
  }
  EXPECT_EQ(CountCalls(D.Note, false, 1001), 1);
  EXPECT_EQ(CountCalls(D.Note, true), 2);
  EXPECT_EQ(HitSeen[0], headless::Left);
  EXPECT_EQ(HitSeen[1], 1);
}

TEST_F(ToolkitEvents, LoopWhoseWindowCannotOpenReturnsAtOnce) {
  OpenWindow(*D.Alpha);
  LeaveFree(100);
  headless::Click(60, 75);
  const int beeps = headless::Beeps();
  const std::size_t calls = Calls.size();
  RunEventLoop(*D.Beta);
  EXPECT_FALSE(MemoryOk);
  EXPECT_FALSE(D.Beta->Win.IsOpen);
  EXPECT_EQ(headless::Beeps(), beeps + 1);
  EXPECT_FALSE(headless::Finished());  // no input was read
  EXPECT_EQ(Calls.size(), calls);
}

TEST(ToolkitEventsWithoutMouse, KeysThePointerLeavesReachTheLoop) {
  Begin({.HasMouse = false});
  D = BuildDemo();
  pointer::MovePointer(60, 75);
  headless::Idle(3);           // past the loop's first wait for released buttons
  headless::KeyName("Enter");  // a click of the left button
  headless::Type("x");         // not the pointer's: the application's key
  headless::KeyName("Right");  // the pointer moves 8 pixels
  EndLoop();
  RunEventLoop(*D.Alpha);
  EXPECT_EQ(CountCalls(D.Press, false, 1001), 1);
  EXPECT_EQ(CountCalls(D.Press, true, 'x'), 1);
  EXPECT_EQ(CountCalls(D.Press, true, 256), 1);
  EXPECT_EQ(pointer::PointerX, 68);
}

}  // namespace
