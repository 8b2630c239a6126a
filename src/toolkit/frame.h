// The window on top and the frame every callback runs in: the top window's client view with the
// pointer hidden, and the drawing state put back afterwards. The window ring (windows.h) is
// the only writer of TopWindow; drawing reads it because canvases and log panes are laid out
// in the top window.
#pragma once

#include "toolkit/control.h"

namespace toolkit {

extern Control* TopWindow;  // none while no window is open; TopWindow->Win.Above is the bottom

void UseTopClientView();
// Runs a callback unless it is NoAction.
void RunCallback(ControlProc callback, Control& control);
// Polls the pointer until no button is held: the end of every press.
void WaitButtonsUp();

void ResetFrame();  // no window on top

}  // namespace toolkit
