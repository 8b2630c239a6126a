// Eigenvalues of a small real matrix: balancing, a Householder reduction to Hessenberg form,
// the single-shift complex QR iteration with Givens rotations, then a refinement and an error
// bound for each value from its left and right eigenvectors found by inverse iteration.
#include "circuit/eigen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace circuit {

namespace {

using Complex = std::complex<long double>;
constexpr int N = MaxEigenOrder;
constexpr long double Epsilon = std::numeric_limits<long double>::epsilon();
constexpr int IterationsPerValue = 40;
constexpr int InverseIterations = 2;

struct RealMatrix {
  long double At[N][N];
};
struct ComplexMatrix {
  Complex At[N][N];
};

// Parlett and Reinsch: a diagonal similarity by powers of two that makes each row and its
// column of about equal size, so that the rounding of the iteration is small against every
// value and not only against the largest entry.
void Balance(RealMatrix& a, int n) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 0; i < n; ++i) {
      long double row = 0, column = 0;
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        column += std::fabs(a.At[j][i]);
        row += std::fabs(a.At[i][j]);
      }
      if (column == 0 || row == 0) continue;
      long double f = 1;
      const long double sum = column + row;
      while (column < row / 2) {
        column *= 4;
        row /= 4;
        f *= 2;
      }
      while (column >= row * 2) {
        column /= 4;
        row *= 4;
        f /= 2;
      }
      if (column + row >= 0.95L * sum) continue;
      changed = true;
      for (int j = 0; j < n; ++j) a.At[i][j] /= f;
      for (int j = 0; j < n; ++j) a.At[j][i] *= f;
    }
  }
}

// Householder reflections from the left and right that zero each column below its
// subdiagonal.
void ReduceToHessenberg(RealMatrix& a, int n) {
  for (int k = 0; k + 2 < n; ++k) {
    long double scale = 0;
    for (int i = k + 1; i < n; ++i) scale = std::fmax(scale, std::fabs(a.At[i][k]));
    if (scale == 0) continue;
    long double v[N] = {}, norm = 0;
    for (int i = k + 1; i < n; ++i) {
      v[i] = a.At[i][k] / scale;
      norm += v[i] * v[i];
    }
    norm = std::sqrt(norm);
    v[k + 1] += v[k + 1] >= 0 ? norm : -norm;
    long double vv = 0;
    for (int i = k + 1; i < n; ++i) vv += v[i] * v[i];
    for (int j = 0; j < n; ++j) {  // (I - 2vvᵀ/vᵀv)·A
      long double dot = 0;
      for (int i = k + 1; i < n; ++i) dot += v[i] * a.At[i][j];
      const long double f = 2 * dot / vv;
      for (int i = k + 1; i < n; ++i) a.At[i][j] -= f * v[i];
    }
    for (int i = 0; i < n; ++i) {  // A·(I - 2vvᵀ/vᵀv)
      long double dot = 0;
      for (int j = k + 1; j < n; ++j) dot += a.At[i][j] * v[j];
      const long double f = 2 * dot / vv;
      for (int j = k + 1; j < n; ++j) a.At[i][j] -= f * v[j];
    }
    for (int i = k + 2; i < n; ++i) a.At[i][k] = 0;
  }
}

// The rotation [c s; -s̄ c] (c real) that takes (a, b) to (r, 0).
struct Givens {
  long double C;
  Complex S;
};

Givens RotationFor(Complex a, Complex b) {
  const long double norm = std::hypot(std::abs(a), std::abs(b));
  if (norm == 0) return {1, 0};
  if (std::abs(a) == 0) return {0, 1};
  return {std::abs(a) / norm, (a / std::abs(a)) * std::conj(b) / norm};
}

// The eigenvalue of the trailing 2 x 2 block nearer its last diagonal entry.
Complex WilkinsonShift(const ComplexMatrix& h, int hi) {
  const Complex a = h.At[hi - 1][hi - 1], b = h.At[hi - 1][hi], c = h.At[hi][hi - 1],
                d = h.At[hi][hi];
  const Complex half = (a - d) / 2.0L;
  const Complex root = std::sqrt(half * half + b * c);
  // d - bc / (half ± root), with the sign that keeps the denominator away from cancellation.
  const Complex denominator =
      std::abs(half + root) >= std::abs(half - root) ? half + root : half - root;
  if (std::abs(denominator) == 0) return d;
  return d - b * c / denominator;
}

// One shifted QR step on rows and columns lo..hi of the Hessenberg matrix.
void QrStep(ComplexMatrix& h, int lo, int hi, Complex shift) {
  Givens g[N];
  for (int i = lo; i <= hi; ++i) h.At[i][i] -= shift;
  for (int k = lo; k < hi; ++k) {
    g[k] = RotationFor(h.At[k][k], h.At[k + 1][k]);
    for (int j = k; j <= hi; ++j) {
      const Complex x = h.At[k][j], y = h.At[k + 1][j];
      h.At[k][j] = g[k].C * x + g[k].S * y;
      h.At[k + 1][j] = -std::conj(g[k].S) * x + g[k].C * y;
    }
  }
  for (int k = lo; k < hi; ++k) {
    for (int i = lo; i <= std::min(k + 2, hi); ++i) {
      const Complex x = h.At[i][k], y = h.At[i][k + 1];
      h.At[i][k] = x * g[k].C + y * std::conj(g[k].S);
      h.At[i][k + 1] = -x * g[k].S + y * g[k].C;
    }
  }
  for (int i = lo; i <= hi; ++i) h.At[i][i] += shift;
}

// A subdiagonal entry within rounding of its diagonal neighbours, or of the whole matrix where
// they are 0 (a lossless circuit's state matrix has a zero diagonal) or where the iteration
// has stalled: in a matrix whose entries span many decades (a fast pole beside slow modes) the
// entry can hover at the rounding of its neighbours. Deflating at the rounding of the matrix
// moves a value by no more than that rounding, within which the refinement on the balanced
// matrix finds it again to its own accuracy.
constexpr int StalledIterations = 10;

bool Negligible(const ComplexMatrix& h, int k, long double norm, int iterations) {
  long double scale = std::abs(h.At[k][k]) + std::abs(h.At[k - 1][k - 1]);
  if (scale == 0 || iterations >= StalledIterations) scale = std::fmax(scale, norm);
  return std::abs(h.At[k][k - 1]) <= Epsilon * scale;
}

// The eigenvalues of a Hessenberg matrix, deflating at negligible subdiagonal entries.
bool HessenbergEigenvalues(const RealMatrix& a, int n, long double norm, Complex* values) {
  ComplexMatrix h{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) h.At[i][j] = a.At[i][j];
  }
  int hi = n - 1, iterations = 0;
  while (hi >= 0) {
    int lo = hi;
    while (lo > 0 && !Negligible(h, lo, norm, iterations)) --lo;
    if (lo > 0) h.At[lo][lo - 1] = 0;
    if (lo == hi) {
      values[hi] = h.At[hi][hi];
      --hi;
      iterations = 0;
      continue;
    }
    if (++iterations > IterationsPerValue) return false;
    // An exceptional shift now and then breaks a cycle of the ordinary one.
    Complex shift = WilkinsonShift(h, hi);
    if (iterations % 11 == 0) shift = h.At[hi][hi] + 0.75L * std::abs(h.At[hi][hi - 1]);
    QrStep(h, lo, hi, shift);
  }
  return true;
}

// Solves (B - λI)·x = b, or its conjugate transpose when adjoint, by elimination with partial
// pivoting; an exactly singular pivot is replaced by the rounding of the matrix.
void SolveShifted(const RealMatrix& b, int n, Complex lambda, bool adjoint, long double norm,
                  Complex* x) {
  const Complex shift = adjoint ? std::conj(lambda) : lambda;
  ComplexMatrix m{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m.At[i][j] = adjoint ? b.At[j][i] : b.At[i][j];
    m.At[i][i] -= shift;
  }
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int i = k + 1; i < n; ++i) {
      if (std::abs(m.At[i][k]) > std::abs(m.At[pivot][k])) pivot = i;
    }
    std::swap(m.At[k], m.At[pivot]);
    std::swap(x[k], x[pivot]);
    if (std::abs(m.At[k][k]) == 0) m.At[k][k] = Epsilon * norm;
    for (int i = k + 1; i < n; ++i) {
      const Complex f = m.At[i][k] / m.At[k][k];
      for (int j = k; j < n; ++j) m.At[i][j] -= f * m.At[k][j];
      x[i] -= f * x[k];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    for (int j = k + 1; j < n; ++j) x[k] -= m.At[k][j] * x[j];
    x[k] /= m.At[k][k];
  }
}

long double VectorNorm(const Complex* x, int n) {
  long double sum = 0;
  for (int i = 0; i < n; ++i) sum += std::norm(x[i]);
  return std::sqrt(sum);
}

// An eigenvector of B (or of Bᴴ) for λ by inverse iteration, of unit length.
void Eigenvector(const RealMatrix& b, int n, Complex lambda, bool adjoint, long double norm,
                 Complex* x) {
  for (int i = 0; i < n; ++i) x[i] = Complex(1, 0.5L * i);
  for (int k = 0; k < InverseIterations; ++k) {
    SolveShifted(b, n, lambda, adjoint, norm, x);
    const long double size = VectorNorm(x, n);
    if (!(size > 0) || !std::isfinite(size)) return;
    for (int i = 0; i < n; ++i) x[i] /= size;
  }
}

// |B·x - λ·x| for a unit x.
long double Residual(const RealMatrix& b, int n, Complex lambda, const Complex* x) {
  Complex r[N];
  for (int i = 0; i < n; ++i) {
    r[i] = -lambda * x[i];
    for (int j = 0; j < n; ++j) r[i] += b.At[i][j] * x[j];
  }
  return VectorNorm(r, n);
}

// The normwise bound on the error of λ: its condition |x|·|y| / |yᴴx| (unit x, y) times its
// residual and the rounding of the matrix.
long double NormwiseBound(long double condition, long double residual, int n, long double norm) {
  return 4 * condition * (residual + n * Epsilon * norm);
}

// The first-order error of λ projected on its left vector: (λ, x) is an exact pair of
// B - r·xᴴ, r = B·x - λ·x, so λ is off by about yᴴr / yᴴx, where r is known up to the rounding
// of each row, |B|·|x| + |λ|·|x|, and B itself (from values of a few roundings each) up to
// that of its entries. Weighting each row's rounding by |y| keeps the bound of a slow mode
// free of the rows of a fast one: a normwise bound would grow with the matrix's largest entry.
long double ProjectedBound(const RealMatrix& b, int n, Complex lambda, const Complex* x,
                           const Complex* y, Complex yx) {
  if (!(std::abs(yx) > 0)) return 1 / Epsilon;
  Complex projected = 0;
  long double rounding = 0;
  for (int i = 0; i < n; ++i) {
    Complex r = -lambda * x[i];
    long double size = std::abs(lambda) * std::abs(x[i]);
    for (int j = 0; j < n; ++j) {
      r += b.At[i][j] * x[j];
      size += std::fabs(b.At[i][j]) * std::abs(x[j]);
    }
    projected += std::conj(y[i]) * r;
    rounding += std::abs(y[i]) * size;
  }
  return 4 * (std::abs(projected) + (n + 8) * Epsilon * rounding) / std::abs(yx);
}

// λ refined by the quotient yᴴBx / yᴴx where that lowers the residual and stays within the
// normwise bound of λ, and that bound is below |λ| (near a defective value, where x and y are
// nearly orthogonal, the quotient means nothing); and its relative error.
Eigenvalue Refine(const RealMatrix& b, int n, Complex lambda, long double norm) {
  Complex x[N], y[N];
  Eigenvector(b, n, lambda, false, norm, x);
  Eigenvector(b, n, lambda, true, norm, y);
  Complex yx = 0, ybx = 0;
  for (int i = 0; i < n; ++i) {
    yx += std::conj(y[i]) * x[i];
    Complex bx = 0;
    for (int j = 0; j < n; ++j) bx += b.At[i][j] * x[j];
    ybx += std::conj(y[i]) * bx;
  }
  const long double condition = std::abs(yx) > 0 ? 1 / std::abs(yx) : 1 / Epsilon;
  const long double residual = Residual(b, n, lambda, x);
  const long double before = NormwiseBound(condition, residual, n, norm);
  if (std::abs(yx) > 0 && before < std::abs(lambda)) {
    const Complex refined = ybx / yx;
    if (Residual(b, n, refined, x) < residual && std::abs(refined - lambda) <= before) {
      lambda = refined;
    }
  }
  const long double bound = ProjectedBound(b, n, lambda, x, y, yx);
  const long double size = std::abs(lambda);
  const long double relative = size > 0 && std::isfinite(bound) ? std::fmin(bound / size, 1) : 1;
  return {lambda, relative};
}

// Values within their bound of the real axis real, the others paired with their nearest
// conjugate and made its exact mirror image.
void MakeConjugateSymmetric(int n, Eigenvalue* v) {
  for (int j = 0; j < n; ++j) {
    if (std::fabs(v[j].Value.imag()) <= v[j].RelativeError * std::abs(v[j].Value)) {
      v[j].Value.imag(0);
    }
  }
  for (int j = 0; j < n; ++j) {
    if (!(v[j].Value.imag() > 0)) continue;
    int partner = -1;
    for (int k = 0; k < n; ++k) {
      if (v[k].Value.imag() < 0 &&
          (partner < 0 || std::abs(v[k].Value - std::conj(v[j].Value)) <
                              std::abs(v[partner].Value - std::conj(v[j].Value)))) {
        partner = k;
      }
    }
    if (partner < 0) continue;
    const Complex upper = v[j].Value, lower = v[partner].Value;
    const long double re = (upper.real() + lower.real()) / 2;
    const long double im = (upper.imag() - lower.imag()) / 2;
    const long double error = std::fmax(v[j].RelativeError, v[partner].RelativeError);
    v[j] = {Complex(re, im), error};
    v[partner] = {Complex(re, -im), error};
  }
}

}  // namespace

bool MatrixEigenvalues(const long double* a, int n, Eigenvalue* values) {
  if (n < 1 || n > N) return false;
  RealMatrix b{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      b.At[i][j] = a[i * n + j];
      if (!std::isfinite(b.At[i][j])) return false;
    }
  }
  Balance(b, n);
  long double norm = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) norm += b.At[i][j] * b.At[i][j];
  }
  norm = std::sqrt(norm);
  RealMatrix h = b;
  ReduceToHessenberg(h, n);
  Complex found[N];
  if (!HessenbergEigenvalues(h, n, norm, found)) return false;
  for (int j = 0; j < n; ++j) {
    values[j] = Refine(b, n, found[j], norm);
    if (!std::isfinite(values[j].Value.real()) || !std::isfinite(values[j].Value.imag())) {
      return false;
    }
  }
  MakeConjugateSymmetric(n, values);
  return true;
}

}  // namespace circuit
