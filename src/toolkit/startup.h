// Graphics start-up, and the one reset of the whole toolkit that it begins with.
#pragma once

#include <cstdint>

#include "toolkit/palette.h"
#include "toolkit/windows.h"

namespace toolkit {

// Starts graphics (a failed start ends the program with the device's message), the pointer and
// the palette for the screen's colour depth, after a reset of the whole toolkit; paints the
// desktop unless PreserveDesktop is set.
void StartGraphics(std::int16_t driver, std::int16_t mode);

// Every module of the toolkit back to its start state: records, palette, top window, drawing,
// windows, editor, menus, log pane, events and the busy loop. PreserveDesktop is left as it is
// set.
void ResetToolkit();

}  // namespace toolkit
