// The SDL host's scale: where the 640 x 480 screen stands in a window's output, and the pixels
// of one in the other. Pure arithmetic, without SDL.
#pragma once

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

}  // namespace sdlhost
