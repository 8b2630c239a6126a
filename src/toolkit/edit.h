// In-place editing of a Field's text, and the commit that parses and range-tests it.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

extern bool InsertMode;
extern std::string PreviousText;

// A modal one-line editor at (x, y) of the current viewport; returns when Enter is pressed.
void EditLine(std::string& text, std::int16_t x, std::int16_t y, std::int16_t cursor,
              std::int16_t width);
// The left press on a Field: edit until the text is acceptable, store the value, redraw.
void EditField(Control& field);

void ResetEditor();  // overwrite mode, no previous text

}  // namespace toolkit
