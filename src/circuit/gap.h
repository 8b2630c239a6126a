// What the linear circuit leaves out: the spark gap that switches the primary (the burning
// voltage of its arc and when it quenches) and the load the streamers put on the top
// capacitance. The waveforms, the report and the modes take them beside the parameters.
#pragma once

#include <cstdint>

#include "circuit/refusal.h"

namespace circuit {

// When the gap stops conducting for good.
enum QuenchKind : std::uint8_t {
  QuenchNever,    // it conducts as long as the arc can be kept
  QuenchAtZero,   // at zero QuenchZero of Il1 after t = 0, zeros where it went out counted too
  QuenchAtNotch,  // at the first zero of Il1 where |Vc1| is below its value at the zeros
                  // before and after it
};

struct GapAndStreamer {
  long double ArcVoltage;  // V: Va >= 0 opposes Il1 while the gap conducts
  QuenchKind Quench;
  long QuenchZero;         // N >= 1, for QuenchAtZero
  long double StreamerC;   // F: Cs >= 0 from the C3 node to ground through StreamerR; 0: none
  long double StreamerR;   // ohms: Rs > 0 when Cs > 0
  long double BreakRate;   // bangs a second for the report's RMS current; 0: none
};

// The circuit as the parameters alone give it: no arc, no quench, no streamer, no break rate;
// the Waveforms window's start values (Streamer R 220 kohm).
constexpr GapAndStreamer LinearCircuit{0, QuenchNever, 1, 0, 220e3L, 0};

// Whether the gap and the streamer change nothing: then every result is the linear circuit's.
bool IsLinear(const GapAndStreamer& g);

// Refuses (as computation `of`) Va < 0 or not finite, Cs < 0 or not finite, Cs > 0 with Rs not
// above 0 or not finite, a QuenchZero below 1 and a break rate below 0 or not finite.
bool CheckGapAndStreamer(const GapAndStreamer& g, RefusedComputation of, Refusal& refusal);

}  // namespace circuit
