// The SDL host's scan codes as the tests see them, without SDL: the keyboard's table read by
// the SDL scan code.
#pragma once

#include <cstdint>

namespace sdlhost {

// The SDL scan code (a USB usage) to the PC's scan code; 0 for keys the PC has not.
std::uint8_t PcScanCode(int sdlScancode);

}  // namespace sdlhost
