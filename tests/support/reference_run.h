// A reference solution of the circuit as it runs, for the tests: the spark gap's arc and quench
// and the streamer load, solved apart from the engine. The loop equations are written here in
// the physical state x = (Il1, Il2, Il3, Vc1, Vc2, Vc3, Vcs) and integrated in 128-bit floats by
// a Taylor series method: between events the circuit is affine, so its Taylor coefficients
// follow from exact recurrences, taken to 1e-32 of the initial energy's scale a step. Each zero
// of Il1, and each strike of an open gap, is located on the step's series by bisection to the
// last bit. The losses in R1, R2, R3, Rs and the arc are integrated as states of their own, so
// that the energy balance is an independent check.
//
// The gap's rules: while it conducts the arc Va opposes Il1. At a zero of Il1 the arc goes on
// the other way only when the voltage that would stand across the open gap, Vgap = Vc1 plus the
// voltage the secondary induces in L1 with Il1 held at 0, Vc1 - M·(Vc2 + R2·Il2)/L2, exceeds Va
// in magnitude; otherwise the gap goes out, and strikes again (at Va) when |Vgap| exceeds Va.
// With the gap open Il1 = 0 and C1 keeps its voltage. It quenches for good at the N-th zero of
// Il1 after t = 0 (zeros where it went out counted too), or at the notch: the first zero at
// which |Vc1| is below its value at the zero before (t = 0 for the first) and at the zero
// after, looked for past the end of the span up to twice the span. At t = 0 the gap conducts
// when |Vp| > Va; t = 0 is not an event.
//
// Use: SolveReference once for a span, then read the run at any times from 0 to the span.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "circuit/gap.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"

namespace circuit_test {

// The reference state: the engine's six responses in their order, then the streamer's Vcs.
constexpr int ReferenceStateCount = 7;
constexpr int ReferenceVcs = 6;

struct ReferenceState {
  long double Value[ReferenceStateCount];  // amperes and volts
};

enum ReferenceEventKind : std::uint8_t {
  ArcReversed,  // at a zero of Il1 the arc went on the other way
  GapWentOut,   // at a zero of Il1 the gap stopped conducting (it may strike again)
  GapStruck,    // the open gap conducts again: |Vgap| reached Va
  GapQuenched,  // at a zero of Il1 the gap stopped for good
};

struct ReferenceEvent {
  ReferenceEventKind Kind;
  long double Time;      // s
  ReferenceState State;  // at the event, before the change
};

struct ReferenceSolution;  // the steps' series in 128-bit floats (reference_run.cpp)

struct ReferenceRun {
  long double Span;                    // s: the run can be read from 0 to Span
  long double InitialEnergy;           // J: C1·Vp²/2
  std::vector<ReferenceEvent> Events;  // in time order, up to Span
  long Steps;                          // Taylor steps taken, the notch's look-ahead too
  std::shared_ptr<const ReferenceSolution> Solution;
};

// Solves the circuit of p and g from x(0) = (0, 0, 0, Vp, 0, 0, 0) over 0..span (s). The
// parameters must be ones the engine accepts (L, C > 0, |k12| < 1, g as CheckGapAndStreamer
// accepts it); span > 0.
ReferenceRun SolveReference(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                            long double span);

// The state at time t (0 <= t <= Span). An event's time, rounded to long double, may fall on
// either side of the event.
ReferenceState ReferenceStateAt(const ReferenceRun& run, long double t);

// The engine's sample grid t_i = i*span/samples, i = 0..samples, as the engine's record.
std::vector<circuit::WaveformSample> ReferenceSamples(const ReferenceRun& run, long samples);

// Where the initial energy is at time t, in the engine's record: stored in each capacitor, the
// coupled pair and L3, lost in each resistance and the arc, and Error = their sum less E0, all
// computed in 128-bit floats before they are rounded.
circuit::EnergyBalance ReferenceBalanceAt(const ReferenceRun& run, long double t);

}  // namespace circuit_test
