// Shared parameter sets of the circuit tests.
#pragma once

#include <string>

#include "circuit/design.h"
#include "circuit/refusal.h"
#include "circuit/values.h"

namespace circuit_test {

// The start values of the parameter window.
constexpr circuit::CircuitParameters DefaultParameters = circuit::StartParameters;
constexpr long double DefaultKi = circuit::StartKi;

// The start values of the design window: the scale fixed by L3.
constexpr circuit::DesignInputs DefaultDesignInputs = {
    circuit::ScaleByL3, 200000.0L, circuit::UnitHertz, 1e-08L, circuit::StartParameters.C3,
    circuit::StartParameters.L3};

// A refusal in a test's message: its computation, its cause and what it names.
inline std::string Describe(const circuit::Refusal& r) {
  return "refused " + std::to_string(r.Of) + ", cause " + std::to_string(r.Cause) + " " + r.Name +
         " " + std::to_string(static_cast<double>(r.Number));
}

// The refusal a computation is expected to give.
inline circuit::Refusal Refused(circuit::RefusedComputation of, circuit::RefusalCause cause,
                                const char* name = "", long double number = 0) {
  return {of, cause, name, number};
}

inline bool operator==(const circuit::Refusal& a, const circuit::Refusal& b) {
  return a.Of == b.Of && a.Cause == b.Cause && std::string(a.Name) == b.Name &&
         a.Number == b.Number;
}

}  // namespace circuit_test
