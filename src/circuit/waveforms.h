// The time responses of the circuit: its natural frequencies, the sampled waveforms of the six
// responses after C1 is released, the automatic span and the modes report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/values.h"

namespace circuit {

// The six responses in the order of the state vector x = (Il1, Il2, Il3, Vc1, Vc2, Vc3).
enum WaveformResponse : std::uint8_t {
  ResponseIl1,
  ResponseIl2,
  ResponseIl3,
  ResponseVc1,
  ResponseVc2,
  ResponseVc3
};
constexpr int ResponseCount = 6;

struct WaveformSample {
  long double Value[ResponseCount];  // amperes and volts
};

// A root p of D(s) in rad/s and its estimated relative error.
struct CircuitRoot {
  long double Re, Im, RelativeError;
};

struct CircuitRoots {
  int Count;
  CircuitRoot Root[6];  // increasing |Im|, then Re: real roots first, then pairs, upper first
};

// The six roots of D(s), the natural frequencies of the circuit, with the error bound of each
// (from its residual, the rounding of D there and the derivative of D). Exactly imaginary for
// a lossless circuit, and for a lossless mode whose decay is within its error bound; real
// roots exactly real. Refuses, with the reason, the parameters that the transforms refuse.
bool FindCircuitRoots(const CircuitParameters& p, CircuitRoots& roots, std::string& reason);

// The automatic sampling: at least this many samples a period of the fastest mode (for a
// real root, a period of 2π over its rate of decay).
constexpr long double SamplesPerPeriod = 40;
// The span of a circuit without an oscillating mode, in its slowest time constants.
constexpr long double OverdampedTimeConstants = 5;
// The most samples one call computes (each sample is six extended reals).
constexpr long MaxWaveformSamples = 1000000;

// The window's automatic span (s) and number of samples; UnderResolved when maxSamples (or
// MaxWaveformSamples) is too few for 40 a period of the fastest mode. Two periods of the
// lowest oscillating mode, 4π/ω1; without one, OverdampedTimeConstants slowest time constants.
struct WaveformSpan {
  long double Span;
  long Samples;
  bool UnderResolved;
};

bool AutomaticWaveformSpan(const CircuitParameters& p, long maxSamples, WaveformSpan& span,
                           std::string& reason);

// The automatic number of samples for a given span, without a cap: at least SamplesPerPeriod
// a period of the fastest mode (MaxWaveformSamples + 1 when that is more than the most).
bool SamplesForSpan(const CircuitParameters& p, long double span, long& samples,
                    std::string& reason);

// Samples at t_i = i*span/samples, i = 0..samples (samples + 1 rows), from
// x(0) = (0, 0, 0, Vp, 0, 0): the inverse Laplace transforms of the six responses, the
// currents in amperes. Refuses, with the reason and out empty, the parameters the transforms
// refuse, a span not above 0, a count outside 1..MaxWaveformSamples and responses that leave
// the range of numbers; the samples are always finite.
bool SampleWaveforms(const CircuitParameters& p, long double span, long samples,
                     std::vector<WaveformSample>& out, std::string& reason);

// The lines of the "Modes" report: one line per mode, the overdamped ones (a pair of real
// roots, no frequency) first, then "Mode N: f=F Hz, Q=Q, f/f1=R" in increasing frequency.
// Refuses, with the reason and no lines, a circuit with a root less certain than 1e-12.
bool ModeReportLines(const CircuitParameters& p, std::vector<std::string>& lines,
                     std::string& reason);

}  // namespace circuit
