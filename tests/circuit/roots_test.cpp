// The root finder on its own: polynomials built from known roots, and the two ways it refuses,
// coefficients that are not numbers and a search whose residuals never reach their rounding.
// The roots of the circuit from its state matrix, with the streamer and with the primary open,
// against its loop determinant expanded and solved in quadruple precision and against the
// closed form of the two coils alone.
#include "circuit/roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "support/circuit_fixtures.h"
#include "support/circuits.h"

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

// ---- The circuit's roots ---------------------------------------------------------------------

using namespace circuit;
using namespace circuit_test;

__extension__ typedef __float128 Quad;

struct QuadComplex {
  Quad Re, Im;
};
QuadComplex operator+(QuadComplex a, QuadComplex b) { return {a.Re + b.Re, a.Im + b.Im}; }
QuadComplex operator-(QuadComplex a, QuadComplex b) { return {a.Re - b.Re, a.Im - b.Im}; }
QuadComplex operator*(QuadComplex a, QuadComplex b) {
  return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}
QuadComplex operator/(QuadComplex a, QuadComplex b) {
  const Quad d = b.Re * b.Re + b.Im * b.Im;
  return {(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
}

using QuadPolynomial = std::vector<Quad>;  // lowest power first

QuadPolynomial Times(const QuadPolynomial& a, const QuadPolynomial& b) {
  QuadPolynomial c(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  }
  return c;
}

QuadPolynomial Minus(QuadPolynomial a, const QuadPolynomial& b) {
  a.resize(std::max(a.size(), b.size()), 0);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] -= b[i];
  while (a.size() > 1 && a.back() == 0) a.pop_back();
  return a;
}

// The determinant of the loop impedances, each loop's row times s, of the loops primary,
// secondary, resonator (through C2 and C3) and streamer (through C3, Rs and Cs): a tridiagonal
// matrix, so its determinant is the continuant f_k = z_k·f_(k-1) - z_(k-1,k)²·f_(k-2). From the
// secondary on for the primary open.
QuadPolynomial LoopDeterminant(const CircuitParameters& p, const GapAndStreamer& g, bool open) {
  const Quad m2 = static_cast<Quad>(p.k12) * p.k12 * p.L1 * p.L2;
  const Quad c2 = 1 / static_cast<Quad>(p.C2), c3 = 1 / static_cast<Quad>(p.C3);
  std::vector<QuadPolynomial> loops, couplings;  // coupling k joins loops k - 1 and k
  if (!open) {
    loops.push_back({1 / static_cast<Quad>(p.C1), p.R1, p.L1});
    couplings.push_back({});
  }
  loops.push_back({c2, p.R2, p.L2});
  couplings.push_back(open ? QuadPolynomial{} : QuadPolynomial{0, 0, 0, 0, m2});
  loops.push_back({c2 + c3, p.R3, p.L3});
  couplings.push_back({c2 * c2});
  if (g.StreamerC > 0) {
    loops.push_back({c3 + 1 / static_cast<Quad>(g.StreamerC), g.StreamerR});
    couplings.push_back({c3 * c3});
  }
  QuadPolynomial before{1}, last = loops[0];
  for (std::size_t k = 1; k < loops.size(); ++k) {
    const QuadPolynomial next = Minus(Times(loops[k], last), Times(couplings[k], before));
    before = last;
    last = next;
  }
  return last;
}

// A root of the polynomial polished by Newton's method in quadruple precision from a start.
QuadComplex PolishedRoot(const QuadPolynomial& c, const CircuitRoot& start) {
  QuadComplex z{start.Re, start.Im};
  for (int i = 0; i < 60; ++i) {
    QuadComplex value{c.back(), 0}, slope{0, 0};
    for (std::size_t k = c.size() - 1; k-- > 0;) {
      slope = slope * z + value;
      value = value * z + QuadComplex{c[k], 0};
    }
    if (slope.Re == 0 && slope.Im == 0) break;
    z = z - value / slope;
  }
  return z;
}

long double Distance(QuadComplex a, const CircuitRoot& b) {
  return std::hypot(static_cast<long double>(a.Re - b.Re), static_cast<long double>(a.Im - b.Im));
}

// Each root within its bound (and 1e-15) of the reference root it polishes to, those all
// different, their product the determinant's constant term over its leading one: every root.
// Their bounds below largestBound.
void ExpectReferenceRoots(const CircuitParameters& p, const GapAndStreamer& g, bool open,
                          const char* what, long double largestBound) {
  CircuitRoots roots{};
  Refusal refusal;
  ASSERT_TRUE(open ? FindOpenPrimaryRoots(p, g, roots, refusal)
                   : FindCircuitRoots(p, g, roots, refusal))
      << what << ": " << Describe(refusal);
  const QuadPolynomial d = LoopDeterminant(p, g, open);
  ASSERT_EQ(static_cast<int>(d.size()) - 1, roots.Count) << what;
  QuadComplex product{1, 0};
  std::vector<QuadComplex> polished;
  for (int j = 0; j < roots.Count; ++j) {
    const CircuitRoot& r = roots.Root[j];
    const QuadComplex z = PolishedRoot(d, r);
    const long double size = std::hypot(r.Re, r.Im);
    EXPECT_LE(Distance(z, r), std::fmax(r.RelativeError, 1e-18L) * size) << what << " " << j;
    EXPECT_LE(Distance(z, r), 1e-15L * size) << what << " " << j;
    EXPECT_LE(r.RelativeError, largestBound) << what << " " << j;
    for (const QuadComplex& other : polished) {
      EXPECT_GT(static_cast<long double>((other - z).Re * (other - z).Re +
                                         (other - z).Im * (other - z).Im),
                1e-12L * size * size)
          << what << " " << j;
    }
    polished.push_back(z);
    product = product * QuadComplex{-z.Re, -z.Im};
  }
  const long double expected = static_cast<long double>(d[0] / d.back());
  EXPECT_LE(std::fabs(static_cast<long double>(product.Re) / expected - 1), 1e-15L) << what;
}

CircuitParameters Lossy() {
  CircuitParameters p = DefaultParameters;
  p.R1 = 150;
  p.R3 = 3e4L;
  return p;
}

// A streamer's fast pole, near 1e10 rad/s, five decades above the slow modes: a stiff matrix
// whose QR iteration takes more sweeps than most.
// (The values are doubles, as a random sweep drew them.)
const CircuitParameters Stiff = {0.25545308926082172, 6.7797288052065898e-4,
                                 3.2419835989249716e-7, 3.3115913558420824,
                                 0.071303036905040709, 3.4638315997066219e-10,
                                 54124.884790123098,  1.7981131066655807e-3,
                                 9.5890845089150329e-11, -0.50932306680220751, 1e4};

CircuitParameters Design(ModeTriple modes) {
  DesignValues design{};
  return LosslessDesign(modes, design);
}

TEST(CircuitRoots, WithTheStreamerMatchTheLoopDeterminantInQuadruplePrecision) {
  GapAndStreamer streamer = LinearCircuit;
  streamer.StreamerC = 3e-12L;
  GapAndStreamer heavy = streamer;
  heavy.StreamerC = 30e-12L;
  heavy.StreamerR = 10e3L;
  GapAndStreamer arc = streamer;
  arc.ArcVoltage = 100;  // does not move the roots
  arc.Quench = QuenchAtNotch;
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.6L;
  const struct {
    const char* what;
    CircuitParameters p;
    GapAndStreamer g;
  } cases[] = {
      {"start values", DefaultParameters, streamer}, {"heavy load", DefaultParameters, heavy},
      {"arc", DefaultParameters, arc},              {"k12 < 0", negative, streamer},
      {"lossy", Lossy(), heavy},                    {"design 1,2,3", Design({1, 2, 3}), streamer},
      {"design 5,40,71", Design({5, 40, 71}), heavy},
  };
  for (const auto& c : cases) {
    // Certain enough for the modes.
    ExpectReferenceRoots(c.p, c.g, false, c.what, 1e-13L);
    ExpectReferenceRoots(c.p, c.g, true, c.what, 1e-13L);
    // One real root, the streamer's, first; then pairs, upper first, exactly conjugate.
    CircuitRoots roots{};
    Refusal refusal;
    ASSERT_TRUE(FindCircuitRoots(c.p, c.g, roots, refusal)) << c.what;
    ASSERT_EQ(roots.Count, 7) << c.what;
    EXPECT_EQ(roots.Root[0].Im, 0) << c.what;
    EXPECT_LT(roots.Root[0].Re, 0) << c.what;
    for (int j = 1; j < 7; j += 2) {
      EXPECT_GT(roots.Root[j].Im, 0) << c.what;
      EXPECT_EQ(roots.Root[j + 1].Im, -roots.Root[j].Im) << c.what;
      EXPECT_EQ(roots.Root[j + 1].Re, roots.Root[j].Re) << c.what;
      if (j > 1) {
        EXPECT_GT(roots.Root[j].Im, roots.Root[j - 2].Im) << c.what;
      }
    }
  }
}

TEST(CircuitRoots, AStiffStreamerPoleIsFoundWithTheSlowModes) {
  // The QR iteration stalls on this matrix at the rounding of the slow modes' entries, and
  // still finds every root to 1e-15. The bounds stay below 1e-13: a bound from the matrix's
  // norm, which the fast pole sets, would be a few 1e-12 for the slow modes, and the modes
  // would call them uncertain.
  GapAndStreamer fast = LinearCircuit;
  fast.StreamerC = 8.2177599679204805e-13;
  fast.StreamerR = 167.805062282856;
  ExpectReferenceRoots(Stiff, fast, false, "stiff", 1e-13L);
  ExpectReferenceRoots(Stiff, fast, true, "stiff", 1e-13L);
}

TEST(CircuitRoots, TheStateMatrixGivesTheDenominatorsRootsWithoutTheStreamer) {
  // Without the streamer FindCircuitRoots keeps the polynomial's roots exactly; the state
  // matrix, a derivation of its own, agrees with them to 1e-15, exactly imaginary where the
  // circuit is lossless.
  CircuitParameters uncoupled = Lossy();
  uncoupled.k12 = 0;
  uncoupled.R2 = uncoupled.R3 = 0;
  const struct {
    const char* what;
    CircuitParameters p;
  } cases[] = {
      {"start values", DefaultParameters}, {"lossy", Lossy()},
      {"uncoupled", uncoupled},            {"design 1,2,3", Design({1, 2, 3})},
      {"design 5,40,71", Design({5, 40, 71})},
  };
  for (const auto& c : cases) {
    CircuitRoots polynomial{}, linear{}, matrix{};
    Refusal refusal;
    ASSERT_TRUE(FindCircuitRoots(c.p, polynomial, refusal)) << c.what;
    ASSERT_TRUE(FindCircuitRoots(c.p, LinearCircuit, linear, refusal)) << c.what;
    ASSERT_TRUE(FindStateMatrixRoots(CircuitStateMatrix(c.p, LinearCircuit, false), matrix,
                                     refusal))
        << c.what;
    ASSERT_EQ(linear.Count, 6);
    ASSERT_EQ(matrix.Count, 6);
    for (int j = 0; j < 6; ++j) {
      const CircuitRoot &a = polynomial.Root[j], &b = linear.Root[j], &e = matrix.Root[j];
      EXPECT_TRUE(a.Re == b.Re && a.Im == b.Im && a.RelativeError == b.RelativeError) << c.what;
      EXPECT_LE(std::hypot(a.Re - e.Re, a.Im - e.Im), 1e-15L * std::hypot(a.Re, a.Im))
          << c.what << " " << j;
      EXPECT_EQ(e.Re == 0, a.Re == 0) << c.what << " " << j;
      EXPECT_EQ(std::signbit(e.Im), std::signbit(a.Im)) << c.what << " " << j;
    }
  }
}

TEST(CircuitRoots, WithThePrimaryOpenTheTwoCoilsRingByTheirClosedForm) {
  // L2-C2-L3-C3 with C2 and C3 to ground: ω² are the roots of
  // L2·C2·L3·C3·ω⁴ - (L2·C2 + L2·C3 + L3·C3)·ω² + 1 = 0, whatever L1, C1 and k12.
  for (const CircuitParameters& d : {DefaultParameters, Design({1, 2, 3}), Design({2, 5, 8})}) {
    CircuitParameters p = d;
    p.R2 = p.R3 = 0;
    const long double a = p.L2 * p.C2 * p.L3 * p.C3, b = p.L2 * p.C2 + p.L2 * p.C3 + p.L3 * p.C3;
    const long double low = (b - std::sqrt(b * b - 4 * a)) / (2 * a), high = 1 / (a * low);
    CircuitRoots roots{};
    Refusal refusal;
    ASSERT_TRUE(FindOpenPrimaryRoots(p, LinearCircuit, roots, refusal)) << Describe(refusal);
    ASSERT_EQ(roots.Count, 4);
    const long double expected[4] = {std::sqrt(low), -std::sqrt(low), std::sqrt(high),
                                     -std::sqrt(high)};
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(roots.Root[j].Re, 0) << j;
      EXPECT_LE(std::fabs(roots.Root[j].Im / expected[j] - 1), 1e-15L) << j;
    }
  }
}

TEST(CircuitRoots, RefuseTheLoadAndTheCircuitsTheyCannotSolve) {
  GapAndStreamer negativeC = LinearCircuit, noR = LinearCircuit, negativeVa = LinearCircuit;
  negativeC.StreamerC = -1e-12L;
  noR.StreamerC = 1e-12L;
  noR.StreamerR = 0;
  negativeVa.ArcVoltage = -1;
  CircuitParameters noC2 = DefaultParameters;
  noC2.C2 = 0;
  GapAndStreamer streamer = LinearCircuit;
  streamer.StreamerC = 1e-12L;
  const struct {
    CircuitParameters p;
    GapAndStreamer g;
    RefusalCause cause;
  } cases[] = {
      {.p = DefaultParameters, .g = negativeC, .cause = StreamerCNegative},
      {.p = DefaultParameters, .g = noR, .cause = StreamerRNotPositive},
      {.p = DefaultParameters, .g = negativeVa, .cause = ArcVoltageNegative},
      {.p = noC2, .g = streamer, .cause = ComponentNotPositive},
  };
  for (const auto& c : cases) {
    for (const bool open : {false, true}) {
      CircuitRoots roots{};
      roots.Count = 3;
      Refusal refusal;
      EXPECT_FALSE(open ? FindOpenPrimaryRoots(c.p, c.g, roots, refusal)
                        : FindCircuitRoots(c.p, c.g, roots, refusal));
      EXPECT_EQ(refusal.Of, RootsRefused) << Describe(refusal);
      EXPECT_EQ(refusal.Cause, c.cause) << Describe(refusal);
      EXPECT_EQ(roots.Count, 0);
    }
  }
}

}  // namespace
