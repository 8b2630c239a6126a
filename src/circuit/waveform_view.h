// A view of the waveforms: the samples of a part [From, From + Width] of a span, drawn from the
// exact state of the circuit as it runs at as many samples as the view's fastest mode needs;
// the state at one time (a cursor); and where the initial energy is at each sample.
//
// The view's source keeps one run over the span on the engine's grid, advanced only as far as a
// view has needed, and the positions it passed with the losses so far: each event of the gap
// (the engine keeps the state after it) and every ViewCheckpointSteps steps, so that a late view
// starts from the last of them before it and not from t = 0. From there the run goes on to the
// grid step the view starts in, and a second run, on a grid of the view's own whose steps end at
// the view's samples, crosses the rest of that step (its events located on the exact state as
// the engine locates them) and the view. Where the gap never acts (no arc, no quench) each
// step of the view is the exponential of one sample's step, exact at any length.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/gap.h"
#include "circuit/gaprun.h"
#include "circuit/refusal.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"

namespace circuit {

// Where the initial energy E0 is at one time (J): stored in each capacitor (Cs the streamer's),
// in the coupled pair L1-L2 (½·iᵀ·L·i) and in L3, their sum, and lost so far in the resistors
// and the arc; EnergySum + EnergyLost = E0 to 1e-12 of E0.
enum ViewEnergy : std::uint8_t {
  EnergyC1,
  EnergyC2,
  EnergyC3,
  EnergyCs,
  EnergyL12,
  EnergyL3,
  EnergySum,
  EnergyLost
};
constexpr int EnergyCount = 8;

struct ViewSample {
  long double Time;                  // s
  long double Value[ResponseCount];  // amperes and volts, as WaveformSample
  long double Energy[EnergyCount];   // J
};

// A position of the source's run it can start again from: the walker at a step's end or just
// after an event (a quenched gap is GapStopped there), and the losses up to there.
struct ViewCheckpoint {
  RunWalker Walker;
  RunLosses Lost;
};
constexpr long ViewCheckpointSteps = 256;

struct WaveformViewSource {
  long double Span;           // s: the span the run's grid was made for
  long double InitialEnergy;  // J: ½·C1·Vp²
  GapRun Run;                 // on the span's grid, with the quadrature
  RunLossSums Sums;           // the run's losses over whole steps so far
  RunLosses Pieces;           // and over the pieces of steps
  std::vector<ViewCheckpoint> Checkpoints;  // in time order, the first at t = 0
};

// The source of the views of span (s) of the circuit p with the gap and streamer g; refused
// (WaveformsRefused) as StartWaveformStream refuses them.
bool StartWaveformView(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                       WaveformViewSource& source, Refusal& refusal);

// The samples a view of width (s) is drawn with: SamplesPerPeriod a period of the fastest mode
// the engine's grid follows (RunStepsFor), at least `least` and at most `most`.
bool ViewSampleCount(const WaveformViewSource& source, long double width, long least, long most,
                     long& samples, Refusal& refusal);

// The samples at t_i = from + i·(width/samples), i = 0 .. samples, into out (samples + 1 of them);
// without energies their Energy is left as out held it, which spares the losses' quadrature
// (out keeps its memory from call to call). Refused (WaveformsRefused), out empty, for from
// below 0 or not finite, a width not above 0, a count outside 1..MaxWaveformSamples, and
// states that leave the range of numbers.
bool SampleWaveformView(WaveformViewSource& source, long double from, long double width,
                        long samples, bool energies, std::vector<ViewSample>& out,
                        Refusal& refusal);

// The exact state at time t >= 0 (a cursor); refused as SampleWaveformView.
bool WaveformViewAt(WaveformViewSource& source, long double t, ViewSample& at,
                    Refusal& refusal);

}  // namespace circuit
