// The pointer: mouse driver or keyboard, the software arrow, and the key-waiting test.
#include "pointer/pointer.h"

#include <algorithm>

#include "gfx/graph.h"
#include "platform/pc.h"
#include "platform/scancode.h"

namespace pointer {

std::int16_t PointerX = 0, PointerY = 0;
std::uint16_t PointerButtons = 0;
bool NoMouse = true;
bool PointerShown = false;
bool KeyPending = false;
std::int16_t PointerStep = 8;
std::int16_t CursorX = 0, CursorY = 0;

namespace {

// The screen under the arrow while it is shown: an image block of a 10 x 10 rectangle.
void* PointerBackground = nullptr;
std::int32_t BackgroundSize = 0;

// The arrow, relative to its tip.
constexpr gfx::PointType PointerShape[7] = {{0, 0}, {9, 0}, {7, 2}, {9, 4},
                                            {4, 9}, {2, 7}, {0, 9}};

// Shift (either) or Caps Lock turns any button into the third and makes keyboard buttons stick.
constexpr std::uint8_t StickyBits = platform::RightShiftBit | platform::LeftShiftBit | platform::CapsLockBit;

std::int16_t Plus(std::int16_t a, int b) {
  int sum = a + b;
  return static_cast<std::int16_t>(sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum);
}

// The arrow is drawn on the whole screen, clipped, and leaves the caller's drawing state as it
// was (its fill style excepted).
void UseWholeScreen() { gfx::SetViewPort(0, 0, gfx::GetMaxX(), gfx::GetMaxY(), true); }

// The pointer's own block is taken like the toolkit's records: a shortage ends the program.
void AllocateBackground() {
  if (PointerBackground) platform::HeapFree(PointerBackground, BackgroundSize);
  BackgroundSize = gfx::ImageSize(0, 0, 9, 9);
  PointerBackground = platform::HeapAlloc(BackgroundSize);
  if (PointerBackground == nullptr) gfx::OutOfMemory();
}

void PollMouse() {
  platform::MouseState mouse = platform::MouseRead();
  PointerButtons = mouse.Buttons;
  if (PointerButtons != 0 && (platform::CurrentShiftFlags() & StickyBits) != 0) PointerButtons = 4;
  PointerX = mouse.X;
  PointerY = mouse.Y;
  if (PointerX != CursorX || PointerY != CursorY) MovePointer(PointerX, PointerY);
}

// One key of the keyboard pointer; false when the key is not the pointer's.
bool TakeKey(std::uint8_t scan) {
  switch (scan) {
    case platform::ScanLeft: MovePointer(Plus(CursorX, -PointerStep), CursorY); break;
    case platform::ScanRight: MovePointer(Plus(CursorX, PointerStep), CursorY); break;
    case platform::ScanUp: MovePointer(CursorX, Plus(CursorY, -PointerStep)); break;
    case platform::ScanDown: MovePointer(CursorX, Plus(CursorY, PointerStep)); break;
    case platform::ScanHome: PointerStep = 1; break;
    case platform::ScanPgDn: PointerStep = 8; break;
    case platform::ScanPgUp: PointerStep = 32; break;
    case platform::ScanEnter: PointerButtons ^= 1; break;
    case platform::ScanSpace: PointerButtons ^= 2; break;
    case platform::ScanEsc: PointerButtons ^= 4; break;
    default: return false;
  }
  return true;
}

// One poll takes in host input once, through the key test; with Scroll Lock on the pump alone
// keeps the flags current, so that a loop waiting for the buttons ends when the lock goes off.
void PollKeyboard() {
  std::uint8_t flags = platform::CurrentShiftFlags();
  if (flags & platform::ScrollLockBit) {
    platform::Pump();
    return;
  }
  if ((flags & StickyBits) == 0) PointerButtons = 0;
  if (KeyPending) platform::BiosReadKey();
  KeyPending = false;
  platform::KeyStroke key{};
  if (!platform::BiosKeyAvailable(&key)) return;
  KeyPending = !TakeKey(key.Scan);
  if (!KeyPending) platform::BiosReadKey();
}

}  // namespace

void StartPointer() {
  PointerButtons = 0;
  PointerX = static_cast<std::int16_t>(gfx::GetMaxX() >> 1);
  PointerY = static_cast<std::int16_t>(gfx::GetMaxY() >> 1);
  PointerShown = false;
  KeyPending = false;
  NoMouse = platform::MouseReset() == 0;
  if (!NoMouse) {
    platform::MouseSetRangeX(0, gfx::GetMaxX());
    platform::MouseSetRangeY(0, gfx::GetMaxY());
    platform::MouseSetMickeys(8, 16);
    platform::MouseSetPosition(static_cast<std::int16_t>(gfx::GetMaxX() / 2),
                               static_cast<std::int16_t>(gfx::GetMaxY() / 2));
  }
  AllocateBackground();
  CursorX = PointerX;
  CursorY = PointerY;
  PointerStep = 8;
}

void ShowPointer() {
  if (PointerShown) return;
  gfx::StateSaver keep;
  UseWholeScreen();
  // The block is cut at the right and bottom edges, so it never reaches off the screen.
  gfx::GetImage(CursorX, CursorY, std::min(Plus(CursorX, 9), gfx::GetMaxX()),
                std::min(Plus(CursorY, 9), gfx::GetMaxY()), PointerBackground);
  gfx::SetColor(15);
  gfx::SetFillStyle(gfx::SolidFill, 0);
  gfx::SetViewPort(CursorX, CursorY, gfx::GetMaxX(), gfx::GetMaxY(), true);
  gfx::FillPoly(7, PointerShape);
  PointerShown = true;
}

void HidePointer() {
  if (!PointerShown) return;
  gfx::StateSaver keep;
  UseWholeScreen();
  gfx::PutImage(CursorX, CursorY, PointerBackground, gfx::CopyPut);
  PointerShown = false;
}

void MovePointer(std::int16_t x, std::int16_t y) {
  bool shown = PointerShown;
  if (shown) HidePointer();
  x = std::clamp(x, std::int16_t{0}, gfx::GetMaxX());
  y = std::clamp(y, std::int16_t{0}, gfx::GetMaxY());
  CursorX = PointerX = x;
  CursorY = PointerY = y;
  if (!NoMouse) platform::MouseSetPosition(x, y);
  if (shown) ShowPointer();
}

void PollPointer() {
  if (NoMouse) PollKeyboard();
  else PollMouse();
}

bool KeyWaiting() {
  bool keyboardPointer =
      NoMouse && (platform::CurrentShiftFlags() & platform::ScrollLockBit) == 0 && PointerShown;
  bool result = keyboardPointer ? KeyPending : platform::KeyPressed();
  KeyPending = false;
  return result;
}

}  // namespace pointer
