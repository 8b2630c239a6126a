// The circuit as a SPICE netlist that runs in the common circuit simulators.
#pragma once

#include <string>
#include <vector>

#include "circuit/values.h"

namespace circuit {

// The lines of the SPICE netlist, without line ends (the writer adds CR LF): the title, the
// circuit with C1 charged to Vp and every other initial condition 0, and a transient analysis
// over span (s) with uic. For parameters and a span that SampleWaveforms accepts.
std::vector<std::string> NetlistLines(const CircuitParameters& p, long double span,
                                      const std::string& title);

}  // namespace circuit
