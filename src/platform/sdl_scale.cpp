// The SDL host's scale.
#include "platform/sdl_scale.h"

#include <algorithm>

#include "platform/pc.h"

namespace sdlhost {

using platform::VideoMemory;

DrawRect DrawRectFor(int outputWidth, int outputHeight) {
  // A 1920 x 1080 output gives min(3, 2) = 2. An output smaller than the screen gives 0, raised to
  // 1 because OutputToScreen divides by the scale.
  int scale = std::max(1, std::min(outputWidth / VideoMemory::Width, outputHeight / VideoMemory::Height));
  // At 1920 x 1080 the margins are 320 and 60; a negative margin becomes 0.
  return {std::max(0, (outputWidth - VideoMemory::Width * scale) / 2),
          std::max(0, (outputHeight - VideoMemory::Height * scale) / 2), scale};
}

int WindowScaleFor(int desktopWidth, int desktopHeight) { return DrawRectFor(desktopWidth, desktopHeight).Scale; }

void OutputToScreen(const DrawRect& rect, int outputX, int outputY, int* x, int* y) {
  int sx = outputX - rect.X, sy = outputY - rect.Y;
  // Floor division, so that the margin left of the screen maps to column 0, not beyond.
  sx = sx < 0 ? -1 : sx / rect.Scale;
  sy = sy < 0 ? -1 : sy / rect.Scale;
  *x = std::clamp(sx, 0, VideoMemory::Width - 1);
  *y = std::clamp(sy, 0, VideoMemory::Height - 1);
}

// For a position on the screen OutputToScreen undoes this: with X 320 and scale 2, column 10 gives
// 341, and 21 / 2 is 10 again.
void ScreenToOutput(const DrawRect& rect, int x, int y, int* outputX, int* outputY) {
  *outputX = rect.X + x * rect.Scale + rect.Scale / 2;
  *outputY = rect.Y + y * rect.Scale + rect.Scale / 2;
}

}  // namespace sdlhost
