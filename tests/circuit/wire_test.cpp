// Round wire at a frequency against published tables (Abramowitz and Stegun's Kelvin functions,
// Terman's skin-effect ratios), the Kelvin equation itself, the limits of low and high frequency
// derived by hand, and the eddy loss of a transverse field by quadrature.
#include "circuit/wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "circuit/units.h"

namespace {

using namespace circuit;
using Complex = std::complex<long double>;

long double Relative(long double actual, long double expected) {
  return std::fabs(actual / expected - 1);
}

TEST(Kelvin, AgreesWithThePublishedTable) {
  // Abramowitz and Stegun, table 9.12, to the ten digits printed.
  struct Row {
    long double x, ber, bei, berPrime, beiPrime;
  };
  const Row rows[] = {
      {1, 0.9843817812L, 0.2495660400L, -0.0624457522L, 0.4973965115L},
      {2, 0.7517341827L, 0.9722916273L, -0.4930671247L, 0.9170136134L},
      {5, -6.2300824787L, 0.1160343816L, -3.8453394733L, -4.3541405148L},
  };
  for (const Row& r : rows) {
    const Kelvin k = KelvinFunctions(r.x);
    EXPECT_NEAR(static_cast<double>(k.ber), static_cast<double>(r.ber), 1e-10) << double(r.x);
    EXPECT_NEAR(static_cast<double>(k.bei), static_cast<double>(r.bei), 1e-10) << double(r.x);
    EXPECT_NEAR(static_cast<double>(k.berPrime), static_cast<double>(r.berPrime), 1e-10);
    EXPECT_NEAR(static_cast<double>(k.beiPrime), static_cast<double>(r.beiPrime), 1e-10);
  }
}

TEST(Kelvin, SolvesKelvinsEquationOnBothSidesOfTheSeriesLimit) {
  // T = ber + i bei solves T'' + T' / x = i T; T'' by a central difference of T', whose error
  // (h^2 / 6) T''' is below 2e-7 of T here.
  for (const long double x : {3.0L, 20.0L, 34.99L, 35.01L, 60.0L, 200.0L}) {
    const long double h = 1e-3L;
    auto t = [](const Kelvin& k) { return Complex(k.ber, k.bei); };
    auto dt = [](const Kelvin& k) { return Complex(k.berPrime, k.beiPrime); };
    const Kelvin at = KelvinFunctions(x);
    const Complex second = (dt(KelvinFunctions(x + h)) - dt(KelvinFunctions(x - h))) / (2 * h);
    const Complex residual = second + dt(at) / x - Complex(0, 1) * t(at);
    EXPECT_LE(std::abs(residual) / std::abs(t(at)), 3e-7L) << double(x);
  }
  // The two methods meet at the limit, 2e-9 apart, to the series' 15 digits there.
  const Kelvin below = KelvinFunctions(35 - 1e-9L), above = KelvinFunctions(35 + 1e-9L);
  EXPECT_LE(Relative(above.ber, below.ber + 2e-9L * below.berPrime), 1e-14L);
  EXPECT_LE(Relative(above.bei, below.bei + 2e-9L * below.beiPrime), 1e-14L);
}

TEST(SkinEffect, RatiosAgreeWithTermansTable) {
  // Terman, Radio Engineers' Handbook (1943), R/R0 of an isolated round wire, three decimals.
  const long double table[][2] = {{1, 1.005L}, {1.5L, 1.026L}, {2, 1.078L}, {3, 1.318L},
                                  {4, 1.678L}, {5, 2.043L},    {8, 3.094L}, {10, 3.799L}};
  for (const auto& row : table) {
    EXPECT_NEAR(static_cast<double>(InternalImpedance(row[0]).resistance),
                static_cast<double>(row[1]), 6e-4)
        << double(row[0]);
  }
}

TEST(SkinEffect, TendsToTheLowAndHighFrequencyLimits) {
  // Low: R/R0 = 1 + x^4/192 and Li/Li0 = 1 - x^4/384, to x^8.
  for (const long double x : {0.01L, 0.1L, 0.3L}) {
    const SkinRatio s = InternalImpedance(x);
    const long double x4 = x * x * x * x;
    const double within = static_cast<double>(x4 * x4 / 1000 + 1e-18L);
    EXPECT_NEAR(static_cast<double>(s.resistance - 1), static_cast<double>(x4 / 192), within);
    EXPECT_NEAR(static_cast<double>(1 - s.inductance), static_cast<double>(x4 / 384), within);
  }
  EXPECT_EQ(InternalImpedance(0).resistance, 1);
  // High: the surface resistance over the circumference and an internal reactance equal to it,
  // R/R0 = x / (2 sqrt 2) + 1/4 + 3 / (16 sqrt 2 x) and omega Li / R0 = x / (2 sqrt 2) - O(1/x).
  for (const long double x : {50.0L, 400.0L, 3000.0L}) {
    const SkinRatio s = InternalImpedance(x);
    const long double r2 = std::sqrt(2.0L);
    EXPECT_NEAR(static_cast<double>(s.resistance - x / (2 * r2) - 0.25L),
                static_cast<double>(3 / (16 * r2 * x)), static_cast<double>(1 / (x * x)));
    EXPECT_LE(Relative(s.inductance, 2 * r2 / x), 1 / x);
  }
}

// I_nu(u) by its power series, for the quadrature below.
Complex BesselI(int nu, Complex u) {
  Complex term = std::pow(u / 2.0L, nu), sum = 0;
  for (int k = 0; k < 200; ++k) {
    if (k > 0) term *= (u * u / 4.0L) / static_cast<long double>(k * (k + nu));
    else for (int j = 2; j <= nu; ++j) term /= static_cast<long double>(j);
    sum += term;
  }
  return sum;
}

TEST(ProximityEffect, EddyLossAgreesWithItsIntegralAndLimits) {
  // A = C I1(kappa r) sin theta inside, C fixed by the outer field: G = x^2 integral over s in
  // 0..1 of |I1(u s)|^2 s ds / |I0(u)|^2, u = x e^(i pi / 4), by composite Simpson.
  for (const long double x : {0.5L, 2.0L, 6.0L, 15.0L}) {
    const Complex u = x * std::polar(1.0L, Pi / 4);
    const int n = 4000;
    long double integral = 0;
    for (int i = 0; i <= n; ++i) {
      const long double s = static_cast<long double>(i) / n;
      const long double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
      integral += w * std::norm(BesselI(1, u * s)) * s;
    }
    integral /= 3.0L * n;
    const long double expected = x * x * integral / std::norm(BesselI(0, u));
    EXPECT_LE(Relative(ProximityFactor(x), expected), 1e-9L) << double(x);
  }
  // Thin: the induced current of the whole field, G = x^4 / 16; thick: the surface field
  // 2 H sin theta on a surface resistance, G = x / sqrt 2.
  EXPECT_LE(Relative(ProximityFactor(0.01L), 1e-8L / 16), 1e-6L);
  EXPECT_LE(Relative(ProximityFactor(5000), 5000 / std::sqrt(2.0L)), 1e-3L);
}

TEST(WoundWire, InductanceOfATurnAndResistancesKeepTheirLimits) {
  const long double r = 0.1L, rho = 0.001L;
  EXPECT_EQ(TurnSelfInductanceAt(r, rho, 0), TurnSelfInductance(r, rho));
  // At 1 GHz the skin depth is 2 um: the internal quarter falls to 2 sqrt 2 / x of itself.
  const long double x = rho * std::sqrt(2 * Pi * 1e9L * Mu0 / CopperResistivity);
  const long double thin = Mu0 * r * (std::log(8 * r / rho) - 2 + std::sqrt(2.0L) / (2 * x));
  EXPECT_LE(Relative(TurnSelfInductanceAt(r, rho, 1e9L), thin), 1e-6L);

  // 1000 close-wound turns of 1 mm wire on 100 mm: length 1000 sqrt((pi 0.101)^2 + 0.001^2).
  const HelicalCoil coil{0.1L, 0.001L, 1000, 0};
  const long double length = 1000 * std::sqrt(Pi * 0.101L * Pi * 0.101L + 1e-6L);
  const long double dc = CopperResistivity * length / (Pi * 0.0005L * 0.0005L);
  EXPECT_LE(Relative(CoilDcResistance(coil), dc), 1e-15L);
  EXPECT_EQ(CoilAcResistance(coil, 0), CoilDcResistance(coil));
  // High frequency, close wound: skin x / (2 sqrt 2) and proximity (pi/2)^2 x / sqrt 2 grow
  // alike, so the neighbours multiply the loss by 1 + pi^2 / 2.
  const long double f = 1e11L;
  const long double skinOnly =
      dc * InternalImpedance(SkinParameter(coil.wireDiameter, f)).resistance;
  EXPECT_NEAR(static_cast<double>(CoilAcResistance(coil, f) / skinOnly),
              static_cast<double>(1 + Pi * Pi / 2), 0.02);
  // Spread to four times the pitch, the proximity term falls sixteenfold.
  const HelicalCoil spread{0.1L, 0.001L, 1000, 4.0L};
  const long double spreadDc = CoilDcResistance(spread);
  EXPECT_NEAR(static_cast<double>(CoilAcResistance(spread, f) /
                                  (spreadDc * InternalImpedance(SkinParameter(0.001L, f))
                                                  .resistance)),
              static_cast<double>(1 + Pi * Pi / 32), 0.02);

  // A primary of one turn: its circle and the skin effect alone.
  const Primary one{FlatSpiral, 0.3L, 0.006L, 1, 0.012L, 0};
  const long double oneDc = CopperResistivity * Pi * 0.3L / (Pi * 0.003L * 0.003L);
  EXPECT_LE(Relative(PrimaryDcResistance(one), oneDc), 1e-15L);
  EXPECT_LE(Relative(PrimaryAcResistance(one, 1e5L),
                     oneDc * InternalImpedance(SkinParameter(0.006L, 1e5L)).resistance),
            1e-15L);
  // A flat spiral's turns grow: 0.3, 0.324, 0.348 m.
  const Primary three{FlatSpiral, 0.3L, 0.006L, 3, 0.012L, 0};
  EXPECT_LE(Relative(PrimaryDcResistance(three), oneDc * (0.972L / 0.3L)), 1e-15L);
}

}  // namespace
