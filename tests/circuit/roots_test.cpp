// The root finder on its own: polynomials built from known roots, and the two ways it refuses,
// coefficients that are not numbers and a search whose residuals never reach their rounding.
#include "circuit/roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

using circuit::PolynomialRoot;
using circuit::PolynomialRoots;
using Complex = std::complex<long double>;

// The coefficients, lowest first, of the product of (x - root) over the roots; complex roots
// come in conjugate pairs, so every coefficient is real.
std::vector<long double> FromRoots(const std::vector<Complex>& roots) {
  std::vector<Complex> c{1};
  for (const Complex& r : roots) {
    c.insert(c.begin(), 0);
    for (std::size_t i = 0; i + 1 < c.size(); ++i) c[i] -= r * c[i + 1];
  }
  std::vector<long double> real;
  for (const Complex& x : c) real.push_back(x.real());
  return real;
}

TEST(PolynomialRoots, FindsTheRootsAPolynomialIsBuiltFrom) {
  const std::vector<Complex> cases[] = {
      {1, 2, 3},
      {{-0.5L, 3}, {-0.5L, -3}, -2},
      {{-1e-3L, 1}, {-1e-3L, -1}, {-2e-3L, 1.7L}, {-2e-3L, -1.7L}, {0, 40}, {0, -40}},
      {1e-6L, 1e6L},  // twelve decades apart
  };
  for (const std::vector<Complex>& expected : cases) {
    const std::vector<long double> c = FromRoots(expected);
    const int degree = static_cast<int>(expected.size());
    PolynomialRoot roots[6];
    ASSERT_TRUE(PolynomialRoots(c.data(), degree, roots)) << degree;
    for (const Complex& r : expected) {
      // Each root is found to the error the finder states, which is near the rounding of the
      // product's coefficients for these well separated roots.
      const PolynomialRoot* nearest = std::min_element(
          roots, roots + degree, [&](const PolynomialRoot& a, const PolynomialRoot& b) {
            return std::abs(a.Value - r) < std::abs(b.Value - r);
          });
      EXPECT_LE(std::abs(nearest->Value - r), 4 * nearest->RelativeError * std::abs(r))
          << r.real() << " " << r.imag();
      EXPECT_LE(nearest->RelativeError, 1e-15L);
      // A root on the real axis comes out exactly real, a pair exactly conjugate.
      if (r.imag() == 0) {
        EXPECT_EQ(nearest->Value.imag(), 0);
      }
      const bool paired = std::any_of(roots, roots + degree, [&](const PolynomialRoot& x) {
        return x.Value == std::conj(nearest->Value);
      });
      EXPECT_TRUE(paired) << r.real() << " " << r.imag();
    }
  }
}

TEST(PolynomialRoots, RefusesCoefficientsThatAreNotNumbers) {
  constexpr long double Nan = std::numeric_limits<long double>::quiet_NaN();
  constexpr long double Inf = std::numeric_limits<long double>::infinity();
  const long double cases[][4] = {
      {Nan, -6, 1, 0},   // the constant term, which places the starting circle
      {2, Nan, 1, 0},    // a middle coefficient
      {2, -3, Inf, 0},   // the leading one
      {-Inf, 0, 1, 0},
      {6, -11, 6, -Inf},
  };
  for (const auto& c : cases) {
    PolynomialRoot roots[3];
    const int degree = c[3] == 0 ? 2 : 3;
    EXPECT_FALSE(PolynomialRoots(c, degree, roots)) << static_cast<double>(c[0]) << " "
                                                     << static_cast<double>(c[1]);
  }
}

TEST(PolynomialRoots, RefusesASearchThatDoesNotSettle) {
  // 1 - 2x - 2x^2 scaled by 2^k. Scaling by a power of two changes no digit and no root, so in
  // the normal range the roots (-1 ± sqrt 3) / 2 come out. Scaled into the subnormal numbers,
  // the rounding level a residual must reach (32 epsilon times the sum of the terms' sizes)
  // falls below the least number: only a residual of exactly 0 would count, the coefficients'
  // few bits never give one, and the search runs out of sweeps.
  const long double sqrt3 = std::sqrt(3.0L);
  for (const int k : {0, -1000, -16000}) {
    const long double c[3] = {std::ldexp(1.0L, k), std::ldexp(-2.0L, k), std::ldexp(-2.0L, k)};
    PolynomialRoot roots[2];
    ASSERT_TRUE(PolynomialRoots(c, 2, roots)) << k;
    const long double low = std::min(roots[0].Value.real(), roots[1].Value.real());
    const long double high = std::max(roots[0].Value.real(), roots[1].Value.real());
    EXPECT_NEAR(static_cast<double>(low), static_cast<double>((-1 - sqrt3) / 2), 1e-15) << k;
    EXPECT_NEAR(static_cast<double>(high), static_cast<double>((-1 + sqrt3) / 2), 1e-15) << k;
  }
  for (const int k : {-16400, -16440}) {
    ASSERT_LT(std::ldexp(1.0L, k), std::numeric_limits<long double>::min());  // subnormal
    const long double c[3] = {std::ldexp(1.0L, k), std::ldexp(-2.0L, k), std::ldexp(-2.0L, k)};
    PolynomialRoot roots[2];
    EXPECT_FALSE(PolynomialRoots(c, 2, roots)) << k;
  }
}

}  // namespace
