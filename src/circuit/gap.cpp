// The checks of the spark gap's and the streamer's values.
#include "circuit/gap.h"

#include <cmath>

namespace circuit {

bool IsLinear(const GapAndStreamer& g) {
  // StreamerR is not compared, since without a streamer capacitance it carries no current;
  // BreakRate only serves the report's RMS current.
  return g.ArcVoltage == 0 && g.Quench == QuenchNever && g.StreamerC == 0;
}

// The first failing test decides the cause, and refusal is written only on failure. StreamerR and
// QuenchZero are tested only where they are in use.
bool CheckGapAndStreamer(const GapAndStreamer& g, RefusedComputation of, Refusal& refusal) {
  RefusalCause cause = NoRefusal;
  if (!(g.ArcVoltage >= 0 && std::isfinite(g.ArcVoltage))) {
    cause = ArcVoltageNegative;
  } else if (!(g.StreamerC >= 0 && std::isfinite(g.StreamerC))) {
    cause = StreamerCNegative;
  } else if (g.StreamerC > 0 && !(g.StreamerR > 0 && std::isfinite(g.StreamerR))) {
    cause = StreamerRNotPositive;
  } else if (g.Quench == QuenchAtZero && g.QuenchZero < 1) {
    cause = QuenchZeroBelowOne;
  } else if (!(g.BreakRate >= 0 && std::isfinite(g.BreakRate))) {
    cause = BreakRateNegative;
  }
  if (cause == NoRefusal) return true;
  refusal = Refuse(of, cause);
  return false;
}

}  // namespace circuit
