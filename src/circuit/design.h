// The optimum lossless design whose natural frequencies lie at k, l and m times w0.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/refusal.h"
#include "circuit/units.h"

namespace circuit {

struct ModeTriple {
  std::int16_t k, l, m;
};

// One design equation, kept unreduced because the report prints both parts.
struct DesignRatio {
  long double numerator, denominator;
};

long double RatioValue(const DesignRatio& ratio);

// The seven design equations; the last two are those of the two-coil simplification.
struct DesignRatioTable {
  DesignRatio l1c1, l2c2, l3c3, k12Squared, l2OverL3, teslaLc, k123;
};

// Overwritten as a whole by every ComputeDesignRatios.
extern DesignRatioTable DesignRatios;

// Which value fixes the scale, as the "Use" Choice selects it.
constexpr std::int16_t ScaleByW0 = 1;
constexpr std::int16_t ScaleByL3 = 2;

// The unit of the w0 value, as FrequencyUnitChoice selects it.
constexpr std::int16_t UnitRadPerSecond = 1;
constexpr std::int16_t UnitHertz = 2;

// The inputs of one design, read from the design window's controls at the moment of the
// computation. w0 and Unit are read only when Scale is ScaleByW0, L3 only with ScaleByL3.
struct DesignInputs {
  std::int16_t Scale;
  long double w0;
  std::int16_t Unit;
  long double C1, C3, L3;
};

// The start values of the design window: the scale fixed by L3, w0 in hertz, and the
// parameter window's C1, C3 and L3.
constexpr DesignInputs StartDesignInputs = {ScaleByL3, 200000.0L, UnitHertz, 1e-8L, 4.4e-11L,
                                            0.0217L};

struct DesignValues {
  long double L1, L2, L3, C1, C2, C3, k12, w0;
};

struct TeslaCaseValues {
  long double L1, L23, K123;
};

// k < l < m with odd differences.
bool IsValidModeTriple(const ModeTriple& modes);

// The seven design equations of the triple; DesignRatios is left as it is.
DesignRatioTable DesignRatiosOf(const ModeTriple& modes);
void ComputeDesignRatios(const ModeTriple& modes);  // DesignRatios := DesignRatiosOf(modes)

// From the current DesignRatios and the inputs; keeps C1, C3 (and w0 squared when L3 fixes
// the scale) in CircuitValues. Refuses inputs that would divide by zero or take the root of a
// negative number, and results that are not finite, with the reason; nothing is stored then.
bool ComputeDesignValues(const DesignInputs& inputs, DesignValues& design, Refusal& refusal);

// The design of the triple as ComputeDesignRatios and then ComputeDesignValues give it, to the
// last bit, with the same refusals, but with no global read or written: the lines of a design
// table are computed with it on many threads at once.
bool ComputeDesign(const ModeTriple& modes, const DesignInputs& inputs, DesignValues& design,
                   Refusal& refusal);

long double ResonantFrequency(const DesignValues& design);  // f0 in hertz
long double TransferTime(const DesignValues& design);       // seconds
long double VoltageGain(const DesignValues& design);
long double VoltageGain(long double C1, long double C3);  // the root of C1 / C3
TeslaCaseValues ComputeTeslaCase(const DesignValues& design);  // uses DesignRatios

}  // namespace circuit
