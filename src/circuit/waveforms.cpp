// The time responses of the circuit after C1 is released: x' = A·x sampled through the
// matrix exponential of one sampling step, in a scaled state where A is well conditioned; on
// the same exact state, the first transfer that sets the automatic span and the report's peaks.
#include "circuit/waveforms.h"

#include <algorithm>
#include <cmath>

#include "circuit/design.h"
#include "circuit/exponential.h"
#include "circuit/gap.h"
#include "circuit/roots.h"

namespace circuit {

namespace {

constexpr int N = ResponseCount;

using Matrix = SquareMatrix<N>;

// The circuit in the state y = (U·i, √C·v), U the Cholesky factor of the inductance matrix
// (Uᵀ·U = L), in the normalised time h·t and with the scaled L and C of the transforms: the
// stored energy is |y|²/2 and the lossless A is skew-symmetric.
struct ScaledSystem {
  Matrix A;
  long double y0[N];
  StateReadout Readout;
};

ScaledSystem BuildSystem(const CircuitBlock& v) {
  // Uᵀ·U = [[L1, -M], [-M, L2]] and L3; U = [[a, b], [0, c]].
  const long double a = std::sqrt(v.L1);
  const long double b = -v.M / a;
  const long double c = std::sqrt(v.L2) * std::sqrt((1 - v.k12) * (1 + v.k12));
  const long double d = std::sqrt(v.L3);
  // Lower triangular U⁻ᵀ, mapping loop voltages to dy/dτ.
  const long double inverseT[3][3] = {{1 / a, 0, 0}, {-b / (a * c), 1 / c, 0}, {0, 0, 1 / d}};
  // The loop voltages from the capacitor voltages: Vc1, -Vc2, Vc2 - Vc3.
  const long double loop[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 1, -1}};
  const long double rootC[3] = {std::sqrt(v.C1), std::sqrt(v.C2), std::sqrt(v.C3)};
  const long double resistance[3] = {v.R1, v.R2, v.R3};

  ScaledSystem s{};
  // G = U⁻ᵀ·B·C^(-1/2) couples the voltages into the currents, -Gᵀ back.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double g = 0;
      for (int k = 0; k < 3; ++k) g += inverseT[i][k] * loop[k][j];
      s.A.a[i][3 + j] = g / rootC[j];
      s.A.a[3 + j][i] = -s.A.a[i][3 + j];
    }
  }
  // The losses -U⁻ᵀ·R·U⁻¹, symmetric.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double r = 0;
      for (int k = 0; k < 3; ++k) r += inverseT[i][k] * resistance[k] * inverseT[j][k];
      s.A.a[i][j] = -r;
    }
  }
  s.y0[3] = v.Vp * rootC[0];
  s.Readout.I1FromY1 = 1 / a;
  s.Readout.I1FromY2 = -b / (a * c);
  s.Readout.I2FromY2 = 1 / c;
  s.Readout.I3FromY3 = 1 / d;
  for (int j = 0; j < 3; ++j) s.Readout.VFromY[j] = 1 / rootC[j];
  return s;
}

// For a lossless circuit A is skew-symmetric and Φ orthogonal (exponential.h).
void Orthogonalise(Matrix& phi) { OrthogonaliseBlock<N>(phi); }

bool SampleFinite(const WaveformSample& x) {
  for (long double v : x.Value) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void Apply(const long double (&m)[N][N], const long double y[N], long double next[N]) {
  for (int i = 0; i < N; ++i) {
    const long double* row = m[i];
    next[i] = row[0] * y[0] + row[1] * y[1] + row[2] * y[2] + row[3] * y[3] + row[4] * y[4] +
              row[5] * y[5];
  }
}

void Apply(const Matrix& m, const long double y[N], long double next[N]) { Apply(m.a, y, next); }

void ResponsesOf(const StateReadout& r, const long double y[N], WaveformSample& x) {
  x.Value[ResponseIl1] = r.I1FromY1 * y[0] + r.I1FromY2 * y[1];
  x.Value[ResponseIl2] = r.I2FromY2 * y[1];
  x.Value[ResponseIl3] = r.I3FromY3 * y[2];
  x.Value[ResponseVc1] = r.VFromY[0] * y[3];
  x.Value[ResponseVc2] = r.VFromY[1] * y[4];
  x.Value[ResponseVc3] = r.VFromY[2] * y[5];
}

void ResponsesOf(const ScaledSystem& s, const long double y[N], WaveformSample& x) {
  ResponsesOf(s.Readout, y, x);
}

Matrix Times(Matrix m, long double f) {
  for (auto& row : m.a) {
    for (long double& x : row) x *= f;
  }
  return m;
}

bool Lossless(const CircuitParameters& p) { return p.R1 == 0 && p.R2 == 0 && p.R3 == 0; }

// The fastest and the slowest oscillating mode (rad/s, 0 without one) and the fastest and the
// slowest rate of decay of a real root.
struct RootRates {
  long double Fastest, Lowest, FastestDecay, SlowestDecay;
};

RootRates RatesOf(const CircuitRoots& roots) {
  RootRates rates{0, 0, 0, 0};
  for (int j = 0; j < roots.Count; ++j) {
    const CircuitRoot& r = roots.Root[j];
    const long double w = std::fabs(r.Im), decay = std::fabs(r.Re);
    if (w != 0) {
      rates.Fastest = std::fmax(rates.Fastest, w);
      if (rates.Lowest == 0 || w < rates.Lowest) rates.Lowest = w;
    } else {
      rates.FastestDecay = std::fmax(rates.FastestDecay, decay);
      if (rates.SlowestDecay == 0 || decay < rates.SlowestDecay) rates.SlowestDecay = decay;
    }
  }
  return rates;
}

// SamplesPerPeriod periods of 2π/rate over the span; the small allowance keeps a whole count
// from rounding up to the next. MaxWaveformSamples + 1 when that is more than the most.
long StepsFor(long double rate, long double span) {
  const long double wanted = SamplesPerPeriod * span * rate / (2 * Pi) * (1 - 1e-12L);
  if (!(wanted < static_cast<long double>(MaxWaveformSamples))) return MaxWaveformSamples + 1L;
  return std::max(1L, static_cast<long>(std::ceil(wanted)));
}

long SamplesFor(const RootRates& rates, long double span) {
  if (rates.Fastest > 0) return StepsFor(rates.Fastest, span);
  return std::min(StepsFor(rates.FastestDecay, span), OverdampedSamples);
}

// The exact state on a grid of equal steps from t = 0, with the exponentials of the halved,
// quartered, ... steps that bisect one step: 64 halvings reach the rounding of the time, 28
// the rounding of the value at a maximum, which is all the search for the first transfer
// compares.
constexpr int BisectionDepth = 64;
constexpr int SearchDepth = 28;

struct Grid {
  ScaledSystem System;
  Matrix ScaledA;  // h·A, the rate in real time: dy/dt = ScaledA·y
  long double Step;
  Matrix Phi;
  std::vector<Matrix> Part;  // Part[j] advances by Step / 2^(j + 1)
};

bool MakeGrid(const CircuitParameters& p, const ScaledCircuit& circuit, long double step,
              int depth, Grid& g) {
  g.System = BuildSystem(circuit.Scaled);
  g.ScaledA = Times(g.System.A, circuit.Scaled.h);
  g.Step = step;
  if (!Exponential(Times(g.ScaledA, step), g.Phi)) return false;
  if (Lossless(p)) Orthogonalise(g.Phi);
  g.Part.resize(static_cast<std::size_t>(depth));
  for (int j = 0; j < depth; ++j) {
    if (!Exponential(Times(g.ScaledA, std::ldexp(step, -(j + 1))),
                     g.Part[static_cast<std::size_t>(j)])) {
      return false;
    }
  }
  return true;
}

// A quantity (r0·y)² + (r1·y)² of the state whose maxima are sought: the square of one
// response, or twice the resonator's energy, y3² + y6².
struct Measure {
  long double Row[2][N];
};

long double Dot(const long double* r, const long double* y) {
  long double sum = 0;
  for (int i = 0; i < N; ++i) sum += r[i] * y[i];
  return sum;
}

long double ValueOf(const Measure& m, const long double y[N]) {
  const long double a = Dot(m.Row[0], y), b = Dot(m.Row[1], y);
  return a * a + b * b;
}

// Half the rate of change of the measure, from the state and its rate dy/dt.
long double SlopeOf(const Measure& m, const long double y[N], const long double dy[N]) {
  return Dot(m.Row[0], y) * Dot(m.Row[0], dy) + Dot(m.Row[1], y) * Dot(m.Row[1], dy);
}

long double SlopeOf(const Measure& m, const Grid& g, const long double y[N]) {
  long double dy[N];
  Apply(g.ScaledA, y, dy);
  return SlopeOf(m, y, dy);
}

Measure ResonatorEnergy() {
  Measure m{};
  m.Row[0][2] = 1;
  m.Row[1][5] = 1;
  return m;
}

Measure ResponseMeasure(const ScaledSystem& s, WaveformResponse response) {
  Measure m{};
  switch (response) {
    case ResponseIl1:
      m.Row[0][0] = s.Readout.I1FromY1;
      m.Row[0][1] = s.Readout.I1FromY2;
      break;
    case ResponseIl2:
      m.Row[0][1] = s.Readout.I2FromY2;
      break;
    case ResponseIl3:
      m.Row[0][2] = s.Readout.I3FromY3;
      break;
    case ResponseVc1:
      m.Row[0][3] = s.Readout.VFromY[0];
      break;
    case ResponseVc2:
      m.Row[0][4] = s.Readout.VFromY[1];
      break;
    case ResponseVc3:
      m.Row[0][5] = s.Readout.VFromY[2];
      break;
  }
  return m;
}

// A local maximum of a measure and the state there.
struct Maximum {
  long double Time, Value;
  long double State[N];
};

// The maximum in the step from t (state y), where the slope falls from at least 0 to below
// 0: bisections on the sign of the slope, each half step taken by its own exponential.
Maximum Bisect(const Grid& g, const Measure& m, long double t, const long double y[N]) {
  Maximum found{};
  found.Time = t;
  for (int i = 0; i < N; ++i) found.State[i] = y[i];
  for (std::size_t j = 0; j < g.Part.size(); ++j) {
    long double middle[N];
    Apply(g.Part[j], found.State, middle);
    if (SlopeOf(m, g, middle) >= 0) {
      for (int i = 0; i < N; ++i) found.State[i] = middle[i];
      found.Time += std::ldexp(g.Step, -static_cast<int>(j + 1));
    }
  }
  found.Value = ValueOf(m, found.State);
  return found;
}

// Maxima equal to this (relative, in the squared measures) count as one height.
constexpr long double EqualPeaks = 2e-12L;

// The resonator's energy at the steps of the grid within `window` steps of the latest.
struct RecentValues {
  long Window;
  std::vector<long double> Ring;
  long double At(long i) const { return Ring[static_cast<std::size_t>(i % (2 * Window + 2))]; }
  void Set(long i, long double v) { Ring[static_cast<std::size_t>(i % (2 * Window + 2))] = v; }
};

// Whether maximum c, reached at step i, is at least as high as the energy everywhere within
// `window` steps of it: as every maximum there and as the energy at the window's ends (between
// them the energy rises or falls monotonically).
bool HighestAround(const std::vector<Maximum>& maxima, std::size_t c, const RecentValues& recent,
                   long double step) {
  const long double limit = maxima[c].Value * (1 + EqualPeaks);
  const long double window = static_cast<long double>(recent.Window) * step;
  for (std::size_t k = c; k-- > 0 && maxima[c].Time - maxima[k].Time <= window;) {
    if (maxima[k].Value > limit) return false;
  }
  for (std::size_t k = c + 1; k < maxima.size() && maxima[k].Time - maxima[c].Time <= window;
       ++k) {
    if (maxima[k].Value > limit) return false;
  }
  const long i = static_cast<long>(maxima[c].Time / step);
  return recent.At(std::max(0L, i + 1 - recent.Window)) <= limit &&
         recent.At(i + recent.Window) <= limit;
}

// The time of the first transfer (see WaveformSpan), sought over `steps` steps of the grid,
// a maximum of the energy judged against `window` steps either side of it; false when there
// is none there or the state leaves the range of numbers.
bool FindFirstTransfer(const Grid& g, long window, long steps, long double& time) {
  const Measure energy = ResonatorEnergy();
  RecentValues recent{window, std::vector<long double>(static_cast<std::size_t>(2 * window + 2))};
  std::vector<Maximum> maxima;
  std::size_t candidate = 0;
  long double y[N];
  for (int i = 0; i < N; ++i) y[i] = g.System.y0[i];
  recent.Set(0, ValueOf(energy, y));
  long double slope = SlopeOf(energy, g, y);
  for (long i = 0; i < steps; ++i) {
    long double next[N];
    Apply(g.Phi, y, next);
    const long double nextSlope = SlopeOf(energy, g, next);
    if (!std::isfinite(nextSlope)) return false;
    recent.Set(i + 1, ValueOf(energy, next));
    if (slope >= 0 && nextSlope < 0) {
      maxima.push_back(Bisect(g, energy, static_cast<long double>(i) * g.Step, y));
    }
    for (int k = 0; k < N; ++k) y[k] = next[k];
    slope = nextSlope;
    // A maximum in step j is judged once step j + window is reached.
    for (; candidate < maxima.size() &&
           static_cast<long>(maxima[candidate].Time / g.Step) + window <= i + 1;
         ++candidate) {
      if (HighestAround(maxima, candidate, recent, g.Step)) {
        time = maxima[candidate].Time;
        return true;
      }
    }
  }
  return false;
}

// The span of a circuit with an oscillating mode: two periods of the lowest, or more to hold
// the first transfer.
void SpanFromTransfer(const CircuitParameters& p, const RootRates& rates, WaveformSpan& span) {
  const long double period = 2 * Pi / rates.Lowest;
  span.Span = 2 * period;
  ScaledCircuit circuit{};
  Refusal refusal;
  Grid g;
  const long perPeriod = StepsFor(rates.Fastest, period);
  if (2 * perPeriod > TransferSearchSteps || !ScaleCircuit(p, circuit, refusal) ||
      !MakeGrid(p, circuit, period / static_cast<long double>(perPeriod), SearchDepth, g)) {
    return;
  }
  const long steps = static_cast<long>(std::fmin(
      TransferSearchPeriods * static_cast<long double>(perPeriod), TransferSearchSteps));
  long double transfer = 0;
  if (FindFirstTransfer(g, perPeriod, steps, transfer)) {
    span.Span = std::fmax(span.Span, SpanPerTransferTime * transfer);
    span.Transfer = transfer;
  } else {
    span.TransferMissing = true;
  }
  span.SearchedSpan = static_cast<long double>(steps) * g.Step;
}

}  // namespace

bool AutomaticWaveformSpan(const CircuitParameters& p, long maxSamples, WaveformSpan& span,
                           Refusal& refusal) {
  span = {0, 0, false, false, 0, 0};
  if (maxSamples < 1) {
    refusal = Refuse(WaveformsRefused, LargestSampleCountBelowOne);
    return false;
  }
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, roots, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  const RootRates rates = RatesOf(roots);
  if (rates.Lowest > 0) {
    SpanFromTransfer(p, rates, span);
  } else {
    span.Span = OverdampedTimeConstants / rates.SlowestDecay;
  }
  const long cap = std::min(maxSamples, MaxWaveformSamples);
  span.Samples = SamplesFor(rates, span.Span);
  if (span.Samples > cap) {
    span.Samples = cap;
    span.UnderResolved = rates.Fastest > 0;
  }
  return true;
}

namespace {

// The circuit scaled for the exact state, refused like a span not above 0.
bool ScaleForSpan(const CircuitParameters& p, long double span, ScaledCircuit& circuit,
                  Refusal& refusal) {
  if (!ScaleCircuit(p, circuit, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  if (!(span > 0 && std::isfinite(span))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  return true;
}

}  // namespace

bool SamplesForSpan(const CircuitParameters& p, long double span, long& samples,
                    Refusal& refusal) {
  samples = 0;
  if (!(span > 0 && std::isfinite(span))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, roots, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  samples = SamplesForRoots(roots, span);
  return true;
}

long SamplesForRoots(const CircuitRoots& roots, long double span) {
  return SamplesFor(RatesOf(roots), span);
}

namespace {

// Without a negative resistance the stored energy |y|²/2 never grows, so no response exceeds
// |y(0)| times the length of its row of the readout; a negative one leaves them unbounded.
void BoundResponses(const CircuitParameters& p, const ScaledSystem& s, long double bound[N]) {
  if (p.R1 < 0 || p.R2 < 0 || p.R3 < 0) {
    for (int i = 0; i < N; ++i) bound[i] = HUGE_VALL;
    return;
  }
  long double size = 0;
  for (long double v : s.y0) size = std::hypot(size, v);
  const StateReadout& r = s.Readout;
  bound[ResponseIl1] = size * std::hypot(r.I1FromY1, r.I1FromY2);
  bound[ResponseIl2] = size * std::fabs(r.I2FromY2);
  bound[ResponseIl3] = size * std::fabs(r.I3FromY3);
  for (int j = 0; j < 3; ++j) bound[ResponseVc1 + j] = size * std::fabs(r.VFromY[j]);
}

}  // namespace

bool StartWaveformStream(const CircuitParameters& p, long double span, long samples,
                         WaveformStream& stream, Refusal& refusal) {
  stream = WaveformStream{};
  ScaledCircuit circuit{};
  if (!ScaleForSpan(p, span, circuit, refusal)) return false;
  if (samples < 1 || samples > MaxWaveformSamples) {
    refusal = Refuse(WaveformsRefused, SampleCountOutsideRange,
                     static_cast<long double>(MaxWaveformSamples));
    return false;
  }
  const ScaledSystem s = BuildSystem(circuit.Scaled);
  Matrix step = s.A;
  const long double tau = circuit.Scaled.h * (span / static_cast<long double>(samples));
  for (auto& row : step.a) {
    for (long double& x : row) x *= tau;
  }
  Matrix phi{};
  if (!Exponential(step, phi)) {
    refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
    return false;
  }
  if (Lossless(p)) Orthogonalise(phi);
  std::copy(&phi.a[0][0], &phi.a[0][0] + N * N, &stream.Step[0][0]);
  std::copy(s.y0, s.y0 + N, stream.State);
  stream.Readout = s.Readout;
  stream.Remaining = samples + 1;
  BoundResponses(p, s, stream.Bound);
  return true;
}

namespace {

// The responses from the run's state by the readout rows' only entries, as ResponsesOf reads
// the linear circuit's; the open gap holds Il1 at 0 (the state has it to its rounding).
void RunResponses(const RunReadout& r, const RunWalker& w, WaveformSample& x) {
  const long double* y = w.Z.v;
  const bool open = w.Gap == GapOpen || w.Gap == GapStopped;
  x.Value[ResponseIl1] = open ? 0 : r.Response[0][0] * y[0] + r.Response[0][1] * y[1];
  x.Value[ResponseIl2] = r.Response[1][1] * y[1];
  x.Value[ResponseIl3] = r.Response[2][2] * y[2];
  for (int j = 3; j < N; ++j) x.Value[j] = r.Response[j][j] * y[j];
}

// The samples of a stream that holds a run: the state at every Every-th step of its grid.
long NextRunSamples(WaveformStream& stream, WaveformSample* out, long count) {
  const long taken = std::min(count, stream.Remaining);
  GapRun& run = stream.Run;
  for (long k = 0; k < taken; ++k) {
    RunResponses(run.System.Readout, run.Walker, out[k]);
    if (stream.Remaining - k == 1) break;
    for (long i = 0; i < stream.Every; ++i) AdvanceGapRun(run, nullptr);
  }
  stream.Remaining -= taken;
  return taken;
}

}  // namespace

long NextWaveformSamples(WaveformStream& stream, WaveformSample* out, long count) {
  if (stream.Running) return NextRunSamples(stream, out, count);
  const long taken = std::min(count, stream.Remaining);
  long double* y = stream.State;
  for (long k = 0; k < taken; ++k) {
    ResponsesOf(stream.Readout, y, out[k]);
    long double next[N];
    Apply(stream.Step, y, next);
    for (int i = 0; i < N; ++i) y[i] = next[i];
  }
  stream.Remaining -= taken;
  return taken;
}

namespace {

// All the samples of a started stream; refused, out empty, when one leaves the range of numbers.
bool TakeAllSamples(WaveformStream& stream, std::vector<WaveformSample>& out,
                    Refusal& refusal) {
  out.resize(static_cast<std::size_t>(stream.Remaining));
  NextWaveformSamples(stream, out.data(), stream.Remaining);
  for (const WaveformSample& x : out) {
    if (!SampleFinite(x)) {
      out.clear();
      refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
      return false;
    }
  }
  return true;
}

}  // namespace

bool SampleWaveforms(const CircuitParameters& p, long double span, long samples,
                     std::vector<WaveformSample>& out, Refusal& refusal) {
  out.clear();
  WaveformStream stream{};
  return StartWaveformStream(p, span, samples, stream, refusal) &&
         TakeAllSamples(stream, out, refusal);
}

namespace {

// The search for the largest of one measure: the maxima found so far, the largest value met
// and the measure at the latest step.
struct PeakSearch {
  Measure M;
  std::vector<Maximum> Found;
  long double Highest, Value, Slope;
};

// The largest of each measure over [0, until], which the grid reaches in `steps` steps, where
// `last` is the state at `until` (null when `until` is the last step): the maxima bracketed by
// the grid, and the ends. A bracket is refined only when its grid values come within 20 % of
// the largest so far, far more than the grid can miss of a peak. Of maxima equal to
// EqualPeaks the earliest.
void FindLargest(const Grid& g, std::vector<PeakSearch>& searches, long steps, long double until,
                 const long double* last) {
  Maximum start{};
  for (int i = 0; i < N; ++i) start.State[i] = g.System.y0[i];
  long double y[N], dy[N];
  for (int i = 0; i < N; ++i) y[i] = start.State[i];
  Apply(g.ScaledA, y, dy);
  for (PeakSearch& s : searches) {
    start.Value = s.Value = s.Highest = ValueOf(s.M, y);
    s.Slope = SlopeOf(s.M, y, dy);
    s.Found.assign(1, start);
  }
  for (long i = 0; i < steps; ++i) {
    long double next[N];
    Apply(g.Phi, y, next);
    Apply(g.ScaledA, next, dy);
    for (PeakSearch& s : searches) {
      const long double value = ValueOf(s.M, next), slope = SlopeOf(s.M, next, dy);
      if (s.Slope >= 0 && slope < 0 && std::fmax(s.Value, value) >= 0.8L * s.Highest) {
        const Maximum peak = Bisect(g, s.M, static_cast<long double>(i) * g.Step, y);
        if (peak.Time < until) {
          s.Highest = std::fmax(s.Highest, peak.Value);
          s.Found.push_back(peak);
        }
      }
      if (i + 1 < steps) s.Highest = std::fmax(s.Highest, value);
      s.Value = value;
      s.Slope = slope;
    }
    for (int k = 0; k < N; ++k) y[k] = next[k];
  }
  Maximum end{};
  end.Time = until;
  for (int i = 0; i < N; ++i) end.State[i] = last != nullptr ? last[i] : y[i];
  for (PeakSearch& s : searches) {
    end.Value = ValueOf(s.M, end.State);
    s.Found.push_back(end);
  }
}

const Maximum& EarliestLargest(const PeakSearch& s) {
  long double best = 0;
  for (const Maximum& x : s.Found) best = std::fmax(best, x.Value);
  for (const Maximum& x : s.Found) {
    if (x.Value >= best * (1 - EqualPeaks)) return x;
  }
  return s.Found.back();
}

bool StateFinite(const long double y[N]) {
  for (int i = 0; i < N; ++i) {
    if (!std::isfinite(y[i])) return false;
  }
  return true;
}

WaveformPeak PeakOf(const Grid& g, WaveformResponse response, const Maximum& m) {
  WaveformSample x{};
  ResponsesOf(g.System, m.State, x);
  return {m.Time, x.Value[response]};
}

}  // namespace

bool ComputeWaveformReport(const CircuitParameters& p, long double span, WaveformReport& report,
                           Refusal& refusal) {
  report = {};
  ScaledCircuit circuit{};
  if (!ScaleForSpan(p, span, circuit, refusal)) return false;
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, roots, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  const RootRates rates = RatesOf(roots);
  const long steps = std::max(ReportGridSteps, StepsFor(rates.Fastest, span));
  if (steps > MaxWaveformSamples) {
    refusal = Refuse(ReportRefused, SpanHoldsTooManyPeriods,
                     std::floor(MaxWaveformSamples / SamplesPerPeriod));
    return false;
  }
  const Refusal tooLarge = Refuse(WaveformsRefused, ResponsesBeyondRange);
  Grid g;
  if (!MakeGrid(p, circuit, span / static_cast<long double>(steps), BisectionDepth, g)) {
    refusal = tooLarge;
    return false;
  }
  std::vector<PeakSearch> vc3(1);
  vc3[0].M = ResponseMeasure(g.System, ResponseVc3);
  FindLargest(g, vc3, steps, span, nullptr);
  if (!StateFinite(vc3[0].Found.back().State)) {
    refusal = tooLarge;
    return false;
  }
  const Maximum top = EarliestLargest(vc3[0]);
  // The steps up to the peak of Vc3, the last one ending at or after it.
  const long upTo = std::min(steps, static_cast<long>(std::ceil(top.Time / g.Step)));
  std::vector<PeakSearch> before(2);
  before[0].M = ResponseMeasure(g.System, ResponseIl1);
  before[1].M = ResponseMeasure(g.System, ResponseVc2);
  FindLargest(g, before, upTo, top.Time, top.State);
  report.InitialEnergy = p.C1 * p.Vp * p.Vp / 2;
  report.IdealPeak = p.Vp * std::sqrt(p.C1 / p.C3);
  report.Vc3 = PeakOf(g, ResponseVc3, top);
  if (report.InitialEnergy > 0) {
    report.Efficiency = p.C3 * report.Vc3.Value * report.Vc3.Value / (p.C1 * p.Vp * p.Vp);
  }
  report.Il1 = PeakOf(g, ResponseIl1, EarliestLargest(before[0]));
  report.Vc2 = PeakOf(g, ResponseVc2, EarliestLargest(before[1]));
  return true;
}

// ---- The circuit with the spark gap and the streamer load ------------------------------------

namespace {

// The rates of the circuit as it runs: its modes with the gap conducting and, when the gap may
// open, the fastest oscillation of the primary open too.
bool RatesWithGap(const CircuitParameters& p, const GapAndStreamer& g, RootRates& rates,
                  Refusal& refusal) {
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, g, roots, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  rates = RatesOf(roots);
  if (g.ArcVoltage == 0 && g.Quench == QuenchNever) return true;
  if (!FindOpenPrimaryRoots(p, g, roots, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  rates.Fastest = std::fmax(rates.Fastest, RatesOf(roots).Fastest);
  return true;
}

// Without a negative resistance neither the resistors nor the arc nor the open gap add
// energy, so no response exceeds |y(0)| times the length of its readout row.
void BoundRun(const RunSystem& s, long double bound[N]) {
  const CircuitParameters& p = s.Parameters;
  long double size = 0;
  for (int i = 0; i < RunStates; ++i) size = std::hypot(size, s.Start.v[i]);
  for (int j = 0; j < N; ++j) {
    long double row = 0;
    for (int i = 0; i < RunStates; ++i) row = std::hypot(row, s.Readout.Response[j][i]);
    bound[j] = p.R1 < 0 || p.R2 < 0 || p.R3 < 0 ? HUGE_VALL : size * row;
  }
}

// The first transfer of the run, judged as FindFirstTransfer judges the linear circuit's: the
// resonator's energy at the grid's steps and its maxima refined on the run's exact state.
bool FindRunTransfer(GapRun& run, long window, long steps, long double& time) {
  const RunSystem& s = run.System;
  auto energy = [](const RunVector& z) { return z.v[2] * z.v[2] + z.v[5] * z.v[5]; };
  auto slope = [&](const RunPiece& piece, const RunVector& z) {
    RunVector rate;
    RateOf(s, piece.Gap, z, rate);
    return z.v[2] * rate.v[2] + z.v[5] * rate.v[5];
  };
  RecentValues recent{window, std::vector<long double>(static_cast<std::size_t>(2 * window + 2))};
  std::vector<Maximum> maxima;
  std::size_t candidate = 0;
  std::vector<RunPiece> pieces;
  recent.Set(0, energy(run.Walker.Z));
  for (long i = 0; i < steps; ++i) {
    pieces.clear();
    AdvanceGapRun(run, &pieces);
    if (!std::isfinite(energy(run.Walker.Z))) return false;
    recent.Set(i + 1, energy(run.Walker.Z));
    for (const RunPiece& piece : pieces) {
      if (piece.Length > 0 && slope(piece, piece.Z) >= 0 && slope(piece, piece.End) < 0) {
        Maximum m{};
        RunVector at;
        m.Time = piece.Start + ResonatorMaximumAlong(s, piece, at);
        m.Value = energy(at);
        maxima.push_back(m);
      }
    }
    for (; candidate < maxima.size() &&
           static_cast<long>(maxima[candidate].Time / run.Grid.Step) + window <= i + 1;
         ++candidate) {
      if (HighestAround(maxima, candidate, recent, run.Grid.Step)) {
        time = maxima[candidate].Time;
        return true;
      }
    }
  }
  return false;
}

// The span of the circuit as it runs: two periods of its lowest mode, or more to hold the
// first transfer of the run, sought as for the linear circuit.
void SpanFromRunTransfer(const RunSystem& s, const RootRates& rates, WaveformSpan& span) {
  const long double period = 2 * Pi / rates.Lowest;
  span.Span = 2 * period;
  const long perPeriod = std::max(StepsFor(rates.Fastest, period),
                                  static_cast<long>(std::ceil(period * s.RateNorm)));
  if (2 * perPeriod > TransferSearchSteps) return;
  const long steps = static_cast<long>(std::fmin(
      TransferSearchPeriods * static_cast<long double>(perPeriod), TransferSearchSteps));
  const long double step = period / static_cast<long double>(perPeriod);
  GapRun run;
  if (!StartGapRun(s, step, 2 * static_cast<long double>(steps) * step, false, run)) return;
  long double transfer = 0;
  if (FindRunTransfer(run, perPeriod, steps, transfer)) {
    span.Span = std::fmax(span.Span, SpanPerTransferTime * transfer);
    span.Transfer = transfer;
  } else {
    span.TransferMissing = true;
  }
  span.SearchedSpan = static_cast<long double>(steps) * step;
}

}  // namespace

bool AutomaticWaveformSpan(const CircuitParameters& p, const GapAndStreamer& g, long maxSamples,
                           WaveformSpan& span, Refusal& refusal) {
  span = {0, 0, false, false, 0, 0};
  if (!CheckGapAndStreamer(g, WaveformsRefused, refusal)) return false;
  if (IsLinear(g)) return AutomaticWaveformSpan(p, maxSamples, span, refusal);
  if (maxSamples < 1) {
    refusal = Refuse(WaveformsRefused, LargestSampleCountBelowOne);
    return false;
  }
  RunSystem s;
  RootRates rates{};
  if (!BuildRunSystem(p, g, s, refusal) || !RatesWithGap(p, g, rates, refusal)) return false;
  if (rates.Lowest > 0) {
    SpanFromRunTransfer(s, rates, span);
  } else {
    span.Span = OverdampedTimeConstants / rates.SlowestDecay;
  }
  const long cap = std::min(maxSamples, MaxWaveformSamples);
  span.Samples = SamplesFor(rates, span.Span);
  span.UnderResolved = span.Samples > cap && rates.Fastest > 0;
  span.Samples = std::min(span.Samples, cap);
  return true;
}

bool SamplesForSpan(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                    long& samples, Refusal& refusal) {
  samples = 0;
  if (!CheckGapAndStreamer(g, WaveformsRefused, refusal)) return false;
  if (IsLinear(g)) return SamplesForSpan(p, span, samples, refusal);
  if (!(span > 0 && std::isfinite(span))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  RootRates rates{};
  if (!RatesWithGap(p, g, rates, refusal)) return false;
  samples = SamplesFor(rates, span);
  return true;
}

bool StartWaveformStream(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                         long samples, WaveformStream& stream, Refusal& refusal) {
  stream = WaveformStream{};
  if (!CheckGapAndStreamer(g, WaveformsRefused, refusal)) return false;
  if (IsLinear(g)) return StartWaveformStream(p, span, samples, stream, refusal);
  RunSystem s;
  if (!BuildRunSystem(p, g, s, refusal)) return false;
  if (!(span > 0 && std::isfinite(span))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  if (samples < 1 || samples > MaxWaveformSamples) {
    refusal = Refuse(WaveformsRefused, SampleCountOutsideRange,
                     static_cast<long double>(MaxWaveformSamples));
    return false;
  }
  long steps = 0;
  if (!RunStepsFor(s, span, 1, steps, refusal)) return false;
  if (steps > MaxWaveformSamples) {
    refusal = Refuse(WaveformsRefused, SpanHoldsTooManyPeriods,
                     std::floor(MaxWaveformSamples / SamplesPerPeriod));
    return false;
  }
  stream.Every = (steps + samples - 1) / samples;
  const long double step = span / static_cast<long double>(samples * stream.Every);
  if (!StartGapRun(s, step, 2 * span, false, stream.Run)) {
    refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
    return false;
  }
  stream.Running = true;
  stream.Remaining = samples + 1;
  BoundRun(s, stream.Bound);
  return true;
}

bool SampleWaveforms(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                     long samples, std::vector<WaveformSample>& out, Refusal& refusal) {
  out.clear();
  WaveformStream stream{};
  return StartWaveformStream(p, g, span, samples, stream, refusal) &&
         TakeAllSamples(stream, out, refusal);
}

}  // namespace circuit
