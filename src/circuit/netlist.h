// The circuit as a SPICE netlist that runs in the common circuit simulators.
#pragma once

#include <string>
#include <vector>

#include "circuit/gap.h"
#include "circuit/values.h"

namespace circuit {

// The transient analysis: the trapezoidal rule with steps small enough to keep every mode's
// phase error over the span within NetlistPhaseError (rad), which keeps ngspice within 1e-3
// of each response's largest value; at most MaxNetlistSteps steps (on longer spans the error
// grows, and the netlist's comment says how far); the relative tolerance of its solves.
constexpr long double NetlistPhaseError = 1e-3L;
constexpr long double NetlistRelativeTolerance = 1e-6L;
constexpr long double MaxNetlistSteps = 2e6L;

// The smooth sign of Il1 of the arc's behavioural source: Va·tanh(Il1 / ArcSignWidth).
constexpr long double ArcSignWidth = 1e-3L;  // A

// The lines of the SPICE netlist, without line ends (the writer adds CR LF): the title (its
// printable ASCII characters, every other byte a '?'), the circuit with C1 charged to Vp and
// every other initial condition 0, the streamer load of g as RS and CS in series from vc3 to
// ground, the options and a transient analysis over span (s) with uic whose steps follow the
// modes with the streamer. The arc and the quench are no portable SPICE: a comment line says
// that each is left out and how to add it, save that with arcSource the arc is written as an
// ngspice behavioural source BARC in the primary loop, Va·tanh(Il1 / ArcSignWidth) against Il1.
// For parameters and a span that SampleWaveforms accepts, and a g that CheckGapAndStreamer
// accepts. With the linear circuit the netlist of the parameters alone.
std::vector<std::string> NetlistLines(const CircuitParameters& p, const GapAndStreamer& g,
                                      long double span, const std::string& title,
                                      bool arcSource);

// The netlist of the linear circuit: NetlistLines(p, LinearCircuit, span, title, false).
std::vector<std::string> NetlistLines(const CircuitParameters& p, long double span,
                                      const std::string& title);

}  // namespace circuit
