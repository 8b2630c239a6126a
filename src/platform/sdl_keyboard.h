// The SDL host's keyboard: key presses and the text they type become the PC's key strokes.
#pragma once

#include <SDL.h>

namespace sdlhost {

// Hands the shift and lock keys' state to the platform when it changed.
void TakeShiftFlags();
// A key went down: a Ctrl or Alt combination is delivered at once, any other key waits for the
// text it may type. True for a press of Alt+Enter (not its repeat): it asks the window for
// fullscreen and is no key stroke.
bool KeyDown(const SDL_KeyboardEvent& e);
// The text a key typed, in UTF-8.
void TextInput(const char* text);
// The waiting key typed no text: it is delivered now, or was taken by the input method.
void ResolvePending();

}  // namespace sdlhost
