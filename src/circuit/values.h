// The circuit's working value block and the parameters that fill it.
#pragma once

namespace circuit {

// The thirteen circuit parameters less the title and Ki, in SI units, as the parameter Fields
// hold them.
struct CircuitParameters {
  long double R1, L1, C1, R2, L2, C2, R3, L3, C3, k12, Vp;
};

// The start values of the parameter window, which the records, the tests and the benchmarks
// share; its Vp is also the command line's when none is given.
constexpr CircuitParameters StartParameters = {
    0.1L, 0.0001L, 1e-8L, 10.0L, 0.001L, 1e-10L, 100.0L, 0.0217L, 4.4e-11L, 0.5L, 10000.0L};
// The start value of the scaling factor for currents, Ki.
constexpr long double StartKi = 1000.0L;

// The fifteen slots of the working block, per stage inductance, resistance, capacitance.
// After ComputeTransforms the L and C slots hold the values scaled by h. C1, C3 and W are
// also scratch for the optimum design, which keeps its C1, C3 and w0 squared there.
struct CircuitBlock {
  long double L1, R1, C1, L2, R2, C2, L3, R3, C3, M, k12, Vp, h, W, Kw;
};

constexpr int CircuitSlotCount = 15;
static_assert(sizeof(CircuitBlock) == CircuitSlotCount * sizeof(long double));

// The symbols of the slots, in slot order (index 0 is slot 1, L1).
extern const char* const CircuitSlotNames[CircuitSlotCount];

// Slot by 0-based index, in the order of CircuitSlotNames.
long double& CircuitSlot(CircuitBlock& block, int index);
long double CircuitSlot(const CircuitBlock& block, int index);

// The application's one working block.
extern CircuitBlock CircuitValues;

// The copy step of a Save: the parameters into slots L1 to C3, k12 and Vp. The derived
// slots are left for ComputeTransforms.
void FillCircuitValues(const CircuitParameters& parameters);

}  // namespace circuit
