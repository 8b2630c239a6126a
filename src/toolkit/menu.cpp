// Popup menus with submenus, shown at the pointer over a saved piece of screen. Each shown
// menu runs its own modal loop; the chosen menu's action runs once, after the whole tree closed.
#include "toolkit/menu.h"

#include <algorithm>
#include <cstdint>

#include "gfx/graph.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/draw.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"
#include "toolkit/windows.h"

namespace toolkit {

// The two pointers tie nested ShowPopup calls together: RootMenu tells the outermost call from
// those for submenus, and a non-null ChosenMenu ends each TrackMenu loop in turn. ChosenMenu stays
// set after the tree has closed, until the next popup clears it.
Control* RootMenu = nullptr;
Control* ChosenMenu = nullptr;

void ResetMenus() {
  RootMenu = nullptr;
  ChosenMenu = nullptr;
}

namespace {

constexpr std::int16_t MinMenuWidth = 12;
constexpr std::int16_t MinMenuHeight = 20;
constexpr std::int16_t MarkColumn = 16;  // room for the ">" marks of submenus

bool HasSubmenus(const Control& menu) {
  for (int i = 1; i <= menu.List.ItemCount; ++i) {
    if (menu.List.Submenus[i] != nullptr) return true;
  }
  return false;
}

// Items count from 1. A null item or an index out of range gives one shared empty string, which is
// static so that the returned reference stays valid.
const std::string& ItemText(const Control& menu, int i) {
  static const std::string none;
  const std::string* text = i >= 1 && i <= menu.List.ItemCount ? menu.List.Items[i] : nullptr;
  return text != nullptr ? *text : none;
}

Control* SubmenuOf(const Control& menu, int i) {
  return i >= 1 && i <= menu.List.ItemCount ? menu.List.Submenus[i] : nullptr;
}

std::int16_t MenuWidth(const Control& menu) {
  std::size_t longest = menu.Text.size();
  for (int i = 1; i <= menu.List.ItemCount; ++i) {
    longest = std::max(longest, ItemText(menu, i).size());
  }
  return WrapToInt16(CharCell * static_cast<int>(longest) + 4 +
                     (HasSubmenus(menu) ? MarkColumn : 0));
}

std::int16_t MenuHeight(const Control& menu) {
  return WrapToInt16(CharCell * menu.List.ItemCount + 16);
}

// Item 1 starts CharCell + 7 below the menu's top, leaving room for the title and the rule under
// it. ItemUnderPointer inverts this formula, so the two must change together.
std::int16_t ItemRow(std::int16_t y, int i) { return WrapToInt16(y + CharCell * i + 7); }

void DrawItem(const Control& menu, std::int16_t x, std::int16_t y, int i, bool highlighted) {
  gfx::SetColor(highlighted ? DefaultFillColor : DefaultTextColor);
  gfx::OutTextXY(WrapToInt16(x + 3), ItemRow(y, i), ItemText(menu, i));
}

void DrawMenu(const Control& menu, std::int16_t x, std::int16_t y, std::int16_t w,
              std::int16_t h) {
  DrawBevel(x, y, w, h, false, true);
  DrawBevel(WrapToInt16(x + 3), WrapToInt16(y + 11), WrapToInt16(w - 6), 2, false, true);
  gfx::SetColor(menu.TextColor);
  gfx::OutTextXY(WrapToInt16(x + 3), WrapToInt16(y + 3), menu.Text);
  for (int i = 1; i <= menu.List.ItemCount; ++i) {
    DrawItem(menu, x, y, i, i == menu.List.Selection);
    if (menu.List.Submenus[i] != nullptr) {
      gfx::SetColor(DefaultTextColor);
      gfx::OutTextXY(WrapToInt16(x + w - 8), ItemRow(y, i), ">");
    }
  }
}

// The item row under the pointer, or 0 when the pointer is not on one.
int ItemUnderPointer(const Control& menu, std::int16_t x, std::int16_t y, std::int16_t w) {
  if (!(x < pointer::PointerX && pointer::PointerX < x + w)) return 0;
  // For y = 100, item 2 is drawn at 107 + 2 * CharCell; that row and the CharCell - 1 rows after
  // it divide back to 2. Rows above the first item give 0 or less.
  const int i = (pointer::PointerY - y - 7) / CharCell;
  return (i < 1 || i > menu.List.ItemCount) ? 0 : i;
}

void FollowPointer(Control& menu, std::int16_t x, std::int16_t y, std::int16_t w) {
  const int i = ItemUnderPointer(menu, x, y, w);
  // Off the items the last selection stays, so a press there still acts on the highlighted item.
  if (i == 0 || i == menu.List.Selection) return;
  pointer::HidePointer();
  if (menu.List.Selection != 0) DrawItem(menu, x, y, menu.List.Selection, false);
  menu.List.Selection = WrapToInt16(i);
  DrawItem(menu, x, y, i, true);
  pointer::ShowPointer();
}

// The modal loop of a shown menu; ends when it is cancelled or an item has been chosen here or
// in a submenu.
void TrackMenu(Control& menu, std::int16_t x, std::int16_t y, std::int16_t w) {
  bool cancelled = false;
  while (!cancelled && ChosenMenu == nullptr) {
    pointer::PollPointer();
    FollowPointer(menu, x, y, w);
    const std::uint16_t buttons = pointer::PointerButtons;
    if (buttons == 0) continue;
    const int selection = menu.List.Selection;
    if (buttons > 2) {
      cancelled = true;
    } else if (buttons == 1 && selection != 0) {
      // Only the menu is recorded here; which item was chosen is read from its List.Selection.
      ChosenMenu = &menu;
    } else if (buttons == 2 && SubmenuOf(menu, selection) != nullptr) {
      // The nested call runs its own loop and returns with its menu taken off the screen. A choice
      // there leaves ChosenMenu set and ends this loop too; a cancel there closes only the
      // submenu.
      ShowPopup(*SubmenuOf(menu, selection));
      pointer::ShowPointer();
    }
    // Without this wait one press would be acted on again at the next poll, here or in the parent
    // menu.
    WaitButtonsUp();
  }
}

}  // namespace

void ShowPopup(Control& menu) {
  if (menu.Kind != PopupMenu) return;
  ChosenMenu = nullptr;
  if (RootMenu == nullptr) RootMenu = &menu;
  pointer::ShowPointer();
  WaitButtonsUp();

  gfx::StateSaver keep;
  UseFullScreen();

  // Read after the buttons are up, so the menu opens where the pointer is then. ClampToScreen
  // moves it back when it would run over the edge: with a GetMaxX of 639, x = 600 and w = 100 give
  // x = 539.
  std::int16_t x = pointer::PointerX;
  std::int16_t y = pointer::PointerY;
  std::int16_t w = MenuWidth(menu);
  std::int16_t h = MenuHeight(menu);
  ClampToScreen(x, y, w, h, MinMenuWidth, MinMenuHeight);

  const std::int32_t size = StripSetSize(x, y, WrapToInt16(x + w), WrapToInt16(y + h));
  // Checked first because NewStripSet treats a failed allocation as the program's out-of-memory
  // stop.
  if (platform::MaxAvail() - MemoryReserve < size) {
    MemoryBeep();
    // A root left set here would make the next popup count as a submenu, and its action would not
    // run.
    if (RootMenu == &menu) RootMenu = nullptr;
  } else {
    StripSet* under = NewStripSet(w, h);
    // The pointer is hidden before the grab so that its image is not saved with the background and
    // put back later.
    pointer::HidePointer();
    GrabStrips(x, y, WrapToInt16(x + w), WrapToInt16(y + h), *under);
    DrawMenu(menu, x, y, w, h);
    pointer::ShowPointer();
    TrackMenu(menu, x, y, w);
    pointer::HidePointer();
    PutStrips(x, y, *under, gfx::CopyPut);
    FreeStripSet(under);
    if (RootMenu == &menu) {
      // Cleared before the callback, so that an action may open a new popup as a root of its own.
      RootMenu = nullptr;
      if (ChosenMenu != nullptr) RunCallback(ChosenMenu->Action, *ChosenMenu);
    }
  }
}

}  // namespace toolkit
