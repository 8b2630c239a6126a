// Circuits of the engine's tests: lossless designs as "Update" copies them, the stored energy,
// and peaks of sampled responses.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/design.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"
#include "support/circuit_fixtures.h"

namespace circuit_test {

// The design of the modes from the design window's start values, copied into the parameters
// as "Update" does for a lossless design: every R 0, Vp kept at its start value.
inline circuit::CircuitParameters LosslessDesign(const circuit::ModeTriple& modes,
                                                 circuit::DesignValues& design) {
  circuit::ComputeDesignRatios(modes);
  circuit::Refusal refusal;
  EXPECT_TRUE(circuit::ComputeDesignValues(DefaultDesignInputs, design, refusal))
      << Describe(refusal);
  return {0, design.L1, design.C1, 0,          design.L2,           design.C2,
          0, design.L3, design.C3, design.k12, DefaultParameters.Vp};
}

// The energy in the inductors and capacitors, from the loop equations' flux linkages
// L1·Il1 - M·Il2 and L2·Il2 - M·Il1.
inline long double StoredEnergy(const circuit::CircuitParameters& p,
                                const circuit::WaveformSample& x) {
  using namespace circuit;
  const long double M = std::sqrt(p.L1 * p.L2) * p.k12;
  const long double i1 = x.Value[ResponseIl1], i2 = x.Value[ResponseIl2], i3 = x.Value[ResponseIl3];
  const long double v1 = x.Value[ResponseVc1], v2 = x.Value[ResponseVc2], v3 = x.Value[ResponseVc3];
  return (p.L1 * i1 * i1 - 2 * M * i1 * i2 + p.L2 * i2 * i2 + p.L3 * i3 * i3 + p.C1 * v1 * v1 +
          p.C2 * v2 * v2 + p.C3 * v3 * v3) /
         2;
}

// The largest magnitude of each response over the samples.
struct Peaks {
  long double Value[circuit::ResponseCount];
};

inline Peaks PeaksOf(const std::vector<circuit::WaveformSample>& samples) {
  Peaks peaks{};
  for (const auto& x : samples) {
    for (int r = 0; r < circuit::ResponseCount; ++r) {
      peaks.Value[r] = std::fmax(peaks.Value[r], std::fabs(x.Value[r]));
    }
  }
  return peaks;
}

inline const char* const ResponseNames[circuit::ResponseCount] = {"Il1", "Il2", "Il3",
                                                                  "Vc1", "Vc2", "Vc3"};

}  // namespace circuit_test
