// The text of the circuit's files, line by line without line ends; the caller writes each
// line followed by CR LF.
#pragma once

#include <string>
#include <vector>

#include "circuit/design.h"
#include "circuit/values.h"

namespace circuit {

// A number of a CSV row or a netlist: 17 significant digits in the C form,
// 1.2345678901234567e-05, enough to give back the same double in any reader.
std::string RoundTripNumber(long double x);

// The values file: R1, L1, C1, R2, L2, C2, R3, L3, C3, k12, one per line.
std::vector<std::string> ValuesFileLines(const CircuitParameters& parameters);

// The labelled value list from the unscaled slots of a block just filled, before
// ComputeTransforms scales it; the mutual inductance is computed for its line.
std::vector<std::string> ValueListLines(const CircuitBlock& block);
// Whether every value of that list is finite, so that it can be written.
bool ValueListIsFinite(const CircuitBlock& block);

// A transform file: the degree, the coefficients of s^0 to s^degree, the multiplier g and
// the frequency scale h.
std::vector<std::string> TransformFileLines(const long double* coefficients, int degree,
                                            long double g, long double h);

// One line of the design table for the triple and its design.
std::string DesignTableLine(const ModeTriple& modes, const DesignValues& design);

// The closing line of the design table, the gain of the design window's C1 and C3.
std::string VoltageGainLine(long double C1, long double C3);

}  // namespace circuit
