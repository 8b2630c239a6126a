// Popup menus opened by a right press in the event loop: placement, choosing, submenus,
// cancelling, the memory refusal and the kept selection.
#include "toolkit/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/menu.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace toolkit;

struct Choice {
  Control* Menu;
  int Selection;
  Control* OpenAtAction;       // RootMenu while the action runs
  std::uint8_t CornerAtAction;  // the pixel at (150, 150), where the tests open their root
};
std::vector<Choice> Chosen;
void NoteChoice(Control& menu) {
  Chosen.push_back({&menu, menu.List.Selection, RootMenu, headless::Pixel(150, 150)});
}

// The scenario chose once: this item of this menu.
void ExpectChosen(const Control* menu, int selection) {
  ASSERT_EQ(Chosen.size(), 1u);
  EXPECT_EQ(Chosen[0].Menu, menu);
  EXPECT_EQ(Chosen[0].Selection, selection);
}

// Menus at (x, y): item i owns rows y + 8i + 7 .. y + 8i + 14.
int ItemY(int menuY, int i) { return menuY + CharCell * i + 10; }

// A press and release of the buttons where the pointer is.
void Press(std::uint16_t buttons) {
  headless::Buttons(buttons);
  headless::Buttons(0);
}

Control* CaseRoot = nullptr;  // the root of the case now running, for scenario steps

struct Menu : ::testing::Test {
  Control* Win = nullptr;
  Control* Root = nullptr;  // "Options": four items, the second with a submenu
  Control* Sub = nullptr;   // "Sub": "Alpha", "Beta"

  void SetUp() override { Build(headless::Options()); }

  void Build(const headless::Options& options) {
    support::Begin(options);
    Chosen.clear();
    Sub = CreateControl(PopupMenu);
    Sub->Text = "Sub";
    AddItem("Alpha");
    AddItem("Beta");
    Sub->Action = NoteChoice;
    Root = CreateControl(PopupMenu);
    Root->Text = "Options";
    AddItem("First");
    AddItem("Second");
    AddItem("Third");
    AddItem("Fourth");
    Root->List.Submenus[2] = Sub;
    Root->Action = NoteChoice;
    Win = support::MakeWindow("Menus", 100, 100, 539, 379);
    Win->Popup = Root;
  }

  // Ends the scenario given so far and runs it in the window's event loop.
  void RunScenario() {
    support::EndLoop();
    RunEventLoop(*Win);
  }
};

// The root is 8 * 7 + 4 + 16 = 76 wide (the ">" column) and 8 * 4 + 16 = 48 high.
constexpr int RootWidth = 76;
constexpr int RootHeight = 48;

std::uint64_t UnderMenu = 0;
void KeepUnderEdgeMenu() { UnderMenu = support::Checksum(563, 431, 639, 479); }
void CheckEdgeMenuShown() {
  EXPECT_EQ(RootMenu != nullptr, true);
  // Moved left and up so that its right and bottom edges are the screen's.
  EXPECT_EQ(headless::Pixel(639 - RootWidth, 479 - RootHeight), LightColor);
  EXPECT_EQ(headless::Pixel(639, 479), DarkColor);
  EXPECT_EQ(headless::Pixel(639 - RootWidth - 1, 479 - RootHeight), FaceColor);
}
void CheckEdgeMenuGone() { EXPECT_EQ(support::Checksum(563, 431, 639, 479), UnderMenu); }

TEST_F(Menu, NearTheEdgesMovedOnScreenAndChosenOutside) {
  headless::Move(300, 300);
  headless::Call(KeepUnderEdgeMenu);
  headless::Click(630, 470, headless::Right);
  headless::Move(570, ItemY(431, 3));  // highlight "Third"
  headless::Call(CheckEdgeMenuShown);
  headless::Move(200, 200);            // far outside: the highlight stays
  Press(headless::Left);
  headless::Move(300, 300);
  headless::Call(CheckEdgeMenuGone);
  RunScenario();
  ExpectChosen(Root, 3);
  EXPECT_EQ(RootMenu, nullptr);
}

void CheckBothOpen() {
  EXPECT_NE(RootMenu, nullptr);
  EXPECT_EQ(headless::Pixel(150, 150), LightColor);  // the root's corner
  // "Sub" at the pointer: 8 * 5 + 4 wide, 8 * 2 + 16 high.
  EXPECT_EQ(headless::Pixel(160, ItemY(150, 2)), LightColor);
  EXPECT_EQ(headless::Pixel(204, 208), DarkColor);
}
void ScreenshotSubmenu() {
  support::Shot("menu_with_submenu");
}

TEST_F(Menu, SubmenuChosenRunsItsActionOnceAfterAllClosed) {
  headless::Click(150, 150, headless::Right);
  headless::Move(160, ItemY(150, 2));
  Press(headless::Right);  // opens "Sub" at the pointer
  headless::Move(170, ItemY(ItemY(150, 2), 2));  // "Beta"
  headless::Call(CheckBothOpen);
  headless::Call(ScreenshotSubmenu);
  Press(headless::Left);
  RunScenario();
  ASSERT_NO_FATAL_FAILURE(ExpectChosen(Sub, 2));
  EXPECT_EQ(Chosen[0].OpenAtAction, nullptr);  // the action ran after both menus closed
  EXPECT_EQ(Chosen[0].CornerAtAction, FaceColor);
  EXPECT_EQ(Root->List.Selection, 2);
  EXPECT_EQ(RootMenu, nullptr);
  EXPECT_EQ(headless::Pixel(150, 150), FaceColor);  // both menus' screens are back
  EXPECT_EQ(headless::Pixel(160, ItemY(150, 2)), FaceColor);
}

int SubCornerX = 0, SubCornerY = 0;  // bottom right of the submenu that was open
void CheckOnlyRootOpen() {
  EXPECT_NE(RootMenu, nullptr);
  EXPECT_EQ(headless::Pixel(150, 150), LightColor);
  EXPECT_EQ(headless::Pixel(SubCornerX, SubCornerY), FaceColor);
}

TEST_F(Menu, CancelledSubmenuLeavesTheParentOpen) {
  SubCornerX = 160 + 44;
  SubCornerY = ItemY(150, 2) + 32;
  headless::Click(150, 150, headless::Right);
  headless::Move(160, ItemY(150, 2));
  headless::Click(160, ItemY(150, 2), headless::Right);
  Press(headless::Left | headless::Right);  // both buttons: cancel
  headless::Call(CheckOnlyRootOpen);
  headless::Move(160, ItemY(150, 4));
  Press(headless::Left);
  RunScenario();
  ExpectChosen(Root, 4);
}

TEST_F(Menu, CancelRunsNoAction) {
  struct Cancel {
    std::uint16_t Buttons;
    std::uint8_t Shift;  // a left press with Shift or Caps Lock is the third button
  };
  const Cancel cancels[] = {
      {headless::Middle, 0},
      {headless::Left | headless::Right, 0},
      {headless::Left, platform::LeftShiftBit},
      {headless::Left, platform::CapsLockBit},
  };
  for (const Cancel& cancel : cancels) {
    SCOPED_TRACE(testing::Message() << cancel.Buttons << " shift " << int{cancel.Shift});
    Build(headless::Options());
    headless::Click(150, 150, headless::Right);
    headless::Move(160, ItemY(150, 3));
    headless::Shift(cancel.Shift);
    Press(cancel.Buttons);
    headless::Shift(0);
    RunScenario();
    EXPECT_TRUE(Chosen.empty());
    EXPECT_EQ(RootMenu, nullptr);
    EXPECT_EQ(Root->List.Selection, 3);  // the highlight is kept even so
  }
}

int BeepsBefore = 0;
void LeaveLittleMemory() {
  BeepsBefore = headless::Beeps();
  const std::int32_t used = platform::StandardHeapBudget - platform::MaxAvail();
  headless::SetHeapBudget(used + MemoryReserve + 100);
}
void RestoreMemory() { headless::SetHeapBudget(platform::StandardHeapBudget); }
void CheckRefused() {
  EXPECT_EQ(headless::Beeps(), BeepsBefore + 1);
  EXPECT_FALSE(MemoryOk);
  EXPECT_EQ(RootMenu, nullptr);
  EXPECT_EQ(headless::Pixel(150 + RootWidth, 150 + RootHeight), FaceColor);  // nothing drawn
}
void CheckSubmenuRefused() {
  EXPECT_EQ(headless::Beeps(), BeepsBefore + 1);
  EXPECT_NE(RootMenu, nullptr);
  EXPECT_EQ(headless::Pixel(150, 150), LightColor);  // the parent is still shown
}

TEST_F(Menu, RefusedForMemory) {
  // The root cannot save the screen under it: a beep and no menu.
  headless::Move(150, 150);
  headless::Call(LeaveLittleMemory);
  headless::Click(150, 150, headless::Right);
  headless::Call(CheckRefused);
  headless::Call(RestoreMemory);
  // The submenu cannot: the parent stays open and a later choice in it still counts.
  headless::Click(150, 150, headless::Right);
  headless::Move(160, ItemY(150, 2));
  headless::Call(LeaveLittleMemory);
  headless::Click(160, ItemY(150, 2), headless::Right);
  headless::Call(CheckSubmenuRefused);
  headless::Call(RestoreMemory);
  headless::Move(160, ItemY(150, 1));
  Press(headless::Left);
  RunScenario();
  ExpectChosen(Root, 1);
}

TEST_F(Menu, LastSelectionIsKeptAndChosenAgain) {
  headless::Click(150, 150, headless::Right);
  headless::Move(160, ItemY(150, 3));
  Press(headless::Left);
  // Opened again with the pointer on its corner, not on an item: a left press at once
  // chooses the item chosen last time.
  headless::Click(150, 150, headless::Right);
  Press(headless::Left);
  RunScenario();
  ASSERT_EQ(Chosen.size(), 2u);
  EXPECT_EQ(Chosen[1].Menu, Root);
  EXPECT_EQ(Chosen[1].Selection, 3);
}

// Where the pointer highlights which item of the root at (150, 150), 76 wide: item i owns
// rows 150 + 8i + 7 .. 150 + 8i + 14 strictly between columns 150 and 226; elsewhere the last
// highlight stays.
struct Spot {
  int X, Y, Selection;
};
const Spot Spots[] = {
    {150, 181, 0},  // the menu's left column is not inside
    {151, 181, 3},  // the top row of item 3
    {151, 180, 2},  // the row above it belongs to item 2
    {225, 188, 3},  // the right column inside, the bottom row of item 3
    {225, 189, 4},
    {226, 173, 4},  // the right edge column is not inside
    {151, 197, 4},  // below the last item
    {151, 164, 4},  // the rule under the title
    {151, 165, 1},
    {151, 150, 1},  // the title row
    {151, 143, 1},  // above the menu: -14 / 8 truncates to -1
};
std::vector<int> SelectionsSeen;
void NoteSelection() { SelectionsSeen.push_back(CaseRoot->List.Selection); }

int ColourIn(int x1, int y1, int x2, int y2, int colour) {
  return support::CountColour(x1, y1, x2, y2, colour);
}
// With item 4 highlighted: its text in DefaultFillColor, item 3 again in DefaultTextColor,
// the title in the menu's own colour, the ">" of item 2 in DefaultTextColor.
void CheckHighlightColours() {
  EXPECT_GT(ColourIn(153, 189, 200, 196, DefaultFillColor), 0);
  EXPECT_EQ(ColourIn(153, 189, 200, 196, DefaultTextColor), 0);
  EXPECT_GT(ColourIn(153, 181, 192, 188, DefaultTextColor), 0);
  EXPECT_EQ(ColourIn(153, 181, 192, 188, DefaultFillColor), 0);
  EXPECT_GT(ColourIn(153, 153, 208, 160, 4), 0);
  EXPECT_GT(ColourIn(218, 173, 225, 180, DefaultTextColor), 0);
}

TEST_F(Menu, HighlightFollowsTheItemRows) {
  CaseRoot = Root;
  Root->TextColor = 4;
  SelectionsSeen.clear();
  headless::Click(150, 150, headless::Right);
  for (const Spot& spot : Spots) {
    headless::Move(spot.X, spot.Y);
    headless::Call(NoteSelection);
    if (spot.Selection == 4 && spot.X == 225) headless::Call(CheckHighlightColours);
  }
  Press(headless::Middle);
  RunScenario();
  std::vector<int> expected;
  for (const Spot& spot : Spots) expected.push_back(spot.Selection);
  EXPECT_EQ(SelectionsSeen, expected);
  EXPECT_TRUE(Chosen.empty());
}

TEST_F(Menu, TwentyItemsAllReachable) {
  Control* long_menu = CreateControl(PopupMenu);
  for (int i = 1; i <= 20; ++i) AddItem("Item " + std::to_string(i));
  long_menu->Action = NoteChoice;
  Win->Popup = long_menu;
  headless::Click(150, 150, headless::Right);
  headless::Move(160, ItemY(150, 20));
  Press(headless::Left);
  RunScenario();
  ASSERT_EQ(Chosen.size(), 1u);
  EXPECT_EQ(Chosen[0].Selection, 20);
}

// Without a mouse the arrow keys move the pointer 8 pixels, one item; Space is the right
// button, Enter the left one and Esc the third. Each key is given time to be taken before the
// next, as a user's keys are.
void PressKey(const char* name) {
  headless::KeyName(name);
  headless::Idle(3);
}

TEST_F(Menu, KeyboardPointerCancelsOnlyTheSubmenu) {
  headless::Options options;
  options.HasMouse = false;
  Build(options);
  SubCornerX = 158 + 44;
  SubCornerY = 174 + 32;
  pointer::MovePointer(150, 150);
  headless::Idle(3);
  PressKey("Space");  // opens the root at (150, 150)
  PressKey("Right");
  for (int i = 0; i < 3; ++i) PressKey("Down");  // (158, 174): "Second"
  PressKey("Space");  // opens "Sub" there
  PressKey("Esc");    // closes it only
  headless::Call(CheckOnlyRootOpen);
  PressKey("Down");   // "Third"
  PressKey("Enter");
  RunScenario();
  ExpectChosen(Root, 3);
}

Control* EmptyMenu = nullptr;
void CheckEmptyMenuOpen() {
  EXPECT_EQ(RootMenu, EmptyMenu);
  EXPECT_EQ(headless::Pixel(150, 150), LightColor);
  EXPECT_EQ(headless::Pixel(150 + 36, 150 + 20), DarkColor);  // 8 * 4 + 4 wide, 20 high
}

TEST_F(Menu, EmptyMenuCanOnlyBeCancelled) {
  EmptyMenu = CreateControl(PopupMenu);
  EmptyMenu->Text = "None";
  EmptyMenu->Action = NoteChoice;
  Win->Popup = EmptyMenu;
  headless::Click(150, 150, headless::Right);
  headless::Move(155, 170);
  Press(headless::Left);  // nothing to choose
  headless::Call(CheckEmptyMenuOpen);
  Press(headless::Middle);
  RunScenario();
  EXPECT_TRUE(Chosen.empty());
  EXPECT_EQ(RootMenu, nullptr);
}

// The width is 8 characters of the longest text + 4, and 16 more for a ">" column; the height
// 8 a line + 16; both no less than 12 by 20.
TEST_F(Menu, SizesWithTheirMinimum) {
  struct Case {
    const char* Name;
    const char* Title;
    std::vector<std::string> Items;
    bool Submenu;  // the first item opens Sub
    int Width, Height;
  };
  const Case cases[] = {
      {"no title and no items: the minimum", "", {}, false, 12, 20},
      {"an item longer than the title", "T", {"Long item"}, false, 76, 24},
      {"a submenu widens by 16", "", {"ab", "c"}, true, 36, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(headless::Options());
    Control* menu = CreateControl(PopupMenu);
    menu->Text = c.Title;
    for (const std::string& item : c.Items) AddItem(item);
    if (c.Submenu) menu->List.Submenus[1] = Sub;
    Win->Popup = menu;
    static int right = 0, bottom = 0;
    right = 150 + c.Width;
    bottom = 150 + c.Height;
    headless::Click(150, 150, headless::Right);
    headless::Call([] {
      EXPECT_EQ(headless::Pixel(150, 150), LightColor);
      EXPECT_EQ(headless::Pixel(right, bottom), DarkColor);
      EXPECT_EQ(headless::Pixel(right + 1, bottom), FaceColor);
      EXPECT_EQ(headless::Pixel(right, bottom + 1), FaceColor);
    });
    Press(headless::Middle);
    RunScenario();
    EXPECT_TRUE(Chosen.empty());
  }
}

// A right press on an item that has no submenu does nothing: the menu stays open for a choice.
TEST_F(Menu, RightPressWithoutSubmenuKeepsTheMenu) {
  headless::Click(150, 150, headless::Right);
  headless::Move(160, ItemY(150, 1));
  Press(headless::Right);
  headless::Call([] {
    EXPECT_NE(RootMenu, nullptr);
    EXPECT_EQ(headless::Pixel(150, 150), LightColor);
  });
  Press(headless::Left);
  RunScenario();
  ASSERT_EQ(Chosen.size(), 1u);
  EXPECT_EQ(Chosen[0].Selection, 1);
}

// The menu draws on the whole screen and gives the caller its viewport back.
TEST_F(Menu, CallersViewportKept) {
  headless::Move(150, 150);  // taken by the wait for the buttons: the menu opens there
  headless::Move(160, ItemY(150, 4));
  Press(headless::Left);
  gfx::SetViewPort(10, 20, 300, 400, true);
  ShowPopup(*Root);
  EXPECT_TRUE(headless::Finished());
  ASSERT_EQ(Chosen.size(), 1u);
  EXPECT_EQ(Chosen[0].Selection, 4);
  gfx::ViewPortType view;
  gfx::GetViewSettings(view);
  EXPECT_EQ(view.x1, 10);
  EXPECT_EQ(view.y1, 20);
  EXPECT_EQ(view.x2, 300);
  EXPECT_EQ(view.y2, 400);
  EXPECT_TRUE(view.Clip);
}

}  // namespace
