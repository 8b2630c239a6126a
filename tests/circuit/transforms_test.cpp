// The Laplace transforms of the magnifier, checked against the loop equations and the
// symmetries of the circuit.
#include "circuit/transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "numtext/numtext.h"
#include "support/circuit_fixtures.h"

namespace {

using namespace circuit;
using circuit_test::DefaultKi;
using circuit_test::DefaultParameters;
using Complex = std::complex<long double>;

// Fills the block from p and computes; fails the test when the computation refuses.
void Transform(const CircuitParameters& p, long double Ki = DefaultKi) {
  // ComputeTransforms takes only Ki and the refusal as arguments, so the circuit reaches it
  // through the shared CircuitValues block, which has to be filled first.
  FillCircuitValues(p);
  Refusal refusal;
  ASSERT_TRUE(ComputeTransforms(Ki, refusal)) << circuit_test::Describe(refusal);
}

// Horner's scheme from the highest power down, Row[row][i] being the coefficient of s^i: a row of
// degree 2 gives (c2·s + c1)·s + c0. It reads the shared table, so the result belongs to the
// latest successful Transform.
Complex Evaluate(TransformRow row, Complex s) {
  Complex sum = 0;
  for (int i = RowDegree[row]; i >= 0; --i) sum = sum * s + TransformTable.Row[row][i];
  return sum;
}

TEST(Circuit, DefaultParametersGiveTheKnownDenominator) {
  Transform(DefaultParameters);
  // The texts hold 15 significant digits, and their first character is the place of the sign,
  // blank for a positive number.
  EXPECT_EQ(numtext::ScientificText(CircuitValues.h), " 1.55180705167895E+0006");
  EXPECT_EQ(numtext::ScientificText(1 / CircuitValues.h), " 6.44410011488264E-0007");
  const char* expected[] = {" 1.00000000000000E+0000", " 1.06143602334840E-0002",
                            " 5.05415569669078E+0000", " 3.11419672459042E-0002",
                            " 6.71686491848157E+0000", " 1.24209782245080E-0002",
                            " 1.00000000000000E+0000"};
  for (int i = 0; i <= 6; ++i) {
    EXPECT_EQ(numtext::ScientificText(TransformTable.Row[RowD][i]), expected[i]) << "D[" << i << "]";
  }
  // Vc1 = Vp/s - Il1/(s·C1), so the leading coefficient of its row is Vp times D[6]. With D[6] = 1
  // it is the charging voltage itself, 10000.
  EXPECT_EQ(numtext::ScientificText(TransformTable.Row[RowVc1][5]), " 1.00000000000000E+0004");
  // The L and C slots are scaled, the block's derived slots consistent with them.
  EXPECT_EQ(CircuitValues.L1, 0.0001L * CircuitValues.h);
  // Equality is exact, so the expected value has to be formed by the same single product in long
  // double: 4.4e-11 times 1.5518e6, about 6.828e-5.
  EXPECT_EQ(CircuitValues.C3, 4.4e-11L * CircuitValues.h);
  EXPECT_EQ(CircuitValues.Kw, DefaultKi / CircuitValues.W);
}

// The rows solve the loop equations of the circuit in the normalised domain: at points off
// the axes the residual of every equation is rounding noise.
TEST(Circuit, RowsSolveTheLoopEquations) {
  CircuitParameters lossless = DefaultParameters;
  lossless.R1 = lossless.R2 = lossless.R3 = 0;
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.3L;
  for (const CircuitParameters& p : {DefaultParameters, lossless, negative}) {
    // Each pass overwrites the shared block and table, so this has to come before v and the rows
    // are read.
    Transform(p);
    const CircuitBlock& v = CircuitValues;
    for (Complex s : {Complex(0.3L, 0.7L), Complex(-1.1L, 2.0L), Complex(0.05L, -0.9L)}) {
      const Complex D = Evaluate(RowD, s);
      // The rows of the currents carry the factor Ki, which is divided out together with D to
      // leave the plain transform. The voltage rows below need only D.
      const Complex Il1 = Evaluate(RowIl1, s) / (DefaultKi * D);
      const Complex Il2 = Evaluate(RowIl2, s) / (DefaultKi * D);
      const Complex Il3 = Evaluate(RowIl3, s) / (DefaultKi * D);
      const Complex Vp = v.Vp, one = 1;
      // The tolerance is relative to the size of both sides, as the terms differ widely in
      // magnitude. Two exact zeros still pass because the comparison is <=.
      const auto near = [](Complex a, Complex b) {
        return std::abs(a - b) <= 1e-14L * (std::abs(a) + std::abs(b));
      };
      // The primary loop: C1 charged to Vp acts as the source Vp/s, and the coupling takes s·M·Il2
      // from the loop's own drop. The next two equations are the secondary and the resonator loop,
      // which share C2.
      EXPECT_TRUE(near(Vp / s, (v.R1 + s * v.L1 + one / (s * v.C1)) * Il1 - s * v.M * Il2));
      EXPECT_TRUE(near(s * v.M * Il1 + Il3 / (s * v.C2), (v.R2 + s * v.L2 + one / (s * v.C2)) * Il2));
      EXPECT_TRUE(near(Il2 / (s * v.C2),
                       (v.R3 + s * v.L3 + one / (s * v.C2) + one / (s * v.C3)) * Il3));
      EXPECT_TRUE(near(Evaluate(RowVc1, s) / D, Vp / s - Il1 / (s * v.C1)));
      EXPECT_TRUE(near(Evaluate(RowVc2, s) / D, (Il2 - Il3) / (s * v.C2)));
      EXPECT_TRUE(near(Evaluate(RowVc3, s) / D, Il3 / (s * v.C3)));
    }
  }
}

// Without resistances D and the current rows are even in s and the voltage rows Vc1 and Vc2 odd,
// so every coefficient of the other parity has to vanish exactly, not just to rounding.
TEST(Circuit, LosslessCircuitHasNoOddLossTerms) {
  CircuitParameters p = DefaultParameters;
  p.R1 = p.R2 = p.R3 = 0;
  Transform(p);
  const struct {
    TransformRow row;
    int power;
  } zeros[] = {{RowD, 5},   {RowD, 3},   {RowD, 1},   {RowIl1, 3}, {RowIl1, 1},
               {RowIl2, 3}, {RowVc1, 4}, {RowVc1, 2}, {RowVc1, 0}, {RowVc2, 2}};
  for (const auto& z : zeros) EXPECT_EQ(TransformTable.Row[z.row][z.power], 0.0L);
}

TEST(Circuit, CouplingAndCurrentScaleEnterWhereTheyShould) {
  Transform(DefaultParameters);
  // A copy, since each later Transform overwrites TransformTable.
  const TransformBlock base = TransformTable;

  // With M = 0 nothing drives the secondary and the resonator, so their four rows are exactly
  // zero.
  CircuitParameters uncoupled = DefaultParameters;
  uncoupled.k12 = 0;
  Transform(uncoupled);
  EXPECT_EQ(CircuitValues.M, 0.0L);
  for (TransformRow r : {RowIl2, RowIl3, RowVc2, RowVc3}) {
    for (int i = 0; i <= RowDegree[r]; ++i) EXPECT_EQ(TransformTable.Row[r][i], 0.0L);
  }

  // Ki scales the currents alone: at 0 their rows vanish, while D and the voltage rows must equal
  // the base bit for bit in value.
  Transform(DefaultParameters, 0);
  for (int r = 0; r < TransformRowCount; ++r) {
    const bool current = r == RowIl1 || r == RowIl2 || r == RowIl3;
    for (int i = 0; i <= RowDegree[r]; ++i) {
      EXPECT_EQ(TransformTable.Row[r][i], current ? 0.0L : base.Row[r][i]) << r << " " << i;
    }
  }

  // This k12 has to be the exact negative of the default one. The secondary and resonator rows are
  // odd in M and change sign; D and the primary's rows hold M only squared and stay the same.
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.5L;
  Transform(negative);
  for (int r = 0; r < TransformRowCount; ++r) {
    const bool coupled = r == RowIl2 || r == RowIl3 || r == RowVc2 || r == RowVc3;
    for (int i = 0; i <= RowDegree[r]; ++i) {
      EXPECT_EQ(TransformTable.Row[r][i], coupled ? -base.Row[r][i] : base.Row[r][i]) << r << " " << i;
    }
  }
}

// R3 = 0 with a negative coupling makes R3 Vp M a negative zero; it is written as zero.
TEST(Circuit, NegativeZeroIsWrittenAsZero) {
  CircuitParameters p = DefaultParameters;
  p.R3 = 0;
  p.k12 = -0.5L;
  Transform(p);
  // Zero and negative zero compare equal, so the sign bit is tested directly. Without a negative
  // zero here the text checks below would pass without testing anything.
  ASSERT_TRUE(std::signbit(TransformTable.Row[RowIl2][3]));
  EXPECT_EQ(numtext::ScientificText(TransformTable.Row[RowIl2][3]), " 0.00000000000000E+0000");
  EXPECT_EQ(numtext::NumberText(TransformTable.Row[RowVc2][2]), "0");
}

// Scaling every L and C by 8 divides h by 8, from about 1.5518e6 to 1.9398e5, so the products L·h
// and C·h, and with them the rows, keep their values.
TEST(Circuit, CommonFactorOnLAndCOnlyMovesTheScale) {
  Transform(DefaultParameters);
  const TransformBlock base = TransformTable;
  const long double h = CircuitValues.h;
  CircuitParameters p = DefaultParameters;
  // A power of two changes only the exponent, so the scaled parameters carry no rounding of their
  // own.
  for (long double* x : {&p.L1, &p.C1, &p.L2, &p.C2, &p.L3, &p.C3}) *x *= 8.0L;
  Transform(p);
  EXPECT_NEAR(static_cast<double>(CircuitValues.h * 8 / h), 1.0, 1e-15);
  for (int r = 0; r < TransformRowCount; ++r) {
    for (int i = 0; i <= RowDegree[r]; ++i) {
      const long double a = TransformTable.Row[r][i], b = base.Row[r][i];
      // The bound is relative to the base coefficient, so a coefficient that is zero there has to
      // be exactly zero here.
      EXPECT_LE(std::fabs(a - b), 1e-16L * std::fabs(b)) << r << " " << i;
    }
  }
}

TEST(Circuit, ParametersOutsideTheLimitsAreRefused) {
  // A successful run first, so that the table holds known values that each refused call must leave
  // alone.
  Transform(DefaultParameters);
  const TransformBlock goodTable = TransformTable;
  // Some cases put NaN into a slot, and NaN is unequal to itself; an untouched slot has to count
  // as unchanged all the same.
  const auto same = [](long double a, long double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
  };
  // Each case changes one parameter of the default circuit through a member pointer. The name is
  // filled only for a component's refusal, and the reason serves just to label failures.
  const struct {
    long double CircuitParameters::*slot;
    long double value;
    RefusalCause cause;
    const char* name;
    const char* reason;
  } cases[] = {
      {&CircuitParameters::L1, 0, ComponentNotPositive, "L1", "L1 not above 0"},
      {&CircuitParameters::C2, 0, ComponentNotPositive, "C2", "C2 not above 0"},
      {&CircuitParameters::C3, -4.4e-11L, ComponentNotPositive, "C3", "C3 below 0"},
      {&CircuitParameters::L3, NAN, ComponentNotPositive, "L3", "L3 not a number"},
      {&CircuitParameters::k12, 1, CouplingOutsideRange, "", "k12 = 1"},
      {&CircuitParameters::k12, -1, CouplingOutsideRange, "", "k12 = -1"},
      {&CircuitParameters::k12, NAN, CouplingOutsideRange, "", "k12 not a number"},
      // P underflows to 0, so h has no finite value.
      {&CircuitParameters::L1, 1e-4900L, TransformsNotFinite, "", "h not finite"},
      {&CircuitParameters::Vp, INFINITY, TransformsNotFinite, "", "Vp infinite"},
  };
  for (const auto& c : cases) {
    CircuitParameters p = DefaultParameters;
    p.*c.slot = c.value;
    FillCircuitValues(p);
    // The derived slots get a known value after the filling and before the copy, so a refused call
    // that stored even part of its results would show up as a difference.
    CircuitValues.M = CircuitValues.h = CircuitValues.W = CircuitValues.Kw = 0;
    const CircuitBlock before = CircuitValues;
    // Fresh for each case, so the cause and name checked below cannot be left over from the case
    // before.
    Refusal refusal;
    EXPECT_FALSE(ComputeTransforms(DefaultKi, refusal)) << c.reason;
    EXPECT_EQ(refusal.Of, TransformsRefused) << c.reason;
    EXPECT_EQ(refusal.Cause, c.cause) << c.reason;
    EXPECT_STREQ(refusal.Name, c.name) << c.reason;
    for (int i = 0; i < CircuitSlotCount; ++i) {
      EXPECT_TRUE(same(CircuitSlot(before, i), CircuitSlot(CircuitValues, i)))
          << c.reason << ": slot " << CircuitSlotNames[i];
    }
    // No case here succeeds, so the table must still be that of the default circuit after every
    // one of them.
    for (int r = 0; r < TransformRowCount; ++r) {
      for (int i = 0; i <= RowDegree[r]; ++i) {
        EXPECT_EQ(TransformTable.Row[r][i], goodTable.Row[r][i]) << c.reason;
      }
    }
  }
}

}  // namespace
