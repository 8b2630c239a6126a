// Shared parameter sets of the circuit tests.
#pragma once

#include "circuit/design.h"
#include "circuit/values.h"

namespace circuit_test {

// The start values of the parameter window.
constexpr circuit::CircuitParameters DefaultParameters = circuit::StartParameters;
constexpr long double DefaultKi = circuit::StartKi;

// The start values of the design window: the scale fixed by L3.
constexpr circuit::DesignInputs DefaultDesignInputs = {
    circuit::ScaleByL3, 200000.0L, circuit::UnitHertz, 1e-08L, circuit::StartParameters.C3,
    circuit::StartParameters.L3};

}  // namespace circuit_test
