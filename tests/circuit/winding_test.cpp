// The distributed winding against closed forms (the uniform LC ladder, a tridiagonal matrix's
// eigenvalues), Rosa's inductance of the whole coil, the lumped circuit it tends to under a heavy
// top load, a refined model of itself, and the measured resonances of bare coils.
#include "circuit/winding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/units.h"

namespace {

using namespace circuit;

long double Relative(long double actual, long double expected) {
  return std::fabs(actual / expected - 1);
}

std::vector<long double> Diagonal(int n, long double value) {
  std::vector<long double> m(static_cast<std::size_t>(n * n), 0.0L);
  for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(i * n + i)] = value;
  return m;
}

TEST(WindingLine, JacobiFindsATridiagonalMatrixsEigenpairs) {
  // 2 on the diagonal, -1 beside it: 2 - 2 cos(k pi / (n + 1)), k = 1..n.
  const int n = 12;
  std::vector<long double> a = Diagonal(n, 2);
  for (int i = 0; i + 1 < n; ++i) {
    a[static_cast<std::size_t>(i * n + i + 1)] = a[static_cast<std::size_t>((i + 1) * n + i)] = -1;
  }
  std::vector<long double> values, vectors;
  SymmetricEigen(a, n, values, vectors);
  for (int c = 0; c < n; ++c) {
    const long double expected = 2 - 2 * std::cos((n - c) * Pi / (n + 1));  // falling
    EXPECT_LE(std::fabs(values[static_cast<std::size_t>(c)] - expected), 1e-17L) << c;
    for (int i = 0; i < n; ++i) {  // A v = lambda v
      long double av = 0;
      for (int k = 0; k < n; ++k) {
        av += a[static_cast<std::size_t>(i * n + k)] * vectors[static_cast<std::size_t>(k * n + c)];
      }
      const long double lv =
          values[static_cast<std::size_t>(c)] * vectors[static_cast<std::size_t>(i * n + c)];
      EXPECT_LE(std::fabs(av - lv), 1e-17L);
    }
  }
}

TEST(WindingLine, AUniformLadderHasItsClosedFormModes) {
  // n equal inductances in series from the grounded foot, an equal capacitance to ground at each
  // node, the top open: omega_k = (2 / sqrt(L C)) sin((2k - 1) pi / (2 (2n + 1))), and the first
  // mode's node voltages rise as sin(pi j / (2n + 1)).
  const int n = 10;
  const long double l = 1e-3L, c = 1e-12L;
  const LineModes modes = LineNaturalModes(Diagonal(n, l), Diagonal(n, c), n);
  ASSERT_EQ(modes.frequencies.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const long double omega = 2 / std::sqrt(l * c) * std::sin((2 * k - 1) * Pi / (2 * (2 * n + 1)));
    EXPECT_LE(Relative(modes.frequencies[static_cast<std::size_t>(k - 1)], omega / (2 * Pi)),
              1e-15L)
        << k;
  }
  for (int j = 1; j <= n; ++j) {
    const long double shape = std::sin(Pi * j / (2 * n + 1)) / std::sin(Pi * n / (2 * n + 1));
    EXPECT_NEAR(static_cast<double>(modes.voltages[static_cast<std::size_t>(j - 1)]),
                static_cast<double>(shape), 1e-15)
        << j;
  }
}

TEST(WindingInductance, SectionsAddUpToRosasInductance) {
  // The filaments grouped any way hold the coil's whole inductance, which Rosa's current sheet
  // with round-wire corrections gives to some 1e-6 here.
  const HelicalCoil coil{0.2L, 0.001L, 301, 0.5L};
  std::vector<long double> total;
  for (const std::vector<int>& bounds :
       {std::vector<int>{0, 301}, std::vector<int>{0, 40, 41, 200, 301},
        std::vector<int>{0, 19, 38, 57, 76, 95, 114, 133, 152, 171, 190, 209, 228, 247, 266,
                         301}}) {
    const std::vector<long double> l = SectionInductances(coil, bounds, 0);
    const int n = static_cast<int>(bounds.size()) - 1;
    long double sum = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        sum += l[static_cast<std::size_t>(i * n + j)];
        EXPECT_EQ(l[static_cast<std::size_t>(i * n + j)], l[static_cast<std::size_t>(j * n + i)]);
      }
    }
    total.push_back(sum);
    EXPECT_LE(Relative(sum, HelicalInductance(coil)), 1e-5L) << n;
  }
  EXPECT_LE(Relative(total[1], total[0]), 1e-15L);
  EXPECT_LE(Relative(total[2], total[0]), 1e-15L);
}

TEST(WindingLine, AHeavyTopLoadMakesTheLumpedCircuit) {
  // Sections of a real short coil with all their mutual inductances, a small capacitance at each
  // node and a top capacitance a thousand times larger: the first mode is the whole inductance
  // with the top capacitance, to about the share of the rest, and its voltage rises linearly.
  const HelicalCoil coil{0.3L, 0.002L, 64, 0};
  std::vector<int> bounds;
  for (int k = 0; k <= 16; ++k) bounds.push_back(4 * k);
  const std::vector<long double> l = SectionInductances(coil, bounds, 0);
  const long double small = 1e-14L, top = 16e-12L;
  std::vector<long double> c = Diagonal(16, small);
  c[static_cast<std::size_t>(16 * 16 - 1)] += top;
  const LineModes modes = LineNaturalModes(l, c, 16);
  long double whole = 0;
  for (const long double x : l) whole += x;
  const long double lumped = 1 / (2 * Pi * std::sqrt(whole * top));
  EXPECT_LE(Relative(modes.frequencies.front(), lumped), 16 * small / top);
  EXPECT_NEAR(static_cast<double>(modes.voltages[7]), 0.5, 0.01);
}

TEST(Resonator, AHeavyTopLoadOnAShortCoilIsTheLumpedPair) {
  // 60 turns on 200 mm of a 300 mm form under a 1 m sphere: the current runs nearly alike
  // through every turn, so the pair is the coil's inductance (Rosa's) and the sphere's
  // capacitance where it stands, with a little of the coil's own.
  Resonator r;
  r.coil = {0.3L, 0.002L, 60, 0.2L};
  r.top = {SphereTopLoad, 1.0L, 0, 0.6L};
  ResonatorModes modes;
  ASSERT_TRUE(ResonatorNaturalModes(r, modes));
  EXPECT_LE(Relative(modes.l3Effective, HelicalInductance(r.coil)), 5e-3L);
  EXPECT_GT(modes.c3Effective, modes.topOverFloor);
  EXPECT_LT(modes.c3Effective, 1.1L * modes.topOverFloor);
  EXPECT_LE(Relative(modes.loaded[0], 1 / (2 * Pi * std::sqrt(HelicalInductance(r.coil) *
                                                                modes.c3Effective))),
            3e-3L);
}

TEST(Resonator, RefusesWhatItCannotStand) {
  Resonator r;
  r.coil = {0.1L, 0.001L, 200, 0};
  Refusal refusal;
  EXPECT_TRUE(CheckResonator(r, refusal));
  r.sections = 201;
  EXPECT_FALSE(CheckResonator(r, refusal));
  EXPECT_EQ(refusal.Cause, SectionsOutOfRange);
  EXPECT_EQ(refusal.Number, 200);
  r.sections = 0;
  r.base = -0.01L;
  EXPECT_FALSE(CheckResonator(r, refusal));
  EXPECT_EQ(refusal.Cause, ResonatorPlacement);
  r.base = 0;
  r.top = {SphereTopLoad, 0.3L, 0, 0};  // its centre at the winding's top: they meet
  EXPECT_FALSE(CheckResonator(r, refusal));
  EXPECT_EQ(refusal.Cause, TopLoadMeetsWinding);
  r.top = {ToroidTopLoad, 0.3L, 0.4L, 0.2L};
  EXPECT_FALSE(CheckResonator(r, refusal));
  EXPECT_EQ(refusal.Cause, ToroidTubeOutOfRange);
  r.top = {};
  r.coil = {0.1L, 1e-6L, 200000, 0};
  EXPECT_FALSE(CheckResonator(r, refusal));
  EXPECT_EQ(refusal.Cause, WindingTooManyTurns);
}

// Measured first resonances of bare single-layer coils standing on the floor (coil builders'
// lists): N turns, winding height, diameter to the wire's centre, wire (0: close wound).
struct MeasuredCoil {
  long double turns, height, diameter, wire, f1;
};
constexpr MeasuredCoil Measured[] = {
    {725, 1.600L, 0.580L, 0.002053L, 90.9e3L},
    {921, 0.585L, 0.1207L, 0.000644L, 368e3L},
    {1950, 1.410L, 0.1633L, 0.00064L, 147.7e3L},
    {1000, 0.762L, 0.261L, 0, 143.476e3L},
};

Resonator Standing(const MeasuredCoil& m, int sections) {
  // A wire given thicker than the pitch (insulation counted in it) is wound close at the pitch.
  const long double pitch = m.height / m.turns;
  const long double wire = m.wire > 0 && m.wire < pitch ? m.wire : pitch;
  Resonator r;
  r.coil = {m.diameter - wire, wire, m.turns, m.height};
  r.sections = sections;
  return r;
}

TEST(Resonator, BareCoilsMeetTheirMeasuredResonances) {
  // Distributed: -2.5 %, +4.9 %, +3.4 %, +1.0 %; Nagaoka with Medhurst: -2.0 %, +0.9 %, -5.6 %,
  // +1.2 %. The measured coils' forms and insulation, which the model leaves out, add capacitance.
  long double worstDistributed = 0, worstLumped = 0;
  for (const MeasuredCoil& m : Measured) {
    const Resonator r = Standing(m, 32);
    Refusal refusal;
    ASSERT_TRUE(CheckResonator(r, refusal)) << refusal.Cause;
    ResonatorModes modes;
    ASSERT_TRUE(ResonatorNaturalModes(r, modes));
    long double medhurst = 0;
    ASSERT_TRUE(MedhurstCapacitance(r.coil, medhurst, refusal));
    const long double lumped = 1 / (2 * Pi * std::sqrt(HelicalInductance(r.coil) * medhurst));
    worstDistributed = std::max(worstDistributed, Relative(modes.bare[0], m.f1));
    worstLumped = std::max(worstLumped, Relative(lumped, m.f1));
    // Without a top load the loaded modes are the bare ones; the profile rises from 0 to 1.
    EXPECT_EQ(modes.loaded[0], modes.bare[0]);
    EXPECT_EQ(modes.voltage.front(), 0);
    EXPECT_EQ(modes.voltage.back(), 1);
    // The bare coil's self-capacitance from f1 and its effective pair: L3 C3 gives f1.
    EXPECT_LE(Relative(1 / (2 * Pi * std::sqrt(modes.l3Effective * modes.c3Effective)),
                       modes.bare[0]), 1e-15L);
  }
  EXPECT_LE(worstDistributed, 0.05L);
  EXPECT_LE(worstLumped, 0.06L);
}

TEST(Resonator, TheTallCoilsHigherModesAndARefinedModel) {
  // The 1000-turn coil's 5/4-wave mode (its third) was measured at 511.845 kHz; the model at 32
  // sections against 128 (as many as the search takes): second order in the sections.
  const MeasuredCoil& m = Measured[3];
  ResonatorModes coarse, fine;
  ASSERT_TRUE(ResonatorNaturalModes(Standing(m, 32), coarse));
  ASSERT_TRUE(ResonatorNaturalModes(Standing(m, 128), fine));
  EXPECT_LE(Relative(fine.bare[2], 511.845e3L), 0.025L);
  EXPECT_LE(Relative(coarse.bare[0], fine.bare[0]), 3e-4L);
  EXPECT_LE(Relative(coarse.bare[2], fine.bare[2]), 6e-3L);  // nine times f1's: second order
  // Its higher modes do not stand at 3 and 5 times the first.
  EXPECT_NEAR(static_cast<double>(fine.bare[1] / fine.bare[0]), 2.43, 0.02);
}

TEST(Resonator, ATopLoadLowersTheFirstModeAndBreaksOutAtItsSurfaceField) {
  // A 1000-turn coil with a 610 x 152 mm toroid resting on it.
  Resonator r = Standing(Measured[3], 0);
  r.top = {ToroidTopLoad, 0.61L, 0.152L, 0.076L};
  Refusal refusal;
  ASSERT_TRUE(CheckResonator(r, refusal)) << refusal.Cause;
  ResonatorModes modes;
  ASSERT_TRUE(ResonatorNaturalModes(r, modes));
  EXPECT_TRUE(modes.converged) << static_cast<double>(modes.change);
  EXPECT_LT(modes.change, SectionTolerance);
  EXPECT_LT(modes.loaded[0], 0.75L * modes.bare[0]);
  // The lumped pair stands for the first mode; the toroid adds less than in free space.
  const long double f = 1 / (2 * Pi * std::sqrt(modes.l3Effective * modes.c3Effective));
  EXPECT_LE(Relative(f, modes.loaded[0]), 1e-15L);
  const long double self = 1 / (4 * Pi * Pi * modes.bare[0] * modes.bare[0] * modes.l3Effective);
  EXPECT_LT(modes.c3Effective - self, FreeToroidCapacitance(0.61L, 0.152L));
  EXPECT_GT(modes.topOverFloor, FreeToroidCapacitance(0.61L, 0.152L));
  // Peek's smooth cylinder of the tube's 7.6 cm at 20 C and 101.325 kPa, 30 (1 + 0.301 /
  // sqrt 7.6) kV/cm, over the largest field per volt; a tube's field per volt is of the order of
  // 1 / (its radius times a log), so breakout lies some hundreds of kilovolts up.
  EXPECT_GT(modes.breakoutVoltage, 2e5L);
  EXPECT_LT(modes.breakoutVoltage, 2e6L);
  // The profile: node heights from the floor to the winding's top, current largest at the base.
  EXPECT_EQ(modes.heights.front(), 0);
  EXPECT_LE(Relative(modes.heights.back(), 0.762L), 1e-15L);
  EXPECT_GT(modes.current.front(), modes.current.back());
}

}  // namespace
