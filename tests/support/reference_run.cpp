// The reference solution: the loop equations in the physical state, a Taylor series step of the
// affine system of each gap state, and the events located on the step's series.
#include "support/reference_run.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <cstddef>

namespace circuit_test {

namespace {

using Real = __float128;

// The state with the five losses after it: R1, R2, R3, Rs and the arc.
constexpr int StateCount = ReferenceStateCount;
constexpr int Width = StateCount + 5;
enum Index : std::uint8_t { I1, I2, I3, V1, V2, V3, Vs, LostR1, LostR2, LostR3, LostRs, LostArc };

// A step's series ends where two terms in a row are below this share of the scale.
constexpr Real SeriesTolerance = 1e-32;
// A longer series halves the step; a shorter one lengthens the next step.
constexpr int LongestSeries = 40;
constexpr int ShortSeries = 32;
// Each step's event function is looked at on this many points, with its slope, so that two
// zeros close together (a dip to zero between points) are not missed.
constexpr int EventPoints = 32;
// A run that takes more is not one the tests ask for: it fails the test rather than hold it.
constexpr long MostSteps = 200000;
constexpr std::size_t MostEvents = 20000;
// A notch is decided at the zero after it, sought up to this many spans.
constexpr long double NotchLookAhead = 2;

enum GapState : std::uint8_t { ConductingForward, ConductingBackward, GapOpen };

// x' = A·x + b for one gap state.
struct Affine {
  Real b[StateCount];
  Real Arc;  // the arc's power over Il1: ±Va while conducting, else 0
  // A's terms that are not 0.
  int Terms;
  std::uint8_t Row[StateCount * StateCount], Column[StateCount * StateCount];
  Real Value[StateCount * StateCount];
};

struct Step {
  Real T0, H;
  int Order;
  std::size_t Offset;  // of its (Order + 1)·Width coefficients, term k scaled by H^k
};

}  // namespace

struct ReferenceSolution {
  Real L1, L2, L3, C1, C2, C3, Cs, M, R1, R2, R3, Rs, Va, E0;
  bool Streamer;
  Affine Gap[3];
  Real Weight[Width];  // each coefficient's share of the scale: by the energy it stands for
  // The voltage that would stand across the open gap, Il1 held at 0 (Il1' = 0 in the loop
  // equations): Vc1 - M·Il2' = Vc1 - M·(Vc2 + R2·Il2)/L2, a combination of the state.
  Real GapWeight[StateCount];
  std::vector<Step> Steps;
  std::vector<Real> Coefficients;
};

namespace {

using Solution = ReferenceSolution;

Real Abs(Real x) { return x < 0 ? -x : x; }

// The loop equations: L1·Il1' - M·Il2' = Vc1 - R1·Il1 - ±Va, -M·Il1' + L2·Il2' = -Vc2 - R2·Il2,
// L3·Il3' = Vc2 - Vc3 - R3·Il3; C1·Vc1' = -Il1, C2·Vc2' = Il2 - Il3, C3·Vc3' = Il3 - Is,
// Cs·Vcs' = Is with Is = (Vc3 - Vcs)/Rs. The open gap holds Il1 = 0: its row and Vc1's vanish.
Affine GapSystem(const Solution& s, const circuit::CircuitParameters& p, GapState gap) {
  Affine a{};
  Real A[StateCount][StateCount] = {};
  const Real R1 = p.R1, R2 = p.R2, R3 = p.R3;
  if (gap == GapOpen) {
    A[I2][I2] = -R2 / s.L2;
    A[I2][V2] = -1 / s.L2;
  } else {
    const Real sign = gap == ConductingForward ? 1 : -1;
    const Real k = p.k12;
    const Real det = s.L1 * s.L2 * (1 - k) * (1 + k);
    A[I1][I1] = -s.L2 * R1 / det;
    A[I1][I2] = -s.M * R2 / det;
    A[I1][V1] = s.L2 / det;
    A[I1][V2] = -s.M / det;
    a.b[I1] = -s.L2 * sign * s.Va / det;
    A[I2][I1] = -s.M * R1 / det;
    A[I2][I2] = -s.L1 * R2 / det;
    A[I2][V1] = s.M / det;
    A[I2][V2] = -s.L1 / det;
    a.b[I2] = -s.M * sign * s.Va / det;
    A[V1][I1] = -1 / s.C1;
    a.Arc = sign * s.Va;
  }
  A[I3][I3] = -R3 / s.L3;
  A[I3][V2] = 1 / s.L3;
  A[I3][V3] = -1 / s.L3;
  A[V2][I2] = 1 / s.C2;
  A[V2][I3] = -1 / s.C2;
  A[V3][I3] = 1 / s.C3;
  if (s.Streamer) {
    A[V3][V3] = -1 / (s.Rs * s.C3);
    A[V3][Vs] = 1 / (s.Rs * s.C3);
    A[Vs][V3] = 1 / (s.Rs * s.Cs);
    A[Vs][Vs] = -1 / (s.Rs * s.Cs);
  }
  for (std::uint8_t i = 0; i < StateCount; ++i) {
    for (std::uint8_t j = 0; j < StateCount; ++j) {
      if (A[i][j] == 0) continue;
      a.Row[a.Terms] = i;
      a.Column[a.Terms] = j;
      a.Value[a.Terms++] = A[i][j];
    }
  }
  return a;
}

Real GapVoltage(const Solution& s, const Real* x) {
  Real v = 0;
  for (int i = 0; i < StateCount; ++i) v += s.GapWeight[i] * x[i];
  return v;
}

Real ScaleOf(const Real* c, const Real* weight) {
  Real largest = 0;
  for (int i = 0; i < Width; ++i) largest = std::max(largest, Abs(c[i]) * weight[i]);
  return largest;
}

// The series of one step of length h from x: c[k] = x^(k)·h^k/k!, by the recurrence
// c[k+1] = h/(k+1)·(A·c[k] + b·[k = 0]) and, for the losses, R·(i²)[k] by Cauchy products.
// Returns the order, or 0 when the series needs more than LongestSeries terms.
int Series(const Solution& s, const Affine& a, const Real* x, Real h, std::vector<Real>& c) {
  c.assign(static_cast<std::size_t>((LongestSeries + 1) * Width), 0);
  std::copy(x, x + Width, c.begin());
  // The series of the currents whose squares are lost: Il1, Il2, Il3 and Is·Rs = Vc3 - Vcs.
  Real current[4][LongestSeries + 1];
  const Real resistance[4] = {s.R1, s.R2, s.R3, s.Streamer ? 1 / s.Rs : 0};
  for (int k = 0; k < LongestSeries; ++k) {
    const Real* now = &c[static_cast<std::size_t>(k * Width)];
    Real* next = &c[static_cast<std::size_t>((k + 1) * Width)];
    const Real f = h / (k + 1);
    Real derivative[StateCount] = {};
    if (k == 0) std::copy(a.b, a.b + StateCount, derivative);
    for (int n = 0; n < a.Terms; ++n) derivative[a.Row[n]] += a.Value[n] * now[a.Column[n]];
    for (int i = 0; i < StateCount; ++i) next[i] = f * derivative[i];
    current[0][k] = now[I1];
    current[1][k] = now[I2];
    current[2][k] = now[I3];
    current[3][k] = now[V3] - now[Vs];
    for (int q = 0; q < 4; ++q) {
      if (resistance[q] == 0) continue;
      // (i²)[k] = Σ i[j]·i[k-j], each pair once.
      Real square = k % 2 == 0 ? current[q][k / 2] * current[q][k / 2] : 0;
      Real pairs = 0;
      for (int j = 0; 2 * j < k; ++j) pairs += current[q][j] * current[q][k - j];
      square += 2 * pairs;
      next[LostR1 + q] = f * resistance[q] * square;
    }
    next[LostArc] = f * a.Arc * now[I1];
    if (k >= 1 && ScaleOf(now, s.Weight) < SeriesTolerance &&
        ScaleOf(next, s.Weight) < SeriesTolerance) {
      return k + 1;
    }
  }
  return 0;
}

void Evaluate(const Real* c, int order, Real tau, Real* x) {
  for (int i = 0; i < Width; ++i) x[i] = c[order * Width + i];
  for (int k = order - 1; k >= 0; --k) {
    for (int i = 0; i < Width; ++i) x[i] = x[i] * tau + c[k * Width + i];
  }
}

// An event function, a combination of the state that is positive until the event.
struct EventFunction {
  Real Weight[StateCount];
  Real Constant;
};

// The event function on a step's series: its own series, term k scaled by h^k.
struct EventSeries {
  int Order;
  Real Term[LongestSeries + 1];
};

EventSeries SeriesOf(const EventFunction& e, const Real* c, int order) {
  EventSeries f{order, {}};
  for (int k = 0; k <= order; ++k) {
    Real term = k == 0 ? e.Constant : 0;
    for (int i = 0; i < StateCount; ++i) term += e.Weight[i] * c[k * Width + i];
    f.Term[k] = term;
  }
  return f;
}

void ValueAndSlope(const EventSeries& f, Real tau, Real& value, Real& slope) {
  value = f.Term[f.Order];
  slope = 0;
  for (int k = f.Order - 1; k >= 0; --k) {
    slope = slope * tau + value;
    value = value * tau + f.Term[k];
  }
}

Real Value(const EventSeries& f, Real tau) {
  Real value = f.Term[f.Order];
  for (int k = f.Order - 1; k >= 0; --k) value = value * tau + f.Term[k];
  return value;
}

// The bisections go on to this width of τ in [0, 1], the last bit of a time a step long, or
// to adjacent numbers.
constexpr Real Resolution = Real(1) / Real(1ULL << 58) / Real(1ULL << 57);  // 2^-115

bool Narrow(Real lo, Real hi) {
  const Real mid = (lo + hi) / 2;
  return hi - lo <= Resolution || !(mid > lo && mid < hi);
}

// The first point of [lo, hi] where f is not above 0, f(lo) > 0 (or lo the fresh start) and
// f(hi) <= 0.
Real Bisect(const EventSeries& f, Real lo, Real hi) {
  while (!Narrow(lo, hi)) {
    const Real mid = (lo + hi) / 2;
    (Value(f, mid) > 0 ? lo : hi) = mid;
  }
  return hi;
}

// The minimum of f in [lo, hi] where its slope goes from negative to positive.
Real Minimum(const EventSeries& f, Real lo, Real hi) {
  while (!Narrow(lo, hi)) {
    const Real mid = (lo + hi) / 2;
    Real value, slope;
    ValueAndSlope(f, mid, value, slope);
    (slope < 0 ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The first τ in (0, 1] where e reaches 0 on the step's series, or -1. On a fresh start e(0)
// may be 0 with a slope of rounding, which is no dip.
Real FirstEvent(const EventFunction& e, const Real* c, int order, bool fresh) {
  const EventSeries f = SeriesOf(e, c, order);
  Real lastValue, lastSlope;
  ValueAndSlope(f, 0, lastValue, lastSlope);
  for (int j = 1; j <= EventPoints; ++j) {
    const Real lo = Real(j - 1) / EventPoints, hi = Real(j) / EventPoints;
    Real value, slope;
    ValueAndSlope(f, hi, value, slope);
    if (lastSlope < 0 && slope > 0 && !(fresh && j == 1)) {
      const Real low = Minimum(f, lo, hi);
      if (!(Value(f, low) > 0)) return Bisect(f, lo, low);
    }
    if (!(value > 0)) return Bisect(f, lo, hi);
    lastSlope = slope;
  }
  return -1;
}

// A step cut at τ: its series rescaled to the shorter step.
void Cut(Step& step, Real* c, Real tau) {
  Real power = 1;
  for (int k = 0; k <= step.Order; ++k) {
    for (int i = 0; i < Width; ++i) c[k * Width + i] *= power;
    power *= tau;
  }
  step.H *= tau;
}

ReferenceState StateOf(const Real* x) {
  ReferenceState r{};
  for (int i = 0; i < StateCount; ++i) r.Value[i] = static_cast<long double>(x[i]);
  return r;
}

// The shortest of the circuit's own times, from which the first step is taken.
Real ShortestTime(const Solution& s, const circuit::CircuitParameters& p) {
  const Real k = p.k12;
  const Real leak = (1 - k) * (1 + k);
  Real t = sqrtq(s.L1 * s.C1 * leak);
  t = std::min(t, sqrtq(s.L2 * s.C2 * leak));
  t = std::min(t, sqrtq(s.L3 * std::min(s.C2, s.C3)));
  if (s.Streamer) t = std::min(t, s.Rs * std::min(s.Cs, s.C3));
  return t;
}

// Where the run is: the time, the state with the losses, the gap, and the zeros of Il1 so far.
struct Walk {
  Real T;
  Real X[Width];
  GapState Gap;
  bool Quenched;
  bool Fresh;
  long Zeros;
};

// What the run looked like at a zero, to go back to when it proves the notch.
struct ZeroMark {
  Real AbsVc1;
  Walk At;
  std::size_t Steps, Coefficients, Events;
};

void SetUp(Solution& s, const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g) {
  s.L1 = p.L1;
  s.L2 = p.L2;
  s.L3 = p.L3;
  s.C1 = p.C1;
  s.C2 = p.C2;
  s.C3 = p.C3;
  s.M = Real(p.k12) * sqrtq(s.L1 * s.L2);
  s.R1 = p.R1;
  s.R2 = p.R2;
  s.R3 = p.R3;
  s.Va = g.ArcVoltage;
  s.Streamer = g.StreamerC > 0;
  s.Cs = s.Streamer ? Real(g.StreamerC) : 1;
  s.Rs = s.Streamer ? Real(g.StreamerR) : 1;
  s.E0 = s.C1 * Real(p.Vp) * Real(p.Vp) / 2;
  s.GapWeight[V1] = 1;
  s.GapWeight[V2] = -s.M / s.L2;
  s.GapWeight[I2] = -s.M * s.R2 / s.L2;
  for (GapState gap : {ConductingForward, ConductingBackward, GapOpen}) {
    s.Gap[gap] = GapSystem(s, p, gap);
  }
  const Real root = s.E0 > 0 ? sqrtq(2 * s.E0) : 1;
  const Real energy = s.E0 > 0 ? s.E0 : 1;
  const Real inertia[StateCount] = {s.L1, s.L2, s.L3, s.C1, s.C2, s.C3, s.Streamer ? s.Cs : 0};
  for (int i = 0; i < StateCount; ++i) s.Weight[i] = sqrtq(inertia[i]) / root;
  for (int i = StateCount; i < Width; ++i) s.Weight[i] = 1 / energy;
}

// The event function of the walk's gap: Il1 in the arc's direction while conducting; while
// open, Va - Vgap (strike forward) or Va + Vgap (strike backward).
EventFunction CurrentZero(GapState gap) {
  EventFunction e{};
  e.Weight[I1] = gap == ConductingForward ? 1 : -1;
  return e;
}

EventFunction Strike(const Solution& s, Real sign) {
  EventFunction e{};
  for (int i = 0; i < StateCount; ++i) e.Weight[i] = -sign * s.GapWeight[i];
  e.Constant = s.Va;
  return e;
}

struct RunState {
  Solution* S;
  const circuit::GapAndStreamer* G;
  std::vector<ReferenceEvent>* Events;
  std::vector<ZeroMark> Marks;
  long Steps;
};

void Record(RunState& r, ReferenceEventKind kind, const Walk& w) {
  r.Events->push_back({kind, static_cast<long double>(w.T), StateOf(w.X)});
}

// What happens at a zero of Il1 (the walk's state there): the arc reverses, the gap goes out or
// it quenches at the N-th zero.
void AtZero(RunState& r, Walk& w) {
  ++w.Zeros;
  const Real vgap = GapVoltage(*r.S, w.X);
  ReferenceEventKind kind = GapWentOut;
  if (r.G->Quench == circuit::QuenchAtZero && w.Zeros == r.G->QuenchZero) {
    kind = GapQuenched;
  } else if (Abs(vgap) > r.S->Va) {
    kind = ArcReversed;
  }
  Record(r, kind, w);
  w.X[I1] = 0;
  w.Quenched = kind == GapQuenched;
  w.Gap = kind == ArcReversed ? (vgap > 0 ? ConductingForward : ConductingBackward) : GapOpen;
  w.Fresh = true;
}

// Whether the zero just marked proves the one before it the notch: |Vc1| there below its value
// at the zeros on either side.
bool ProvesNotch(const std::vector<ZeroMark>& marks) {
  const std::size_t n = marks.size();
  return n >= 3 && marks[n - 2].AbsVc1 < marks[n - 3].AbsVc1 &&
         marks[n - 2].AbsVc1 < marks[n - 1].AbsVc1;
}

// One step from the walk, cut at its first event, and the event.
void TakeStep(RunState& r, Walk& w, Real& h) {
  Solution& s = *r.S;
  std::vector<Real> c;
  int order = 0;
  for (;;) {
    order = Series(s, s.Gap[w.Gap], w.X, h, c);
    if (order > 0) break;
    h /= 2;
  }
  Step step{w.T, h, order, s.Coefficients.size()};
  c.resize(static_cast<std::size_t>((order + 1) * Width));
  Real tau = -1;
  Real strikeSign = 0;
  if (w.Gap != GapOpen) {
    tau = FirstEvent(CurrentZero(w.Gap), c.data(), order, w.Fresh);
  } else if (!w.Quenched) {
    for (Real sign : {Real(1), Real(-1)}) {
      const Real at = FirstEvent(Strike(s, sign), c.data(), order, w.Fresh);
      if (at >= 0 && (tau < 0 || at < tau)) {
        tau = at;
        strikeSign = sign;
      }
    }
  }
  if (tau >= 0) Cut(step, c.data(), tau);
  s.Coefficients.insert(s.Coefficients.end(), c.begin(), c.end());
  s.Steps.push_back(step);
  ++r.Steps;
  Evaluate(c.data(), order, 1, w.X);
  w.T += step.H;
  w.Fresh = false;
  if (order < ShortSeries && tau < 0) h *= 1.25;
  if (tau < 0) return;
  if (w.Gap != GapOpen) {
    AtZero(r, w);
  } else {
    Record(r, GapStruck, w);
    w.Gap = strikeSign > 0 ? ConductingForward : ConductingBackward;
    w.Fresh = true;
  }
}

}  // namespace

ReferenceRun SolveReference(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                            long double span) {
  auto solution = std::make_shared<Solution>();
  Solution& s = *solution;
  SetUp(s, p, g);
  ReferenceRun run{span, static_cast<long double>(s.E0), {}, 0, nullptr};
  RunState r{&s, &g, &run.Events, {}, 0};
  Walk w{};
  w.X[V1] = p.Vp;
  w.Gap = Abs(Real(p.Vp)) > s.Va ? (p.Vp > 0 ? ConductingForward : ConductingBackward) : GapOpen;
  w.Fresh = true;
  const bool notch = g.Quench == circuit::QuenchAtNotch;
  if (notch) r.Marks.push_back({Abs(w.X[V1]), w, 0, 0, 0});
  const Real end = span;
  const Real lookAhead = notch ? end * NotchLookAhead : end;
  Real h = ShortestTime(s, p) / 4;
  bool decided = !notch;
  while (w.T < (decided ? end : lookAhead)) {
    if (r.Steps == MostSteps || run.Events.size() == MostEvents) {
      ADD_FAILURE() << "the reference run gave up at t = " << static_cast<long double>(w.T)
                    << " after " << r.Steps << " steps and " << run.Events.size() << " events";
      break;
    }
    const long zeros = w.Zeros;
    TakeStep(r, w, h);
    if (decided || w.Zeros == zeros) continue;
    // A zero: mark it (before its event), and go back to the notch when this one proves it.
    r.Marks.push_back(
        {Abs(w.X[V1]), w, s.Steps.size(), s.Coefficients.size(), run.Events.size() - 1});
    if (!ProvesNotch(r.Marks)) {
      if (w.T >= end) decided = true;
      continue;
    }
    const ZeroMark& at = r.Marks[r.Marks.size() - 2];
    s.Steps.resize(at.Steps);
    s.Coefficients.resize(at.Coefficients);
    run.Events.resize(at.Events + 1);
    run.Events.back().Kind = GapQuenched;
    w = at.At;
    w.Gap = GapOpen;
    w.Quenched = true;
    decided = true;
  }
  while (!run.Events.empty() && run.Events.back().Time > span) run.Events.pop_back();
  run.Steps = r.Steps;
  run.Solution = solution;
  return run;
}

namespace {

// The state with the losses at t, on the step that holds it.
void FullStateAt(const Solution& s, Real t, Real* x) {
  const auto after = std::upper_bound(s.Steps.begin(), s.Steps.end(), t,
                                      [](Real time, const Step& step) { return time < step.T0; });
  const Step& step = after == s.Steps.begin() ? s.Steps.front() : *(after - 1);
  const Real tau = std::clamp((t - step.T0) / step.H, Real(0), Real(1));
  Evaluate(&s.Coefficients[step.Offset], step.Order, tau, x);
}

}  // namespace

ReferenceState ReferenceStateAt(const ReferenceRun& run, long double t) {
  Real x[Width];
  FullStateAt(*run.Solution, t, x);
  return StateOf(x);
}

std::vector<circuit::WaveformSample> ReferenceSamples(const ReferenceRun& run, long samples) {
  std::vector<circuit::WaveformSample> out(static_cast<std::size_t>(samples + 1));
  for (long i = 0; i <= samples; ++i) {
    Real x[Width];
    FullStateAt(*run.Solution, Real(i) * Real(run.Span) / Real(samples), x);
    for (int r = 0; r < circuit::ResponseCount; ++r) {
      out[static_cast<std::size_t>(i)].Value[r] = static_cast<long double>(x[r]);
    }
  }
  return out;
}

circuit::EnergyBalance ReferenceBalanceAt(const ReferenceRun& run, long double t) {
  const Solution& s = *run.Solution;
  Real x[Width];
  FullStateAt(s, t, x);
  const Real stored[6] = {
      s.C1 * x[V1] * x[V1] / 2,
      s.C2 * x[V2] * x[V2] / 2,
      s.C3 * x[V3] * x[V3] / 2,
      s.Streamer ? s.Cs * x[Vs] * x[Vs] / 2 : 0,
      (s.L1 * x[I1] * x[I1] - 2 * s.M * x[I1] * x[I2] + s.L2 * x[I2] * x[I2]) / 2,
      s.L3 * x[I3] * x[I3] / 2};
  Real error = -s.E0;
  for (Real e : stored) error += e;
  for (int i = StateCount; i < Width; ++i) error += x[i];
  auto ld = [](Real v) { return static_cast<long double>(v); };
  circuit::EnergyBalance b{};
  b.Time = t;
  b.StoredC1 = ld(stored[0]);
  b.StoredC2 = ld(stored[1]);
  b.StoredC3 = ld(stored[2]);
  b.StoredCs = ld(stored[3]);
  b.StoredL12 = ld(stored[4]);
  b.StoredL3 = ld(stored[5]);
  b.LostR1 = ld(x[LostR1]);
  b.LostR2 = ld(x[LostR2]);
  b.LostR3 = ld(x[LostR3]);
  b.LostRs = ld(x[LostRs]);
  b.LostArc = ld(x[LostArc]);
  b.Error = ld(error);
  return b;
}

}  // namespace circuit_test
