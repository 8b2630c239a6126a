// Coil geometry against references computed another way: Neumann's integral by quadrature,
// the long-coil limit, the exact sphere, Medhurst's published table, and round trips.
#include "circuit/coil.h"
#include "circuit/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace circuit;

// A refusal's cause and number, for a failing check's message.
std::string Said(const Refusal& r) {
  return "cause " + std::to_string(r.Cause) + " " + std::to_string(static_cast<double>(r.Number));
}

long double Relative(long double actual, long double expected) {
  return std::fabs(actual / expected - 1);
}

// Tanh-sinh quadrature over [a, b] of a function with an integrable singularity at a; the
// nodes near a are formed from their distance to it, so none is lost to rounding. Its error
// falls as exp(-c / h) for a function analytic inside the interval.
template <typename F>
long double TanhSinh(long double a, long double b, F f, long double h = 1.0L / 128) {
  const int n = static_cast<int>(5 / h);
  long double sum = 0.0L;
  for (int i = -n; i <= n; ++i) {
    const long double t = h * static_cast<long double>(i);
    const long double u = Pi / 2 * std::sinh(t);
    const long double x = a + (b - a) / (1 + std::exp(-2 * u));  // a + (b - a)(1 + tanh u) / 2
    if (x <= a || x >= b) continue;
    const long double weight = (b - a) / 2 * Pi / 2 * std::cosh(t) / (std::cosh(u) * std::cosh(u));
    sum += weight * f(x);
  }
  return sum * h;
}

// Neumann's integral for two coaxial loops, M = (mu0 a b / 2) integral over 0..2pi of
// cos(phi) / distance, folded onto 0..pi. Loops close together peak sharply at phi = 0, where
// the quadrature gathers its nodes: it agrees with Maxwell's formula to some 1e-18 for loops
// from 1e-12 radii apart up.
long double NeumannLoops(long double a, long double b, long double d) {
  return Mu0 * a * b * TanhSinh(0, Pi, [&](long double phi) {
           const long double half = std::sin(phi / 2);
           return std::cos(phi) / std::sqrt((a - b) * (a - b) + 4 * a * b * half * half + d * d);
         });
}

// The sheet of radius a and length l carrying N turns: Neumann's integral over both its lengths,
// done in closed form, and over the angle by quadrature. Returns L / (mu0 N^2).
long double NeumannSheet(long double a, long double l) {
  const long double angular = TanhSinh(0, Pi, [&](long double phi) {
    const long double c = 2 * a * std::sin(phi / 2);
    return std::cos(phi) * 2 * (l * std::asinh(l / c) - std::sqrt(c * c + l * l) + c);
  });
  return a * a / (2 * l * l) * 2 * angular;
}

TEST(CoilSheet, NagaokaAgreesWithNeumannQuadrature) {
  for (const long double ratio : {0.1L, 0.25L, 0.5L, 1.0L, 2.0L, 4.5L, 10.0L, 30.0L}) {
    const long double D = 0.16L, l = ratio * D;
    const long double expected = NeumannSheet(D / 2, l) / (Pi * D * D / 4 / l);
    EXPECT_LE(Relative(NagaokaCoefficient(D, l), expected), 1e-12L) << "l/D " << double(ratio);
  }
}

TEST(CoilSheet, LongCoilApproachesTheIdealSolenoid) {
  // mu0 N^2 A / l less the end correction 4D/(3 pi l) of first order, good to (D/l)^2.
  for (const long double ratio : {1e3L, 1e4L, 1e5L}) {
    const long double D = 0.1L, l = ratio * D, N = 1000;
    const long double ideal = Mu0 * N * N * (Pi * D * D / 4) / l;
    const long double endCorrected = ideal * (1 - 4 / (3 * Pi * ratio));
    EXPECT_LE(Relative(SheetInductance(D, l, N), endCorrected), 1 / (ratio * ratio));
    EXPECT_LT(SheetInductance(D, l, N), ideal);
  }
}

TEST(CoilFilaments, MaxwellAgreesWithNeumannQuadrature) {
  const struct {
    long double a, b, d;
  } cases[] = {
      {0.1L, 0.1L, 0.05L},    // equal loops, half a radius apart
      {0.1L, 0.1L, 0.002L},   // nearly touching
      {0.15L, 0.08L, 0.0L},   // coplanar
      {0.3L, 0.082L, 0.2L},   // a flat primary's outer turn to a secondary turn
      {0.05L, 0.05L, 5.0L},   // a hundred diameters apart: all but the dipole term cancels
  };
  for (const auto& c : cases) {
    EXPECT_LE(Relative(FilamentMutual(c.a, c.b, c.d), NeumannLoops(c.a, c.b, c.d)), 1e-12L)
        << c.a << " " << c.b << " " << c.d;
    EXPECT_EQ(FilamentMutual(c.a, c.b, c.d), FilamentMutual(c.a, c.b, -c.d));
  }
  // Far apart the loops are two dipoles: M = mu0 pi a^2 b^2 / (2 d^3) (1 + O((a/d)^2)).
  const long double far = 1000.0L;
  EXPECT_LE(Relative(FilamentMutual(1, 1, far), Mu0 * Pi / (2 * far * far * far)), 1e-5L);
}

TEST(CoilFilaments, EllipticIntegralsAtTheirKnownValues) {
  // K(0) = E(0) = pi/2; E(1) = 1; K(1/sqrt 2) = Gamma(1/4)^2 / (4 sqrt pi).
  const CompleteElliptic zero = EllipticIntegrals(0, 1);
  EXPECT_LE(Relative(zero.K, Pi / 2), 1e-18L);
  EXPECT_LE(Relative(zero.E, Pi / 2), 1e-18L);
  const long double gamma = std::tgamma(0.25L);
  const CompleteElliptic half = EllipticIntegrals(0.5L, std::sqrt(0.5L));
  EXPECT_LE(Relative(half.K, gamma * gamma / (4 * std::sqrt(Pi))), 1e-17L);
  // Legendre's relation at k^2 = 1/2: 2 E K - K^2 = pi / 2.
  EXPECT_LE(Relative(2 * half.E * half.K - half.K * half.K, Pi / 2), 1e-17L);
  // Near k = 1, E = K - (K - E) keeps the rounding of K (about 37 here): E = 1 + 2e-29.
  EXPECT_LE(std::fabs(EllipticIntegrals(1 - 1e-30L, 1e-15L).E - 1), 1e-16L);
}

// Rosa's B from its definition, (2/N) sum over k of (N - k) ln(d_k / g_k): d_k = k pitches
// between two round turns, g_k the geometric mean distance of two sheet strips of one pitch,
// k apart, here by quadrature: ln g_k = integral over -1..1 of (1 - |t|) ln|k + t| dt.
long double RosaBByMeanDistances(int n) {
  long double sum = 0;
  for (int k = 1; k < n; ++k) {
    const long double x = k;
    const long double lnG =
        TanhSinh(-1, 0, [&](long double t) { return (1 + t) * std::log(x + t); }) +
        TanhSinh(0, 1, [&](long double t) { return (1 - t) * std::log(x + t); });
    sum += static_cast<long double>(n - k) * (std::log(x) - lnG);
  }
  return 2 * sum / n;
}

TEST(CoilSheet, RosaBAgreesWithItsMeanDistancesAndItsLimit) {
  // Below 8 turns B is the sum itself, to its rounding; from 8 on an asymptotic series, which
  // meets the sum to 1e-13 there.
  for (const int n : {1, 2, 3, 5, 7}) {
    EXPECT_LE(std::fabs(RosaB(n) - RosaBByMeanDistances(n)), 1e-17L) << n;
  }
  for (const int n : {8, 9, 12, 40, 300}) {
    EXPECT_LE(std::fabs(RosaB(n) - RosaBByMeanDistances(n)), 1e-13L) << n;
  }
  EXPECT_LE(std::fabs(RosaB(1e12L) - (std::log(2 * Pi) - 1.5L)), 1e-10L);
  // Between whole numbers B stays between its neighbours.
  EXPECT_GT(RosaB(2.5L), RosaB(2));
  EXPECT_LT(RosaB(2.5L), RosaB(3));
}

TEST(CoilSheet, RosaBIsWhatRoundTurnsLackAgainstSheetStrips) {
  // B is what the mutual inductances of N filaments a pitch p apart fall short of those of N
  // strips of a sheet, each one pitch wide, in units of mu0 a N: a strip pair's mutual inductance
  // is the filaments' averaged over both widths, (1/p^2) integral over -p..p of
  // (p - |t|) M(kp + t) dt. Rosa takes the turns for straight wires; on loops of radius a the
  // curvature adds terms of order (p/a)^2 for each of a turn's neighbours.
  const long double p = 1, a = 1e5L;
  long double shortfall[8] = {};  // strips less filaments, k pitches apart
  for (int k = 1; k < 8; ++k) {
    const auto at = [&](long double t) { return NeumannLoops(a, a, k * p + t); };
    const long double strips =
        (TanhSinh(-p, 0, [&](long double t) { return (p + t) * at(t); }, 1.0L / 8) +
         TanhSinh(0, p, [&](long double t) { return (p - t) * at(t); }, 1.0L / 8)) /
        (p * p);
    shortfall[k] = strips - at(0);
  }
  for (int n = 2; n < 8; ++n) {
    long double sum = 0;
    for (int k = 1; k < n; ++k) sum += (n - k) * shortfall[k];
    EXPECT_LE(std::fabs(RosaB(n) - 2 * sum / (Mu0 * a * n)), n * (p / a) * (p / a)) << n;
  }
}

// The geometric mean distance of a round wire's section from itself, over its radius:
// ln of it is the mean of ln|p - q| over two points of the unit disc, here by quadrature. For p
// at s from the centre, q in polar form about p reaches R(theta) =
// -s cos(theta) + sqrt(1 - s^2 sin^2(theta)), and the integral of t ln t to there is
// R^2 ln(R) / 2 - R^2 / 4; the angle goes by the trapezoid rule, periodic and smooth.
long double WireMeanDistance() {
  const int n = 1024;
  const auto meanOverQ = [&](long double s) {
    long double sum = 0;
    for (int j = 0; j < n; ++j) {
      const long double theta = 2 * Pi * (j + 0.5L) / n;
      const long double sine = std::sin(theta);
      const long double R = -s * std::cos(theta) + std::sqrt(1 - s * s * sine * sine);
      sum += R * R * std::log(R) / 2 - R * R / 4;
    }
    return sum * (2 * Pi / n) / Pi;  // over the disc's area, pi
  };
  // p spread over the disc: a ring at s holds 2 s ds of it.
  const long double lnG =
      TanhSinh(0, 1, [&](long double s) { return 2 * s * meanOverQ(s); }, 1.0L / 32);
  return std::exp(lnG);
}

// A turn of round wire by Maxwell's method: its inductance is the mutual inductance of two
// filaments its section's geometric mean distance apart.
long double MeanDistanceTurn(long double r, long double rho) {
  static const long double g = WireMeanDistance();
  return NeumannLoops(r, r, g * rho);
}

TEST(CoilFilaments, TurnInductanceAgreesWithTheMeanDistanceMethod) {
  // Both are the leading terms in rho / r: what they leave out is of order (rho / r)^2 ln(8r/rho).
  const struct {
    long double r, rho;
  } turns[] = {{0.15L, 0.003L}, {0.08L, 0.0005L}, {0.1L, 1e-5L}};
  for (const auto& turn : turns) {
    const long double q = turn.rho / turn.r;
    EXPECT_LE(Relative(TurnSelfInductance(turn.r, turn.rho), MeanDistanceTurn(turn.r, turn.rho)),
              q * q * std::log(8 / q))
        << double(turn.r) << " " << double(turn.rho);
  }
}

// The coil as its turns: one filament per turn at the wire's centre, each with its round-wire
// inductance by the mean-distance method, mutual inductances by Neumann's integral.
long double FilamentCoil(long double radius, long double rho, int turns, long double pitch) {
  long double sum = 0;
  for (int i = 0; i < turns; ++i) {
    sum += MeanDistanceTurn(radius, rho);
    for (int j = i + 1; j < turns; ++j) {
      sum += 2 * NeumannLoops(radius, radius, (j - i) * pitch);
    }
  }
  return sum;
}

TEST(CoilHelical, RoundWireCorrectionMatchesTheTurnByTurnSum) {
  // Rosa's corrections treat neighbouring turns as straight parallel wires: what they leave out
  // is of order (pitch / radius)^2 of mu0 a N, the scale of the corrections themselves.
  const HelicalCoil cases[] = {
      {0.1L, 0.001L, 40, 0},      // close wound
      {0.1L, 0.001L, 30, 0.06L},  // spaced two diameters
      {0.05L, 0.002L, 12, 0},     // thick wire, few turns
  };
  for (const HelicalCoil& coil : cases) {
    const long double a = CoilDiameter(coil) / 2;
    const long double pitch = WindingLength(coil) / coil.turns;
    const long double expected =
        FilamentCoil(a, coil.wireDiameter / 2, static_cast<int>(coil.turns), pitch);
    const long double scale = Mu0 * a * coil.turns;
    EXPECT_LE(std::fabs(HelicalInductance(coil) - expected), 4 * scale * (pitch / a) * (pitch / a))
        << static_cast<double>(HelicalInductance(coil)) << " " << static_cast<double>(expected);
    // Without the corrections the sheet is off by far more than that.
    EXPECT_GT(std::fabs(SheetInductance(2 * a, WindingLength(coil), coil.turns) - expected),
              0.1L * scale);
  }
}

TEST(CoilHelical, TurnsForAnInductanceGiveItBack) {
  const struct {
    HelicalCoil form;  // turns not read
    long double wanted;
  } cases[] = {
      {.form = {0.16L, 0.0005L, 0, 0}, .wanted = 18.08e-3L},     // close wound secondary
      {.form = {0.11L, 0.0004L, 0, 0.6L}, .wanted = 21.7e-3L},   // spread over 600 mm
      {.form = {0.3L, 0.006L, 0, 0}, .wanted = 20e-6L},          // a few thick turns
      {.form = {0.02L, 0.0002L, 0, 0}, .wanted = 1e-6L},
  };
  for (const auto& c : cases) {
    long double turns = 0;
    Refusal reason;
    ASSERT_TRUE(TurnsForInductance(c.form, c.wanted, turns, reason)) << Said(reason);
    HelicalCoil coil = c.form;
    coil.turns = turns;
    ASSERT_TRUE(CheckHelicalCoil(coil, reason)) << Said(reason);
    EXPECT_LE(Relative(HelicalInductance(coil), c.wanted), 1e-15L) << double(turns);
  }
}

// The inductance of a short current sheet, Rayleigh's series in (l/a)^2 (Rosa and Grover,
// formula 98): mu0 N^2 a [(1 + l^2/(32 a^2)) ln(8a/l) - 1/2 + l^2/(128 a^2)].
long double ShortSheet(long double a, long double l, long double turns) {
  const long double q = l * l / (a * a);
  return Mu0 * turns * turns * a * ((1 + q / 32) * std::log(8 * a / l) - 0.5L + q / 128);
}

TEST(CoilHelical, ShortWindingsKeepTheirDigitsOrAreRefused) {
  // Down to the least length/diameter the sheet agrees with Rayleigh's series; below it the
  // closed form loses its digits (one turn of 1e-9 mm wire came out negative) and is refused.
  Refusal reason;
  for (const long double ratio : {1e-2L, 1e-3L, 2e-4L}) {
    const long double D = 0.16L, l = ratio * D;
    EXPECT_LE(Relative(SheetInductance(D, l, 3), ShortSheet(D / 2, l, 3)), 1e-8L)
        << double(ratio);
    EXPECT_TRUE(CheckHelicalCoil({D - l / 3, l / 3, 3, 0}, reason)) << Said(reason);
  }
  for (const long double wire : {1e-12L, 1e-6L}) {
    const HelicalCoil thin{0.16L, wire, 1, 0};
    EXPECT_FALSE(CheckHelicalCoil(thin, reason)) << double(wire);
    EXPECT_EQ(reason.Cause, WindingTooShort) << Said(reason);
    long double turns = 0;
    EXPECT_FALSE(TurnsForInductance(thin, 1e-6L, turns, reason)) << double(wire);
  }
}

TEST(CoilHelical, RefusedGeometries) {
  Refusal reason;
  long double turns = 0, c = 0;
  EXPECT_FALSE(CheckHelicalCoil({0, 0.001L, 10, 0}, reason));
  EXPECT_FALSE(CheckHelicalCoil({0.1L, 0, 10, 0}, reason));
  EXPECT_FALSE(CheckHelicalCoil({0.1L, 0.001L, 0.5L, 0}, reason));
  EXPECT_FALSE(CheckHelicalCoil({0.1L, 0.001L, 100, 0.05L}, reason));  // 100 mm of wire in 50
  EXPECT_EQ(reason.Cause, TurnsDoNotFit) << Said(reason);
  EXPECT_EQ(reason.Number, 100 * 0.001L);  // the winding length the turns need
  EXPECT_FALSE(CheckHelicalCoil({0.1L, NAN, 10, 0}, reason));
  // Beyond the lengths whose squares and ratios long double holds.
  EXPECT_FALSE(CheckHelicalCoil({1e88L, 1e86L, 10, 0}, reason));
  EXPECT_FALSE(CheckHelicalCoil({0.1L, 1e-94L, 1e92L, 0}, reason));
  EXPECT_FALSE(CheckPrimary({FlatSpiral, 0.3L, 0.006L, 4, 1e88L, 0}, reason));
  EXPECT_FALSE(CheckPrimary({FlatSpiral, 0.3L, 0.006L, 4, 0.01L, -1e88L}, reason));
  EXPECT_FALSE(TurnsForInductance({0.1L, 0.001L, 0, 0}, -1e-3L, turns, reason));
  EXPECT_FALSE(TurnsForInductance({0.1L, 0.001L, 0, 0}, 1e-9L, turns, reason));  // under a turn
  EXPECT_FALSE(TurnsForInductance({0.1L, 0.001L, 0, 0.05L}, 1.0L, turns, reason));  // too long
  EXPECT_FALSE(MedhurstCapacitance({0.1L, 0.001L, 6000, 0}, c, reason));  // l/D near 55
  EXPECT_FALSE(MedhurstCapacitance({0.1L, 0.001L, 5, 0}, c, reason));     // l/D near 0.05
}

TEST(CoilCapacitance, MedhurstAtHisTabulatedRatios) {
  // Medhurst, Wireless Engineer 1947: C = H D, pF and cm.
  const struct {
    long double ratio, H;
  } table[] = {
      {50, 5.8},    {40, 4.6},   {30, 3.4},    {25, 2.9},   {20, 2.36},  {15, 1.86},
      {10, 1.32},   {9.0, 1.22}, {8.0, 1.12},  {7.0, 1.01}, {6.0, 0.92}, {5.0, 0.81},
      {4.5, 0.77},  {4.0, 0.72}, {3.5, 0.67},  {3.0, 0.61}, {2.5, 0.56}, {2.0, 0.50},
      {1.5, 0.47},  {1.0, 0.46}, {0.90, 0.46}, {0.80, 0.46}, {0.70, 0.47}, {0.60, 0.48},
      {0.50, 0.50}, {0.45, 0.52}, {0.40, 0.54}, {0.35, 0.57}, {0.30, 0.60}, {0.25, 0.64},
      {0.20, 0.70}, {0.15, 0.79}, {0.10, 0.96},
  };
  Refusal reason;
  for (const auto& row : table) {
    // A coil of 100 mm diameter to the wire's centre, spread to the ratio's length.
    const HelicalCoil coil{0.099L, 0.001L, 10, row.ratio * 0.1L};
    long double c = 0;
    ASSERT_TRUE(MedhurstCapacitance(coil, c, reason)) << Said(reason);
    EXPECT_NEAR(static_cast<double>(c / 1e-12L), static_cast<double>(row.H * 10), 1e-9)
        << double(row.ratio);
  }
  // Between two tabulated ratios the factor lies between theirs.
  for (std::size_t i = 0; i + 1 < std::size(table); ++i) {
    const auto& high = table[i];
    const auto& low = table[i + 1];
    long double c = 0;
    ASSERT_TRUE(MedhurstCapacitance({0.099L, 0.001L, 10, (low.ratio + high.ratio) / 2 * 0.1L}, c,
                                    reason));
    const long double H = c / 1e-12L / 10;
    EXPECT_GE(H, std::min(low.H, high.H) - 1e-15L) << double(low.ratio);
    EXPECT_LE(H, std::max(low.H, high.H) + 1e-15L) << double(low.ratio);
  }
}

TEST(CoilCapacitance, MedhurstTakesHisTableEndsAsTheWindowGivesThem) {
  // Lengths typed in millimetres: 10 turns of 1 mm wire on a 99 mm form is l/D = 0.1, and
  // 50 turns of 1 mm wire spread over 50 D is l/D = 50, however the conversion rounds.
  Refusal reason;
  const struct {
    HelicalCoil coil;
    long double H;
  } ends[] = {
      {{99 / 1000.0L, 1 / 1000.0L, 10, 0}, 0.96L},
      {{99 / 1000.0L, 1 / 1000.0L, 50, 5000 / 1000.0L}, 5.8L},
      {{99 / 1000.0L, 1 / 1000.0L, 5000, 0}, 5.8L},
  };
  for (const auto& end : ends) {
    long double c = 0;
    ASSERT_TRUE(MedhurstCapacitance(end.coil, c, reason)) << Said(reason);
    EXPECT_LE(Relative(c, end.H * CoilDiameter(end.coil) * 100 * 1e-12L), 1e-12L);
  }
}

TEST(CoilCapacitance, TopLoads) {
  // 4 pi epsilon0 r = r / (8.9875517923e9 m/F), CODATA 2018: about 1.11265 pF per cm.
  EXPECT_LE(Relative(SphereCapacitance(0.5L), 0.25L / 8.9875517923e9L), 1e-10L);
  EXPECT_NEAR(static_cast<double>(SphereCapacitance(0.02L) / 1e-12L), 1.11265, 5e-6);
  // Only shapes that exist are computed: a sphere of some size, a tube inside its ring.
  Refusal reason;
  EXPECT_TRUE(CheckSphere(1e-300L, reason));
  EXPECT_TRUE(CheckToroid(0.61L, 0.609L, reason));
  for (const long double d : {0.0L, -0.3L, std::nanl("")}) {
    EXPECT_FALSE(CheckSphere(d, reason)) << d;
    EXPECT_EQ(reason.Cause, SphereWithoutDiameter);
  }
  for (const auto& [d1, d2] : {std::pair{0.61L, 0.0L}, {0.61L, 0.61L}, {0.1L, 0.2L},
                               {0.61L, -0.1L}, {0.61L, std::nanl("")}}) {
    EXPECT_FALSE(CheckToroid(d1, d2, reason)) << d1 << "x" << d2;
    EXPECT_EQ(reason.Cause, ToroidTubeOutOfRange);
  }
}

// The primary and the secondary by filaments, every mutual inductance by Neumann's integral.
long double NeumannCoupling(const Primary& p, const HelicalCoil& s) {
  const long double a = CoilDiameter(s) / 2;
  const long double pitch = WindingLength(s) / s.turns;
  long double sum = 0;
  for (int i = 0; i < static_cast<int>(p.turns); ++i) {
    const long double r = p.innerDiameter / 2 + (p.shape == FlatSpiral ? i * p.spacing : 0);
    const long double z = p.height + (p.shape == HelicalPrimary ? i * p.spacing : 0);
    for (int j = 0; j < static_cast<int>(s.turns); ++j) {
      sum += NeumannLoops(r, a, z - (j + 0.5L) * pitch);
    }
  }
  return sum;
}

// The primary as its turns: each turn's own inductance as the engine gives it (checked against
// the mean-distance method above), every pair by Neumann's integral.
long double NeumannPrimary(const Primary& p) {
  long double sum = 0;
  const int n = static_cast<int>(p.turns);
  for (int i = 0; i < n; ++i) {
    const long double ri = p.innerDiameter / 2 + (p.shape == FlatSpiral ? i * p.spacing : 0);
    sum += TurnSelfInductance(ri, p.wireDiameter / 2);
    for (int j = i + 1; j < n; ++j) {
      const long double rj = p.innerDiameter / 2 + (p.shape == FlatSpiral ? j * p.spacing : 0);
      sum += 2 * NeumannLoops(ri, rj, p.shape == HelicalPrimary ? (j - i) * p.spacing : 0);
    }
  }
  return sum;
}

const Primary Flat{FlatSpiral, 0.24L, 0.006L, 5, 0.015L, 0.01L};
const Primary Helix{HelicalPrimary, 0.26L, 0.006L, 4, 0.012L, -0.02L};
const HelicalCoil Secondary{0.16L, 0.001L, 24, 0.05L};

TEST(CoilCoupling, FilamentSumsAgreeWithNeumannQuadrature) {
  for (const Primary& p : {Flat, Helix}) {
    EXPECT_LE(Relative(PrimaryInductance(p), NeumannPrimary(p)), 1e-12L);
    EXPECT_LE(Relative(MutualInductance(p, Secondary), NeumannCoupling(p, Secondary)), 1e-12L);
    const long double k = CouplingCoefficient(p, Secondary);
    EXPECT_GT(k, 0);
    EXPECT_LT(k, 1);
  }
  // One turn of a primary is the turn's own inductance.
  const Primary one{FlatSpiral, 0.3L, 0.006L, 1, 0, 0};
  EXPECT_EQ(PrimaryInductance(one), TurnSelfInductance(0.15L, 0.003L));
}

TEST(CoilCoupling, HeightSearchGivesTheWantedCoupling) {
  const HelicalCoil secondary{0.16L, 0.0008L, 400, 0};
  for (const Primary& p : {Flat, Helix}) {
    for (const long double wanted : {0.05L, 0.15L, 0.001L}) {
      const HeightSearch found = FindHeightForCoupling(p, secondary, wanted);
      ASSERT_FALSE(found.heights.empty()) << double(wanted);
      for (const long double h : found.heights) {
        Primary placed = p;
        placed.height = h;
        EXPECT_LE(Relative(CouplingCoefficient(placed, secondary), wanted), 1e-12L)
            << double(wanted) << " at " << double(h);
      }
      // The lowest height comes first, and lies below the centred position.
      EXPECT_LE(found.heights.front(), (WindingLength(secondary) - PrimaryRise(p)) / 2);
    }
  }
}

TEST(CoilCoupling, AWavyCouplingIsFoundAtItsLowestHeight) {
  // A short secondary inside a helix of turns 50 mm apart: k12 rises and falls as the secondary
  // passes each turn, so one k12 is reached at several heights; the lowest is the one found.
  const HelicalCoil shortCoil{0.1L, 0.0001L, 100, 0.01L};
  Primary helix{HelicalPrimary, 0.105L, 0.004L, 10, 0.05L, 0};
  const HeightSearch found = FindHeightForCoupling(helix, shortCoil, 0.22L);
  ASSERT_EQ(found.heights.size(), 1u);
  const long double lowest = found.heights.front();
  helix.height = lowest;
  EXPECT_LE(Relative(CouplingCoefficient(helix, shortCoil), 0.22L), 1e-12L);
  // A scan of every half millimetre below it stays under the wanted k12, and one above it
  // meets the wanted k12 again after the first bump (at least three more crossings).
  int crossings = 0;
  bool above = true;
  for (int i = -1200; i <= 1200; ++i) {
    helix.height = lowest + i * 0.0005L;
    const bool over = CouplingCoefficient(helix, shortCoil) > 0.22L;
    if (i < 0) {
      EXPECT_FALSE(over) << i;
    } else if (i > 0) {
      crossings += over != above ? 1 : 0;
      above = over;
    }
  }
  EXPECT_GE(crossings, 3);
  // The largest k12 stands with the secondary level with a turn, not at the centred position.
  helix.height = (WindingLength(shortCoil) - PrimaryRise(helix)) / 2;
  EXPECT_LT(CouplingCoefficient(helix, shortCoil), found.best * 0.9L);
}

TEST(CoilCoupling, UnreachableCouplingReportsTheLargest) {
  // A wide flat spiral around a short secondary: its flux mostly returns inside it.
  const Primary wide{FlatSpiral, 0.6L, 0.006L, 6, 0.02L, 0};
  const HelicalCoil secondary{0.1L, 0.0005L, 200, 0};
  const HeightSearch found = FindHeightForCoupling(wide, secondary, 0.1L);
  EXPECT_TRUE(found.heights.empty());
  Primary placed = wide;
  placed.height = found.bestHeight;
  EXPECT_LE(Relative(CouplingCoefficient(placed, secondary), found.best), 1e-15L);
  // No height of a fine scan does better.
  for (int i = -40; i <= 40; ++i) {
    placed.height = i * 0.005L;
    EXPECT_LE(CouplingCoefficient(placed, secondary), found.best * (1 + 1e-12L)) << i;
  }
}

TEST(CoilCoupling, HeightSearchWorkIsBoundedByTheGeometry) {
  Refusal reason;
  for (const Primary& p : {Flat, Helix}) {
    EXPECT_TRUE(CheckHeightSearch(p, {0.16L, 0.0004L, 1500, 0}, reason)) << Said(reason);
  }
  // Turns kilometres apart would put millions of heights into the search, and a thousand turns
  // over four thousand millions of pairs into each of its sums.
  const struct {
    Primary primary;
    HelicalCoil secondary;
  } refused[] = {
      {{HelicalPrimary, 0.24L, 0.006L, 8, 1e7L, 0}, {0.16L, 0.001L, 1000, 0}},
      {{HelicalPrimary, 0.24L, 0.006L, 8, 1e4L, 0}, {0.16L, 0.001L, 1000, 0}},
      {{HelicalPrimary, 0.24L, 0.006L, 1000, 0.1L, 0}, {0.16L, 0.001L, 4000, 0}},
  };
  for (const auto& r : refused) {
    ASSERT_TRUE(CheckCoupling(r.primary, r.secondary, reason)) << Said(reason);
    EXPECT_FALSE(CheckHeightSearch(r.primary, r.secondary, reason));
    EXPECT_TRUE(reason.Cause == SearchTooManyHeights || reason.Cause == SearchTooManyPairs)
        << Said(reason);
  }
}

TEST(CoilCoupling, RefusedPlacements) {
  Refusal reason;
  EXPECT_TRUE(CheckCoupling(Flat, Secondary, reason)) << Said(reason);
  const Primary crossing{FlatSpiral, 0.12L, 0.006L, 5, 0.015L, 0};  // spans the radius 80 mm
  EXPECT_FALSE(CheckCoupling(crossing, Secondary, reason));
  EXPECT_FALSE(CheckCoupling(Flat, {0.16L, 0.0001L, 900000, 0}, reason));  // 4.5e6 pairs
  EXPECT_FALSE(CheckPrimary({FlatSpiral, 0.3L, 0.006L, 4.5L, 0.01L, 0}, reason));
  EXPECT_FALSE(CheckPrimary({FlatSpiral, 0.3L, 0.006L, 4, 0.004L, 0}, reason));  // overlap
  EXPECT_FALSE(CheckPrimary({HelicalPrimary, 0, 0.006L, 4, 0.01L, 0}, reason));
}

}  // namespace
