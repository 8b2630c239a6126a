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
  const LinearScaledState linear = ScaleLinearState(v);
  ScaledSystem s{};
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) s.A.a[i][j] = linear.A[i][j];
  }
  s.y0[3] = v.Vp * std::sqrt(v.C1);
  s.Readout = linear.Readout;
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

void ResponsesOf(const StateReadout& r, const long double y[N], WaveformSample& x) {
  x.Value[ResponseIl1] = r.I1FromY1 * y[0] + r.I1FromY2 * y[1];
  x.Value[ResponseIl2] = r.I2FromY2 * y[1];
  x.Value[ResponseIl3] = r.I3FromY3 * y[2];
  x.Value[ResponseVc1] = r.VFromY[0] * y[3];
  x.Value[ResponseVc2] = r.VFromY[1] * y[4];
  x.Value[ResponseVc3] = r.VFromY[2] * y[5];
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

// A local maximum of the resonator's energy.
struct Maximum {
  long double Time, Value;
};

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

}  // namespace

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

bool AutomaticWaveformSpan(const CircuitParameters& p, long maxSamples, WaveformSpan& span,
                           Refusal& refusal) {
  return AutomaticWaveformSpan(p, LinearCircuit, maxSamples, span, refusal);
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
  if (!RunStepsWithin(s, span, MaxWaveformSamples, WaveformsRefused, steps, refusal)) return false;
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
