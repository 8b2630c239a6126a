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

// ---- With the gap and the streamer ----------------------------------------------------------

GapAndStreamer Streamer(long double c, long double r) {
  GapAndStreamer g = LinearCircuit;
  g.StreamerC = c;
  g.StreamerR = r;
  return g;
}

bool SameModes(const CircuitModes& a, const CircuitModes& b) {
  if (a.Count != b.Count) return false;
  for (int j = 0; j < a.Count; ++j) {
    const CircuitMode &x = a.Mode[j], &y = b.Mode[j];
    if (x.Kind != y.Kind || x.Frequency != y.Frequency || x.Q != y.Q ||
        x.Lossless != y.Lossless || x.Ratio != y.Ratio ||
        x.TimeConstant[0] != y.TimeConstant[0] || x.TimeConstant[1] != y.TimeConstant[1]) {
      return false;
    }
  }
  return true;
}

TEST(Modes, TheArcAndTheQuenchLeaveTheModesOfTheConductingGap) {
  GapAndStreamer gap = LinearCircuit;
  gap.ArcVoltage = 150;
  gap.Quench = QuenchAtZero;
  gap.QuenchZero = 3;
  CircuitParameters overdamped = DefaultParameters;
  overdamped.k12 = 0;
  overdamped.R1 = 1000;
  for (const CircuitParameters& p : {DefaultParameters, overdamped}) {
    for (const GapAndStreamer& g : {LinearCircuit, gap}) {
      CircuitModes modes{};
      Refusal refusal;
      ASSERT_TRUE(ComputeCircuitModes(p, g, modes, refusal)) << Describe(refusal);
      EXPECT_TRUE(SameModes(modes, Modes(p)));
    }
  }
}

TEST(Modes, EachRealRootWithTheStreamerIsAModeOfItsOwn) {
  // An overdamped, uncoupled primary (time constants 1/(α ± β)) beside the loaded secondary
  // and resonator: three real modes, the primary's two among them, then the two oscillating
  // ones with ratios among themselves. With the primary open: the streamer's real mode and
  // the two coils' oscillating ones, as FindOpenPrimaryRoots gives them.
  CircuitParameters p = DefaultParameters;
  p.k12 = 0;
  p.R1 = 1000;
  const GapAndStreamer g = Streamer(5e-12L, 100e3L);
  CircuitModes modes{};
  Refusal refusal;
  ASSERT_TRUE(ComputeCircuitModes(p, g, modes, refusal)) << Describe(refusal);
  ASSERT_EQ(modes.Count, 5);
  const long double alpha = p.R1 / (2 * p.L1), w02 = 1 / (p.L1 * p.C1);
  const long double beta = std::sqrt(alpha * alpha - w02);
  const long double primary[2] = {1 / (alpha + beta), (alpha + beta) / w02};
  int matched = 0;
  for (int j = 0; j < 3; ++j) {
    const CircuitMode& m = modes.Mode[j];
    EXPECT_EQ(m.Kind, circuit::RealMode) << j;
    EXPECT_GT(m.TimeConstant[0], 0) << j;
    EXPECT_EQ(m.TimeConstant[1], 0) << j;
    for (const long double tau : primary) {
      if (std::fabs(m.TimeConstant[0] / tau - 1) <= 1e-14L) ++matched;
    }
  }
  EXPECT_EQ(matched, 2);
  EXPECT_EQ(modes.Mode[3].Kind, circuit::OscillatingMode);
  EXPECT_EQ(modes.Mode[4].Kind, circuit::OscillatingMode);
  EXPECT_EQ(modes.Mode[3].Ratio, 1);
  EXPECT_GT(modes.Mode[4].Ratio, 1);

  CircuitModes open{};
  ASSERT_TRUE(ComputeOpenPrimaryModes(p, g, open, refusal)) << Describe(refusal);
  CircuitRoots roots{};
  ASSERT_TRUE(FindOpenPrimaryRoots(p, g, roots, refusal)) << Describe(refusal);
  ASSERT_EQ(open.Count, 3);
  EXPECT_EQ(open.Mode[0].Kind, circuit::RealMode);
  EXPECT_EQ(open.Mode[0].TimeConstant[0], -1 / roots.Root[0].Re);
  for (int j = 1; j < 3; ++j) {
    const CircuitRoot& r = roots.Root[2 * j - 1];
    EXPECT_EQ(open.Mode[j].Kind, circuit::OscillatingMode);
    EXPECT_LE(std::fabs(open.Mode[j].Frequency / (r.Im / (2 * Pi)) - 1), 1e-18L);
    EXPECT_LE(std::fabs(open.Mode[j].Q / (std::hypot(r.Re, r.Im) / (-2 * r.Re)) - 1), 1e-18L);
  }
}

TEST(Modes, WithThePrimaryOpenTheLosslessCoilsRingAtTheTwoCoilFrequencies) {
  // Without the streamer and losses: two lossless modes at the roots of
  // L2·C2·L3·C3·ω⁴ - (L2·C2 + L2·C3 + L3·C3)·ω² + 1 = 0; overdamped pairs where the
  // coils are damped hard.
  CircuitParameters p = DefaultParameters;
  p.R2 = p.R3 = 0;
  const long double a = p.L2 * p.C2 * p.L3 * p.C3, b = p.L2 * p.C2 + p.L2 * p.C3 + p.L3 * p.C3;
  const long double low = (b - std::sqrt(b * b - 4 * a)) / (2 * a), high = 1 / (a * low);
  CircuitModes modes{};
  Refusal refusal;
  ASSERT_TRUE(ComputeOpenPrimaryModes(p, LinearCircuit, modes, refusal)) << Describe(refusal);
  ASSERT_EQ(modes.Count, 2);
  for (int j = 0; j < 2; ++j) {
    EXPECT_TRUE(modes.Mode[j].Lossless) << j;
    EXPECT_LE(std::fabs(modes.Mode[j].Frequency * 2 * Pi / std::sqrt(j ? high : low) - 1),
              1e-15L)
        << j;
  }
  EXPECT_LE(std::fabs(modes.Mode[1].Ratio / std::sqrt(high / low) - 1), 1e-15L);

  CircuitParameters damped = DefaultParameters;
  damped.R2 = 1e5L;
  damped.R3 = 1e6L;
  ASSERT_TRUE(ComputeOpenPrimaryModes(damped, LinearCircuit, modes, refusal))
      << Describe(refusal);
  ASSERT_EQ(modes.Count, 2);
  EXPECT_EQ(modes.Mode[0].Kind, circuit::OverdampedMode);
  EXPECT_EQ(modes.Mode[1].Kind, circuit::OverdampedMode);
}

TEST(Modes, WithTheLoadTheyRefuseTheLoadAndUncertainRoots) {
  // The load's refusals; a critically damped primary is as uncertain with the streamer.
  CircuitParameters critical = DefaultParameters;
  critical.k12 = 0;
  critical.R1 = 2 * std::sqrt(critical.L1 / critical.C1);
  const struct {
    CircuitParameters p;
    GapAndStreamer g;
    bool open;
    RefusalCause cause;
  } cases[] = {
      {.p = DefaultParameters, .g = Streamer(-1e-12L, 1e5L), .open = false,
       .cause = StreamerCNegative},
      {.p = DefaultParameters, .g = Streamer(1e-12L, 0), .open = true,
       .cause = StreamerRNotPositive},
      {.p = critical, .g = Streamer(1e-12L, 1e5L), .open = false,
       .cause = UncertainTimeConstant},
  };
  for (const auto& c : cases) {
    CircuitModes modes{};
    modes.Count = 3;
    Refusal refusal;
    EXPECT_FALSE(c.open ? ComputeOpenPrimaryModes(c.p, c.g, modes, refusal)
                        : ComputeCircuitModes(c.p, c.g, modes, refusal));
    EXPECT_EQ(refusal.Of, ModesRefused);
    EXPECT_EQ(refusal.Cause, c.cause) << Describe(refusal);
    EXPECT_EQ(modes.Count, 0);
  }
}

}  // namespace
