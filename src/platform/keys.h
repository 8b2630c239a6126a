// The PC keyboard's layout as the BIOS reports it: for each scan code the (character, scan code)
// pair of the key alone and with Shift, Ctrl or Alt, and the key names of scenarios. Both
// hosts turn their input into BIOS key strokes through these tables.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "platform/scancode.h"

namespace platform {

enum KeyModifier : std::uint8_t { PlainKey, ShiftKey, CtrlKey, AltKey };

// The key stroke of a scan code with a modifier; false when that combination gives none
// (the BIOS drops it), or for the shift and lock keys themselves.
bool KeyStrokeOf(std::uint8_t scan, KeyModifier modifier, KeyStroke* key);

// The key stroke that types a character on a US keyboard: its scan code, or scan code 0 for
// a Latin-1 character the keyboard has no key for.
KeyStroke KeyStrokeForChar(std::uint8_t character);

// A named key such as "Enter", "Esc", "Left", "PgDn", "F1", "Ctrl-R", "Alt-X", "Shift-Tab",
// "Ctrl-Left"; the name is matched ignoring case. False when the name is unknown.
bool KeyStrokeForName(const std::string& name, KeyStroke* key);

}  // namespace platform
