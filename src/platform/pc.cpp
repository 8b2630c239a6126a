// The emulated PC services.
#include "platform/host.h"

namespace platform {
const Host* InstalledHost = nullptr;
}  // namespace platform
