// The SDL host's module, loaded only when the window opens: a command that opens no window
// maps none of the libraries SDL pulls in.
#pragma once

#include "platform/sdl_host.h"

namespace sdlhost {

// Loads the module korvane-sdl.so from beside the running program (the build tree), else from
// ../lib/korvane/ beside it (an installed bin/korvane), and returns its entry table. A module
// that is missing or will not load is refused with one line on standard error naming the
// loader's reason, and null is returned.
const SdlHostEntry* LoadHost();

}  // namespace sdlhost
