// The one sentence of each refusal of the circuit, so that it reads the same in the log and
// on standard error.
#pragma once

#include <string>

#include "circuit/refusal.h"

namespace app {

// "Waveforms not computed: the time span must be greater than 0." and the like: the
// computation, the cause with what it names, and a full stop except after the transforms'.
std::string RefusalText(const circuit::Refusal& refusal);

// done, with the refusal's sentence put into text when it is false: for a computation that
// refuses through a circuit::Refusal, called where the caller's reason is a sentence.
bool Worded(bool done, const circuit::Refusal& refusal, std::string& text);

}  // namespace app
