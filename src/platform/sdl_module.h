// The SDL host's module, loaded only when the window opens: a command that opens no window
// maps none of the libraries SDL pulls in.
#pragma once

#include "platform/sdl_host.h"

namespace sdlhost {

// The module's file name, and where it is looked for from the running program's folder: beside
// it (the build tree), then where an installed bin/korvane finds it.
inline constexpr char ModuleName[] = "korvane-sdl.so";
inline constexpr const char* ModuleFolders[] = {"/", "/../lib/korvane/"};

// Loads the module and returns its entry table. A module that is missing or will not load is
// refused with one line on standard error naming the loader's reason, and null is returned.
const SdlHostEntry* LoadHost();

}  // namespace sdlhost
