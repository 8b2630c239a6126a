// The normalised Laplace transforms: every formula is evaluated in the order it is written,
// left to right, in extended precision.
#include "circuit/transforms.h"

#include <cmath>

namespace circuit {

// Turns circuit values into the coefficients of seven polynomials in s. ComputeTransforms hands
// the global block to ComputeTransformsOf, which checks the ranges, lets Compute scale a copy and
// fill the rows, and has AllFinite judge the result before anything is copied out. CircuitValues
// must hold unscaled values at the call: a second call on slots already scaled finds h near 1 and
// loses the real factor.
TransformBlock TransformTable{};

// The extensions number the voltages 1 to 3 and the currents 4 to 6, so they do not follow the row
// order.
const TransformFileEntry TransformFiles[TransformRowCount] = {
    {RowD, ".d", RowDegree[RowD], "denominator D(s)"},
    {RowIl1, ".n4", RowDegree[RowIl1], "numerator of Il1(s)"},
    {RowIl2, ".n5", RowDegree[RowIl2], "numerator of Il2(s)"},
    {RowIl3, ".n6", RowDegree[RowIl3], "numerator of Il3(s)"},
    {RowVc1, ".n1", RowDegree[RowVc1], "numerator of Vc1(s)"},
    {RowVc2, ".n2", RowDegree[RowVc2], "numerator of Vc2(s)"},
    {RowVc3, ".n3", RowDegree[RowVc3], "numerator of Vc3(s)"},
};

namespace {

// Names the first L or C that is not above 0, or returns nullptr.
const char* NonPositiveComponent(const CircuitBlock& v) {
  const struct {
    const char* name;
    long double value;
  } components[] = {{"L1", v.L1}, {"C1", v.C1}, {"L2", v.L2},
                    {"C2", v.C2}, {"L3", v.L3}, {"C3", v.C3}};
  for (const auto& c : components) {
    // The negated test also names a component that is NaN.
    if (!(c.value > 0)) return c.name;
  }
  return nullptr;
}

// Catches what the range checks let through: an infinite or NaN resistance or Vp, or a product
// that overflowed or underflowed.
bool AllFinite(const CircuitBlock& v, const TransformBlock& t) {
  for (int i = 0; i < CircuitSlotCount; ++i) {
    if (!std::isfinite(CircuitSlot(v, i))) return false;
  }
  for (int r = 0; r < TransformRowCount; ++r) {
    for (int i = 0; i <= RowDegree[r]; ++i) {
      if (!std::isfinite(t.Row[r][i])) return false;
    }
  }
  return true;
}

void Compute(CircuitBlock& v, long double Ki, TransformBlock& t) {
  // h is the inverse sixth root of P, so scaling the three L and three C by it brings their
  // product with 1 - k12² to 1. The start parameters give P of about 7.16e-38 and h of about
  // 1.55e6.
  const long double P = v.L1 * v.L2 * v.L3 * (1 - v.k12 * v.k12) * v.C1 * v.C2 * v.C3;
  const long double h = std::exp(std::log(1 / P) / 6);
  v.h = h;
  v.C1 = v.C1 * h;
  v.C2 = v.C2 * h;
  v.C3 = v.C3 * h;
  v.L1 = v.L1 * h;
  v.L2 = v.L2 * h;
  v.L3 = v.L3 * h;

  const long double L1 = v.L1, L2 = v.L2, L3 = v.L3;
  const long double C1 = v.C1, C2 = v.C2, C3 = v.C3;
  const long double R1 = v.R1, R2 = v.R2, R3 = v.R3;
  const long double k12 = v.k12, Vp = v.Vp;
  // W and M need the L slots already scaled; W equals L3 * (L1 * L2 - M * M).
  v.W = L1 * L2 * L3 * (1 - k12 * k12);
  v.M = std::sqrt(L1 * L2) * k12;
  v.Kw = Ki / v.W;
  const long double W = v.W, M = v.M, Kw = v.Kw;

  long double* D = t.Row[RowD];
  D[6] = 1;
  D[5] = ((L2 * R3 + L3 * R2) * L1 + L2 * L3 * R1 - M * M * R3) / W;
  D[4] = ((((L1 * R2 * R3 + (L2 * R3 + L3 * R2) * R1) * C3 + L1 * L2 - M * M) * C2 +
           ((L2 + L3) * L1 - M * M) * C3) * C1 +
          C2 * C3 * L2 * L3) / (C1 * C2 * C3) / W;
  D[3] = (((C3 * R1 * R2 * R3 + L1 * R2 + L2 * R1) * C2 + ((R2 + R3) * L1 + (L2 + L3) * R1) * C3) *
              C1 +
          C2 * C3 * (L2 * R3 + L3 * R2)) / (C1 * C2 * C3) / W;
  D[2] = ((C2 * R1 * R2 + C3 * R1 * (R2 + R3) + L1) * C1 + (C3 * R2 * R3 + L2) * C2 +
          (L2 + L3) * C3) / (C1 * C2 * C3) / W;
  D[1] = (C1 * R1 + C2 * R2 + (R2 + R3) * C3) / (C1 * C2 * C3) / W;
  // The scaling makes C1 * C2 * C3 * W equal 1, so this comes to 1 up to rounding, like D[6].
  D[0] = 1 / (C1 * C2 * C3) / W;

  long double* Il1 = t.Row[RowIl1];
  // The current rows carry Kw, which is Ki / W, while the voltage rows divide by W alone, so Ki
  // scales only the currents.
  Il1[4] = L2 * L3 * Vp * Kw;
  Il1[3] = (L2 * R3 + L3 * R2) * Vp * Kw;
  Il1[2] = (((C3 * R2 * R3 + L2) * C2 + (L2 + L3) * C3) * Vp / (C2 * C3)) * Kw;
  Il1[1] = ((C2 * R2 + (R2 + R3) * C3) * Vp / (C2 * C3)) * Kw;
  Il1[0] = (Vp / (C2 * C3)) * Kw;

  long double* Il2 = t.Row[RowIl2];
  Il2[4] = L3 * Vp * M * Kw;
  Il2[3] = R3 * Vp * M * Kw;
  Il2[2] = (Vp * M * (C2 + C3) / (C2 * C3)) * Kw;
  Il2[1] = 0;
  Il2[0] = 0;

  long double* Il3 = t.Row[RowIl3];
  Il3[2] = (Vp * M / C2) * Kw;
  Il3[1] = 0;
  Il3[0] = 0;

  long double* Vc1 = t.Row[RowVc1];
  // Vc1[5] and Vc1[4] are Vp times D[6] and D[5]; below them, Vc1[i] is Vp times the part of D[i +
  // 1] that has C1 as a factor. A change to those brackets of D belongs here too.
  Vc1[5] = L3 * Vp * (L1 * L2 - M * M) / W;
  Vc1[4] = ((L2 * R3 + L3 * R2) * L1 + L2 * L3 * R1 - M * M * R3) * Vp / W;
  Vc1[3] = (((L1 * R2 * R3 + (L2 * R3 + L3 * R2) * R1) * C3 + L1 * L2 - M * M) * C2 +
            ((L2 + L3) * L1 - M * M) * C3) * Vp / (C2 * C3) / W;
  Vc1[2] = ((C3 * R1 * R2 * R3 + L1 * R2 + L2 * R1) * C2 + ((R2 + R3) * L1 + (L2 + L3) * R1) * C3) *
           Vp / (C2 * C3) / W;
  Vc1[1] = (C2 * R1 * R2 + C3 * R1 * (R2 + R3) + L1) * Vp / (C2 * C3) / W;
  Vc1[0] = R1 * Vp / (C2 * C3) / W;

  long double* Vc2 = t.Row[RowVc2];
  Vc2[3] = L3 * Vp * M / C2 / W;
  Vc2[2] = R3 * Vp * M / C2 / W;
  Vc2[1] = Vp * M / (C2 * C3) / W;
  Vc2[0] = 0;

  long double* Vc3 = t.Row[RowVc3];
  Vc3[1] = Vp * M / (C2 * C3) / W;
  Vc3[0] = 0;
}

}  // namespace

bool ComputeTransformsOf(const CircuitBlock& values, long double Ki, CircuitBlock& scaled,
                         TransformBlock& table, Refusal& refusal) {
  if (const char* name = NonPositiveComponent(values)) {
    refusal = Refuse(TransformsRefused, ComponentNotPositive);
    refusal.Name = name;
    return false;
  }
  // At k12 = 1 or -1 both P and W would be 0 and the divisions by them fail; NaN is refused here
  // too.
  if (!(values.k12 > -1 && values.k12 < 1)) {
    refusal = Refuse(TransformsRefused, CouplingOutsideRange);
    return false;
  }
  CircuitBlock v = values;
  TransformBlock t{};
  Compute(v, Ki, t);
  if (!AllFinite(v, t)) {
    refusal = Refuse(TransformsRefused, TransformsNotFinite);
    return false;
  }
  // The outputs are written only after every check has passed.
  scaled = v;
  table = t;
  return true;
}

bool ComputeTransforms(long double Ki, Refusal& refusal) {
  // Work on copies so that a refusal leaves the block and the table as they were.
  CircuitBlock values = CircuitValues;
  TransformBlock table = TransformTable;
  if (!ComputeTransformsOf(CircuitValues, Ki, values, table, refusal)) return false;
  CircuitValues = values;
  TransformTable = table;
  return true;
}

}  // namespace circuit
