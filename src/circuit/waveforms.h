// The time responses of the circuit over its natural frequencies (roots.h): the sampled
// waveforms of the six responses after C1 is released, the automatic span, the transfer report
// and the modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/gap.h"
#include "circuit/gaprun.h"
#include "circuit/refusal.h"
#include "circuit/roots.h"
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

// The automatic sampling: at least this many samples a period of the fastest oscillating mode.
// An overdamped root has no period and does not set the count, but in a circuit without an
// oscillating mode the count is this many per 2π of the fastest rate of decay, at most
// OverdampedSamples; such a count is never under-resolved.
constexpr long double SamplesPerPeriod = 40;
constexpr long OverdampedSamples = 10000;
// The span of a circuit without an oscillating mode, in its slowest time constants.
constexpr long double OverdampedTimeConstants = 5;
// The most samples one call computes (each sample is six extended reals).
constexpr long MaxWaveformSamples = 1000000;
// The most grid steps of one report: with its energy balance and its searches on every step the
// longest takes about half a second.
constexpr long MaxReportSteps = 500000;
// The first transfer is sought over this many periods of the lowest oscillating mode, on a grid
// of SamplesPerPeriod steps a period of the fastest, or over TransferSearchSteps steps when
// they end sooner; not at all when two periods need more steps.
constexpr long double TransferSearchPeriods = 200;
constexpr long TransferSearchSteps = 250000;
// The automatic span reaches this multiple of the time of the first transfer.
constexpr long double SpanPerTransferTime = 1.25L;

// The window's automatic span (s) and number of samples; UnderResolved when maxSamples (or
// MaxWaveformSamples) is too few for SamplesPerPeriod a period of the fastest oscillating mode.
// The span is two periods of the lowest oscillating mode, 4π/ω1, or SpanPerTransferTime times
// the first transfer when that is longer. The first transfer is the first local maximum of the
// resonator's energy E3 = C3·Vc3²/2 + L3·Il3²/2 that E3 does not exceed (by more than 1e-12)
// anywhere within one period of the lowest mode before or after it: the first maximum of E3's
// envelope, above the ripple of the faster modes. TransferMissing when there is none within
// SearchedSpan (s); the span is then two periods. A circuit without an oscillating mode spans
// OverdampedTimeConstants slowest time constants and, like one too fast to search, is not
// searched (SearchedSpan 0). Transfer is the time of the first transfer (s), 0 without one.
struct WaveformSpan {
  long double Span;
  long Samples;
  bool UnderResolved;
  bool TransferMissing;
  long double SearchedSpan;
  long double Transfer;
};

// Refuses (WaveformsRefused) what FindCircuitRoots refuses and a maxSamples below 1.
bool AutomaticWaveformSpan(const CircuitParameters& p, long maxSamples, WaveformSpan& span,
                           Refusal& refusal);

// The automatic number of samples for a span from the circuit's roots, as SamplesForSpan
// gives it, for a caller that has found them already.
long SamplesForRoots(const CircuitRoots& roots, long double span);

// The automatic number of samples for a given span, without a cap: at least SamplesPerPeriod
// a period of the fastest oscillating mode (MaxWaveformSamples + 1 when that is more than the
// most); for a circuit without one, the overdamped count, which is never more than
// OverdampedSamples.
bool SamplesForSpan(const CircuitParameters& p, long double span, long& samples,
                    Refusal& refusal);

// A largest |response| over a time interval: the signed value there and its time (s).
struct WaveformPeak {
  long double Time, Value;
};

// The energy transfer over a span (s): the initial energy C1·Vp²/2 (J), the ideal peak
// Vp·√(C1/C3), the largest |Vc3| over the span (the earliest of peaks equal to 1e-12), the
// efficiency C3·Vc3²/(C1·Vp²) there (0 when the initial energy is 0), and the largest |Il1|
// and |Vc2| from 0 to that time. Peaks are found on the exact state: bracketed on the grid of
// the circuit as it runs (RunStepsFor) and refined there by Newton's method on the local
// Taylor series to the rounding of the state, whatever samples are drawn; the report of the
// circuit as it runs without the gap and the streamer, whose peaks these are.
// Where the initial energy E0 is at one time (J): stored in each capacitor (the streamer's Cs
// too), in the coupled pair L1-L2 (½·iᵀ·L·i) and in L3, and lost so far in each resistance and
// in the arc (∫Va·|Il1| dt), each integrated on its own on the exact state; Error is their sum
// less E0, which closes to 1e-12 of E0.
struct EnergyBalance {
  long double Time;
  long double StoredC1, StoredC2, StoredC3, StoredCs, StoredL12, StoredL3;
  long double LostR1, LostR2, LostR3, LostRs, LostArc;
  long double Error;
};

// What a builder sizes the parts from, over 0 to the end of the span: C1's peak reverse voltage
// (the largest -Vc1, 0 when Vc1 never reverses), the peak |Il1| and C1's peak dV/dt
// (= peak |Il1| / C1), ∫Il1² dt over one bang (up to the quench, else over the span) and the RMS
// current at the break rate (0 without one), the peaks of |Vc2|, |Il2|, |Il3| and of the
// voltage across the resonator, |Vc2 - Vc3|.
struct WaveformRatings {
  long double PeakReverseVc1;
  WaveformPeak PeakIl1;
  long double PeakDvdtC1, I2tIl1, IrmsIl1;
  WaveformPeak PeakVc2, PeakIl2, PeakIl3, PeakResonatorVoltage;
};

struct WaveformReport {
  long double InitialEnergy, IdealPeak;
  WaveformPeak Vc3;
  long double Efficiency;
  WaveformPeak Il1, Vc2;
  EnergyBalance AtPeak, AtEnd;  // at the largest |Vc3| and at the end of the span
  bool Quenched;                // the gap quenched within the span
  long double QuenchTime, PrimaryEnergyAtQuench;  // s, J (½·C1·Vc1² then)
  WaveformRatings Ratings;
};

// Refuses (WaveformsRefused) the parameters that SampleWaveforms refuses, a span not above 0, a
// span of more than MaxReportSteps / SamplesPerPeriod periods of the fastest mode, and
// responses that leave the range of numbers.
bool ComputeWaveformReport(const CircuitParameters& p, long double span, WaveformReport& report,
                           Refusal& refusal);

// Samples at t_i = i*span/samples, i = 0..samples (samples + 1 rows), from
// x(0) = (0, 0, 0, Vp, 0, 0): the inverse Laplace transforms of the six responses, the
// currents in amperes. Refuses (WaveformsRefused), out empty, the parameters the transforms
// refuse, a span not above 0, a count outside 1..MaxWaveformSamples and responses that leave
// the range of numbers; the samples are always finite.
bool SampleWaveforms(const CircuitParameters& p, long double span, long samples,
                     std::vector<WaveformSample>& out, Refusal& refusal);

// The samples of SampleWaveforms given in blocks, so that a long run is written as it is
// computed: the state advance of one step, the state at the next sample and the samples still
// to give. Bound holds, for each response, a value that |response| never exceeds at any time,
// known before the first sample: from the initial energy, which a circuit without a negative
// resistance never exceeds (infinity for one with such a resistance). The samples may pass it
// by their rounding, less than StreamRounding of it over the most steps.
constexpr long double StreamRounding = 1e-9L;
// With the gap or the streamer the stream holds the run instead, and a sample every Every
// steps of its grid.
struct WaveformStream {
  long double Step[ResponseCount][ResponseCount];
  long double State[ResponseCount];
  StateReadout Readout;
  long Remaining;
  long double Bound[ResponseCount];
  bool Running;
  long Every;
  GapRun Run;
};

// Starts the samples of SampleWaveforms(p, span, samples), refusing what it refuses save
// responses that leave the range of numbers: a caller that must know of those before the
// first sample trusts Bound, or where Bound is too large takes the samples of a copy first.
bool StartWaveformStream(const CircuitParameters& p, long double span, long samples,
                         WaveformStream& stream, Refusal& refusal);

// The next samples, up to count of them, into out; returns how many (0 at the end).
long NextWaveformSamples(WaveformStream& stream, WaveformSample* out, long count);

// The circuit's modes: the overdamped ones (a pair of real roots, no frequency) first, then
// the oscillating ones in increasing frequency, each with its Q and its ratio to the lowest.
// With the streamer every real root is a mode of its own (RealMode), after the overdamped ones.
enum ModeKind : std::uint8_t { OscillatingMode, OverdampedMode, RealMode };

struct CircuitMode {
  ModeKind Kind;
  long double Frequency;     // Hz
  long double Q;             // |p| / (2 |Re p|); not set when Lossless
  bool Lossless;             // Re p = 0: Q is infinite
  long double Ratio;         // Frequency over that of the lowest oscillating mode
  long double TimeConstant[2];  // s: an overdamped mode's two real roots, a real mode's one
};

// At most seven roots: the six of the circuit and the streamer's.
struct CircuitModes {
  int Count;
  CircuitMode Mode[7];
};

// Refuses (ModesRefused), with no modes, the parameters FindCircuitRoots refuses and a circuit
// with a root less certain than 1e-12.
bool ComputeCircuitModes(const CircuitParameters& p, CircuitModes& modes, Refusal& refusal);

// The modes of the circuit with the gap conducting (the arc voltage does not change them) and
// the streamer load; refused also as CheckGapAndStreamer refuses.
bool ComputeCircuitModes(const CircuitParameters& p, const GapAndStreamer& g,
                         CircuitModes& modes, Refusal& refusal);

// The modes of the circuit after the quench: the primary open (Il1 = 0), the secondary and the
// resonator (and the streamer) ringing alone.
bool ComputeOpenPrimaryModes(const CircuitParameters& p, const GapAndStreamer& g,
                             CircuitModes& modes, Refusal& refusal);

// ---- The circuit with the spark gap and the streamer load ------------------------------------
// Each function below is the one of the same name above for the circuit as it runs: the arc,
// the quench and the streamer of g, computed by the engine of gaprun.h. With IsLinear(g) and no
// streamer its results are exactly those above. Each refuses also what CheckGapAndStreamer
// refuses. The automatic span is that of the run: two periods of the lowest mode with the gap
// conducting, or SpanPerTransferTime times the first transfer of the run itself; the sample
// count SamplesPerPeriod a period of the fastest oscillating mode with the gap conducting or,
// when it may open, with the primary open. The engine's grid (RunStepsFor) is finer where the
// sample count is lower, and a span that needs more than MaxWaveformSamples steps of it is
// refused (SpanHoldsTooManyPeriods).

bool AutomaticWaveformSpan(const CircuitParameters& p, const GapAndStreamer& g, long maxSamples,
                           WaveformSpan& span, Refusal& refusal);
bool SamplesForSpan(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                    long& samples, Refusal& refusal);
bool SampleWaveforms(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                     long samples, std::vector<WaveformSample>& out, Refusal& refusal);
bool StartWaveformStream(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                         long samples, WaveformStream& stream, Refusal& refusal);

// The report of the circuit as it runs, with the energy balance and the ratings (see
// WaveformReport); refused also for a span longer than 1/BreakRate (SpanLongerThanBreak).
bool ComputeWaveformReport(const CircuitParameters& p, const GapAndStreamer& g,
                           long double span, WaveformReport& report, Refusal& refusal);

}  // namespace circuit
