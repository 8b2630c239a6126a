// The event loop: one integer event code per key, pointer move or button change, dispatched
// to the control or window under the pointer.
#pragma once

#include <cstdint>

#include "toolkit/control.h"

namespace toolkit {

extern std::int16_t EventCode;
extern std::int16_t EventButtons;
extern std::int16_t EventX, EventY;
extern Control* HitControl;

using HookProc = void (*)();
extern HookProc EventHook;
void NoHook();

void RunEventLoop(Control& window);

void ResetEvents();  // no event yet, no hook

}  // namespace toolkit
