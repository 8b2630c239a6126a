// The circuit of a values file, as every command that computes from one reads it.
#pragma once

#include <string>

#include "circuit/values.h"

namespace app {

// The ten values of the file (checked to be regular and readable before it is opened, each
// value within the range of a double) and the given Vp; false with the error line's text.
bool ReadCircuitFile(const std::string& name, long double vp, circuit::CircuitParameters& p,
                     std::string& error);

}  // namespace app
