// The optimum design: mode triples, design equations, component values and their refusals.
#include "circuit/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "circuit/transforms.h"
#include "circuit/values.h"
#include "support/circuit_fixtures.h"

namespace {

using namespace circuit;
using circuit_test::DefaultDesignInputs;
using circuit_test::Describe;

// Takes the path through the globals: ComputeDesignRatios must run first, because
// ComputeDesignValues gets no triple and relies on the ratios stored for it. A refusal fails the
// test through EXPECT_TRUE but does not stop it, so the caller then goes on with the zeroed d.
DesignValues Design(const ModeTriple& modes, const DesignInputs& inputs) {
  ComputeDesignRatios(modes);
  DesignValues d{};
  Refusal refusal;
  EXPECT_TRUE(ComputeDesignValues(inputs, d, refusal)) << Describe(refusal);
  return d;
}

// Relative agreement with a value given to a few digits.
void ExpectClose(long double actual, long double expected, long double relative,
                 const char* what) {
  // The quotient form needs a nonzero expected value. A NaN in actual fails too, since no
  // comparison with NaN holds.
  EXPECT_LE(std::fabs(actual / expected - 1), relative)
      << what << ": " << static_cast<double>(actual);
}

TEST(Design, ModeTripleValidity) {
  // A valid triple rises strictly and both steps, l - k and m - l, are odd. So 1,2,5 passes with
  // steps 1 and 3, while 1,2,4 fails on its second step of 2 and 1,32765,32767 on both. The values
  // near 32767 check that the rule still holds for large modes.
  const struct {
    ModeTriple modes;
    bool valid;
  } cases[] = {
      {{1, 2, 3}, true},   {{1, 2, 5}, true},  {{2, 5, 8}, true},   {{3, 4, 9}, true},
      {{1, 3, 4}, false},  {{2, 1, 4}, false}, {{1, 2, 2}, false},  {{1, 2, 4}, false},
      {{3, 3, 4}, false},  {{32764, 32765, 32766}, true}, {{1, 32765, 32767}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidModeTriple(c.modes), c.valid)
        << c.modes.k << "," << c.modes.l << "," << c.modes.m;
  }
}

TEST(Design, RatiosAreKeptUnreduced) {
  const struct {
    ModeTriple modes;
    // Numerator and denominator, in the order of the entries array below. The last two pairs are
    // the same for both triples, which differ only in m.
    long double pairs[7][2];
  } cases[] = {
      {{1, 2, 3}, {{33, 72}, {4, 9}, {1, 4}, {15, 33}, {15, 18}, {5, 8}, {3, 5}}},
      {{1, 2, 5}, {{113, 200}, {4, 25}, {1, 4}, {63, 113}, {63, 50}, {5, 8}, {3, 5}}},
  };
  for (const auto& c : cases) {
    ComputeDesignRatios(c.modes);
    const DesignRatio* entries[] = {&DesignRatios.l1c1,       &DesignRatios.l2c2,
                                    &DesignRatios.l3c3,       &DesignRatios.k12Squared,
                                    &DesignRatios.l2OverL3,   &DesignRatios.teslaLc,
                                    &DesignRatios.k123};
    for (int i = 0; i < 7; ++i) {
      // Numerator and denominator are compared separately and exactly, so an equal but reduced
      // fraction fails: 33/72 must not become 11/24.
      EXPECT_EQ(entries[i]->numerator, c.pairs[i][0]) << "entry " << i + 1;
      EXPECT_EQ(entries[i]->denominator, c.pairs[i][1]) << "entry " << i + 1;
    }
  }
}

TEST(Design, ScaleFixedByL3) {
  // Clearing the block first ensures that the C1, C3 and W checked at the end were written by this
  // design and not left by an earlier test.
  CircuitValues = CircuitBlock{};
  const DesignValues d = Design({1, 2, 3}, DefaultDesignInputs);
  ExpectClose(d.w0, 5.1169809e5, 1e-7, "w0");
  ExpectClose(ResonantFrequency(d), 8.143928e4, 1e-6, "f0");
  ExpectClose(d.L1 * 1000, 0.175047, 3e-6, "L1");
  ExpectClose(d.L2 * 1000, 18.0833, 3e-6, "L2");
  EXPECT_EQ(d.L3, 0.0217L);
  EXPECT_EQ(d.C1, 1e-8L);
  EXPECT_EQ(d.C3, 4.4e-11L);
  // C2 follows from the ratios: L2 = 15/18 · 21.7 mH = 18.0833 mH, and C2 = (4/9) / (w0² L2) =
  // 93.8667 pF.
  ExpectClose(d.C2 / 1e-12L, 93.8667, 1e-6, "C2");
  ExpectClose(d.k12, 0.674200, 1e-6, "k12");
  // The transfer time is half a period of w0, pi / w0; the gain below is sqrt(C1 / C3) = sqrt(1e-8
  // / 4.4e-11) = 15.0756.
  ExpectClose(TransferTime(d) / 1e-6L, 6.13954, 1e-6, "transfer time");
  ExpectClose(VoltageGain(d), 15.0756, 1e-5, "gain");
  const TeslaCaseValues t = ComputeTeslaCase(d);
  // With w0² = 0.25 / (L3 C3), the ratio 5/8 gives L1 = 2.5 L3 C3 / C1 = 0.2387 mH and L23 = 2.5
  // L3 = 54.25 mH. These are exact decimals, hence the much tighter tolerance.
  ExpectClose(t.L1 * 1000, 0.2387L, 1e-15L, "two-coil L1");
  ExpectClose(t.L23 * 1000, 54.25L, 1e-15L, "L23");
  EXPECT_EQ(t.K123, 3.0L / 5.0L);
  // w0 = 1 / (l sqrt(L3 C3)); the design keeps its C1, C3 and w0 squared in the block.
  ExpectClose(d.w0 * 2 * std::sqrt(0.0217L * 4.4e-11L), 1.0, 1e-18, "w0 closed form");
  EXPECT_EQ(CircuitValues.C1, 1e-8L);
  EXPECT_EQ(CircuitValues.C3, 4.4e-11L);
  EXPECT_EQ(CircuitValues.W, 0.25L / 0.0217L / 4.4e-11L);
  EXPECT_EQ(d.w0, std::sqrt(CircuitValues.W));
}

TEST(Design, ScaleFixedByW0) {
  // This design has to come before the marker -1 is put in W, because fixing the scale by L3
  // writes W itself.
  const DesignValues byL3 = Design({1, 2, 3}, DefaultDesignInputs);
  DesignInputs in = DefaultDesignInputs;
  in.Scale = ScaleByW0;
  in.L3 = 99;  // not read
  CircuitValues.W = -1;
  const DesignValues d = Design({1, 2, 3}, in);
  EXPECT_EQ(d.w0, 200000 * 2 * Pi);
  ExpectClose(d.w0, 1.2566371e6, 1e-7, "w0");
  ExpectClose(ResonantFrequency(d), 200000, 1e-18, "f0");
  ExpectClose(TransferTime(d) / 1e-6L, 2.5, 1e-18, "transfer time");
  ExpectClose(d.L1 * 1000, 0.0290243, 3e-6, "L1");
  ExpectClose(d.L2 * 1000, 2.99838, 3e-6, "L2");
  ExpectClose(d.L3 * 1000, 3.59805, 3e-6, "L3");
  // C2 does not depend on the scale: w0² cancels, leaving C2 = (4/9) / (15/18 · 1/4) · C3 = 32/15
  // · 44 pF. The coupling k12 comes from a ratio alone, so it can be compared exactly.
  ExpectClose(d.C2, byL3.C2, 1e-17L, "C2 as with L3");
  EXPECT_EQ(d.k12, byL3.k12);
  EXPECT_EQ(CircuitValues.W, -1.0L);  // w0 squared is kept only when L3 fixes the scale

  // In radians per second the input is taken as it stands, without the factor 2 pi.
  in.Unit = UnitRadPerSecond;
  EXPECT_EQ(Design({1, 2, 3}, in).w0, 200000.0L);
}

// The lossless circuit built from a design resonates at k, l and m times w0: in the
// normalised variable D(s) = (s^2 + u1)(s^2 + u2)(s^2 + u3) with u = (mode w0 / h)^2.
TEST(Design, LosslessDesignHasTheChosenNaturalFrequencies) {
  const ModeTriple triples[] = {{1, 2, 3}, {1, 2, 5}, {2, 5, 8}, {3, 4, 9}, {1, 4, 11}, {15, 18, 27}};
  for (const DesignInputs& in : {DefaultDesignInputs,
                                 DesignInputs{ScaleByW0, 200000.0L, UnitHertz, 1e-8L, 4.4e-11L, 0}}) {
    for (const ModeTriple& t : triples) {
      const DesignValues d = Design(t, in);
      // The design has to be complete before this call, since Design also writes to CircuitValues.
      // Zeros in the first, fourth and seventh places make the circuit lossless.
      FillCircuitValues({0, d.L1, d.C1, 0, d.L2, d.C2, 0, d.L3, d.C3, d.k12, 10000});
      Refusal refusal;
      ASSERT_TRUE(ComputeTransforms(1, refusal)) << Describe(refusal);
      const long double* D = TransformTable.Row[RowD];
      const long double h = CircuitValues.h;
      long double u[3];
      int i = 0;
      // For 1,2,3 the three values are x, 4x and 9x with x = (w0 / h)², so the coefficients below
      // should be 14x, 49x² and 36x³.
      for (int mode : {t.k, t.l, t.m}) u[i++] = (mode * d.w0 / h) * (mode * d.w0 / h);
      const auto expectRel = [&](long double a, long double b, const char* what) {
        EXPECT_LE(std::fabs(a - b), 1e-15L * std::fabs(b))
            << what << " for " << t.k << "," << t.l << "," << t.m;
      };
      expectRel(D[4], u[0] + u[1] + u[2], "D[4]");
      expectRel(D[2], u[0] * u[1] + u[0] * u[2] + u[1] * u[2], "D[2]");
      expectRel(D[0], u[0] * u[1] * u[2], "D[0]");
      // Without losses the polynomial is even in s, so the odd coefficients must be exactly zero,
      // not merely small.
      EXPECT_EQ(D[5], 0.0L);
      EXPECT_EQ(D[3], 0.0L);
      EXPECT_EQ(D[1], 0.0L);
    }
  }
}

TEST(Design, InputsThatCannotBeComputedAreRefused) {
  DesignInputs byW0 = DefaultDesignInputs;
  byW0.Scale = ScaleByW0;
  // Takes the inputs by value, so each case differs from its base in one field and the base stays
  // unchanged for the next.
  const auto with = [](DesignInputs in, long double DesignInputs::*field, long double value) {
    in.*field = value;
    return in;
  };
  // The last two inputs are tiny but not zero, so they pass the zero checks and fail by overflow:
  // 0.25 / 1e-4940 is already beyond the long double range, about 1.2e4932. These literals need
  // the extended exponent range; as doubles they would be zero.
  const struct {
    DesignInputs in;
    RefusalCause reason;
  } cases[] = {
      {with(DefaultDesignInputs, &DesignInputs::C1, 0), DesignC1Zero},
      {with(DefaultDesignInputs, &DesignInputs::C3, 0), DesignC3Zero},
      {with(DefaultDesignInputs, &DesignInputs::L3, 0), DesignL3Zero},
      {with(DefaultDesignInputs, &DesignInputs::L3, -0.0217L), DesignL3C3Signs},
      {with(DefaultDesignInputs, &DesignInputs::C1, -1e-8L), DesignCapacitanceSigns},
      {with(byW0, &DesignInputs::w0, 0), DesignW0Zero},
      {with(byW0, &DesignInputs::C1, 0), DesignC1Zero},
      {with(byW0, &DesignInputs::w0, 1e-2470L), DesignNotFinite},
      {with(DefaultDesignInputs, &DesignInputs::L3, 1e-4940L), DesignNotFinite},
  };
  for (const auto& c : cases) {
    ComputeDesignRatios({1, 2, 3});
    // The markers 7 here and 3 in d.w0 show that a refusal leaves both the block and the output as
    // they were, with no partial result.
    CircuitValues.C1 = CircuitValues.C3 = CircuitValues.W = 7;
    DesignValues d{};
    d.w0 = 3;
    Refusal refusal;
    EXPECT_FALSE(ComputeDesignValues(c.in, d, refusal)) << c.reason;
    EXPECT_EQ(refusal.Of, DesignRefused) << c.reason;
    EXPECT_EQ(refusal.Cause, c.reason);
    EXPECT_EQ(d.w0, 3.0L) << c.reason;
    EXPECT_EQ(CircuitValues.C1, 7.0L) << c.reason;
    EXPECT_EQ(CircuitValues.C3, 7.0L) << c.reason;
    EXPECT_EQ(CircuitValues.W, 7.0L) << c.reason;
  }
  // Negative values that avoid both cases give meaningless values without refusal.
  DesignInputs negative = DefaultDesignInputs;
  // With all three negative, L3 C3 is positive and C1 and C3 agree in sign, so w0 is real and
  // neither sign check applies. L1 then takes the sign of C1.
  negative.C1 = -1e-8L;
  negative.C3 = -4.4e-11L;
  negative.L3 = -0.0217L;
  EXPECT_LT(Design({1, 2, 3}, negative).L1, 0.0L);
}

// The design of a triple without the globals, which the design table computes on many threads,
// against the path of the "Design" button: the same values to the last bit, the same refusals,
// and no global touched.
TEST(Design, TheDesignOfATripleMatchesTheGlobalPathAndTouchesNoGlobal) {
  const ModeTriple triples[] = {{1, 2, 3},       {1, 2, 5},           {2, 5, 8},
                                {15, 18, 27},    {1000, 1009, 1028},  {1, 32764, 32767},
                                {32764, 32765, 32766}};
  DesignInputs byW0 = DefaultDesignInputs;
  byW0.Scale = ScaleByW0;
  DesignInputs byW0Radians = byW0;
  byW0Radians.Unit = UnitRadPerSecond;
  // Refused whatever the triple, so the comparison of refusals always has cases to work on.
  DesignInputs noC1 = DefaultDesignInputs;
  noC1.C1 = 0;
  DesignInputs overflow = byW0;  // L2 leaves the range for some triples only
  overflow.Unit = UnitRadPerSecond;
  overflow.w0 = 1e-10L;
  overflow.C3 = 6.25e-4912L;
  DesignInputs tinyL3 = DefaultDesignInputs;
  tinyL3.L3 = 1e-4940L;
  int done = 0, refused = 0;
  for (const DesignInputs& in : {DefaultDesignInputs, byW0, byW0Radians, noC1, overflow, tinyL3}) {
    for (const ModeTriple& t : triples) {
      SCOPED_TRACE(std::to_string(t.k) + "," + std::to_string(t.l) + "," + std::to_string(t.m) +
                   " scale " + std::to_string(in.Scale) + " C1 " +
                   std::to_string(static_cast<double>(in.C1)));
      ComputeDesignRatios(t);
      DesignValues global{};
      Refusal globalRefusal{};
      const bool globalDone = ComputeDesignValues(in, global, globalRefusal);
      ++(globalDone ? done : refused);

      // The ratios of another triple and the marker 5 are set after the global path has finished.
      // If ComputeDesign read the global ratios, its values would be those of 7,8,9; if it wrote
      // to the block, the 5s would change.
      ComputeDesignRatios({7, 8, 9});
      const DesignRatioTable ratiosBefore = DesignRatios;
      CircuitValues.C1 = CircuitValues.C3 = CircuitValues.W = 5;
      DesignValues pure{};
      Refusal pureRefusal{};
      EXPECT_EQ(ComputeDesign(t, in, pure, pureRefusal), globalDone);
      if (globalDone) {
        // Exact equality is intended: both paths must round alike, so an algebraically equal
        // rearrangement in one of them can fail here.
        const long double a[] = {global.L1, global.L2, global.L3, global.C1,
                                 global.C2, global.C3, global.k12, global.w0};
        const long double b[] = {pure.L1, pure.L2, pure.L3, pure.C1,
                                 pure.C2, pure.C3, pure.k12, pure.w0};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[i]) << "value " << i;
      } else {
        // The operator is named in full because it belongs to circuit_test, from which only
        // DefaultDesignInputs and Describe are brought in.
        EXPECT_TRUE(circuit_test::operator==(pureRefusal, globalRefusal)) << Describe(pureRefusal);
      }
      EXPECT_EQ(DesignRatios.l1c1.numerator, ratiosBefore.l1c1.numerator);
      EXPECT_EQ(DesignRatios.k123.denominator, ratiosBefore.k123.denominator);
      EXPECT_EQ(CircuitValues.C1, 5.0L);
      EXPECT_EQ(CircuitValues.C3, 5.0L);
      EXPECT_EQ(CircuitValues.W, 5.0L);
    }
  }
  // Guards against a hollow pass: the inputs must have led to at least one finished design and one
  // refusal, so that both branches above were run.
  EXPECT_GT(done, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
