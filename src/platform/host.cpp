// The installed host: the one record of callbacks the services and the video memory call.
// Only InstallHost (pc.cpp) sets it, after the video memory below it.
#include "platform/host.h"

namespace platform {

Host TheHost;

}  // namespace platform
