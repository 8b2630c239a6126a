// The eigenvalue solver on its own: matrices similar to known block diagonal ones, entries
// many decades apart, a nearly defective matrix whose bound must own up to its error, and
// matrices it refuses.
#include "circuit/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

using circuit::Eigenvalue;
using circuit::MatrixEigenvalues;
using Complex = std::complex<long double>;

// A real matrix with the given eigenvalues (pairs given by their upper member): 2 x 2 blocks
// [a b; -b a] and 1 x 1 blocks on the diagonal, then T·D·T⁻¹ with T = I + e0·uᵀ (u0 = 0),
// whose inverse is exactly I - e0·uᵀ, and each row and column i scaled by 10^(spread·i).
struct Matrix {
  long double At[circuit::MaxEigenOrder * circuit::MaxEigenOrder];
};

Matrix SimilarTo(const std::vector<Complex>& values, int n, long double spread) {
  Matrix m{};
  long double* d = m.At;
  int i = 0;
  for (const Complex& v : values) {
    if (v.imag() == 0) {
      d[i * n + i] = v.real();
      ++i;
      continue;
    }
    d[i * n + i] = d[(i + 1) * n + i + 1] = v.real();
    d[i * n + i + 1] = v.imag();
    d[(i + 1) * n + i] = -v.imag();
    i += 2;
  }
  long double u[circuit::MaxEigenOrder] = {};
  for (int j = 1; j < n; ++j) u[j] = 0.5L + 0.25L * j;
  // T·D: row 0 gains uᵀ·D; then ·T⁻¹: column j loses (column 0)·u_j.
  Matrix t = m;
  long double* a = t.At;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) a[j] += u[k] * d[k * n + j];
  }
  for (int r = 0; r < n; ++r) {
    const long double first = a[r * n];
    for (int j = 1; j < n; ++j) a[r * n + j] -= first * u[j];
  }
  for (int r = 0; r < n; ++r) {
    for (int j = 0; j < n; ++j) a[r * n + j] *= std::pow(10.0L, spread * (r - j));
  }
  return t;
}

TEST(Eigenvalues, FindTheValuesAMatrixIsBuiltFrom) {
  const struct {
    std::vector<Complex> values;  // pairs by their upper member
    int n;
    long double spread;           // decades between neighbouring rows
  } cases[] = {
      {{2}, 1, 0},
      {{{-0.5L, 3}, -2}, 3, 0},
      {{{-1e-3L, 1}, {-2e-3L, 1.7L}, {0, 40}, -1e3L}, 7, 0},
      {{{-1e-3L, 1}, {-2e-3L, 1.7L}, {0, 40}, -1e3L}, 7, 3},  // entries 36 decades apart
      {{{0, 1}, {0, 2}, {0, 3}, {0, 5}}, 8, 1},
      {{-1, -2, -3, -4, -5}, 5, 2},
  };
  for (const auto& c : cases) {
    std::vector<Complex> expected;
    for (const Complex& v : c.values) {
      expected.push_back(v);
      if (v.imag() != 0) expected.push_back(std::conj(v));
    }
    ASSERT_EQ(static_cast<int>(expected.size()), c.n);
    const Matrix a = SimilarTo(c.values, c.n, c.spread);
    Eigenvalue found[circuit::MaxEigenOrder];
    ASSERT_TRUE(MatrixEigenvalues(a.At, c.n, found)) << c.n;
    for (const Complex& r : expected) {
      const Eigenvalue* nearest = std::min_element(
          found, found + c.n, [&](const Eigenvalue& x, const Eigenvalue& y) {
            return std::abs(x.Value - r) < std::abs(y.Value - r);
          });
      // Within the stated bound, which is near the rounding of the largest value for these
      // well separated ones.
      EXPECT_LE(std::abs(nearest->Value - r), nearest->RelativeError * std::abs(r))
          << c.n << ": " << r.real() << " " << r.imag();
      EXPECT_LE(nearest->RelativeError, 1e-14L) << r.real() << " " << r.imag();
      // Real values exactly real, the others exact conjugate pairs.
      if (r.imag() == 0) {
        EXPECT_EQ(nearest->Value.imag(), 0);
      }
      EXPECT_TRUE(std::any_of(found, found + c.n, [&](const Eigenvalue& x) {
        return x.Value == std::conj(nearest->Value);
      }));
    }
  }
}

TEST(Eigenvalues, TheBoundOwnsUpToANearlyDefectiveMatrix) {
  // Q·[1 c; 0 1+gap]·Qᵀ with Q a rotation by 30°: the values 1 and 1 + gap, whose condition
  // c/gap no diagonal scaling takes away. The error grows with it and the bound covers it;
  // with gap 0 (a Jordan block) and at large conditions the values are not certain to 1e-12.
  const long double cosine = std::sqrt(3.0L) / 2, sine = 0.5L, c = 1e3L;
  for (const long double gap : {1e-2L, 1e-5L, 1e-9L, 0.0L}) {
    const long double t[2][2] = {{1, c}, {0, 1 + gap}};
    const long double q[2][2] = {{cosine, -sine}, {sine, cosine}};
    long double a[4] = {};
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 2; ++k) {
          for (int l = 0; l < 2; ++l) a[i * 2 + j] += q[i][k] * t[k][l] * q[j][l];
        }
      }
    }
    Eigenvalue found[2];
    ASSERT_TRUE(MatrixEigenvalues(a, 2, found)) << gap;
    for (const Eigenvalue& v : found) {
      const long double error =
          std::fmin(std::abs(v.Value - 1.0L), std::abs(v.Value - (1 + gap)));
      EXPECT_LE(error, v.RelativeError * std::abs(v.Value)) << gap;
      if (gap < 1e-8L) {
        EXPECT_GT(v.RelativeError, 1e-12L) << gap;
      }
    }
  }
}

TEST(Eigenvalues, RefusesWhatIsNoMatrixOfNumbers) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  Eigenvalue found[circuit::MaxEigenOrder];
  for (const long double bad : {nan, inf}) {
    const long double a[4] = {1, bad, 0, 2};
    EXPECT_FALSE(MatrixEigenvalues(a, 2, found));
  }
  const long double one = 1;
  EXPECT_FALSE(MatrixEigenvalues(&one, 0, found));
  EXPECT_FALSE(MatrixEigenvalues(&one, circuit::MaxEigenOrder + 1, found));
}

}  // namespace
