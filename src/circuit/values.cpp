// The working value block and its fill from the parameters.
#include "circuit/values.h"

namespace circuit {

// Holds the one working block, gives access to its slots by number, and loads the parameters into
// it, leaving M, h, W and Kw at their earlier values.
CircuitBlock CircuitValues{};

const char* const CircuitSlotNames[CircuitSlotCount] = {
    "L1", "R1", "C1", "L2", "R2", "C2", "L3", "R3", "C3", "M", "k12", "Vp", "h", "W", "Kw"};

long double& CircuitSlot(CircuitBlock& block, int index) {
  // The order must match CircuitSlotNames; index must be 0 to 14, as nothing checks it.
  long double* const slots[CircuitSlotCount] = {
      &block.L1, &block.R1, &block.C1, &block.L2, &block.R2, &block.C2, &block.L3, &block.R3,
      &block.C3, &block.M,  &block.k12, &block.Vp, &block.h, &block.W,  &block.Kw};
  return *slots[index];
}

long double CircuitSlot(const CircuitBlock& block, int index) {
  // The cast only shares the table above; the slot is read, never written.
  return CircuitSlot(const_cast<CircuitBlock&>(block), index);
}

void FillCircuitValues(const CircuitParameters& p) {
  CircuitValues.R1 = p.R1;
  CircuitValues.L1 = p.L1;
  CircuitValues.C1 = p.C1;
  CircuitValues.R2 = p.R2;
  CircuitValues.L2 = p.L2;
  CircuitValues.C2 = p.C2;
  CircuitValues.R3 = p.R3;
  CircuitValues.L3 = p.L3;
  CircuitValues.C3 = p.C3;
  CircuitValues.k12 = p.k12;
  CircuitValues.Vp = p.Vp;
}

}  // namespace circuit
