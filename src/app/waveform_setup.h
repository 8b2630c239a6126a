// The span and the sample count of the circuit's waveforms, as the window and the command line
// choose them: automatic from the circuit's modes, or a span the user gives.
#pragma once

#include <string>

#include "circuit/values.h"

namespace app {

constexpr long SamplesPerPeriod = 40;       // of the fastest mode, at least
constexpr long WindowSampleLimit = 32767;   // the 16-bit "Samples" Field

// Enough sample steps for a span the user gave: SamplesPerPeriod a period of the fastest mode
// (of the root of D(s) farthest from 0), at most maxSamples; underResolved when that limit cut
// them. False with a reason when the circuit is refused.
bool SamplesForSpan(const circuit::CircuitParameters& p, long double span, long maxSamples,
                    long& samples, bool& underResolved, std::string& reason);

// The log line of a sample count too small for the fastest mode.
std::string UnderResolvedText(long samples);

}  // namespace app
