// The SDL host's window: opened with graphics mode, the frames it shows and fullscreen.
#pragma once

#include <SDL.h>

namespace sdlhost {

// Opens the window when graphics mode starts, shows it again, or hides it when it ends.
void ModeChanged();
void DestroyWindow();

// Shows the video memory, unless the last frame was less than a display refresh ago: then the
// frame stays dirty for the next poll.
void Present();
Uint64 MsUntilNextFrame();

// Alt+Enter: fullscreen at the display's size, or back to the window it was.
void ToggleFullscreen();

// The window's size in pixels, which pointer positions in points are scaled to.
void OutputSize(int* w, int* h);

}  // namespace sdlhost
