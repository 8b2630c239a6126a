// The busy loop: steps counted, the input looked at on a clock, the progress bar, the stops.
#include "toolkit/busy.h"

#include "gfx/graph.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"
#include "toolkit/windows.h"

namespace toolkit {

namespace {

// Lets long work run step by step while it can still be stopped. StartBusy clears the state and
// takes over the quit handler, the caller then calls BusyStep after each step until it returns
// false or the work is done, and EndBusy gives the handler back. Stops are gathered as flags in
// the BusyLoop, by the quit handler or by a look at the input, and are reported at a look.
constexpr std::uint8_t EscKey = 27;

using Clock = std::chrono::steady_clock;

// The work running, which the quit handler stops; none between EndBusy and StartBusy.
BusyLoop* Running = nullptr;
platform::QuitHandler HandlerBefore = nullptr;

void StopOnQuit() {
  if (Running == nullptr) return;
  Running->Closed = 1;
}

bool Stopped(const BusyLoop& loop) {
  return loop.Escaped != 0 || loop.Pressed != 0 || loop.Closed != 0;
}

// The bar's screen rectangle is free of the open windows above the loop's window.
bool BarVisible(const BusyLoop& loop) {
  // The open check must come first: the walk down from TopWindow ends only on reaching this
  // window.
  const Control& window = *loop.Window;
  if (window.Win.IsOpen == 0) return false;
  const ScreenPoint at = ClientToScreen(window, loop.BarX, loop.BarY);
  for (const Control* w = TopWindow; w != &window; w = w->Win.Below) {
    if (w->Win.IsOpen != 0 && Overlaps(*w, WrapToInt16(at.x), WrapToInt16(at.y), loop.BarWidth,
                                       loop.BarHeight)) {
      return false;
    }
  }
  return true;
}

void DrawProgress(BusyLoop& loop) {
  // The right edge of the bevel lies at BarX + BarWidth, so a width of 101 leaves 100 pixels to
  // fill; 250 of 1000 steps then fill 25.
  const int inside = loop.BarWidth - 1;
  const int filled = static_cast<int>(static_cast<long double>(inside) *
                                      static_cast<long double>(loop.Done) /
                                      static_cast<long double>(loop.Total));
  // BarFilled stays unchanged while the bar is covered, so a later look tries again. Its start
  // value of -1 differs even from 0 filled pixels, which gets the empty bevel drawn.
  if (filled == loop.BarFilled || !BarVisible(loop)) return;
  gfx::StateSaver keep;
  UseClientArea(*loop.Window);
  if (loop.BarFilled < 0) {
    DrawBevel(loop.BarX, loop.BarY, loop.BarWidth, loop.BarHeight, true, true);
  }
  if (filled > 0) {
    SetAreaFill(EditTextColor);
    gfx::Bar(WrapToInt16(loop.BarX + 1), WrapToInt16(loop.BarY + 1),
             WrapToInt16(loop.BarX + filled), WrapToInt16(loop.BarY + loop.BarHeight - 1));
  }
  loop.BarFilled = filled;
}

void ClearProgress(const BusyLoop& loop) {
  if (loop.BarFilled < 0 || !BarVisible(loop)) return;
  gfx::StateSaver keep;
  UseClientArea(*loop.Window);
  SetAreaFill(FaceColor);
  gfx::Bar(loop.BarX, loop.BarY, WrapToInt16(loop.BarX + loop.BarWidth),
           WrapToInt16(loop.BarY + loop.BarHeight));
}

// The topmost open window at the screen point is the loop's window, and the point lies on its
// button.
bool OnStopButton(const BusyLoop& loop, int x, int y) {
  if (loop.StopButton == nullptr || WindowAt(x, y) != loop.Window) return false;
  const ScreenPoint at = ScreenToClient(*loop.Window, x, y);
  return ControlAt(*loop.Window, at.x, at.y) == loop.StopButton;
}

void LookAtInput(BusyLoop& loop) {
  // The bar is drawn before the arrow appears; otherwise hiding the arrow would put old pixels
  // back over it.
  DrawProgress(loop);
  pointer::ShowPointer();
  platform::PumpBriefly();
  platform::KeyStroke key{};
  while (platform::TakeBufferedKey(&key)) {
    if (key.Char == EscKey) loop.Escaped = 1;
  }
  if (!pointer::NoMouse) {
    const platform::MouseState mouse = platform::CurrentMouse();
    if (mouse.X != pointer::CursorX || mouse.Y != pointer::CursorY) {
      pointer::MovePointer(mouse.X, mouse.Y);
    }
    // Only a change from up to down counts, so holding the button and sliding onto the stop button
    // does nothing.
    if ((mouse.Buttons & 1) != 0 && (loop.Buttons & 1) == 0 &&
        OnStopButton(loop, mouse.X, mouse.Y)) {
      loop.Pressed = 1;
    }
    loop.Buttons = mouse.Buttons;
  }
  // The arrow is hidden between looks, so a step may draw without its pixels being overwritten by
  // the arrow's saved background.
  pointer::HidePointer();
  loop.NextLook = Clock::now() + BusyLookInterval;
}

}  // namespace

void StartBusy(BusyLoop& loop) {
  loop.Done = 0;
  loop.BarFilled = -1;
  // A button already held at the start is recorded here and so is not taken for a new press.
  loop.Buttons = platform::CurrentMouse().Buttons;
  loop.Escaped = 0;
  loop.Pressed = 0;
  loop.Closed = 0;
  loop.NextLook = Clock::now() + BusyLookInterval;
  Running = &loop;
  HandlerBefore = platform::SetQuitHandler(StopOnQuit);
}

bool BusyStep(BusyLoop& loop) {
  ++loop.Done;
  // The cheap count is tested first, which spares most steps the clock. With StepsPerLook at 50,
  // steps 50, 100 and so on read it, and a look follows only if the interval has passed.
  if (loop.Done % loop.StepsPerLook != 0 || Clock::now() < loop.NextLook) return true;
  LookAtInput(loop);
  return !Stopped(loop);
}

void EndBusy(BusyLoop& loop) {
  platform::SetQuitHandler(HandlerBefore);
  Running = nullptr;
  HandlerBefore = nullptr;
  ClearProgress(loop);
}

void FinishBusy(const BusyLoop& loop) {
  // EndBusy leaves the stop flags as they are, so they can still be read here.
  if (loop.Pressed != 0) WaitButtonsUp();
  if (loop.Closed != 0) ExitRequested = true;
}

void ResetBusy() {
  Running = nullptr;
  HandlerBefore = nullptr;
}

}  // namespace toolkit
