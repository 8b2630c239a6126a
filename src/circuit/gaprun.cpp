// The circuit as it runs, advanced exactly between the gap's events on a grid of equal steps.
#include "circuit/gaprun.h"

#include <algorithm>
#include <cmath>

#include "circuit/gauss.h"
#include "circuit/roots.h"
#include "circuit/units.h"

namespace circuit {

namespace {

constexpr int M = RunStates;

constexpr int MostTerms = RunSeriesTerms;
using Series = RunSeries;

// A scalar row·z(t) of the series: its coefficients.
struct ScalarSeries {
  int Count;
  long double c[MostTerms];
};

// m·z with the last row the constant 1, the arc column taken with `sign`, over the first n
// states (without a streamer its state stays 0).
void Apply(const RunMatrix& m, const RunVector& z, long double sign, int n, RunVector& out) {
  for (int i = 0; i < n; ++i) {
    const long double* row = m.a[i];
    long double sum = sign * row[M] * z.v[M];
    for (int j = 0; j < n; ++j) sum += row[j] * z.v[j];
    out.v[i] = sum;
  }
  for (int i = n; i < M; ++i) out.v[i] = 0;
  out.v[M] = z.v[M];
}

long double StatesNorm(const RunVector& z) {
  long double largest = 0;
  for (int i = 0; i < M; ++i) {
    const long double x = std::fabs(z.v[i]);
    if (x > largest) largest = x;
  }
  return largest;
}

bool Conducting(GapState gap) { return gap == ArcForward || gap == ArcBackward; }

void SeriesOf(const RunSystem& s, GapState gap, const RunVector& z, long double length,
              Series& out) {
  out.C[0] = z;
  long double reference = StatesNorm(z), power = 1;
  int k = 0, small = 0;
  while (k + 1 < MostTerms && small < 2) {
    RunVector next;
    RateOf(s, gap, out.C[k], next);  // its constant is 0 after the first term
    const long double divisor = static_cast<long double>(k + 1);
    for (int i = 0; i < s.States; ++i) next.v[i] /= divisor;  // the others are 0
    out.C[++k] = next;
    power *= length;
    const long double size = StatesNorm(next) * power;
    if (size > reference) reference = size;
    small = size <= 1e-22L * reference ? small + 1 : 0;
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
  for (int k = 0; k < q.Count; ++k) f.c[k] = sign * ReadOut(row, q.C[k]);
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
    if (std::fabs(next - x) <= 1e-19L * hi || hi - lo <= 1e-19L * hi) return next;
    x = next;
  }
  return x;
}

// The first time in (0, length] where f falls to 0 or below: bracketed on quarter steps, with
// the guard for two zeros close together (a minimum below 0 between two values above it) and,
// from a start at 0 (an event), for a rise and a fall within one quarter.
long double FirstFall(const ScalarSeries& f, long double length) {
  const ScalarSeries slope = DerivativeOf(f);
  constexpr int Parts = 4;
  long double u = 0, fu = ValueAt(f, 0), du = SlopeAt(f, 0);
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
  if (gap == GapStopped || (Conducting(gap) && !s.Events)) return 0;
  if (gap == ArcForward) kinds[0] = 0;
  if (gap == ArcBackward) kinds[0] = 1;
  if (Conducting(gap)) return 1;
  kinds[0] = 2;
  kinds[1] = 3;
  return 2;
}

// Whether a minimum between two values above 0 (rates times the length given) may reach 0:
// unless the cubic through the ends' values and rates stays above 0 by far more than a cubic
// can miss over a step (|F|·step <= 1: a few 1e-3 of the function's scale).
bool MayDipToZero(long double f0, long double f1, long double d0, long double d1) {
  const long double scale =
      std::fmax(std::fmax(std::fabs(f0), std::fabs(f1)), std::fmax(std::fabs(d0), std::fabs(d1)));
  long double lowest = std::fmin(f0, f1);
  for (int k = 1; k < 16; ++k) {
    const long double t = k / 16.0L, u = 1 - t;
    const long double cubic =
        f0 * u * u * (1 + 2 * t) + f1 * t * t * (1 + 2 * u) + d0 * t * u * u - d1 * t * t * u;
    lowest = std::fmin(lowest, cubic);
  }
  return lowest <= 0.02L * scale;
}

struct Crossing {
  int Kind;  // -1: none
  long double At;
  RunVector State;
};

// The first event in the piece from w.Z over length, whose end state is `next`: a cheap test
// on the ends' values and rates, then the Taylor series only where one may lie.
Crossing FirstEvent(const RunSystem& s, RunWalker& w, const RunVector& next, long double length) {
  Crossing c{-1, 0, {}};
  int kinds[2];
  const int count = EventsWatched(s, w.Gap, kinds);
  bool possible = false;
  long double ends[2][2];
  for (int j = 0; j < count; ++j) {
    const int k = kinds[j];
    if (!w.WatchKnown) {
      w.Watch[j][0] = ReadOut(s.Event[k], w.Z);
      w.Watch[j][1] = ReadOut(s.EventRate[k], w.Z);
    }
    const long double f0 = w.Watch[j][0], d0 = w.Watch[j][1];
    const long double f1 = ends[j][0] = ReadOut(s.Event[k], next);
    const long double d1 = ends[j][1] = ReadOut(s.EventRate[k], next);
    possible = possible || f1 <= 0 || (d0 > 0 && d1 < 0 && f0 <= 0) ||
               (d0 < 0 && d1 > 0 && MayDipToZero(f0, f1, d0 * length, d1 * length));
  }
  // The ends' values become the next piece's starts unless an event comes between.
  for (int j = 0; j < count; ++j) {
    w.Watch[j][0] = ends[j][0];
    w.Watch[j][1] = ends[j][1];
  }
  w.WatchKnown = true;
  if (!possible) return c;
  Series q;
  SeriesOf(s, w.Gap, w.Z, length, q);
  for (int j = 0; j < count; ++j) {
    const int k = kinds[j];
    const long double at = FirstFall(ScalarOf(s.Event[k], q, 1), length);
    if (at >= 0 && (c.Kind < 0 || at < c.At)) {
      c.Kind = k;
      c.At = at;
    }
  }
  if (c.Kind >= 0) {
    Evaluate(q, c.At, c.State, nullptr);
    w.WatchKnown = false;
  }
  return c;
}

const RunMatrix& StepOf(const RunGrid& g, GapState gap) {
  if (gap == ArcForward) return g.Forward;
  if (gap == ArcBackward) return g.Backward;
  return g.Open;
}

long double TimeOf(const RunGrid& g, const RunWalker& w) {
  return static_cast<long double>(w.Index) * g.Step + w.Offset;
}

// Moves w to the end of its grid step or to the first event before it (kind set, the gap's
// state not yet changed); the part crossed into piece.
bool WalkToEvent(const GapRun& run, RunWalker& w, RunPiece* piece, bool watch, int& kind) {
  const RunGrid& g = run.Grid;
  const long double length = g.Step - w.Offset;
  if (piece != nullptr) *piece = {TimeOf(g, w), length, w.Z, w.Z, w.Gap, w.Offset == 0};
  kind = -1;
  RunVector next;
  if (w.Offset == 0) {
    Apply(StepOf(g, w.Gap), w.Z, 1, run.System.States, next);
  } else if (length > 1e-17L * g.Step) {
    StateAlong(run.System, w.Gap, w.Z, length, next, nullptr);
  } else {
    // The event ended the step, to the rounding of the time.
    if (piece != nullptr) piece->Length = 0;
    ++w.Index;
    w.Offset = 0;
    return false;
  }
  Crossing c{-1, 0, {}};
  if (watch) {
    c = FirstEvent(run.System, w, next, length);
  } else {
    w.WatchKnown = false;
  }
  if (c.Kind < 0) {
    w.Z = next;
    if (piece != nullptr) piece->End = next;
    ++w.Index;
    w.Offset = 0;
    return false;
  }
  w.Z = c.State;
  if (piece != nullptr) {
    piece->Length = c.At;
    piece->WholeStep = false;
    piece->End = c.State;
  }
  w.Offset += c.At;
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
  const long double sign = gap == ArcForward ? 1 : -1;
  if (sign * ReadOut(s.Readout.GapVoltage, z) < -s.ArcVoltage) {
    return gap == ArcForward ? ArcBackward : ArcForward;
  }
  return GapOpen;
}

long double Vc1Size(const RunSystem& s, const RunVector& z) {
  return std::fabs(ReadOut(s.Readout.Response[3], z));
}

// |Vc1| at the next zero of Il1 from w as the gap goes on without a quench; -1 when there is
// none before the run's notch limit.
long double Vc1AtNextZero(const GapRun& run, RunWalker w) {
  constexpr int MostEventsAhead = 64;
  for (int events = 0; events < MostEventsAhead && TimeOf(run.Grid, w) < run.NotchLimit;) {
    int kind = -1;
    if (!WalkToEvent(run, w, nullptr, true, kind)) continue;
    ++events;
    if (kind <= 1) return Vc1Size(run.System, w.Z);
    w.Gap = kind == 2 ? ArcForward : ArcBackward;
  }
  return -1;
}

void HandleEvent(GapRun& run, int kind) {
  const RunSystem& s = run.System;
  RunWalker& w = run.Walker;
  long zero = 0;
  if (kind >= 2) {
    w.Gap = kind == 2 ? ArcForward : ArcBackward;
  } else {
    zero = ++w.Zeros;
    GapState after = AfterZero(s, w.Gap, w.Z);
    if (after == GapOpen) OpenPrimary(s, w.Z);
    const long double vc1 = Vc1Size(s, w.Z);
    bool quench = s.Gap.Quench == QuenchAtZero && w.Zeros == s.Gap.QuenchZero;
    if (s.Gap.Quench == QuenchAtNotch && vc1 < w.Vc1AtZero) {
      RunWalker ahead = w;
      ahead.Gap = after;
      quench = Vc1AtNextZero(run, ahead) > vc1;
    }
    w.Vc1AtZero = vc1;
    if (quench) {
      after = GapStopped;
      OpenPrimary(s, w.Z);
      run.Quenched = true;
      run.QuenchTime = TimeOf(run.Grid, w);
      const long double v = ReadOut(s.Readout.Response[3], w.Z);
      run.PrimaryEnergyAtQuench = s.Parameters.C1 * v * v / 2;
    }
    w.Gap = after;
  }
  run.Events.push_back({TimeOf(run.Grid, w), zero, w});
}

RunMatrix Times(RunMatrix m, long double f) {
  for (auto& row : m.a) {
    for (long double& x : row) x *= f;
  }
  return m;
}

// e^m of a run's matrix. Without a streamer its state's row and column are 0 and stay so: the
// exponential of the seven others, a third cheaper, with e^0 = 1 put back for it.
bool RunExponential(const RunSystem& s, const RunMatrix& m, RunMatrix& e) {
  if (s.States == M) return Exponential(m, e);
  constexpr int K = RunSize - 1;
  auto full = [](int i) { return i < M - 1 ? i : M; };
  SquareMatrix<K> small{}, result{};
  for (int i = 0; i < K; ++i) {
    for (int j = 0; j < K; ++j) small.a[i][j] = m.a[full(i)][full(j)];
  }
  if (!Exponential(small, result)) return false;
  e = RunMatrix{};
  e.a[M - 1][M - 1] = 1;
  for (int i = 0; i < K; ++i) {
    for (int j = 0; j < K; ++j) e.a[full(i)][full(j)] = result.a[i][j];
  }
  return true;
}

// e^(F·t) for the closed and, when the gap may open, the open primary; the backward arc is the
// forward one's negative, and so is the arc column of its exponential. Orthogonalised for a
// lossless circuit when the steps are repeated.
bool StepExponentials(const RunSystem& s, long double t, bool repeated, RunMatrix& forward,
                      RunMatrix& backward, RunMatrix& open) {
  if (!RunExponential(s, Times(s.Closed, t), forward) ||
      (s.Events && !RunExponential(s, Times(s.Open, t), open))) {
    return false;
  }
  if (s.Lossless && repeated) {
    OrthogonaliseBlock<M>(forward);
    OrthogonaliseBlock<M>(open);
  }
  backward = forward;
  for (int i = 0; i < M; ++i) backward.a[i][M] = -forward.a[i][M];
  return true;
}

// The rows whose squares' integrals are the losses.
void SquaredRows(const RunSystem& s, long double (&rows)[SquaredLosses][RunSize]) {
  const RunReadout& r = s.Readout;
  for (int i = 0; i < RunSize; ++i) {
    rows[0][i] = r.Response[0][i];
    rows[1][i] = r.Response[1][i];
    rows[2][i] = r.Response[2][i];
    rows[3][i] = r.Response[5][i] - r.Vcs[i];
  }
}

// The forms from the rows carried back to the step's start, row·e^(F·t) at the rule's nodes,
// summed as the Taylor series of the row (row·F^j·t^j/j!): a few row-matrix products where an
// exponential at each node would cost a matrix's. The backward arc's rows are the forward
// ones with the constant's entry negated; without events the gap never conducts backward.
void MakeLossForms(const RunSystem& s, RunGrid& g) {
  long double rows[SquaredLosses][RunSize];
  SquaredRows(s, rows);
  // The entries in use: the states (without a streamer its entries stay 0) and the constant.
  int used[RunSize], count = 0;
  for (int i = 0; i < s.States; ++i) used[count++] = i;
  used[count++] = M;
  for (int state = 0; state < (s.Events ? 3 : 2); state += state == 0 ? 2 : 1) {
    const RunMatrix& f = state == 0 ? s.Closed : s.Open;
    for (int l = 0; l < SquaredLosses; ++l) {
      long double term[MostTerms][RunSize];
      std::copy(rows[l], rows[l] + RunSize, term[0]);
      int terms = 1;
      for (long double reference = 0, power = 1; terms < MostTerms; ++terms) {
        long double size = 0;
        power *= g.Step;
        for (int b = 0; b < count; ++b) {
          const int j = used[b];
          long double sum = 0;
          for (int a = 0; a + 1 < count; ++a) sum += term[terms - 1][used[a]] * f.a[used[a]][j];
          term[terms][j] = sum / static_cast<long double>(terms);
          const long double entry = std::fabs(term[terms][j]) * power;
          if (entry > size) size = entry;  // a comparison: fmax is a call to the library
        }
        if (size > reference) reference = size;
        if (size <= 1e-22L * reference && terms > 2) break;
      }
      for (int k = 0; k < QuadratureNodes; ++k) {
        const long double t = g.Node[k] * g.Step, w = g.Weight[k] * g.Step;
        long double back[RunSize] = {};
        for (int b = 0; b < count; ++b) {
          const int j = used[b];
          back[j] = term[terms - 1][j];
          for (int n = terms - 2; n >= 0; --n) back[j] = back[j] * t + term[n][j];
        }
        for (int copy = state; copy <= (state == 0 && s.Events ? 1 : state); ++copy) {
          if (copy == 1) back[M] = -back[M];
          RunMatrix& form = g.LossForm[copy][l];
          for (int a = 0; a < count; ++a) {
            const int i = used[a];
            const long double wi = w * back[i];
            for (int b = a; b < count; ++b) form.a[i][used[b]] += wi * back[used[b]];
          }
          if (l == 0 && copy < 2) {
            for (int j = 0; j < RunSize; ++j) g.ArcForm[copy][j] += (copy == 0 ? w : -w) * back[j];
          }
        }
      }
    }
  }
  // The forms are symmetric: summed above the diagonal, copied below it.
  for (auto& forms : g.LossForm) {
    for (RunMatrix& form : forms) {
      for (int i = 0; i < RunSize; ++i) {
        for (int j = 0; j < i; ++j) form.a[i][j] = form.a[j][i];
      }
    }
  }
}

int LossState(GapState gap) { return gap == ArcForward ? 0 : gap == ArcBackward ? 1 : 2; }

}  // namespace

void AddWholeStep(const GapRun& run, const RunPiece& piece, RunLossSums& sums) {
  const int state = LossState(piece.Gap), n = run.System.States;
  const long double* z = piece.Z.v;
  RunMatrix& outer = sums.Outer[state];
  // The states in use and the constant; without a streamer its state stays 0.
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) outer.a[i][j] += z[i] * z[j];
    outer.a[i][M] += z[i] * z[M];
  }
  outer.a[M][M] += z[M] * z[M];
  if (state < 2) {
    for (int i = 0; i < RunSize; ++i) sums.Sum[state].v[i] += z[i];
  }
}

RunLosses LossesOf(const GapRun& run, const RunLossSums& sums, const RunLosses& pieces) {
  const RunGrid& g = run.Grid;
  long double lost[SquaredLosses] = {pieces.Il1Squared, pieces.Il2Squared, pieces.Il3Squared,
                                     pieces.StreamerSquared};
  long double arc = pieces.Arc;
  for (int state = 0; state < 3; ++state) {
    const RunMatrix& outer = sums.Outer[state];
    for (int l = 0; l < SquaredLosses; ++l) {
      const RunMatrix& form = g.LossForm[state][l];
      for (int i = 0; i < RunSize; ++i) {
        lost[l] += form.a[i][i] * outer.a[i][i];
        for (int j = i + 1; j < RunSize; ++j) {
          lost[l] += (form.a[i][j] + form.a[j][i]) * outer.a[i][j];
        }
      }
    }
    if (state < 2) arc += ReadOut(g.ArcForm[state], sums.Sum[state]);
  }
  return {lost[0], lost[1], lost[2], lost[3], arc};
}

void RateOf(const RunSystem& s, GapState gap, const RunVector& z, RunVector& rate) {
  if (Conducting(gap)) {
    Apply(s.Closed, z, gap == ArcForward ? 1 : -1, s.States, rate);
  } else {
    Apply(s.Open, z, 1, s.States, rate);
  }
  rate.v[M] = 0;
}

LinearScaledState ScaleLinearState(const CircuitBlock& v) {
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
  LinearScaledState s{};
  // G = U⁻ᵀ·B·C^(-1/2) couples the voltages into the currents, -Gᵀ back; the losses
  // -U⁻ᵀ·R·U⁻¹, symmetric.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double coupling = 0, loss = 0;
      for (int k = 0; k < 3; ++k) {
        coupling += inverseT[i][k] * loop[k][j];
        loss += inverseT[i][k] * resistance[k] * inverseT[j][k];
      }
      s.A[i][3 + j] = coupling / rootC[j];
      s.A[3 + j][i] = -s.A[i][3 + j];
      s.A[i][j] = -loss;
    }
  }
  s.Readout.I1FromY1 = 1 / a;
  s.Readout.I1FromY2 = -b / (a * c);
  s.Readout.I2FromY2 = 1 / c;
  s.Readout.I3FromY3 = 1 / d;
  for (int j = 0; j < 3; ++j) s.Readout.VFromY[j] = 1 / rootC[j];
  return s;
}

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
  const LinearScaledState linear = ScaleLinearState(v);
  const StateReadout& readout = linear.Readout;
  const long double streamerC = g.StreamerC * v.h;
  const long double rootC3 = std::sqrt(v.C3), rootCs = std::sqrt(streamerC);
  SquareMatrix<M> A{};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) A.a[i][j] = linear.A[i][j];
  }
  // The streamer: Rs from the C3 node to Cs, a symmetric loss between y6 and y7.
  if (g.StreamerC > 0) {
    const long double coupling = 1 / (g.StreamerR * rootC3 * rootCs);
    A.a[5][5] = -1 / (g.StreamerR * v.C3);
    A.a[5][6] = A.a[6][5] = coupling;
    A.a[6][6] = -1 / (g.StreamerR * streamerC);
  }
  // The arc acts along the first column of U⁻ᵀ, which is also the row that reads Il1.
  const long double r[M] = {readout.I1FromY1, readout.I1FromY2, 0, 0, 0, 0, 0};
  s.Il1Squared = r[0] * r[0] + r[1] * r[1];
  SquareMatrix<M> P{};
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) P.a[i][j] = (i == j ? 1 : 0) - r[i] * r[j] / s.Il1Squared;
  }
  SquareMatrix<M> open = Product(P, Product(A, P));
  // With the primary open C1 holds its voltage exactly.
  for (int i = 0; i < M; ++i) open.a[3][i] = open.a[i][3] = 0;
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      s.Closed.a[i][j] = v.h * A.a[i][j];
      s.Open.a[i][j] = v.h * open.a[i][j];
    }
  }
  s.Closed.a[M][M] = s.Open.a[M][M] = 0;
  RunReadout& out = s.Readout;
  out.Response[0][0] = r[0];
  out.Response[0][1] = r[1];
  out.Response[1][1] = readout.I2FromY2;
  out.Response[2][2] = readout.I3FromY3;
  for (int j = 0; j < 3; ++j) out.Response[3 + j][3 + j] = readout.VFromY[j];
  if (g.StreamerC > 0) out.Vcs[6] = 1 / rootCs;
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
  s.States = g.StreamerC > 0 ? M : M - 1;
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
  // The constant of the affine system is carried as `unit` rather than 1, so that the arc's
  // column weighs in the exponential's norm no more than the circuit's rates (a larger one
  // would cost squarings); the arc column and the strike thresholds are divided by it.
  long double arc = 0;
  for (int i = 0; i < M; ++i) arc += std::fabs(v.h * g.ArcVoltage * r[i]);
  const long double unit = arc > 0 && s.RateNorm > 0 ? arc / s.RateNorm : 1;
  for (int i = 0; i < M; ++i) s.Closed.a[i][M] = -v.h * g.ArcVoltage * r[i] / unit;
  s.Start.v[3] = p.Vp * std::sqrt(v.C1);
  s.Start.v[M] = unit;
  // The event functions and their rates in the state of the gap that watches each.
  for (int i = 0; i < M; ++i) {
    s.Event[0][i] = r[i];
    s.Event[1][i] = -r[i];
    s.Event[2][i] = -out.GapVoltage[i];
    s.Event[3][i] = out.GapVoltage[i];
  }
  s.Event[2][M] = s.Event[3][M] = g.ArcVoltage / unit;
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

namespace {

long double FastestRoot(const CircuitRoots& roots) {
  long double fastest = 0;
  for (int j = 0; j < roots.Count; ++j) {
    fastest = std::fmax(fastest, std::hypot(roots.Root[j].Re, roots.Root[j].Im));
  }
  return fastest;
}

}  // namespace

bool RunStepsFor(const RunSystem& s, long double span, long least, long& steps, Refusal& refusal) {
  CircuitRoots closed{}, open{};
  if (!FindCircuitRoots(s.Parameters, s.Gap, closed, refusal) ||
      (s.Events && !FindOpenPrimaryRoots(s.Parameters, s.Gap, open, refusal))) {
    refusal.Of = WaveformsRefused;
    return false;
  }
  const long double fastest = std::fmax(FastestRoot(closed), FastestRoot(open));
  const long double perPeriod = RunStepsPerPeriod * span * fastest / (2 * Pi);
  const long double needed = std::ceil(std::fmax(perPeriod * (1 - 1e-12L), span * s.RateNorm));
  steps = needed < 1e15L ? std::max(least, static_cast<long>(needed)) : static_cast<long>(1e15L);
  return true;
}

bool RunStepsWithin(const RunSystem& s, long double span, long most, RefusedComputation of,
                    long& steps, Refusal& refusal) {
  if (!RunStepsFor(s, span, 1, steps, refusal)) return false;
  if (steps <= most) return true;
  refusal = Refuse(of, SpanHoldsTooManyPeriods,
                   std::floor(static_cast<long double>(most) / RunStepsPerPeriod));
  return false;
}

GapState GapAtStart(const RunSystem& s) {
  const long double vp = s.Parameters.Vp;
  if (!s.Events || vp > s.ArcVoltage) return ArcForward;
  if (vp < -s.ArcVoltage) return ArcBackward;
  return GapOpen;
}

bool StartGapRun(const RunSystem& s, long double step, long double notchLimit, bool quadrature,
                 GapRun& run) {
  run = GapRun{};
  run.System = s;
  RunGrid& g = run.Grid;
  g.Step = step;
  if (!StepExponentials(s, step, true, g.Forward, g.Backward, g.Open)) return false;
  if (quadrature) {
    static_assert(QuadratureNodes <= MostGaussNodes);
    const GaussRule rule = GaussLegendreRule(QuadratureNodes);
    std::copy(rule.node.begin(), rule.node.begin() + QuadratureNodes, g.Node);
    std::copy(rule.weight.begin(), rule.weight.begin() + QuadratureNodes, g.Weight);
    MakeLossForms(s, g);
  }
  run.NotchLimit = notchLimit;
  RunWalker& w = run.Walker;
  w.Z = s.Start;
  w.Gap = GapAtStart(s);
  w.Vc1AtZero = std::fabs(s.Parameters.Vp);
  run.Events.push_back({0, 0, w});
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
    const bool event =
        WalkToEvent(run, w, pieces != nullptr ? &piece : nullptr, events < MostEventsInAStep, kind);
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

void PieceSeries(const RunSystem& s, const RunPiece& piece, RunSeries& q) {
  SeriesOf(s, piece.Gap, piece.Z, piece.Length, q);
}

long double MaximumAlong(const RunSystem& s, const RunPiece& piece,
                         const long double (&row)[RunSize], RunVector& at) {
  Series q;
  PieceSeries(s, piece, q);
  return MaximumAlong(q, piece.Length, row, at);
}

long double MaximumAlong(const RunSeries& q, long double length,
                         const long double (&row)[RunSize], RunVector& at) {
  ScalarSeries slope = DerivativeOf(ScalarOf(row, q, 1));
  if (ValueAt(slope, 0) < 0) {
    for (int k = 0; k < slope.Count; ++k) slope.c[k] = -slope.c[k];
  }
  long double t = 0;
  if (ValueAt(slope, 0) > 0) t = RootBetween(slope, 0, length);
  Evaluate(q, t, at, nullptr);
  return t;
}

long double ResonatorMaximumAlong(const RunSystem& s, const RunPiece& piece, RunVector& at) {
  Series q;
  SeriesOf(s, piece.Gap, piece.Z, piece.Length, q);
  // The rate's half, y3·y3' + y6·y6', as the Cauchy product of the series.
  ScalarSeries slope{q.Count, {}};
  for (const int i : {2, 5}) {
    for (int n = 0; n < q.Count; ++n) {
      for (int j = 0; j <= n && j + 1 < q.Count; ++j) {
        slope.c[n] += q.C[n - j].v[i] * static_cast<long double>(j + 1) * q.C[j + 1].v[i];
      }
    }
  }
  long double t = 0;
  if (ValueAt(slope, 0) > 0) t = RootBetween(slope, 0, piece.Length);
  Evaluate(q, t, at, nullptr);
  return t;
}

void AddPieceLosses(const GapRun& run, const RunPiece& piece, RunLosses& sum) {
  Series q;
  PieceSeries(run.System, piece, q);
  AddPieceLosses(run, q, piece.Gap, piece.Length, sum);
}

void AddPieceLosses(const GapRun& run, const RunSeries& q, GapState gap, long double length,
                    RunLosses& sum) {
  const RunGrid& g = run.Grid;
  long double rows[SquaredLosses][RunSize];
  SquaredRows(run.System, rows);
  const long double arcSign = gap == ArcForward ? 1 : gap == ArcBackward ? -1 : 0;
  for (int k = 0; k < QuadratureNodes; ++k) {
    RunVector at;
    Evaluate(q, g.Node[k] * length, at, nullptr);
    const long double w = g.Weight[k] * length;
    long double v[SquaredLosses];
    for (int l = 0; l < SquaredLosses; ++l) v[l] = ReadOut(rows[l], at);
    sum.Il1Squared += w * v[0] * v[0];
    sum.Il2Squared += w * v[1] * v[1];
    sum.Il3Squared += w * v[2] * v[2];
    sum.StreamerSquared += w * v[3] * v[3];
    sum.Arc += w * arcSign * v[0];
  }
}

}  // namespace circuit
