// Drawing of windows and controls from their records, in a flat 3D style built from bevels.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/control.h"
#include "toolkit/geometry.h"

namespace toolkit {

extern bool DrawingWindow;  // true while the children of a window are drawn with it

void DrawBevel(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, bool sunken,
               bool filled);
void DrawTitleBar(const Control& window);
void DrawControl(Control& control, bool pressed = false);

}  // namespace toolkit
