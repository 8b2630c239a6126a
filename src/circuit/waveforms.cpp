// The time responses of the circuit.
#include "circuit/waveforms.h"

namespace circuit {

bool FindCircuitRoots(const CircuitParameters&, CircuitRoots& roots, std::string& reason) {
  roots.Count = 0;
  reason = "Natural frequencies not computed: not available yet.";
  return false;
}

bool AutomaticWaveformSpan(const CircuitParameters&, long, WaveformSpan& span,
                           std::string& reason) {
  span = {0, 0, false};
  reason = "Waveforms not computed: not available yet.";
  return false;
}

bool SampleWaveforms(const CircuitParameters&, long double, long,
                     std::vector<WaveformSample>& out, std::string& reason) {
  out.clear();
  reason = "Waveforms not computed: not available yet.";
  return false;
}

bool ModeReportLines(const CircuitParameters&, std::vector<std::string>& lines,
                     std::string& reason) {
  lines.clear();
  reason = "Modes not computed: not available yet.";
  return false;
}

}  // namespace circuit
