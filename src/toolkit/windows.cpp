// The ring of open windows and the screen saved under them, in strips of 60 rows.
#include "toolkit/windows.h"

#include <cstring>

#include "gfx/graph.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/draw.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"

namespace toolkit {

bool MemoryOk = true;
bool NeedSaveUnder = false;
bool ExitRequested = false;
bool PreserveDesktop = false;

void ResetWindows() {
  MemoryOk = true;
  NeedSaveUnder = false;
  ExitRequested = false;
}

namespace {

// A window over another keeps a copy of the screen under it; one over bare desktop keeps none
// and the desktop pattern is painted again where it leaves. Copies are charged against the
// heap budget, and the reserve checks made before each one keep them within it, so a refusal
// here is the program's out-of-memory stop.
void* TakeBlock(std::int32_t bytes) {
  void* block = platform::HeapAlloc(bytes);
  if (block == nullptr) gfx::OutOfMemory();
  return block;
}

// The set and its n + 1 block references are one heap block.
std::int32_t SetRecordBytes(std::int16_t fullStrips) {
  return static_cast<std::int32_t>(sizeof(StripSet) +
                                   sizeof(void*) * static_cast<std::size_t>(fullStrips + 1));
}

std::uint16_t BlockBytes(const StripSet& set, int i) {
  return i == set.FullStrips ? set.LastStripBytes : set.StripBytes;
}

std::int16_t Right(const Control& w) { return WrapToInt16(w.X + w.Width); }
std::int16_t Bottom(const Control& w) { return WrapToInt16(w.Y + w.Height); }

Control& BottomWindow() { return *TopWindow->Win.Above; }

void Unlink(Control& w) {
  w.Win.Below->Win.Above = w.Win.Above;
  w.Win.Above->Win.Below = w.Win.Below;
}

// Links w between the bottom window and the top one and makes it the top.
void LinkOnTop(Control& w) {
  w.Win.Above = TopWindow->Win.Above;
  TopWindow->Win.Above->Win.Below = &w;
  TopWindow->Win.Above = &w;
  w.Win.Below = TopWindow;
  TopWindow = &w;
}

void PlacePointerHome(const Control& w) {
  const Control* home = w.Win.PointerHome;
  if (home == nullptr) return;
  if (home == &w) {
    pointer::MovePointer(WrapToInt16(w.X + w.Width / 2), WrapToInt16(w.Y + 11));
  } else {
    const ScreenPoint p = ClientToScreen(w, home->X + home->Width / 2, home->Y + 6);
    pointer::MovePointer(WrapToInt16(p.x), WrapToInt16(p.y));
  }
}

}  // namespace

// ---- Strip sets -------------------------------------------------------------------------------

std::int32_t StripSetSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const int n = (y2 - y1) / StripHeight;
  const std::int32_t s = gfx::ImageSize(x1, y1, x2, WrapToInt16(y1 + StripHeight - 1));
  const std::int32_t r = gfx::ImageSize(x1, y1, x2, WrapToInt16(y1 + (y2 - y1) % StripHeight));
  return n * (s + 4) + r + 10;
}

StripSet* NewStripSet(std::int16_t width, std::int16_t height) {
  const std::int16_t n = WrapToInt16(height / StripHeight);
  auto* set = static_cast<StripSet*>(TakeBlock(SetRecordBytes(n)));
  set->FullStrips = n;
  set->Strips = reinterpret_cast<void**>(set + 1);
  set->StripBytes = gfx::ImageSize(0, 1, width, StripHeight);
  for (int i = 0; i < n; ++i) set->Strips[i] = TakeBlock(set->StripBytes);
  set->LastStripBytes = gfx::ImageSize(0, 0, width, WrapToInt16(height % StripHeight));
  set->Strips[n] = TakeBlock(set->LastStripBytes);
  return set;
}

void FreeStripSet(StripSet* set) {
  if (set == nullptr) return;
  const int n = set->FullStrips;
  platform::HeapFree(set->Strips[n], set->LastStripBytes);
  for (int i = n - 1; i >= 0; --i) platform::HeapFree(set->Strips[i], set->StripBytes);
  platform::HeapFree(set, SetRecordBytes(set->FullStrips));
}

void GrabStrips(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, StripSet& set) {
  int top = y1;
  int bottom = y1 + StripHeight - 1;
  for (int i = 0; i <= set.FullStrips; ++i) {
    if (bottom > y2) bottom = y2;
    gfx::GetImage(x1, WrapToInt16(top), x2, WrapToInt16(bottom), set.Strips[i]);
    top = bottom + 1;
    bottom = top + StripHeight - 1;
  }
}

void PutStrips(std::int16_t x, std::int16_t y, const StripSet& set, std::int16_t mode) {
  for (int i = 0; i <= set.FullStrips; ++i) {
    gfx::PutImage(x, WrapToInt16(y + StripHeight * i), set.Strips[i], mode);
  }
}

void CopyStrips(const StripSet& source, StripSet& target) {
  for (int i = 0; i <= source.FullStrips; ++i) {
    std::memcpy(target.Strips[i], source.Strips[i], BlockBytes(source, i));
  }
}

// ---- Geometry ---------------------------------------------------------------------------------

void ClampToScreen(std::int16_t& x, std::int16_t& y, std::int16_t& w, std::int16_t& h,
                   std::int16_t minWidth, std::int16_t minHeight) {
  const std::int16_t maxX = gfx::GetMaxX();
  const std::int16_t maxY = gfx::GetMaxY();
  if (w < minWidth) {
    w = minWidth;
  } else if (w > maxX) {
    w = maxX;
  }
  if (h < minHeight) {
    h = minHeight;
  } else if (h > maxY) {
    h = maxY;
  }
  if (x < 0) {
    x = 0;
  } else if (x + w > maxX) {
    x = WrapToInt16(maxX - w);
  }
  if (y < 0) {
    y = 0;
  } else if (y + h > maxY) {
    y = WrapToInt16(maxY - h);
  }
}

bool Overlaps(const Control& c, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  const bool acrossX = c.X >= x ? x + w >= c.X : c.X + c.Width >= x;
  if (!acrossX) return false;
  return c.Y >= y ? y + h >= c.Y : c.Y + c.Height >= y;
}

bool OverlapsBelow(const Control& w, std::int16_t x, std::int16_t y, std::int16_t width,
                   std::int16_t height) {
  if (PreserveDesktop) return true;
  if (TopWindow == nullptr) return false;
  const Control* c = &w;
  for (;;) {
    if (c == &BottomWindow()) return false;
    c = c->Win.Below;
    if (Overlaps(*c, x, y, width, height)) return true;
  }
}

// ---- Viewports and the beep -------------------------------------------------------------------

void MemoryBeep() {
  platform::Sound(1000);
  platform::Delay(10);
  platform::NoSound();
  MemoryOk = false;
}

// ---- Saved backgrounds ------------------------------------------------------------------------

StripSet* GrabWindowArea(const Control& w) {
  StripSet* set = NewStripSet(w.Width, w.Height);
  GrabStrips(w.X, w.Y, Right(w), Bottom(w), *set);
  return set;
}

void SaveUnder(Control& w) {
  if (!NeedSaveUnder) return;
  gfx::StateSaver keep;
  UseFullScreen();
  w.Win.SavedUnder = GrabWindowArea(w);
}

void RestoreUnder(Control& w, bool release) {
  gfx::StateSaver keep;
  UseFullScreen();
  if (w.Win.SavedUnder == nullptr) {
    gfx::SetFillStyle(DesktopPattern, DesktopColor);
    gfx::Bar(w.X, w.Y, Right(w), Bottom(w));
    return;
  }
  PutStrips(w.X, w.Y, *w.Win.SavedUnder, gfx::CopyPut);
  if (release) {
    FreeStripSet(w.Win.SavedUnder);
    w.Win.SavedUnder = nullptr;
  }
}

void SwapWithScreen(Control& w, bool grab, bool reuse) {
  StripSet* scratch = nullptr;
  if (grab) {
    gfx::StateSaver keep;
    UseFullScreen();
    scratch = GrabWindowArea(w);
  }
  RestoreUnder(w, !grab);
  if (reuse) {
    CopyStrips(*scratch, *w.Win.SavedUnder);
    FreeStripSet(scratch);
  } else {
    w.Win.SavedUnder = scratch;
  }
}

namespace {

// Marks the windows above w that overlap it (Covered) and tells whether any does.
bool MarkWindowsOver(const Control& w) {
  bool any = false;
  for (Control* c = TopWindow; c != &w; c = c->Win.Below) {
    c->Win.Covered = Overlaps(*c, w.X, w.Y, w.Width, w.Height) ? 1 : 0;
    if (c->Win.Covered) any = true;
  }
  return any;
}

// Whether the covered windows from the top down to last can be lifted off: each lift takes a
// copy of its window, and those without a saved background keep theirs.
bool RoomToLift(const Control& last) {
  std::int32_t need = MemoryReserve;
  for (const Control* c = TopWindow;; c = c->Win.Below) {
    if (c->Win.Covered && c->Win.SavedUnder == nullptr) need += c->Win.SaveSize;
    if (c == &last) break;
  }
  for (const Control* c = TopWindow;; c = c->Win.Below) {
    if (c->Win.Covered && platform::MaxAvail() - need <= c->Win.SaveSize) return false;
    if (c == &last) break;
  }
  return true;
}

// Lifts the covered windows off, top first, down to last: each keeps its own image and the
// screen shows what lay under it.
void LiftCovered(const Control& last) {
  for (Control* c = TopWindow;; c = c->Win.Below) {
    if (c->Win.Covered) SwapWithScreen(*c, true, c->Win.SavedUnder != nullptr);
    if (c == &last) break;
  }
}

// Lays the lifted windows back, bottom first, from first up to last in the ring's order; one
// that lies over another window keeps the screen under it again.
void LayBackCovered(Control& first, const Control& last) {
  for (Control* c = &first;; c = c->Win.Above) {
    if (c->Win.Covered) {
      NeedSaveUnder = OverlapsBelow(*c, c->X, c->Y, c->Width, c->Height);
      SwapWithScreen(*c, NeedSaveUnder, NeedSaveUnder);
    }
    if (c == &last) break;
  }
}

// Drawing lays canvases and log panes out in the top window, and a pane shows its text only
// in the top window (draw.h): so w stands as TopWindow while it draws, the ring's links as
// they are. Its drawing callbacks must therefore not open, raise or close a window, nor write
// to a log pane of another window.
void DrawStandingOnTop(Control& w) {
  Control* const top = TopWindow;
  TopWindow = &w;
  DrawControl(w, false);
  TopWindow = top;
}

}  // namespace

// ---- Opening, raising, closing ----------------------------------------------------------------

void OpenWindow(Control& w) {
  MemoryOk = true;
  const bool ringWasEmpty = TopWindow == nullptr;
  if (ringWasEmpty) {
    TopWindow = &w;
    w.Win.Above = &w;
    w.Win.Below = &w;
  }
  if (w.Win.IsOpen) {
    if (&w != TopWindow) {
      RaiseWindow(w);
      if (MemoryOk) UseTopClientView();
    }
    return;
  }
  // Linked from above the top window only, so that OverlapsBelow can walk down from it.
  w.Win.Above = TopWindow->Win.Above;
  w.Win.Below = TopWindow;
  ClampToScreen(w.X, w.Y, w.Width, w.Height, w.Win.MinWidth, w.Win.MinHeight);
  w.Win.SaveSize = StripSetSize(w.X, w.Y, Right(w), Bottom(w));
  NeedSaveUnder = OverlapsBelow(w, w.X, w.Y, w.Width, w.Height);
  if (NeedSaveUnder && platform::MaxAvail() - MemoryReserve < w.Win.SaveSize) {
    MemoryBeep();
    // A refused first window must not stay in the ring as its only, closed, member.
    if (ringWasEmpty) TopWindow = nullptr;
    return;
  }
  LinkOnTop(w);
  SaveUnder(w);
  w.Win.IsOpen = 1;
  DrawControl(w, false);
  UseTopClientView();
  PlacePointerHome(w);
}

void RaiseWindow(Control& w) {
  MemoryOk = true;
  UseFullScreen();
  pointer::HidePointer();
  w.Win.Covered = MarkWindowsOver(w) ? 1 : 0;
  if (!RoomToLift(w)) {
    MemoryBeep();
    return;
  }
  LiftCovered(w);
  Control* const above = w.Win.Above;
  Unlink(w);
  LinkOnTop(w);
  LayBackCovered(*above, w);
}

void RedrawInPlace(Control& w) {
  if (!w.Win.IsOpen) return;
  MemoryOk = true;
  UseFullScreen();
  pointer::HidePointer();
  if (&w == TopWindow || !MarkWindowsOver(w)) {
    DrawStandingOnTop(w);
  } else {
    Control& lowestOver = *w.Win.Above;
    if (!RoomToLift(lowestOver)) {
      MemoryBeep();
      return;
    }
    LiftCovered(lowestOver);
    DrawStandingOnTop(w);
    LayBackCovered(lowestOver, *TopWindow);
  }
  UseTopClientView();
}

void RedrawOnTop(Control& w) {
  const bool wasOpen = w.Win.IsOpen;
  OpenWindow(w);
  if (wasOpen && MemoryOk) RedrawInPlace(w);
}

void CloseWindow(Control& w) {
  if (!w.Win.IsOpen) return;
  OpenWindow(w);
  if (!MemoryOk) return;
  UseFullScreen();
  pointer::HidePointer();
  RestoreUnder(w, true);
  w.Win.IsOpen = 0;
  if (w.Win.Below != &w) {
    TopWindow = w.Win.Below;
    UseTopClientView();
    Unlink(w);
  } else {
    ExitRequested = true;
    TopWindow = nullptr;
  }
  RunCallback(w.Action, w);
}

}  // namespace toolkit
