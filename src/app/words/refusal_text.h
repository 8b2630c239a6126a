// The one sentence of each refusal of the circuit, so that it reads the same in the log and
// on standard error.
#pragma once

#include <string>

#include "circuit/refusal.h"

namespace app {

// "Waveforms not computed: the time span must be greater than 0." and the like: the
// computation, the cause with what it names, and a full stop except after the transforms'.
std::string RefusalText(const circuit::Refusal& refusal);

}  // namespace app
