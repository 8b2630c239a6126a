// The natural frequencies of the circuit: the roots of the common denominator D(s) of the
// transforms, found in the normalised variable s and returned in rad/s.
#include "circuit/roots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "circuit/design.h"
#include "circuit/eigen.h"

namespace circuit {

namespace {

using Complex = std::complex<long double>;

constexpr long double Epsilon = std::numeric_limits<long double>::epsilon();
// The rounding of one evaluation of D, and of its coefficients, which come from a few dozen
// operations each, relative to the sum of the magnitudes of the terms.
constexpr long double EvaluationRounding = 32 * Epsilon;
// A root closer than this to the real axis, relative to its size, is real: a computed
// conjugate pair this close is a double real root within rounding.
constexpr long double RealAxisTolerance = 1e-8L;
constexpr int MaxIterations = 500;

struct Evaluation {
  Complex Value, Derivative;
  long double Bound;  // the sum of |c_i|·|x|^i
};

Evaluation Evaluate(const long double* c, int degree, Complex x) {
  Evaluation e{c[degree], 0, std::fabs(c[degree])};
  const long double r = std::abs(x);
  for (int i = degree - 1; i >= 0; --i) {
    e.Derivative = e.Derivative * x + e.Value;
    e.Value = e.Value * x + c[i];
    e.Bound = e.Bound * r + std::fabs(c[i]);
  }
  return e;
}

bool AtRoundingLevel(const Evaluation& e) {
  return std::abs(e.Value) <= EvaluationRounding * e.Bound;
}

long double EstimatedRelativeError(const Evaluation& e, Complex x) {
  const long double slope = std::abs(e.Derivative) * std::abs(x);
  const long double error = std::abs(e.Value) + EvaluationRounding * e.Bound;
  if (!(slope > 0)) return 1;
  return std::min(error / slope, 1.0L);
}

// One Aberth-Ehrlich sweep, updating in place; true when every residual is at the rounding
// level before its update.
bool AberthSweep(const long double* c, int degree, Complex* z) {
  bool settled = true;
  for (int j = 0; j < degree; ++j) {
    const Evaluation e = Evaluate(c, degree, z[j]);
    if (!AtRoundingLevel(e)) settled = false;
    if (e.Value == Complex(0)) continue;
    const Complex ratio = e.Value / e.Derivative;
    Complex repulsion = 0;
    for (int k = 0; k < degree; ++k) {
      if (k != j) repulsion += 1.0L / (z[j] - z[k]);
    }
    z[j] -= ratio / (1.0L - ratio * repulsion);
  }
  return settled;
}

// Real roots exactly real, the others in exact conjugate pairs.
void MakeConjugateSymmetric(int degree, Complex* z) {
  for (int j = 0; j < degree; ++j) {
    if (std::fabs(z[j].imag()) <= RealAxisTolerance * std::abs(z[j])) z[j].imag(0);
  }
  for (int j = 0; j < degree; ++j) {
    if (!(z[j].imag() > 0)) continue;
    int partner = -1;
    for (int k = 0; k < degree; ++k) {
      if (z[k].imag() < 0 && (partner < 0 || std::abs(z[k] - std::conj(z[j])) <
                                                 std::abs(z[partner] - std::conj(z[j])))) {
        partner = k;
      }
    }
    if (partner < 0) continue;
    const long double re = (z[j].real() + z[partner].real()) / 2;
    const long double im = (z[j].imag() - z[partner].imag()) / 2;
    z[j] = Complex(re, im);
    z[partner] = Complex(re, -im);
  }
}

// A Newton step along the real axis for a real root, kept only when it lowers the residual.
void PolishRealRoot(const long double* c, int degree, Complex& z) {
  if (z.imag() != 0) return;
  const Evaluation e = Evaluate(c, degree, z);
  if (e.Derivative == Complex(0)) return;
  const Complex next(z.real() - (e.Value / e.Derivative).real(), 0);
  if (std::abs(Evaluate(c, degree, next).Value) < std::abs(e.Value)) z = next;
}

bool IsLossless(const TransformBlock& t) {
  const long double* D = t.Row[RowD];
  return D[1] == 0 && D[3] == 0 && D[5] == 0;
}

// The roots of D in s: directly, or for a lossless circuit as the square roots of the roots
// of D in s², which makes them exactly imaginary.
bool DenominatorRoots(const TransformBlock& t, PolynomialRoot* roots) {
  const long double* D = t.Row[RowD];
  if (!IsLossless(t)) return PolynomialRoots(D, 6, roots);
  const long double even[4] = {D[0], D[2], D[4], D[6]};
  PolynomialRoot squares[3];
  if (!PolynomialRoots(even, 3, squares)) return false;
  for (int j = 0; j < 3; ++j) {
    const Complex u = squares[j].Value;
    Complex s = std::sqrt(u), conjugate = -s;
    if (u.imag() == 0 && u.real() < 0) {
      s = Complex(0, std::sqrt(-u.real()));
      conjugate = Complex(0, -s.imag());
    }
    // A relative error e of s² is one of e/2 in s.
    roots[2 * j] = {s, squares[j].RelativeError / 2};
    roots[2 * j + 1] = {conjugate, squares[j].RelativeError / 2};
  }
  return true;
}

bool RootOrder(const CircuitRoot& a, const CircuitRoot& b) {
  if (std::fabs(a.Im) != std::fabs(b.Im)) return std::fabs(a.Im) < std::fabs(b.Im);
  if (a.Re != b.Re) return a.Re < b.Re;
  return a.Im > b.Im;
}

// The rows of the closed circuit with the streamer.
enum StateIndex : std::uint8_t { XIl1, XIl2, XIl3, XVc1, XVc2, XVc3, XVcs };

// The parameters and the load, refused as the transforms and CheckGapAndStreamer refuse them.
bool CheckCircuit(const CircuitParameters& p, const GapAndStreamer& g, Refusal& refusal) {
  ScaledCircuit circuit{};
  if (!CheckGapAndStreamer(g, RootsRefused, refusal)) return false;
  if (ScaleCircuit(p, circuit, refusal)) return true;
  refusal.Of = RootsRefused;
  return false;
}

// The roots last found on this thread for each kind of question, so that the commands and the
// window, which ask for one circuit's roots at each of their steps (its span, its grid, its
// report), find them once. Per thread, as reports are computed on several at once.
enum RootsKind : std::uint8_t { PolynomialKind, ClosedKind, OpenKind, RootsKinds };
struct LatestRoots {
  bool Known;
  CircuitParameters P;
  long double StreamerC, StreamerR;
  CircuitRoots Roots;
};
thread_local LatestRoots Latest[RootsKinds];

bool SameCircuit(const LatestRoots& l, const CircuitParameters& p, const GapAndStreamer& g) {
  const long double a[] = {p.R1, p.L1, p.C1, p.R2, p.L2, p.C2, p.R3, p.L3, p.C3, p.k12, p.Vp};
  const long double b[] = {l.P.R1, l.P.L1, l.P.C1, l.P.R2, l.P.L2, l.P.C2,
                           l.P.R3, l.P.L3, l.P.C3, l.P.k12, l.P.Vp};
  return std::equal(a, a + 11, b) && l.StreamerC == g.StreamerC && l.StreamerR == g.StreamerR;
}

bool KnownRoots(RootsKind kind, const CircuitParameters& p, const GapAndStreamer& g,
                CircuitRoots& roots) {
  const LatestRoots& l = Latest[kind];
  if (!l.Known || !SameCircuit(l, p, g)) return false;
  roots = l.Roots;
  return true;
}

bool KeepRoots(RootsKind kind, const CircuitParameters& p, const GapAndStreamer& g,
               const CircuitRoots& roots) {
  Latest[kind] = {true, p, g.StreamerC, g.StreamerR, roots};
  return true;
}

}  // namespace

bool ScaleCircuit(const CircuitParameters& p, ScaledCircuit& circuit, Refusal& refusal) {
  CircuitBlock values{};
  values.R1 = p.R1;
  values.L1 = p.L1;
  values.C1 = p.C1;
  values.R2 = p.R2;
  values.L2 = p.L2;
  values.C2 = p.C2;
  values.R3 = p.R3;
  values.L3 = p.L3;
  values.C3 = p.C3;
  values.k12 = p.k12;
  values.Vp = p.Vp;
  return ComputeTransformsOf(values, 1, circuit.Scaled, circuit.Table, refusal);
}

bool PolynomialRoots(const long double* c, int degree, PolynomialRoot* roots) {
  // Start on a circle of the roots' geometric mean size, turned off the real axis.
  const long double radius = std::pow(std::fabs(c[0] / c[degree]), 1.0L / degree);
  Complex z[6];
  for (int j = 0; j < degree; ++j) {
    z[j] = std::polar(radius, 2 * Pi * j / degree + 0.4L);
  }
  int extra = -1;  // sweeps still to run after every residual reached the rounding level
  for (int i = 0; i < MaxIterations && extra != 0; ++i) {
    const bool settled = AberthSweep(c, degree, z);
    for (int j = 0; j < degree; ++j) {
      if (!std::isfinite(z[j].real()) || !std::isfinite(z[j].imag())) return false;
    }
    if (extra > 0) --extra;
    if (settled && extra < 0) extra = 2;
  }
  if (extra != 0) return false;
  MakeConjugateSymmetric(degree, z);
  for (int j = 0; j < degree; ++j) {
    PolishRealRoot(c, degree, z[j]);
    roots[j] = {z[j], EstimatedRelativeError(Evaluate(c, degree, z[j]), z[j])};
  }
  return true;
}

namespace {

bool PolynomialCircuitRoots(const CircuitParameters& p, CircuitRoots& roots, Refusal& refusal) {
  ScaledCircuit circuit{};
  if (!ScaleCircuit(p, circuit, refusal)) {
    refusal.Of = RootsRefused;
    return false;
  }
  PolynomialRoot found[6];
  if (!DenominatorRoots(circuit.Table, found)) {
    refusal = Refuse(RootsRefused, RootsUnsettled);
    return false;
  }
  const long double h = circuit.Scaled.h;
  for (int j = 0; j < 6; ++j) {
    long double re = found[j].Value.real();
    const long double im = found[j].Value.imag();
    // A mode without loss in a lossy circuit (an uncoupled, lossless loop) comes out with a
    // decay of rounding size: within its error of the axis it is on the axis.
    if (im != 0 && std::fabs(re) <= found[j].RelativeError * std::abs(found[j].Value)) re = 0;
    roots.Root[j] = {re * h, im * h, found[j].RelativeError};
  }
  roots.Count = 6;
  std::sort(roots.Root, roots.Root + 6, RootOrder);
  return true;
}

}  // namespace

bool FindCircuitRoots(const CircuitParameters& p, CircuitRoots& roots, Refusal& refusal) {
  roots.Count = 0;
  return KnownRoots(PolynomialKind, p, LinearCircuit, roots) ||
         (PolynomialCircuitRoots(p, roots, refusal) &&
          KeepRoots(PolynomialKind, p, LinearCircuit, roots));
}

StateMatrix CircuitStateMatrix(const CircuitParameters& p, const GapAndStreamer& g,
                               bool primaryOpen) {
  // Rows and columns of the closed circuit, mapped to the kept ones.
  int index[7];
  int order = 0;
  for (int i = 0; i < 7; ++i) {
    const bool dropped = (primaryOpen && (i == XIl1 || i == XVc1)) ||
                         (i == XVcs && g.StreamerC == 0);
    index[i] = dropped ? -1 : order++;
  }
  long double a[7][7] = {};
  if (primaryOpen) {
    a[XIl2][XIl2] = -p.R2 / p.L2;
    a[XIl2][XVc2] = -1 / p.L2;
  } else {
    const long double m = p.k12 * std::sqrt(p.L1 * p.L2);
    const long double det = p.L1 * p.L2 * (1 - p.k12 * p.k12);
    // Il1' = (L2·(Vc1 - R1·Il1) + M·(-R2·Il2 - Vc2)) / det, Il2' with L2 -> M, M -> L1.
    a[XIl1][XIl1] = -p.L2 * p.R1 / det;
    a[XIl1][XVc1] = p.L2 / det;
    a[XIl1][XIl2] = -m * p.R2 / det;
    a[XIl1][XVc2] = -m / det;
    a[XIl2][XIl1] = -m * p.R1 / det;
    a[XIl2][XVc1] = m / det;
    a[XIl2][XIl2] = -p.L1 * p.R2 / det;
    a[XIl2][XVc2] = -p.L1 / det;
    a[XVc1][XIl1] = -1 / p.C1;
  }
  a[XIl3][XVc2] = 1 / p.L3;
  a[XIl3][XVc3] = -1 / p.L3;
  a[XIl3][XIl3] = -p.R3 / p.L3;
  a[XVc2][XIl2] = 1 / p.C2;
  a[XVc2][XIl3] = -1 / p.C2;
  a[XVc3][XIl3] = 1 / p.C3;
  if (g.StreamerC != 0) {
    a[XVc3][XVc3] = -1 / (g.StreamerR * p.C3);
    a[XVc3][XVcs] = 1 / (g.StreamerR * p.C3);
    a[XVcs][XVc3] = 1 / (g.StreamerR * g.StreamerC);
    a[XVcs][XVcs] = -1 / (g.StreamerR * g.StreamerC);
  }
  StateMatrix s{order, {}};
  for (int i = 0; i < 7; ++i) {
    for (int j = 0; j < 7; ++j) {
      if (index[i] >= 0 && index[j] >= 0) s.At[index[i] * order + index[j]] = a[i][j];
    }
  }
  return s;
}

bool FindStateMatrixRoots(const StateMatrix& s, CircuitRoots& roots, Refusal& refusal) {
  Eigenvalue found[MaxEigenOrder];
  if (!MatrixEigenvalues(s.At, s.Order, found)) {
    refusal = Refuse(RootsRefused, RootsUnsettled);
    return false;
  }
  for (int j = 0; j < s.Order; ++j) {
    long double re = found[j].Value.real();
    const long double im = found[j].Value.imag();
    if (im != 0 && std::fabs(re) <= found[j].RelativeError * std::abs(found[j].Value)) re = 0;
    roots.Root[j] = {re, im, found[j].RelativeError};
  }
  roots.Count = s.Order;
  std::sort(roots.Root, roots.Root + s.Order, RootOrder);
  return true;
}

bool FindCircuitRoots(const CircuitParameters& p, const GapAndStreamer& g, CircuitRoots& roots,
                      Refusal& refusal) {
  roots.Count = 0;
  if (!CheckCircuit(p, g, refusal)) return false;
  if (g.StreamerC == 0) return FindCircuitRoots(p, roots, refusal);
  return KnownRoots(ClosedKind, p, g, roots) ||
         (FindStateMatrixRoots(CircuitStateMatrix(p, g, false), roots, refusal) &&
          KeepRoots(ClosedKind, p, g, roots));
}

bool FindOpenPrimaryRoots(const CircuitParameters& p, const GapAndStreamer& g,
                          CircuitRoots& roots, Refusal& refusal) {
  roots.Count = 0;
  if (!CheckCircuit(p, g, refusal)) return false;
  return KnownRoots(OpenKind, p, g, roots) ||
         (FindStateMatrixRoots(CircuitStateMatrix(p, g, true), roots, refusal) &&
          KeepRoots(OpenKind, p, g, roots));
}

}  // namespace circuit
