// Making the application's records: a popup menu, a window that opens a given menu on a right
// press, and the Fields, buttons and Choices of its client area. Each window's file builds its
// own records with these: a control belongs to the window created last.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "toolkit/control.h"

namespace app {

using toolkit::Control;

// Adds the items, in order, to the record created last.
void AddItems(std::initializer_list<const char*> items);

// A popup menu without items: they are added right after it.
Control* NewMenu(const char* text, toolkit::ControlProc action);

Control* NewWindow(const char* text, std::int16_t x, std::int16_t y, std::int16_t width,
                   std::int16_t height, Control& popup);

Control* NewField(const char* label, std::int16_t x, std::int16_t y, toolkit::FieldType type);
Control* NewRealField(const char* label, std::int16_t y, std::int16_t displayWidth,
                      long double value);
// An integer Field of at least 1.
Control* NewIntegerField(const char* label, std::int16_t y, std::int16_t value);
Control* NewTextField(const char* label, std::int16_t y, const char* value);
Control* NewButton(const char* text, std::int16_t x, std::int16_t y, toolkit::ControlProc action);
Control* NewOneOfChoice(const char* label, std::int16_t x, std::int16_t y,
                        std::initializer_list<const char*> items, std::int16_t selection);

}  // namespace app
