// The SDL2 host: a window showing the video memory at an integer scale, the keyboard and mouse
// of the desktop, and the speaker through the sound card. Its scale and its scan codes, which
// the tests check, come with it.
#pragma once

#include <cstdint>

#include "platform/sdl_scale.h"
#include "platform/sdl_scancodes.h"

namespace sdlhost {

// Whether a video driver that shows nothing (SDL's offscreen and dummy drivers) will do.
// Only tests of the host itself take one; a program without a screen runs on the headless host.
enum DisplayNeed : std::uint8_t { VisibleDisplay, AnyDisplay };

// Installs the SDL host and catches the quit signals (host.h). Without a display that shows
// something the host reports no display adapter, so that the graphics start fails with its
// message, and says on standard error what is missing; without a sound device it stays silent.
// When the X connection is lost the program ends at once with a message and exit code 1.
void Start(DisplayNeed need = VisibleDisplay);

// The host as the program reaches it in the module korvane-sdl.so, which alone links SDL: one
// table under one unmangled name, so that one dlsym finds every entry.
struct SdlHostEntry {
  void (*Start)(DisplayNeed need);
};

}  // namespace sdlhost

extern "C" const sdlhost::SdlHostEntry KorvaneSdlHost;
