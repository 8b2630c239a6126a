// The event loop: one integer event code per key, pointer move or button change, dispatched
// to the control or window under the pointer.
#pragma once

#include <cstdint>

#include "toolkit/control.h"

namespace toolkit {

// The event codes. A key gives its character code (1..255), an extended key ExtendedKey plus its
// scan code; a change of the buttons gives ButtonChange + 10 * before + after (the button bits
// of pointer.h), so LeftPress and RightPress are presses from no button down.
constexpr std::int16_t PointerMove = 256;  // the pointer moved with no button down
constexpr std::int16_t PointerDrag = 257;  // the pointer moved with a button down
constexpr std::int16_t ButtonChange = 1000;
constexpr std::int16_t LeftPress = ButtonChange + 1;
constexpr std::int16_t RightPress = ButtonChange + 2;
constexpr std::int16_t ExtendedKey = 2000;

extern std::int16_t EventCode;
extern std::int16_t EventButtons;
extern std::int16_t EventX, EventY;
extern Control* HitControl;

using HookProc = void (*)();
extern HookProc EventHook;
void NoHook();

// The first open window, from the top down, whose closed rectangle holds the screen point.
Control* WindowAt(int x, int y);
// The control of w whose closed rectangle holds the client point, when the point lies in the
// client area; the first in creation order wins where controls overlap, and hidden ones are
// passed over.
Control* ControlAt(Control& w, int x, int y);

void RunEventLoop(Control& window);

void ResetEvents();  // no event yet, no hook

}  // namespace toolkit
