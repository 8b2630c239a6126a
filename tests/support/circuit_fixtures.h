// Shared parameter sets of the circuit tests.
#pragma once

#include "circuit/design.h"
#include "circuit/values.h"

namespace circuit_test {

// The start values of the parameter window.
constexpr circuit::CircuitParameters DefaultParameters = {
    0.1L, 0.0001L, 1e-8L, 10.0L, 0.001L, 1e-10L, 100.0L, 0.0217L, 4.4e-11L, 0.5L, 10000.0L};
constexpr long double DefaultKi = 1000.0L;

// The start values of the design window: the scale fixed by L3.
constexpr circuit::DesignInputs DefaultDesignInputs = {
    circuit::ScaleByL3, 200000.0L, circuit::UnitHertz, 1e-08L, 4.4e-11L, 0.0217L};

}  // namespace circuit_test
