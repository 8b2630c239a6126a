// The circuit as it runs: the primary switched by the spark gap (its arc's burning voltage, the
// gap going out at a zero of Il1 and striking again, the quench) and the streamer load on C3.
// Between events the circuit is affine, z' = F·z with z = (y, c) and y the scaled state of the
// linear circuit plus the streamer's capacitor; it is advanced exactly on a grid of equal steps
// by the matrix exponential of one step, and every event is located on the exact state by
// Newton's method on the local Taylor series of z. A run keeps each event with its state.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/exponential.h"
#include "circuit/gap.h"
#include "circuit/refusal.h"
#include "circuit/roots.h"
#include "circuit/values.h"

namespace circuit {

// How the responses follow from the circuit's scaled state y (stored energy |y|²/2): the
// currents through the upper triangular inverse of the inductance matrix's Cholesky factor,
// Il1 = I1FromY1·y1 + I1FromY2·y2, Il2 = I2FromY2·y2, Il3 = I3FromY3·y3, the voltages
// Vc_j = VFromY[j]·y(3 + j).
struct StateReadout {
  long double I1FromY1, I1FromY2, I2FromY2, I3FromY3, VFromY[3];
};

// The linear circuit in the scaled state y = (U·i, √C·v), U the Cholesky factor of the
// inductance matrix (Uᵀ·U = L), from the transforms' scaled values v (normalised time h·t):
// the rates dy/dτ = A·y, skew-symmetric without loss, and the readout of the responses.
struct LinearScaledState {
  long double A[6][6];
  StateReadout Readout;
};
LinearScaledState ScaleLinearState(const CircuitBlock& v);

// The scaled states y1..y7 (U·i for the three currents, √C·v for C1, C2, C3 and Cs) and the
// constant that carries the arc (RunSystem's Start holds it); the stored energy is |y|²/(2h)
// joules.
constexpr int RunSize = 8;
constexpr int RunStates = 7;

struct RunVector {
  long double v[RunSize];
};

using RunMatrix = SquareMatrix<RunSize>;

// What the gap does between two events.
enum GapState : std::uint8_t {
  ArcForward,   // conducting, Il1 > 0, the arc opposing it
  ArcBackward,  // conducting, Il1 < 0
  GapOpen,      // not conducting (Il1 = 0) until the open-gap voltage exceeds Va
  GapStopped,   // quenched: not conducting, for good
};

// The rows that read the physical values out of y: the six responses, the streamer's voltage
// and the open-gap voltage Vc1 + (the voltage the secondary induces in L1 with Il1 held at 0).
struct RunReadout {
  long double Response[6][RunSize];  // Il1, Il2, Il3, Vc1, Vc2, Vc3
  long double Vcs[RunSize];
  long double GapVoltage[RunSize];
};

// The circuit's rates in real time: Closed with the arc column for ArcForward (its negative
// for ArcBackward), Open for the primary open, the projection of Closed on Il1 = 0.
struct RunSystem {
  RunMatrix Closed, Open;
  RunReadout Readout;
  long double h;  // the time scale of the scaled state
  long double ArcVoltage;
  GapAndStreamer Gap;
  CircuitParameters Parameters;
  int States;            // 7 with the streamer, else 6
  bool Lossless;         // no resistance and no streamer: the energy is kept exactly
  bool Events;           // whether zeros of Il1 matter (an arc or a quench)
  long double RateNorm;  // the 1-norm of the states' part of Closed and Open
  RunVector Start;       // C1 charged to Vp, and the affine system's constant
  // The event functions, each above 0 until its event: Il1 (for ArcForward), -Il1 (for
  // ArcBackward), Va - Vgap and Va + Vgap (the strikes, for GapOpen); and their rates.
  long double Event[4][RunSize], EventRate[4][RunSize];
  long double Il1Squared;  // |row of Il1|², for the projection on Il1 = 0
};

// The exponentials of one grid step for each state of the gap. With the quadrature also the
// Gauss-Legendre rule's nodes and weights on [0, 1] and the losses over one step as forms of
// the state at its start, for each state of the gap (ArcForward, ArcBackward, the gap open):
// quadratic for the squares of Il1, Il2, Il3 and Vc3 - Vcs, linear for |Il1|, by the rule on
// the rows carried to its nodes.
constexpr int QuadratureNodes = 8;
constexpr int SquaredLosses = 4;
struct RunGrid {
  long double Step;
  RunMatrix Forward, Backward, Open;
  long double Node[QuadratureNodes], Weight[QuadratureNodes];
  RunMatrix LossForm[3][SquaredLosses];
  long double ArcForm[2][RunSize];
};

// A position in a run: the grid step it is in, the time into it, the state there and the gap's.
struct RunWalker {
  long Index;
  long double Offset;
  RunVector Z;
  GapState Gap;
  bool WatchKnown;  // Watch holds the watched event functions and rates at Z
  long double Watch[2][2];
  long Zeros;             // zeros of Il1 passed
  long double Vc1AtZero;  // |Vc1| at the latest zero of Il1 (at t = 0, |Vp|)
};

// A change of the gap: its time, the zero of Il1 it happened at (counted from 1; 0 for a
// strike) and the run's position just after it (the state and the gap's state there), from
// which the run can go on again, so that a late part of a run starts at its last event.
struct GapEvent {
  long double Time;
  long Zero;
  RunWalker Walker;
};

// A run: the system, its grid, where it is and the events so far (the first is t = 0).
struct GapRun {
  RunSystem System;
  RunGrid Grid;
  RunWalker Walker;
  std::vector<GapEvent> Events;
  long double NotchLimit;  // the time up to which the notch looks ahead for the next zero
  bool Quenched;
  long double QuenchTime, PrimaryEnergyAtQuench;
};

// A piece of one grid step that the run crossed in one state of the gap, its states at both
// ends.
struct RunPiece {
  long double Start, Length;
  RunVector Z, End;
  GapState Gap;
  bool WholeStep;
};

// The gap's state at t = 0: conducting when |Vp| > Va, and always without an arc or a quench.
GapState GapAtStart(const RunSystem& s);

// The system of the circuit as it runs; refused as the transforms refuse the parameters.
bool BuildRunSystem(const CircuitParameters& p, const GapAndStreamer& g, RunSystem& s,
                    Refusal& refusal);

// The engine's grid over a span: at least this many steps a period of the fastest root (by its
// modulus, so that a fast real root counts too) of the circuit with the gap conducting and,
// when the gap may open, with the primary open; at least `least`, and so many that the Taylor
// series of one step converges quickly (|F|·step <= 1). Refused as the roots are.
constexpr long double RunStepsPerPeriod = 40;
bool RunStepsFor(const RunSystem& s, long double span, long least, long& steps, Refusal& refusal);
// The grid's steps over a span as RunStepsFor gives them, refused (as computation `of`,
// SpanHoldsTooManyPeriods) beyond `most`: more than most / RunStepsPerPeriod periods of the
// fastest root.
bool RunStepsWithin(const RunSystem& s, long double span, long most, RefusedComputation of,
                    long& steps, Refusal& refusal);

// Starts a run of s on a grid of `step` from C1 charged to Vp; the notch looks ahead up to
// notchLimit; with the quadrature (for LossesOf and AddPieceLosses) the rule's nodes and the
// loss forms too. False when an exponential leaves the range of numbers.
bool StartGapRun(const RunSystem& s, long double step, long double notchLimit, bool quadrature,
                 GapRun& run);

// Advances the run by one grid step, its events handled; with pieces, the parts of the step in
// each state of the gap.
void AdvanceGapRun(GapRun& run, std::vector<RunPiece>* pieces);

// The state at `length` into a piece from its state z, by the Taylor series, and its rate.
void StateAlong(const RunSystem& s, GapState gap, const RunVector& z, long double length,
                RunVector& at, RunVector* rate);

// The Taylor series of z over a piece, C[k] = F^k·z / k! to 1e-22 of the largest term over its
// length: made once, it serves every search and integral that reads the piece.
constexpr int RunSeriesTerms = 48;
struct RunSeries {
  int Count;
  RunVector C[RunSeriesTerms];
};
void PieceSeries(const RunSystem& s, const RunPiece& piece, RunSeries& q);

// The time in [0, length] where row·z has its maximum |value| in a piece whose ends bracket
// it (the rate of (row·z)² from at least 0 to below 0), refined on the Taylor series; the
// state there into at.
long double MaximumAlong(const RunSystem& s, const RunPiece& piece,
                         const long double (&row)[RunSize], RunVector& at);
// The same on the piece's series (PieceSeries) over [0, length].
long double MaximumAlong(const RunSeries& q, long double length,
                         const long double (&row)[RunSize], RunVector& at);

// The same for the resonator's energy y3² + y6² (L3's and C3's, scaled): the time of its
// maximum in a piece whose ends bracket it.
long double ResonatorMaximumAlong(const RunSystem& s, const RunPiece& piece, RunVector& at);

// The physical value of a readout row on a state.
inline long double ReadOut(const long double (&row)[RunSize], const RunVector& z) {
  long double sum = 0;
  for (int i = 0; i < RunSize; ++i) sum += row[i] * z.v[i];
  return sum;
}

// The integrals over time that the losses are made of: the squares of the currents, of the
// streamer's resistor voltage Vc3 - Vcs, and |Il1| while the gap conducts.
struct RunLosses {
  long double Il1Squared, Il2Squared, Il3Squared, StreamerSquared, Arc;  // ∫ dt
};

// The integrals of the losses over a piece, by the Gauss-Legendre rule on its Taylor series,
// added to sum.
void AddPieceLosses(const GapRun& run, const RunPiece& piece, RunLosses& sum);
// The same over [0, length] of a piece in the gap's state `gap`, on its series (PieceSeries).
void AddPieceLosses(const GapRun& run, const RunSeries& q, GapState gap, long double length,
                    RunLosses& sum);

// Over whole steps the losses are the grid's forms of the states at the steps' starts: a run
// sums z·zᵀ (and z) over them in each state of the gap, and LossesOf applies the forms to the
// sums, for a run started with the quadrature.
struct RunLossSums {
  RunMatrix Outer[3];
  RunVector Sum[2];
};
void AddWholeStep(const GapRun& run, const RunPiece& piece, RunLossSums& sums);
RunLosses LossesOf(const GapRun& run, const RunLossSums& sums, const RunLosses& pieces);

// The rate z' = F·z in a state of the gap.
void RateOf(const RunSystem& s, GapState gap, const RunVector& z, RunVector& rate);

}  // namespace circuit
