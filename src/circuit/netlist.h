// The circuit as a SPICE netlist that runs in the common circuit simulators.
#pragma once

#include <string>
#include <vector>

#include "circuit/values.h"

namespace circuit {

// The lines of the SPICE netlist, without line ends (the writer adds CR LF).
std::vector<std::string> NetlistLines(const CircuitParameters& p, long double span,
                                      const std::string& title);

}  // namespace circuit
