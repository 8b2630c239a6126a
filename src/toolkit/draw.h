// Drawing of windows and controls from their records, in a flat 3D style built from bevels.
#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/geometry.h"

namespace toolkit {

extern bool DrawingWindow;  // true while the children of a window are drawn with it

// The one place where the toolkit's behaviour goes round. Drawing a log pane shows its page
// through the log pane's writer (logpane.h installs it here), and that writer raises the pane's
// window when it is not on top, which draws the window and so the pane again. The round ends
// after one turn: a window is linked on top before it is drawn, so the writer, called while the
// window draws its pane, finds the pane on top and raises nothing. Until the log pane installs
// its writer, a pane shows no text.
extern ControlProc ShowPaneText;

void DrawBevel(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, bool sunken,
               bool filled);
void DrawTitleBar(const Control& window);
void DrawControl(Control& control, bool pressed = false);

void ResetDrawing();

}  // namespace toolkit
