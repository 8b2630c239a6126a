// The circuit's modes: the natural frequencies, quality factors and frequency ratios of the
// oscillating ones, the time constants of the overdamped ones.
#include <cmath>

#include "circuit/design.h"
#include "circuit/waveforms.h"

namespace circuit {

namespace {

// A root less certain than this is not shown: two modes too close to tell apart.
constexpr long double LargestRelativeError = 1e-12L;

Refusal UncertainRoot(const CircuitRoot& r) {
  return r.Im != 0 ? Refuse(ModesRefused, UncertainFrequency, std::fabs(r.Im) / (2 * Pi))
                   : Refuse(ModesRefused, UncertainTimeConstant, 1 / std::fabs(r.Re));
}

// The modes of roots in the order of FindCircuitRoots: real ones first (by decay), then one
// conjugate pair per mode, upper first. Real roots pair into overdamped modes, save with the
// streamer, where each is a mode of its own: its pole makes their number odd, and which two of
// them would belong together is not defined.
bool ModesOfRoots(const CircuitRoots& roots, bool realModes, CircuitModes& modes,
                  Refusal& refusal) {
  modes.Count = 0;
  for (int j = 0; j < roots.Count; ++j) {
    if (!(roots.Root[j].RelativeError <= LargestRelativeError)) {
      refusal = UncertainRoot(roots.Root[j]);
      return false;
    }
  }
  long double f1 = 0;
  for (int j = 0; j < roots.Count; ++j) {
    const CircuitRoot& r = roots.Root[j];
    CircuitMode& mode = modes.Mode[modes.Count++];
    mode = {};
    if (r.Im == 0 && realModes) {
      mode.Kind = RealMode;
      mode.TimeConstant[0] = 1 / std::fabs(r.Re);
      continue;
    }
    if (r.Im == 0) {
      // Real roots come in pairs; a lone one means a pair split by rounding.
      if (j + 1 >= roots.Count || roots.Root[j + 1].Im != 0) {
        modes.Count = 0;
        refusal = UncertainRoot(r);
        return false;
      }
      const CircuitRoot& next = roots.Root[++j];
      mode.Kind = OverdampedMode;
      mode.TimeConstant[0] = 1 / std::fabs(r.Re);
      mode.TimeConstant[1] = 1 / std::fabs(next.Re);
      continue;
    }
    mode.Frequency = std::fabs(r.Im) / (2 * Pi);
    if (f1 == 0) f1 = mode.Frequency;
    mode.Lossless = r.Re == 0;
    if (!mode.Lossless) mode.Q = std::hypot(r.Re, r.Im) / (2 * std::fabs(r.Re));
    mode.Ratio = mode.Frequency / f1;
    ++j;  // the lower root of the pair
  }
  return true;
}

}  // namespace

bool ComputeCircuitModes(const CircuitParameters& p, CircuitModes& modes, Refusal& refusal) {
  modes.Count = 0;
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, roots, refusal)) {
    refusal.Of = ModesRefused;
    return false;
  }
  return ModesOfRoots(roots, false, modes, refusal);
}

bool ComputeCircuitModes(const CircuitParameters& p, const GapAndStreamer& g,
                         CircuitModes& modes, Refusal& refusal) {
  modes.Count = 0;
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, g, roots, refusal)) {
    refusal.Of = ModesRefused;
    return false;
  }
  return ModesOfRoots(roots, g.StreamerC > 0, modes, refusal);
}

bool ComputeOpenPrimaryModes(const CircuitParameters& p, const GapAndStreamer& g,
                             CircuitModes& modes, Refusal& refusal) {
  modes.Count = 0;
  CircuitRoots roots{};
  if (!FindOpenPrimaryRoots(p, g, roots, refusal)) {
    refusal.Of = ModesRefused;
    return false;
  }
  return ModesOfRoots(roots, g.StreamerC > 0, modes, refusal);
}

}  // namespace circuit
