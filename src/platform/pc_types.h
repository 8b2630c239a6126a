// What the emulated PC and its host both speak of: the display adapter and the clock's date.
#pragma once

#include <cstdint>

namespace platform {

// The display adapter the "hardware" has; the graphics device detects it. The SDL host is a
// 16-colour VGA; the headless host may pretend to be a 4- or 2-colour adapter, or none.
enum Adapter : std::uint8_t { NoAdapter, Vga16, FourColour, TwoColour };

// A date and time of the clock.
struct DateTime {
  int Year, Month, Day, Hour, Minute, Second;
};

}  // namespace platform
