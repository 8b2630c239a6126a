// The circuit as it runs, advanced exactly between the gap's events on a grid of equal steps.
#include "circuit/gaprun.h"

#include <algorithm>
#include <cmath>

#include "circuit/units.h"


namespace circuit {

namespace {

constexpr int M = RunStates;

// The Taylor series of z(t) = e^(F·t)·z over a piece: C[k] = F^k·z / k!.
constexpr int MostTerms = 48;
struct Series {
  int Count;
  RunVector C[MostTerms];
};

// A scalar row·z(t) of the series: its coefficients.
struct ScalarSeries {
  int Count;
  long double c[MostTerms];
};

long double Dot(const long double (&row)[RunSize], const RunVector& z) {
  long double sum = 0;
  for (int i = 0; i < RunSize; ++i) sum += row[i] * z.v[i];
  return sum;
}

// m·z with the last row the constant 1, the arc column taken with `sign`.
void Apply(const RunMatrix& m, const RunVector& z, long double sign, RunVector& out) {
  for (int i = 0; i < M; ++i) {
    const long double* row = m.a[i];
    long double sum = sign * row[M] * z.v[M];
    for (int j = 0; j < M; ++j) sum += row[j] * z.v[j];
    out.v[i] = sum;
  }
  out.v[M] = z.v[M];
}

long double StatesNorm(const RunVector& z) {
  long double largest = 0;
  for (int i = 0; i < M; ++i) largest = std::fmax(largest, std::fabs(z.v[i]));
  return largest;
}

bool Conducting(GapState gap) { return gap == GapForward || gap == GapBackward; }

// The rate of a series' term: the last component is 0 after the first.
void TermRate(const RunSystem& s, GapState gap, const RunVector& z, RunVector& rate) {
  RateOf(s, gap, z, rate);
  rate.v[M] = 0;
}

void SeriesOf(const RunSystem& s, GapState gap, const RunVector& z, long double length,
              Series& out) {
  out.C[0] = z;
  long double reference = StatesNorm(z), power = 1;
  int k = 0, small = 0;
  while (k + 1 < MostTerms && small < 2) {
    RunVector next;
    TermRate(s, gap, out.C[k], next);
    const long double divisor = static_cast<long double>(k + 1);
    for (long double& x : next.v) x /= divisor;
    out.C[++k] = next;
    power *= length;
    const long double size = StatesNorm(next) * power;
    reference = std::fmax(reference, size);
    small = size <= 1e-24L * reference ? small + 1 : 0;
  }
  out.Count = k + 1;
}

void Evaluate(const Series& q, long double t, RunVector& z, RunVector* rate) {
  z = q.C[q.Count - 1];
  for (int k = q.Count - 2; k >= 0; --k) {
    for (int i = 0; i < RunSize; ++i) z.v[i] = z.v[i] * t + q.C[k].v[i];
  }
  if (rate == nullptr) return;
  RunVector d{};
  for (int k = q.Count - 1; k >= 1; --k) {
    const long double f = static_cast<long double>(k);
    for (int i = 0; i < RunSize; ++i) d.v[i] = d.v[i] * t + f * q.C[k].v[i];
  }
  *rate = d;
}

ScalarSeries ScalarOf(const long double (&row)[RunSize], const Series& q, long double sign) {
  ScalarSeries f{q.Count, {}};
  for (int k = 0; k < q.Count; ++k) f.c[k] = sign * Dot(row, q.C[k]);
  return f;
}

ScalarSeries DerivativeOf(const ScalarSeries& f) {
  ScalarSeries d{std::max(1, f.Count - 1), {}};
  for (int k = 1; k < f.Count; ++k) d.c[k - 1] = static_cast<long double>(k) * f.c[k];
  return d;
}

long double ValueAt(const ScalarSeries& f, long double t) {
  long double v = 0;
  for (int k = f.Count - 1; k >= 0; --k) v = v * t + f.c[k];
  return v;
}

long double SlopeAt(const ScalarSeries& f, long double t) {
  long double v = 0;
  for (int k = f.Count - 1; k >= 1; --k) v = v * t + static_cast<long double>(k) * f.c[k];
  return v;
}

// The root of f in (lo, hi] where f(lo) > 0 >= f(hi): Newton's method, kept in the bracket by
// bisection, to the rounding of the time.
long double RootBetween(const ScalarSeries& f, long double lo, long double hi) {
  long double x = lo + (hi - lo) / 2;
  for (int i = 0; i < 100; ++i) {
    const long double fx = ValueAt(f, x);
    if (fx > 0) {
      lo = x;
    } else {
      hi = x;
    }
    long double next = x - fx / SlopeAt(f, x);
    if (!(next > lo && next < hi)) next = lo + (hi - lo) / 2;
    if (next == x || hi - lo <= 1e-19L * hi) return next;
    x = next;
  }
  return x;
}

// The first time in (0, length] where f falls to 0 or below: bracketed on quarter steps, with
// the guard for two zeros close together (a minimum below 0 between two values above it) and,
// from an event, for a rise and a fall within one quarter.
long double FirstFall(const ScalarSeries& f, long double length, bool fromEvent) {
  const ScalarSeries slope = DerivativeOf(f);
  constexpr int Parts = 4;
  long double u = 0, fu = ValueAt(f, 0), du = SlopeAt(f, 0);
  if (!fromEvent && fu <= 0) return 0;
  for (int k = 1; k <= Parts; ++k) {
    const long double v = length * k / Parts, fv = ValueAt(f, v), dv = SlopeAt(f, v);
    if (fu > 0 && fv <= 0) return RootBetween(f, u, v);
    if (du < 0 && dv > 0 && fu > 0) {
      ScalarSeries falling = slope;
      for (int j = 0; j < falling.Count; ++j) falling.c[j] = -falling.c[j];
      const long double m = RootBetween(falling, u, v);
      if (ValueAt(f, m) <= 0) return RootBetween(f, u, m);
    } else if (du > 0 && dv < 0 && fu <= 0 && fv <= 0) {
      const long double m = RootBetween(slope, u, v);
      if (ValueAt(f, m) > 0) return RootBetween(f, m, v);
    }
    u = v;
    fu = fv;
    du = dv;
  }
  return -1;
}

// The events watched in a state of the gap: the zero of Il1 that ends conduction, the strikes
// while the gap is out.
int EventsWatched(const RunSystem& s, GapState gap, int (&kinds)[2]) {
  if (gap == GapQuenched || (Conducting(gap) && !s.Events)) return 0;
  if (gap == GapForward) kinds[0] = 0;
  if (gap == GapBackward) kinds[0] = 1;
  if (Conducting(gap)) return 1;
  kinds[0] = 2;
  kinds[1] = 3;
  return 2;
}

struct Crossing {
  int Kind;  // -1: none
  long double At;
  RunVector State;
};

// The first event in the piece from w.Z over length, whose end state is `next`: a cheap test
// on the ends' values and rates, then the Taylor series only where one may lie.
Crossing FirstEvent(const RunSystem& s, const RunWalker& w, const RunVector& next,
                    long double length) {
  Crossing c{-1, 0, {}};
  int kinds[2];
  const int count = EventsWatched(s, w.Gap, kinds);
  bool possible = false;
  for (int j = 0; j < count && !possible; ++j) {
    const int k = kinds[j];
    const long double f0 = Dot(s.Event[k], w.Z), f1 = Dot(s.Event[k], next);
    const long double d0 = Dot(s.EventRate[k], w.Z), d1 = Dot(s.EventRate[k], next);
    possible = f1 <= 0 || (d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0 && w.FromEvent) ||
               (f0 <= 0 && !w.FromEvent);
  }
  if (!possible) return c;
  Series q;
  SeriesOf(s, w.Gap, w.Z, length, q);
  for (int j = 0; j < count; ++j) {
    const int k = kinds[j];
    const long double at = FirstFall(ScalarOf(s.Event[k], q, 1), length, w.FromEvent);
    if (at >= 0 && (c.Kind < 0 || at < c.At)) c = {k, at, {}};
  }
  if (c.Kind >= 0) Evaluate(q, c.At, c.State, nullptr);
  return c;
}

const RunMatrix& StepOf(const RunGrid& g, GapState gap) {
  if (gap == GapForward) return g.Forward;
  if (gap == GapBackward) return g.Backward;
  return g.Open;
}

long double TimeOf(const RunGrid& g, const RunWalker& w) {
  return static_cast<long double>(w.Index) * g.Step + w.Offset;
}

// Moves w to the end of its grid step or to the first event before it (kind set, the gap's
// state not yet changed); the part crossed into piece.
bool WalkToEvent(const GapRun& run, RunWalker& w, RunPiece& piece, bool watch, int& kind) {
  const RunGrid& g = run.Grid;
  const long double length = g.Step - w.Offset;
  piece = {TimeOf(g, w), length, w.Z, w.Z, w.Gap, w.Offset == 0};
  kind = -1;
  RunVector next;
  if (w.Offset == 0) {
    Apply(StepOf(g, w.Gap), w.Z, 1, next);
  } else if (length > 1e-17L * g.Step) {
    StateAlong(run.System, w.Gap, w.Z, length, next, nullptr);
  } else {
    next = w.Z;  // the event ended the step, to the rounding of the time
  }
  const Crossing c = watch ? FirstEvent(run.System, w, next, length) : Crossing{-1, 0, {}};
  if (c.Kind < 0) {
    piece.End = w.Z = next;
    ++w.Index;
    w.Offset = 0;
    w.FromEvent = false;
    return false;
  }
  piece.Length = c.At;
  piece.End = w.Z = c.State;
  w.Offset += c.At;
  w.FromEvent = true;
  kind = c.Kind;
  return true;
}

// Takes the state to Il1 = 0 exactly, by the projection along the row of Il1 (the direction
// in which the gap's voltage acts).
void OpenPrimary(const RunSystem& s, RunVector& z) {
  const long double* r = s.Readout.Response[0];
  long double along = 0;
  for (int i = 0; i < M; ++i) along += r[i] * z.v[i];
  along /= s.Il1Squared;
  for (int i = 0; i < M; ++i) z.v[i] -= along * r[i];
}

// The gap's state after a zero of Il1 by the arc's rule: coming from Il1 > 0 the current
// reverses only when the open-gap voltage is below -Va (from Il1 < 0, above Va); otherwise
// the gap goes out.
GapState AfterZero(const RunSystem& s, GapState gap, const RunVector& z) {
  const long double sign = gap == GapForward ? 1 : -1;
  if (sign * ReadOut(s.Readout.GapVoltage, z) < -s.ArcVoltage) {
    return gap == GapForward ? GapBackward : GapForward;
  }
  return GapOut;
}

long double Vc1Size(const RunSystem& s, const RunVector& z) {
  return std::fabs(ReadOut(s.Readout.Response[3], z));
}

// |Vc1| at the next zero of Il1 from w as the gap goes on without a quench; -1 when there is
// none before the run's notch limit.
long double Vc1AtNextZero(const GapRun& run, RunWalker w) {
  constexpr int MostEventsAhead = 64;
  for (int events = 0; events < MostEventsAhead && TimeOf(run.Grid, w) < run.NotchLimit;) {
    RunPiece piece;
    int kind = -1;
    if (!WalkToEvent(run, w, piece, true, kind)) continue;
    ++events;
    if (kind <= 1) return Vc1Size(run.System, w.Z);
    w.Gap = kind == 2 ? GapForward : GapBackward;
  }
  return -1;
}

void HandleEvent(GapRun& run, int kind) {
  const RunSystem& s = run.System;
  RunWalker& w = run.Walker;
  long zero = 0;
  if (kind >= 2) {
    w.Gap = kind == 2 ? GapForward : GapBackward;
  } else {
    zero = ++w.Zeros;
    GapState after = AfterZero(s, w.Gap, w.Z);
    if (after == GapOut) OpenPrimary(s, w.Z);
    const long double vc1 = Vc1Size(s, w.Z);
    bool quench = s.Gap.Quench == QuenchAtZero && w.Zeros == s.Gap.QuenchZero;
    if (s.Gap.Quench == QuenchAtNotch && vc1 < w.Vc1AtZero) {
      RunWalker ahead = w;
      ahead.Gap = after;
      quench = Vc1AtNextZero(run, ahead) > vc1;
    }
    w.Vc1AtZero = vc1;
    if (quench) {
      after = GapQuenched;
      OpenPrimary(s, w.Z);
      run.Quenched = true;
      run.QuenchTime = TimeOf(run.Grid, w);
      const long double v = ReadOut(s.Readout.Response[3], w.Z);
      run.PrimaryEnergyAtQuench = s.Parameters.C1 * v * v / 2;
    }
    w.Gap = after;
  }
  run.Events.push_back({TimeOf(run.Grid, w), zero, w.Gap, w.Z});
}

// The Gauss-Legendre nodes and weights on [0, 1]: the roots of the Legendre polynomial by
// Newton's method.
void GaussLegendre(long double (&node)[QuadratureNodes], long double (&weight)[QuadratureNodes]) {
  constexpr int n = QuadratureNodes;
  for (int k = 0; k < n; ++k) {
    long double x = std::cos(Pi * (k + 0.75L) / (n + 0.5L));
    long double slope = 1;
    for (int i = 0; i < 100; ++i) {
      long double p0 = 1, p1 = x;
      for (int j = 2; j <= n; ++j) {
        const long double p2 = ((2 * j - 1) * x * p1 - (j - 1) * p0) / j;
        p0 = p1;
        p1 = p2;
      }
      slope = n * (x * p1 - p0) / (x * x - 1);
      const long double step = p1 / slope;
      x -= step;
      if (std::fabs(step) <= 1e-21L) break;
    }
    node[n - 1 - k] = (1 + x) / 2;
    weight[n - 1 - k] = 1 / ((1 - x * x) * slope * slope);
  }
}

RunMatrix Times(RunMatrix m, long double f) {
  for (auto& row : m.a) {
    for (long double& x : row) x *= f;
  }
  return m;
}

// e^(F·t) for the closed and the open primary; the backward arc is the forward one's
// negative, and so is the arc column of its exponential.
bool StepExponentials(const RunSystem& s, long double t, RunMatrix& forward, RunMatrix& backward,
                      RunMatrix& open) {
  if (!Exponential(Times(s.Closed, t), forward) || !Exponential(Times(s.Open, t), open)) {
    return false;
  }
  if (s.Lossless) {
    OrthogonaliseBlock<M>(forward);
    OrthogonaliseBlock<M>(open);
  }
  backward = forward;
  for (int i = 0; i < M; ++i) backward.a[i][M] = -forward.a[i][M];
  return true;
}

}  // namespace

void RateOf(const RunSystem& s, GapState gap, const RunVector& z, RunVector& rate) {
  if (Conducting(gap)) {
    Apply(s.Closed, z, gap == GapForward ? 1 : -1, rate);
  } else {
    Apply(s.Open, z, 1, rate);
  }
  rate.v[M] = 0;
}

long double ReadOut(const long double (&row)[RunSize], const RunVector& z) { return Dot(row, z); }

bool BuildRunSystem(const CircuitParameters& p, const GapAndStreamer& g, RunSystem& s,
                    Refusal& refusal) {
  s = RunSystem{};
  if (!CheckGapAndStreamer(g, WaveformsRefused, refusal)) return false;
  ScaledCircuit circuit{};
  if (!ScaleCircuit(p, circuit, refusal)) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  const CircuitBlock& v = circuit.Scaled;
  // Uᵀ·U = [[L1, -M], [-M, L2]] and L3; U = [[a, b], [0, c]], as for the linear circuit.
  const long double a = std::sqrt(v.L1);
  const long double b = -v.M / a;
  const long double c = std::sqrt(v.L2) * std::sqrt((1 - v.k12) * (1 + v.k12));
  const long double d = std::sqrt(v.L3);
  const long double inverseT[3][3] = {{1 / a, 0, 0}, {-b / (a * c), 1 / c, 0}, {0, 0, 1 / d}};
  const long double loop[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 1, -1}};
  const long double streamerC = g.StreamerC * v.h;
  const long double rootC[4] = {std::sqrt(v.C1), std::sqrt(v.C2), std::sqrt(v.C3),
                                std::sqrt(streamerC)};
  const long double resistance[3] = {v.R1, v.R2, v.R3};
  SquareMatrix<M> A{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double coupling = 0, loss = 0;
      for (int k = 0; k < 3; ++k) {
        coupling += inverseT[i][k] * loop[k][j];
        loss += inverseT[i][k] * resistance[k] * inverseT[j][k];
      }
      A.a[i][3 + j] = coupling / rootC[j];
      A.a[3 + j][i] = -A.a[i][3 + j];
      A.a[i][j] = -loss;
    }
  }
  // The streamer: Rs from the C3 node to Cs, a symmetric loss between y6 and y7.
  if (g.StreamerC > 0) {
    const long double coupling = 1 / (g.StreamerR * rootC[2] * rootC[3]);
    A.a[5][5] = -1 / (g.StreamerR * v.C3);
    A.a[5][6] = A.a[6][5] = coupling;
    A.a[6][6] = -1 / (g.StreamerR * streamerC);
  }
  // The arc acts along the first column of U⁻ᵀ, which is also the row that reads Il1.
  const long double r[M] = {1 / a, -b / (a * c), 0, 0, 0, 0, 0};
  s.Il1Squared = r[0] * r[0] + r[1] * r[1];
  SquareMatrix<M> P{};
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) P.a[i][j] = (i == j ? 1 : 0) - r[i] * r[j] / s.Il1Squared;
  }
  const SquareMatrix<M> open = Product(P, Product(A, P));
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      s.Closed.a[i][j] = v.h * A.a[i][j];
      s.Open.a[i][j] = v.h * open.a[i][j];
    }
    s.Closed.a[i][M] = -v.h * g.ArcVoltage * r[i];
  }
  s.Closed.a[M][M] = s.Open.a[M][M] = 0;
  RunReadout& out = s.Readout;
  out.Response[0][0] = r[0];
  out.Response[0][1] = r[1];
  out.Response[1][1] = 1 / c;
  out.Response[2][2] = 1 / d;
  for (int j = 0; j < 3; ++j) out.Response[3 + j][3 + j] = 1 / rootC[j];
  if (g.StreamerC > 0) out.Vcs[6] = 1 / rootC[3];
  // The gap's voltage that holds Il1 at 0: r·(A·y) / |r|².
  for (int j = 0; j < M; ++j) {
    long double sum = 0;
    for (int i = 0; i < M; ++i) sum += r[i] * A.a[i][j];
    out.GapVoltage[j] = sum / s.Il1Squared;
  }
  s.h = v.h;
  s.ArcVoltage = g.ArcVoltage;
  s.Gap = g;
  s.Parameters = p;
  s.Lossless = p.R1 == 0 && p.R2 == 0 && p.R3 == 0 && g.StreamerC == 0;
  s.Events = g.ArcVoltage > 0 || g.Quench != QuenchNever;
  SquareMatrix<M> closedStates{}, openStates{};
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      closedStates.a[i][j] = s.Closed.a[i][j];
      openStates.a[i][j] = s.Open.a[i][j];
    }
  }
  s.RateNorm = std::fmax(OneNorm(closedStates), OneNorm(openStates));
  s.Start.v[3] = p.Vp * rootC[0];
  s.Start.v[M] = 1;
  // The event functions and their rates in the state of the gap that watches each.
  for (int i = 0; i < M; ++i) {
    s.Event[0][i] = r[i];
    s.Event[1][i] = -r[i];
    s.Event[2][i] = -out.GapVoltage[i];
    s.Event[3][i] = out.GapVoltage[i];
  }
  s.Event[2][M] = s.Event[3][M] = g.ArcVoltage;
  for (int k = 0; k < 4; ++k) {
    const RunMatrix& rate = k < 2 ? s.Closed : s.Open;
    const long double sign = k == 1 ? -1 : 1;
    for (int j = 0; j <= M; ++j) {
      long double sum = 0;
      for (int i = 0; i < M; ++i) sum += s.Event[k][i] * rate.a[i][j];
      s.EventRate[k][j] = j == M ? sign * sum : sum;
    }
  }
  if (!std::isfinite(s.RateNorm) || !std::isfinite(s.Start.v[3])) {
    refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
    return false;
  }
  return true;
}

long RunStepsFor(const RunSystem& s, const CircuitRoots& roots, long double span, long least) {
  long double fastest = 0;
  for (int j = 0; j < roots.Count; ++j) {
    fastest = std::fmax(fastest, std::hypot(roots.Root[j].Re, roots.Root[j].Im));
  }
  const long double perPeriod =
      RunStepsPerPeriod * span * fastest / (2 * Pi);
  const long double needed = std::ceil(std::fmax(perPeriod * (1 - 1e-12L), span * s.RateNorm));
  if (!(needed < 1e15L)) return static_cast<long>(1e15L);
  return std::max(least, static_cast<long>(needed));
}

GapState GapAtStart(const RunSystem& s) {
  const long double vp = s.Parameters.Vp;
  if (!s.Events || vp > s.ArcVoltage) return GapForward;
  if (vp < -s.ArcVoltage) return GapBackward;
  return GapOut;
}

bool StartGapRun(const RunSystem& s, long double step, long double notchLimit, bool quadrature,
                 GapRun& run) {
  run = GapRun{};
  run.System = s;
  RunGrid& g = run.Grid;
  g.Step = step;
  if (!StepExponentials(s, step, g.Forward, g.Backward, g.Open)) return false;
  g.Quadrature = quadrature;
  if (quadrature) {
    GaussLegendre(g.Node, g.Weight);
    for (int k = 0; k < QuadratureNodes; ++k) {
      if (!StepExponentials(s, g.Node[k] * step, g.ForwardAt[k], g.BackwardAt[k],
                            g.OpenAt[k])) {
        return false;
      }
    }
  }
  run.NotchLimit = notchLimit;
  RunWalker& w = run.Walker;
  w.Z = s.Start;
  w.Gap = GapAtStart(s);
  w.FromEvent = true;
  w.Vc1AtZero = std::fabs(s.Parameters.Vp);
  run.Events.push_back({0, 0, w.Gap, w.Z});
  return true;
}

void AdvanceGapRun(GapRun& run, std::vector<RunPiece>* pieces) {
  // A gap that chatters at one instant would never leave the step: past this many events in
  // one step the rest of it runs without watching.
  constexpr int MostEventsInAStep = 16;
  RunWalker& w = run.Walker;
  const long index = w.Index;
  for (int events = 0; w.Index == index;) {
    RunPiece piece;
    int kind = -1;
    const bool event = WalkToEvent(run, w, piece, events < MostEventsInAStep, kind);
    if (pieces != nullptr) pieces->push_back(piece);
    if (event) {
      HandleEvent(run, kind);
      ++events;
    }
  }
}

void StateAlong(const RunSystem& s, GapState gap, const RunVector& z, long double length,
                RunVector& at, RunVector* rate) {
  Series q;
  SeriesOf(s, gap, z, length, q);
  Evaluate(q, length, at, rate);
}

long double MaximumAlong(const RunSystem& s, const RunPiece& piece,
                         const long double (&row)[RunSize], RunVector& at) {
  Series q;
  SeriesOf(s, piece.Gap, piece.Z, piece.Length, q);
  ScalarSeries slope = DerivativeOf(ScalarOf(row, q, 1));
  if (ValueAt(slope, 0) < 0) {
    for (int k = 0; k < slope.Count; ++k) slope.c[k] = -slope.c[k];
  }
  long double t = 0;
  if (ValueAt(slope, 0) > 0) t = RootBetween(slope, 0, piece.Length);
  Evaluate(q, t, at, nullptr);
  return t;
}

void AddPieceLosses(const GapRun& run, const RunPiece& piece, RunLosses& sum) {
  const RunSystem& s = run.System;
  const RunGrid& g = run.Grid;
  RunVector at[QuadratureNodes];
  if (piece.WholeStep) {
    for (int k = 0; k < QuadratureNodes; ++k) {
      const RunMatrix& m = piece.Gap == GapForward    ? g.ForwardAt[k]
                           : piece.Gap == GapBackward ? g.BackwardAt[k]
                                                      : g.OpenAt[k];
      Apply(m, piece.Z, 1, at[k]);
    }
  } else {
    Series q;
    SeriesOf(s, piece.Gap, piece.Z, piece.Length, q);
    for (int k = 0; k < QuadratureNodes; ++k) {
      Evaluate(q, g.Node[k] * piece.Length, at[k], nullptr);
    }
  }
  const long double arcSign = piece.Gap == GapForward ? 1 : piece.Gap == GapBackward ? -1 : 0;
  const RunReadout& r = s.Readout;
  for (int k = 0; k < QuadratureNodes; ++k) {
    const long double w = g.Weight[k] * piece.Length;
    const long double i1 = Dot(r.Response[0], at[k]), i2 = Dot(r.Response[1], at[k]);
    const long double i3 = Dot(r.Response[2], at[k]);
    const long double streamer = Dot(r.Response[5], at[k]) - Dot(r.Vcs, at[k]);
    sum.Il1Squared += w * i1 * i1;
    sum.Il2Squared += w * i2 * i2;
    sum.Il3Squared += w * i3 * i3;
    sum.StreamerSquared += w * streamer * streamer;
    sum.Arc += w * arcSign * i1;
  }
}

}  // namespace circuit
