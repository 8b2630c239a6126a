// The SDL2 host: a window showing the video memory at an integer scale, the keyboard and mouse
// of the desktop, and the speaker through the sound card.
#pragma once

#include <cstdint>

namespace sdlhost {

// Where the 640 x 480 screen is drawn inside a window's output area.
struct DrawRect {
  int X, Y;   // top-left corner in output pixels
  int Scale;  // output pixels per screen pixel, at least 1
};

// The largest integer scale that fits the output, centred (aspect kept; at scale 1 an output
// smaller than the screen shows its top-left part).
DrawRect DrawRectFor(int outputWidth, int outputHeight);
// The window scale at start: the largest multiple of 640 x 480 that fits the usable desktop.
int WindowScaleFor(int desktopWidth, int desktopHeight);
// Output pixel to screen pixel (clamped to the screen) and screen pixel to the output pixel
// at the centre of its block.
void OutputToScreen(const DrawRect& rect, int outputX, int outputY, int* x, int* y);
void ScreenToOutput(const DrawRect& rect, int x, int y, int* outputX, int* outputY);

// Whether a video driver that shows nothing (SDL's offscreen and dummy drivers) will do.
// Only tests of the host itself take one; a program without a screen runs on the headless host.
enum DisplayNeed : std::uint8_t { VisibleDisplay, AnyDisplay };

// Installs the SDL host and catches the quit signals (host.h). Without a display that shows
// something the host reports no display adapter, so that the graphics start fails with its
// message, and says on standard error what is missing; without a sound device it stays silent.
// When the X connection is lost the program ends at once with a message and exit code 1.
void Start(DisplayNeed need = VisibleDisplay);

// The SDL scan code (a USB usage) to the PC's scan code; 0 for keys the PC has not.
std::uint8_t PcScanCode(int sdlScancode);

}  // namespace sdlhost
