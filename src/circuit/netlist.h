// The circuit as a SPICE netlist that runs in the common circuit simulators.
#pragma once

#include <string>
#include <vector>

#include "circuit/values.h"

namespace circuit {

// The transient analysis: the trapezoidal rule with steps small enough to keep every mode's
// phase error over the span within NetlistPhaseError (rad), which keeps ngspice within 1e-3
// of each response's largest value; at most MaxNetlistSteps steps (on longer spans the error
// grows, and the netlist's comment says how far); the relative tolerance of its solves.
constexpr long double NetlistPhaseError = 1e-3L;
constexpr long double NetlistRelativeTolerance = 1e-6L;
constexpr long double MaxNetlistSteps = 2e6L;

// The lines of the SPICE netlist, without line ends (the writer adds CR LF): the title (its
// printable ASCII characters, every other byte a '?'), the circuit with C1 charged to Vp and
// every other initial condition 0, the options and a transient analysis over span (s) with
// uic. For parameters and a span that SampleWaveforms accepts.
std::vector<std::string> NetlistLines(const CircuitParameters& p, long double span,
                                      const std::string& title);

}  // namespace circuit
