// The event loop and its dispatch by pointer position to controls, windows and menus.
#include "toolkit/events.h"

#include "gfx/graph.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/draw.h"
#include "toolkit/edit.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"
#include "toolkit/logpane.h"
#include "toolkit/menu.h"
#include "toolkit/windows.h"

namespace toolkit {

// Turns keyboard and pointer input into one code at a time and acts on it. The loop reads a code,
// runs the hook, then finds the window and control under the pointer; keys take the same route, so
// they go where the pointer is. The event globals carry the state between these steps: the
// coordinates are first relative to the client area and, once a control is hit, to that control. A
// press that hits no control raises, moves, resizes or closes the window, or shows its popup.
std::int16_t EventCode = 0;
std::int16_t EventButtons = 0;
std::int16_t EventX = 0, EventY = 0;
Control* HitControl = nullptr;
HookProc EventHook = NoHook;

// The loop calls EventHook without a null test, so this empty function stands for "no hook".
void NoHook() {}

namespace {

using pointer::PointerButtons;
using pointer::PointerX;
using pointer::PointerY;

// Pressing the left button from none gives 1000 + 10 * 0 + 1 = 1001, which is LeftPress; letting
// it go gives 1000 + 10 * 1 + 0 = 1010.
std::int16_t ButtonEvent(int before, int after) {
  return WrapToInt16(ButtonChange + 10 * before + after);
}

// Waits by polling. Waiting keys are taken before the pointer is looked at, and a button change
// wins over a movement found by the same poll, so that movement gets no event of its own.
void ReadEvent() {
  EventCode = -1;
  while (EventCode < 0) {
    if (pointer::KeyWaiting()) {
      const std::uint8_t key = platform::ReadKey();
      // A zero byte announces an extended key, whose scan code must be fetched by a second read.
      EventCode = key == 0 ? WrapToInt16(ExtendedKey + platform::ReadKey()) : key;
      continue;
    }
    const std::int16_t x = PointerX;
    const std::int16_t y = PointerY;
    const std::uint16_t buttons = PointerButtons;
    pointer::PollPointer();
    if (PointerButtons != buttons) {
      EventCode = ButtonEvent(buttons, PointerButtons);
    } else if (PointerX != x || PointerY != y) {
      EventCode = PointerButtons == 0 ? PointerMove : PointerDrag;
    }
  }
}

// Both far edges count as inside, so a Width of 10 covers 11 pixel columns.
bool Holds(const Control& r, int x, int y) {
  return r.X <= x && x <= r.X + r.Width && r.Y <= y && y <= r.Y + r.Height;
}

}  // namespace

// The windows form a ring through Below, so the walk ends when it is back at TopWindow, not at a
// null link.
Control* WindowAt(int x, int y) {
  if (TopWindow == nullptr) return nullptr;
  Control* w = TopWindow;
  do {
    if (w->Win.IsOpen && Holds(*w, x, y)) return w;
    w = w->Win.Below;
  } while (w != TopWindow);
  return nullptr;
}

Control* ControlAt(Control& w, int x, int y) {
  if (x < 0 || x > ClientWidth(w) || y < 0 || y > ClientHeight(w)) return nullptr;
  for (Control* c = w.Next; c != nullptr; c = c->Next) {
    if (c->Hidden == 0 && Holds(*c, x, y)) return c;
  }
  return nullptr;
}

namespace {

// Only the top window's controls are hit.
Control* ControlUnderPointer(Control& w) {
  return &w == TopWindow ? ControlAt(w, EventX, EventY) : nullptr;
}

// A press on a Choice: the item under the pointer is found from the text lengths; a press on
// the label changes nothing.
void PressChoice(Control& c) {
  // Walks the right ends of the items. With a two-letter label x starts at 16 + 4 = 20; a
  // three-letter first item ends at 20 + 24 + 5 = 49, so a press at 45 picks item 1 and one at 50
  // goes on to item 2. A press beyond the last item picks the last.
  int x = TextPixels(c.Text) + 4;
  if (EventX <= x || c.List.ItemCount <= 0) return;
  int item = 0;
  do {
    ++item;
    const std::string* text = c.List.Items[item];
    x += (text != nullptr ? TextPixels(*text) : 0) + 5;
  } while (x < EventX && item < c.List.ItemCount && item < MaxItems);
  if (c.List.OneOf) {
    c.List.Selection = WrapToInt16(item);
  } else {
    // Several items may be on at once, one bit each, and the XOR flips only the pressed one.
    c.List.Selection =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(c.List.Selection) ^ ItemBit(item));
  }
  DrawControl(c, false);
}

// Stays pressed until the buttons are up; the caller runs the Action only after that. The pointer
// is visible during the wait but hidden around both drawings.
void PressButton(Control& c) {
  DrawControl(c, true);
  pointer::ShowPointer();
  WaitButtonsUp();
  pointer::HidePointer();
  DrawControl(c, false);
}

void DispatchToControl(Control& w, Control& c) {
  UseClientArea(w);
  // From here on the coordinates count from the control's own corner, as PressChoice, ScrollClick
  // and the callbacks receive them.
  EventX = WrapToInt16(EventX - c.X);
  EventY = WrapToInt16(EventY - c.Y);
  if (EventCode == LeftPress) {
    pointer::HidePointer();
    switch (c.Kind) {
      case Button: PressButton(c); break;
      case Field: EditField(c); break;
      case Choice: PressChoice(c); break;
      case LogPane:
        if (EventX > c.Width - 11) ScrollClick(c, EventX, EventY);
        break;
      case Label:
      case Canvas:
      case Window:
      case PopupMenu: break;
    }
    // A canvas's Action paints it; its presses go to OtherAction like any other event.
    if (c.Kind != Canvas) {
      RunCallback(c.Action, c);
      return;
    }
  }
  if (EventCode == RightPress && c.Popup != nullptr) {
    ShowPopup(*c.Popup);
  } else {
    RunCallback(c.OtherAction, c);
  }
}

// ---- Moving and resizing ----------------------------------------------------------------------

struct Frame {
  std::int16_t x, y, w, h;
};

struct Edges {
  bool left, top, right, bottom;
};

bool InBorderBand(const Control& w) {
  return PointerX < w.X + WindowBorder || PointerY < w.Y + WindowBorder ||
         PointerX > w.X + w.Width - WindowBorder || PointerY > w.Y + w.Height - WindowBorder;
}

// The 10-pixel reach is wider than the border, which makes corners easier to catch: a press 3
// pixels from the left and 8 from the top moves both edges.
Edges EdgesNearPointer(const Control& w) {
  return {PointerX - w.X < 10, PointerY - w.Y < 10, w.X + w.Width - PointerX < 10,
          w.Y + w.Height - PointerY < 10};
}

void DrawOutline(const Frame& f) {
  gfx::Rectangle(f.x, f.y, WrapToInt16(f.x + f.w), WrapToInt16(f.y + f.h));
}

// Follows the pointer with an XOR outline until the buttons are released.
Frame DragOutline(const Control& w, bool resize, const Edges& edges) {
  // Drawing the same outline twice in XOR mode erases it, so each step draws the old frame,
  // changes it and draws the new one, and the last call removes it. Minimum sizes are not applied
  // here.
  Frame f{w.X, w.Y, w.Width, w.Height};
  DrawOutline(f);
  while (PointerButtons != 0) {
    const std::int16_t px = PointerX;
    const std::int16_t py = PointerY;
    pointer::PollPointer();
    const int dx = PointerX - px;
    const int dy = PointerY - py;
    if (dx == 0 && dy == 0) continue;
    DrawOutline(f);
    if (!resize) {
      f.x = WrapToInt16(f.x + dx);
      f.y = WrapToInt16(f.y + dy);
    } else {
      if (edges.right) f.w = WrapToInt16(f.w + dx);
      if (edges.bottom) f.h = WrapToInt16(f.h + dy);
      // Moving the left edge by dx also takes dx from the width, so the right edge stays put; the
      // top edge works likewise.
      if (edges.left) {
        f.x = WrapToInt16(f.x + dx);
        f.w = WrapToInt16(f.w - dx);
      }
      if (edges.top) {
        f.y = WrapToInt16(f.y + dy);
        f.h = WrapToInt16(f.h - dy);
      }
    }
    DrawOutline(f);
  }
  DrawOutline(f);
  return f;
}

// Tells whether memory allows the change, going by NeedSaveUnder, which must already be set for
// the new place.
bool MayLay(const Control& w, bool resize, std::int32_t newSize) {
  const std::int32_t free = platform::MaxAvail();
  const bool base = free - MemoryReserve >= newSize;
  // A resize may reuse the room of the old copy, when there is one to free.
  if (resize) {
    return !NeedSaveUnder || base || (w.Win.SavedUnder != nullptr && newSize <= w.Win.SaveSize);
  }
  // A move needs a copy of the window and, for a window without one, a new background.
  return base && (w.Win.SavedUnder != nullptr || !NeedSaveUnder ||
                  newSize + MemoryReserve <= free / 2);
}

// The order matters: the window's image is grabbed while it is still on screen, the old background
// is put back, the new background is saved, and only then is the image drawn. Saving later would
// store the window itself as its background.
void MoveWindowTo(Control& w, const Frame& f) {
  const std::int16_t x0 = w.X;
  const std::int16_t y0 = w.Y;
  StripSet* spare = nullptr;
  if (NeedSaveUnder && w.Win.SavedUnder == nullptr) spare = NewStripSet(w.Width, w.Height);
  StripSet* image = GrabWindowArea(w);
  RestoreUnder(w, !NeedSaveUnder);
  w.X = f.x;
  w.Y = f.y;
  w.Width = f.w;
  w.Height = f.h;
  if (NeedSaveUnder) {
    if (w.Win.SavedUnder == nullptr) w.Win.SavedUnder = spare;
    GrabStrips(w.X, w.Y, WrapToInt16(w.X + w.Width), WrapToInt16(w.Y + w.Height),
               *w.Win.SavedUnder);
  }
  PutStrips(f.x, f.y, *image, gfx::CopyPut);
  ViewRecord& v = w.Win.ClientView;
  const int dx = f.x - x0;
  const int dy = f.y - y0;
  v = {WrapToInt16(v.x1 + dx), WrapToInt16(v.y1 + dy), WrapToInt16(v.x2 + dx),
       WrapToInt16(v.y2 + dy), v.Clip};
  FreeStripSet(image);
}

// The old background must go back while the record still holds the old frame. The window is then
// drawn anew, since an image of the old size would not fit.
void ResizeTo(Control& w, const Frame& f, std::int32_t newSize) {
  RestoreUnder(w, true);
  w.X = f.x;
  w.Y = f.y;
  w.Width = f.w;
  w.Height = f.h;
  w.Win.SaveSize = newSize;
  SaveUnder(w);
  DrawControl(w, false);
}

// A left press on the top window outside its controls: the border band of a resizable window
// resizes it, anything else moves it.
void MoveOrResize(Control& w) {
  const bool resize = w.Win.Resizable && InBorderBand(w);
  const Edges edges = EdgesNearPointer(w);
  UseFullScreen();
  Frame f{};
  {
    gfx::StateSaver outline;  // the outline's colour and XOR mode last as long as the drag
    gfx::SetColor(DefaultFillColor);
    gfx::SetWriteMode(gfx::XORPut);
    pointer::HidePointer();
    f = DragOutline(w, resize, edges);
  }
  // A press without a net drag ends here, before anything is measured or redrawn.
  if (f.x == w.X && f.y == w.Y && f.w == w.Width && f.h == w.Height) return;

  ClampToScreen(f.x, f.y, f.w, f.h, w.Win.MinWidth, w.Win.MinHeight);
  NeedSaveUnder = OverlapsBelow(w, f.x, f.y, f.w, f.h);
  const std::int32_t newSize =
      StripSetSize(f.x, f.y, WrapToInt16(f.x + f.w), WrapToInt16(f.y + f.h));
  MemoryOk = MayLay(w, resize, newSize);
  // On refusal the window's record has not been touched, so it stays where it was.
  if (!MemoryOk) {
    MemoryBeep();
    return;
  }
  if (resize) {
    ResizeTo(w, f, newSize);
  } else {
    MoveWindowTo(w, f);
  }
}

// A press from no button down on a window's free area, title bar or border.
bool PressWindow(Control& w) {
  if (&w != TopWindow) {
    OpenWindow(w);
    return MemoryOk;  // the press that raised the window acts on it too
  }
  if (EventCode == RightPress && w.Popup != nullptr) {
    ShowPopup(*w.Popup);
  } else if (EventCode > RightPress && w.Win.Closable) {
    // Waiting first uses up the release, so it does not arrive as an event for whatever lies below
    // the closed window.
    WaitButtonsUp();
    CloseWindow(w);
  } else if (EventCode == LeftPress) {
    MoveOrResize(w);
  }
  return false;
}

// Goes round again only after a press has raised a window. That window is then on top, so its
// controls can be hit, and PressWindow returns false for a top window, which ends the loop.
void Dispatch() {
  for (;;) {
    Control* w = WindowAt(PointerX, PointerY);
    // With no window under the pointer, EventX, EventY and HitControl keep the values of an
    // earlier event.
    if (w == nullptr) return;
    const ScreenPoint at = ScreenToClient(*w, PointerX, PointerY);
    EventX = WrapToInt16(at.x);
    EventY = WrapToInt16(at.y);
    HitControl = ControlUnderPointer(*w);
    if (HitControl != nullptr) {
      DispatchToControl(*w, *HitControl);
      return;
    }
    // Only codes 1000 to 1009, changes from no button down, act on the window; releases, keys and
    // movements go to its OtherAction.
    if (EventCode < ButtonChange || EventCode >= ButtonChange + 10) {
      RunCallback(w->OtherAction, *w);
      return;
    }
    if (!PressWindow(*w)) return;
  }
}

}  // namespace

void RunEventLoop(Control& window) {
  OpenWindow(window);
  if (!MemoryOk) return;
  WaitButtonsUp();
  ExitRequested = false;
  for (;;) {
    pointer::ShowPointer();
    ReadEvent();
    EventButtons = static_cast<std::int16_t>(PointerButtons);
    // The hook runs before the lookup: EventCode and EventButtons are new, but the coordinates and
    // HitControl are not yet updated. A code the hook changes is the one dispatched.
    EventHook();
    Dispatch();
    if (ExitRequested) return;
  }
}

void ResetEvents() {
  EventCode = 0;
  EventButtons = 0;
  EventX = 0;
  EventY = 0;
  HitControl = nullptr;
  EventHook = NoHook;
}

}  // namespace toolkit
