// Sweeps and tolerance runs: how the transfer changes with each part. A sweep steps one or two
// parameters over a range; a tolerance run draws every part at once within its tolerance, run
// after run, from a generator of our own so that a seed gives the same runs on any machine. Each
// point is the report of its circuit (ComputeWaveformReport) over one span, the same for every
// point; the points are independent and are computed on worker threads, each a pure function
// of the plan and its index, so that the results are the same on any number of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "circuit/gap.h"
#include "circuit/refusal.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"

namespace circuit {

// What a sweep may vary: the ten values of the circuit, Vp, and the gap's and the streamer's.
enum SweepParameter : std::uint8_t {
  SweepR1,
  SweepL1,
  SweepC1,
  SweepR2,
  SweepL2,
  SweepC2,
  SweepR3,
  SweepL3,
  SweepC3,
  SweepK12,
  SweepVp,
  SweepArcVoltage,
  SweepStreamerC,
  SweepStreamerR,
};
constexpr int SweepParameterCount = 14;
// The parts a tolerance run varies: the ten values of the circuit, R1 to k12.
constexpr int TolerancePartCount = 10;

// The symbols of the parameters, in the order above: "R1" ... "k12", "Vp", "Va", "Cs", "Rs".
extern const char* const SweepParameterNames[SweepParameterCount];

// The parameter of a symbol (exactly as above); false for none.
bool FindSweepParameter(const char* name, SweepParameter& which);

// The whole circuit a point computes.
struct SweepCircuit {
  CircuitParameters P;
  GapAndStreamer G;
};

long double SweepValue(const SweepCircuit& c, SweepParameter which);
void SetSweepValue(SweepCircuit& c, SweepParameter which, long double value);

// One parameter's range: Points values from From to To, evenly spaced or, with Log, in equal
// ratios; as factors of the nominal value when the plan is Relative.
struct SweepAxis {
  SweepParameter Parameter;
  long double From, To;
  long Points;
};

enum SweepKind : std::uint8_t { GridSweep, ToleranceRun };
enum ToleranceSpread : std::uint8_t {
  UniformSpread,  // each factor uniform within 1 ± t
  NormalSpread,   // normal about 1 with t as 3σ, drawn again beyond 3σ
};

// The most points of a plan: each keeps its report.
constexpr long MostSweepPoints = 100000;
// The most runs of a tolerance run, within the most points with the swings.
constexpr long MostToleranceRuns = MostSweepPoints - 2 * TolerancePartCount - 1;

struct SweepPlan {
  SweepKind Kind;
  SweepCircuit Nominal;
  // A grid: one or two axes, the second stepping fastest.
  int Axes;
  SweepAxis Axis[2];
  bool Relative, Log;
  // A tolerance run: the nominal circuit, each part at 1 - t and at 1 + t alone, then Runs
  // drawn circuits.
  long double Tolerance;  // t, a fraction: 0.05 for ±5 %
  long Runs;
  std::uint64_t Seed;
  ToleranceSpread Spread;
  // Every point's span: given, or (SpanGiven false) the automatic span of the nominal circuit,
  // which PrepareSweep sets.
  bool SpanGiven;
  long double Span;
};

// Why a plan cannot run, for the application to word.
enum SweepFault : std::uint8_t {
  NoSweepFault,
  SweepPointsBelowOne,       // an axis with fewer than one point
  SweepTooManyPoints,        // more than MostSweepPoints points
  SweepFactorOfZero,         // a relative axis of a parameter whose value is 0
  SweepLogNotOneSign,        // a log axis whose ends are 0 or of other signs
  SweepSameParameterTwice,   // both axes vary one parameter
  SweepToleranceOutOfRange,  // t not within 0 to 1 (exclusive of 1)
  SweepRunsOutOfRange,       // runs not from 1 to MostToleranceRuns
  SweepSpanRefused,          // the nominal circuit has no span: the refusal says why
};

// Checks the plan and sets its span: the automatic span of the nominal circuit unless given
// (refused, as SweepSpanRefused with the circuit's refusal, when that has none). The axis and
// the parameter that a fault names are in axis (0 or 1).
bool PrepareSweep(SweepPlan& plan, SweepFault& fault, int& axis, Refusal& refusal);

// The number of points of a prepared plan: the grid's product, or the nominal circuit, the swings
// and the runs.
std::size_t SweepPointCount(const SweepPlan& plan);

// The value of an axis at its step i (absolute, or the factor of a relative axis).
long double AxisStep(const SweepPlan& plan, int axis, long i);

// The circuit of point k.
SweepCircuit SweepPointCircuit(const SweepPlan& plan, std::size_t k);

// One point: its circuit, and its report with the frequencies of its oscillating modes (in
// increasing frequency; Oscillating of them) or the refusal of its circuit.
struct SweepPoint {
  SweepCircuit Circuit;
  bool Computed;
  Refusal Refused;
  WaveformReport Report;
  int Oscillating;
  long double Frequency[3];
};

SweepPoint ComputeSweepPoint(const SweepPlan& plan, std::size_t k);

// ---- The generator of the tolerance runs ---------------------------------------------------
// SplitMix64 seeds, xoshiro256** draws (Vigna and Blackman's published generators). Run r's
// xoshiro256** state is outputs 4r to 4r + 3 of SplitMix64 started at the seed: one stream
// per run, reached without drawing the runs before it.

std::uint64_t SplitMix64(std::uint64_t& state);

struct Xoshiro256 {
  std::uint64_t S[4];
};
std::uint64_t NextXoshiro(Xoshiro256& x);
Xoshiro256 RunGenerator(std::uint64_t seed, long run);

// A uniform double in [0, 1): the top 53 bits of a draw.
double UniformDraw(Xoshiro256& x);
// A standard normal by the polar method, drawn again until within ±3.
double CutNormalDraw(Xoshiro256& x);
// The natural logarithm of x > 0 in double arithmetic alone (+, -, ×, ÷), so that the normal
// draws are the same whatever the mathematical library.
double OwnLog(double x);

// The factor of each part in run r.
void ToleranceFactors(const SweepPlan& plan, long run, long double (&factor)[TolerancePartCount]);

// ---- Statistics of the runs ------------------------------------------------------------------

// The minimum, 5 %, median, 95 % and maximum by the nearest-rank rule: the value of rank
// ceil(P/100 · n) of the n values sorted (rank 1 for P = 0). values is not empty.
struct Distribution {
  long double Minimum, P5, Median, P95, Maximum;
};
Distribution NearestRankDistribution(std::vector<long double> values);

// The correlation ratio of y on x, the share of y's variance that x alone explains,
// Var(E[y | x]) / Var(y): the runs sorted by x into about √n bins of equal count, corrected
// for the bins' own spread (epsilon squared: between-bin sum of squares less (bins - 1) times
// the within-bin mean square, over the total), and not below 0. For independent parts these
// are first-order variance shares: they sum to 1 when y is a sum of one function of each part,
// and to less by the share of the parts' interactions; a lossless design's efficiency, flat at
// its maximum, is still shared out, as a derivative cannot be. 0 when y does not vary.
long double CorrelationRatio(const std::vector<long double>& x, const std::vector<long double>& y);

// The summary of a tolerance run, finished or stopped.
struct ToleranceSummary {
  long Runs, Refused;                     // runs computed, and how many of them the engine refused
  Distribution Efficiency, LargestVc3;    // over the runs computed
  long double Share[TolerancePartCount];  // each part's correlation ratio of the efficiency
  long double ShareSum;
  // One at a time: the efficiency with the part at 1 - t and at 1 + t, the others nominal;
  // SwingComputed false where the engine refused that circuit.
  long double SwingLow[TolerancePartCount], SwingHigh[TolerancePartCount];
  bool SwingComputed[TolerancePartCount][2];
  bool NominalComputed;
  long double NominalEfficiency, NominalLargestVc3;
};

// The summary of the first kept points (at least FirstRunPoint of them); false when no run was
// computed (no distribution).
bool SummariseTolerance(const SweepPlan& plan, const std::vector<SweepPoint>& points,
                        std::size_t kept, ToleranceSummary& summary);

// The points of a tolerance run: the nominal circuit, the swing of part j low (0) or high (1),
// and run r.
constexpr std::size_t NominalPoint = 0;
constexpr std::size_t SwingPoint(int part, int high) {
  return 1 + 2 * static_cast<std::size_t>(part) + static_cast<std::size_t>(high);
}
constexpr std::size_t FirstRunPoint = 1 + 2 * TolerancePartCount;

// ---- The worker pool ---------------------------------------------------------------------
// Workers take the points in order of their index, each computes its own, and the one caller
// waits for them in order: the points are the same for any number of workers. Stopped, the
// points computed stay.

struct SweepRun {
  SweepPlan Plan;
  std::vector<SweepPoint> Points;
  std::vector<std::atomic<std::uint8_t>> Done;  // 1 once Points[k] is computed
  std::atomic<std::size_t> Next{0};             // the next point a worker takes
  std::atomic<bool> Stopping{false};
  std::vector<std::thread> Workers;
};

// The threads of jobs: 0 for one per core.
unsigned SweepJobs(unsigned jobs);

// Starts computing every point of a prepared plan on min(jobs, points) threads (0: one per
// core); a thread that cannot be started leaves its points to the others or to the caller.
void StartSweep(SweepRun& run, const SweepPlan& plan, unsigned jobs);
// Waits until point k is computed (computing points here when no worker runs); false after
// StopSweep when it was not.
bool AwaitSweepPoint(SweepRun& run, std::size_t k);
// Stops the workers after their points in hand and waits for them.
void StopSweep(SweepRun& run);
// Every point in order, on jobs threads: the command line's and the benchmarks' whole run.
void RunSweep(SweepRun& run, const SweepPlan& plan, unsigned jobs);

}  // namespace circuit
