// The exponential of a small square matrix of extended reals, by scaling and squaring with the
// [13/13] Padé approximant, and the orthogonal matrix nearest to one close to orthogonal.
#pragma once

#include <cmath>
#include <utility>

namespace circuit {

template <int n>
struct SquareMatrix {
  long double a[static_cast<unsigned>(n)][static_cast<unsigned>(n)];
};

template <int n>
SquareMatrix<n> Product(const SquareMatrix<n>& x, const SquareMatrix<n>& y) {
  SquareMatrix<n> m{};
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      const long double xik = x.a[i][k];
      for (int j = 0; j < n; ++j) m.a[i][j] += xik * y.a[k][j];
    }
  }
  return m;
}

// a·x + b·y + c·z + d·I
template <int n>
SquareMatrix<n> Combination(long double a, const SquareMatrix<n>& x, long double b,
                            const SquareMatrix<n>& y, long double c, const SquareMatrix<n>& z,
                            long double d) {
  SquareMatrix<n> m{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m.a[i][j] = a * x.a[i][j] + b * y.a[i][j] + c * z.a[i][j];
    m.a[i][i] += d;
  }
  return m;
}

template <int n>
long double OneNorm(const SquareMatrix<n>& m) {
  long double largest = 0;
  for (int j = 0; j < n; ++j) {
    long double sum = 0;
    for (int i = 0; i < n; ++i) sum += std::fabs(m.a[i][j]);
    if (!(sum <= largest)) largest = sum;  // a NaN column wins too
  }
  return largest;
}

// Solves p·x = q for x by Gaussian elimination with partial pivoting; p is overwritten.
template <int n>
bool Solve(SquareMatrix<n>& p, SquareMatrix<n>& q) {
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::fabs(p.a[r][c]) > std::fabs(p.a[pivot][c])) pivot = r;
    }
    if (!(p.a[pivot][c] != 0)) return false;
    for (int j = 0; j < n; ++j) {
      std::swap(p.a[c][j], p.a[pivot][j]);
      std::swap(q.a[c][j], q.a[pivot][j]);
    }
    for (int r = c + 1; r < n; ++r) {
      const long double f = p.a[r][c] / p.a[c][c];
      for (int j = c; j < n; ++j) p.a[r][j] -= f * p.a[c][j];
      for (int j = 0; j < n; ++j) q.a[r][j] -= f * q.a[c][j];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    for (int j = 0; j < n; ++j) {
      long double v = q.a[c][j];
      for (int k = c + 1; k < n; ++k) v -= p.a[c][k] * q.a[k][j];
      q.a[c][j] = v / p.a[c][c];
    }
  }
  return true;
}

// The coefficients of the [13/13] Padé approximant of the exponential.
constexpr long double Pade[14] = {64764752532480000.0L,
                                  32382376266240000.0L,
                                  7771770303897600.0L,
                                  1187353796428800.0L,
                                  129060195264000.0L,
                                  10559470521600.0L,
                                  670442572800.0L,
                                  33522128640.0L,
                                  1323241920.0L,
                                  40840800.0L,
                                  960960.0L,
                                  16380.0L,
                                  182.0L,
                                  1.0L};
// The largest 1-norm for which the [13/13] approximant is exact to a 64-bit significand
// (Higham's 5.37 is the double-precision bound; this one keeps a wide margin below 3.8).
constexpr long double PadeNormLimit = 3.0L;

// e^A by scaling and squaring with the [13/13] Padé approximant.
template <int n>
bool Exponential(SquareMatrix<n> a, SquareMatrix<n>& result) {
  using Matrix = SquareMatrix<n>;
  const long double norm = OneNorm(a);
  if (!std::isfinite(norm)) return false;
  int squarings = 0;
  if (norm > PadeNormLimit) {
    squarings = static_cast<int>(std::ceil(std::log2(norm / PadeNormLimit)));
    for (auto& row : a.a) {
      for (long double& x : row) x = std::ldexp(x, -squarings);
    }
  }
  const Matrix a2 = Product(a, a), a4 = Product(a2, a2), a6 = Product(a4, a2);
  const Matrix zero{};
  const Matrix oddHigh = Product(a6, Combination(Pade[13], a6, Pade[11], a4, Pade[9], a2, 0));
  const Matrix oddLow = Combination(Pade[7], a6, Pade[5], a4, Pade[3], a2, Pade[1]);
  const Matrix u = Product(a, Combination(1, oddHigh, 1, oddLow, 0, zero, 0));
  const Matrix evenHigh = Product(a6, Combination(Pade[12], a6, Pade[10], a4, Pade[8], a2, 0));
  const Matrix vFull = Combination(
      1, evenHigh, 1, Combination(Pade[6], a6, Pade[4], a4, Pade[2], a2, Pade[0]), 0, zero, 0);
  Matrix denominator = Combination(1, vFull, -1, u, 0, zero, 0);
  result = Combination(1, vFull, 1, u, 0, zero, 0);
  if (!Solve(denominator, result)) return false;
  for (int i = 0; i < squarings; ++i) result = Product(result, result);
  return OneNorm(result) < HUGE_VALL;
}

// For a lossless circuit the leading m×m block of Φ is orthogonal: two Newton-Schulz steps
// Φ·(3I - ΦᵀΦ)/2 take it to the nearest orthogonal matrix, removing the rounding that the
// squarings gathered, so that the energy stays constant over any number of steps.
template <int m, int n>
void OrthogonaliseBlock(SquareMatrix<n>& phi) {
  for (int step = 0; step < 2; ++step) {
    SquareMatrix<m> block{}, gram{};
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) block.a[i][j] = phi.a[i][j];
    }
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) {
        for (int k = 0; k < m; ++k) gram.a[i][j] += block.a[k][i] * block.a[k][j];
      }
    }
    const SquareMatrix<m> zero{};
    block = Product(block, Combination(-0.5L, gram, 0, zero, 0, zero, 1.5L));
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) phi.a[i][j] = block.a[i][j];
    }
  }
}

}  // namespace circuit
