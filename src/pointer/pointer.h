// One pointer from the mouse driver or, without one, from the keyboard, drawn as a software
// arrow that is saved and restored over the screen; and the key-waiting test of the event loop.
#pragma once

#include <cstdint>

namespace pointer {

extern std::int16_t PointerX, PointerY;  // screen pixels
extern std::uint16_t PointerButtons;     // 1 left, 2 right, 4 third (or any with Shift/Caps)
extern bool NoMouse;
extern bool PointerShown;
extern bool KeyPending;  // keyboard-pointer mode left a key of the application's in the buffer
extern std::int16_t PointerStep;       // 1, 8 or 32 pixels per arrow key
extern std::int16_t CursorX, CursorY;  // where the arrow's tip is drawn

void StartPointer();
void ShowPointer();
void HidePointer();
void MovePointer(std::int16_t x, std::int16_t y);
void PollPointer();
bool KeyWaiting();

}  // namespace pointer
