// The natural frequencies and the modes: designs whose modes are known, the
// uncoupled primary's closed form, the coefficients of D rebuilt from the roots, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>

#include "circuit/transforms.h"
#include "circuit/waveforms.h"
#include "numtext/numtext.h"
#include "support/circuit_fixtures.h"
#include "support/circuits.h"

namespace {

using namespace circuit;
using namespace circuit_test;

CircuitRoots Roots(const CircuitParameters& p) {
  CircuitRoots roots{};
  Refusal refusal;
  EXPECT_TRUE(FindCircuitRoots(p, roots, refusal)) << Describe(refusal);
  EXPECT_EQ(roots.Count, 6);
  return roots;
}

CircuitModes Modes(const CircuitParameters& p) {
  CircuitModes modes{};
  Refusal refusal;
  EXPECT_TRUE(ComputeCircuitModes(p, modes, refusal)) << Describe(refusal);
  return modes;
}

TEST(Modes, LosslessDesignsStandAtTheirModeNumbers) {
  // Up to mode 100, close modes included: exactly imaginary roots at k, l, m times w0, the
  // ratios to 1e-14 (the roots' conditioning times the rounding of D's coefficients), each
  // root's error bound below the report's limit of 1e-12.
  const ModeTriple cases[] = {{1, 2, 3},   {1, 2, 5},     {2, 5, 8},    {3, 4, 9},     {1, 2, 99},
                              {1, 98, 99}, {50, 51, 100}, {97, 98, 99}, {98, 99, 100}, {5, 40, 71}};
  for (const ModeTriple& modes : cases) {
    const std::string what =
        std::to_string(modes.k) + "," + std::to_string(modes.l) + "," + std::to_string(modes.m);
    DesignValues design{};
    const CircuitParameters p = LosslessDesign(modes, design);
    const CircuitRoots roots = Roots(p);
    const int numbers[3] = {modes.k, modes.l, modes.m};
    for (int j = 0; j < 6; ++j) {
      const CircuitRoot& r = roots.Root[j];
      EXPECT_EQ(r.Re, 0) << what;
      EXPECT_EQ(r.Im, j % 2 ? -roots.Root[j - 1].Im : std::fabs(r.Im)) << what << " root " << j;
      EXPECT_LE(r.RelativeError, 1e-12L) << what;
    }
    const long double lowest = roots.Root[0].Im;
    EXPECT_LE(std::fabs(lowest / (numbers[0] * design.w0) - 1), 1e-14L) << what;
    const CircuitModes found = Modes(p);
    ASSERT_EQ(found.Count, 3) << what;
    for (int j = 0; j < 3; ++j) {
      const long double expected = static_cast<long double>(numbers[j]) / numbers[0];
      EXPECT_LE(std::fabs(roots.Root[2 * j].Im / lowest / expected - 1), 1e-14L) << what;
      const CircuitMode& m = found.Mode[j];
      EXPECT_EQ(m.Kind, circuit::OscillatingMode) << what;
      EXPECT_TRUE(m.Lossless) << what << " mode " << j;
      EXPECT_LE(std::fabs(m.Ratio / expected - 1), 1e-14L) << what << " mode " << j;
      EXPECT_LE(std::fabs(m.Frequency / (numbers[j] * design.w0 / (2 * Pi)) - 1), 1e-14L)
          << what << " mode " << j;
    }
  }
}

TEST(Modes, RootsRebuildTheDenominator) {
  // The product of (s - s_j) over the roots gives back the coefficients of D (normalised s),
  // to rounding of the sums of their terms; lossy, coupled both ways, and strongly damped.
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.7L;
  CircuitParameters damped = DefaultParameters;
  damped.R1 = 150;
  damped.R3 = 3e4L;
  for (const CircuitParameters& p : {DefaultParameters, negative, damped}) {
    const CircuitRoots roots = Roots(p);
    FillCircuitValues(p);
    Refusal refusal;
    ASSERT_TRUE(ComputeTransforms(DefaultKi, refusal)) << Describe(refusal);
    std::complex<long double> c[7] = {1};
    for (int j = 0; j < 6; ++j) {
      const std::complex<long double> s(roots.Root[j].Re / CircuitValues.h,
                                        roots.Root[j].Im / CircuitValues.h);
      for (int i = j + 1; i >= 1; --i) c[i] = c[i - 1] - s * c[i];
      c[0] = -s * c[0];
    }
    for (int i = 0; i <= 6; ++i) {
      // A coefficient is a sum of products of roots, each of size up to the largest term.
      EXPECT_NEAR(static_cast<double>(c[i].real()),
                  static_cast<double>(TransformTable.Row[RowD][i]), 1e-15)
          << "s^" << i;
      EXPECT_NEAR(static_cast<double>(c[i].imag()), 0, 1e-15) << "s^" << i;
    }
    for (int j = 0; j < 6; ++j) EXPECT_LE(roots.Root[j].RelativeError, 1e-15L);
  }
}

TEST(Modes, UncoupledPrimaryRingsOrCreepsByItsClosedForm) {
  // k12 = 0: the primary's roots are -α ± j·√(1/(L1·C1) - α²), α = R1/(2·L1), so its mode
  // has Q = √(L1/C1)/R1; overdamped, the time constants are 1/(α ± β), β = √(α² - 1/(L1·C1)).
  // The secondary and resonator stay lossless, at 1/(2π) of the roots of L2·C2·L3·C3·ω⁴ -
  // (L2·C2 + L2·C3 + L3·C3)·ω² + 1 = 0.
  const CircuitParameters& d = DefaultParameters;
  const long double a = d.L2 * d.C2 * d.L3 * d.C3, b = d.L2 * d.C2 + d.L2 * d.C3 + d.L3 * d.C3;
  const long double w2Low = (b - std::sqrt(b * b - 4 * a)) / (2 * a);
  const long double fLow = std::sqrt(w2Low) / (2 * Pi),
                    fHigh = std::sqrt(1 / (a * w2Low)) / (2 * Pi);
  {
    CircuitParameters p = d;
    p.k12 = 0;
    p.R2 = p.R3 = 0;
    const CircuitModes found = Modes(p);
    ASSERT_EQ(found.Count, 3);
    // The primary is the one lossy mode; the modes stand in increasing frequency.
    const long double alpha = p.R1 / (2 * p.L1);
    const long double fPrimary = std::sqrt(1 / (p.L1 * p.C1) - alpha * alpha) / (2 * Pi);
    const long double expected[3] = {std::fmin(fLow, fPrimary), std::fmax(fLow, fPrimary), fHigh};
    ASSERT_LT(expected[1], expected[2]);
    int lossy = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      const CircuitMode& m = found.Mode[j];
      EXPECT_LE(std::fabs(m.Frequency / expected[j] - 1), 1e-14L) << "mode " << j;
      EXPECT_LE(std::fabs(m.Ratio / (expected[j] / expected[0]) - 1), 1e-14L) << "mode " << j;
      if (m.Lossless) continue;
      ++lossy;
      EXPECT_LE(std::fabs(m.Frequency / fPrimary - 1), 1e-14L) << "mode " << j;
      EXPECT_LE(std::fabs(m.Q / (std::sqrt(p.L1 / p.C1) / p.R1) - 1), 1e-14L) << "mode " << j;
    }
    EXPECT_EQ(lossy, 1);
  }
  {
    CircuitParameters p = d;
    p.k12 = 0;
    p.R1 = 1000;
    p.R2 = p.R3 = 0;
    const CircuitModes found = Modes(p);
    ASSERT_EQ(found.Count, 3);
    const long double alpha = p.R1 / (2 * p.L1), w02 = 1 / (p.L1 * p.C1);
    const long double beta = std::sqrt(alpha * alpha - w02);
    // 1/(α - β) as (α + β)/ω0², free of the cancellation.
    const CircuitMode& overdamped = found.Mode[0];
    EXPECT_EQ(overdamped.Kind, circuit::OverdampedMode);
    EXPECT_LE(std::fabs(overdamped.TimeConstant[0] * (alpha + beta) - 1), 1e-14L);
    EXPECT_LE(std::fabs(overdamped.TimeConstant[1] / ((alpha + beta) / w02) - 1), 1e-14L);
    // The oscillating modes come after it and take their ratios among themselves.
    const CircuitMode &low = found.Mode[1], &high = found.Mode[2];
    EXPECT_EQ(low.Kind, circuit::OscillatingMode);
    EXPECT_EQ(high.Kind, circuit::OscillatingMode);
    EXPECT_EQ(low.Ratio, 1);
    EXPECT_LE(std::fabs(high.Ratio / (fHigh / fLow) - 1), 1e-14L);
  }
}

TEST(Modes, StartValuesReport) {
  // Three lightly damped modes; their figures come from the roots that the rebuilt
  // denominator checks.
  const CircuitModes found = Modes(DefaultParameters);
  ASSERT_EQ(found.Count, 3);
  for (int j = 0; j < 3; ++j) {
    const CircuitMode& m = found.Mode[j];
    EXPECT_FALSE(m.Kind != circuit::OscillatingMode || m.Lossless) << "mode " << j;
    EXPECT_GT(m.Q, 100) << "mode " << j;
  }
}

TEST(Modes, UncertainRootsAndRefusedCircuitsAreNotShown) {
  // A critically damped primary has a double root: no method finds it to 1e-12, so it is
  // refused rather than shown wrong. Parameters the transforms refuse are refused alike.
  CircuitParameters critical = DefaultParameters;
  critical.k12 = 0;
  critical.R1 = 2 * std::sqrt(critical.L1 / critical.C1);
  CircuitParameters noL1 = DefaultParameters;
  noL1.L1 = 0;
  const struct {
    CircuitParameters p;
    RefusalCause cause;
    const char* name;
    long double number;  // the double root's time constant 1/α = 2·L1/R1; 0: none
  } cases[] = {
      {critical, UncertainTimeConstant, "", 2 * critical.L1 / critical.R1},
      {noL1, ComponentNotPositive, "L1", 0},
  };
  for (const auto& c : cases) {
    CircuitModes modes{};
    modes.Count = 3;
    Refusal refusal;
    EXPECT_FALSE(ComputeCircuitModes(c.p, modes, refusal));
    EXPECT_EQ(refusal.Of, ModesRefused);
    EXPECT_EQ(refusal.Cause, c.cause) << Describe(refusal);
    EXPECT_STREQ(refusal.Name, c.name);
    EXPECT_LE(std::fabs(refusal.Number - c.number), 1e-8L * c.number) << Describe(refusal);
    EXPECT_EQ(modes.Count, 0);
  }
  CircuitRoots roots{};
  Refusal refusal;
  EXPECT_FALSE(FindCircuitRoots(noL1, roots, refusal));
  EXPECT_TRUE(refusal == Refused(RootsRefused, ComponentNotPositive, "L1")) << Describe(refusal);
  ASSERT_TRUE(FindCircuitRoots(critical, roots, refusal)) << Describe(refusal);
  EXPECT_GT(roots.Root[0].RelativeError, 1e-12L);
}

}  // namespace
