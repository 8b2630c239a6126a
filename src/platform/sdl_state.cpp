// The SDL host's one state block, at the floor below every file of the host that uses it.
#include "platform/sdl_state.h"

namespace sdlhost {

SdlState Sdl;

}  // namespace sdlhost
