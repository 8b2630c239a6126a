// The optimum lossless design from three mode numbers.
#include "circuit/design.h"

#include <cmath>

#include "circuit/values.h"

namespace circuit {

// Turns a mode triple into seven dimensionless ratios, then scales them by a given w0 or L3 into
// component values. Both design entry points run the same DesignFromRatios. ComputeDesignValues
// takes its ratios from the shared DesignRatios and stores part of the result in CircuitValues,
// while ComputeDesign builds its own table and touches neither. ComputeDesignRatios must therefore
// run before ComputeDesignValues and ComputeTeslaCase: the zeroed start table gives 0 / 0 in each
// ratio.
DesignRatioTable DesignRatios{};

long double RatioValue(const DesignRatio& ratio) { return ratio.numerator / ratio.denominator; }

bool IsValidModeTriple(const ModeTriple& modes) {
  const int k = modes.k, l = modes.l, m = modes.m;
  // The order tests come first, so both differences are positive and an odd one leaves remainder
  // 1, not -1.
  return k < l && l < m && (l - k) % 2 == 1 && (m - l) % 2 == 1;
}

DesignRatioTable DesignRatiosOf(const ModeTriple& modes) {
  const long double k = modes.k, l = modes.l, m = modes.m;
  const long double a = k * k, b = l * l, c = m * m;
  DesignRatioTable r;
  // For modes 1, 2, 3 (a = 1, b = 4, c = 9) the ratios are 33/72, 4/9, 1/4, 15/33, 15/18, 5/8 and
  // 3/5.
  r.l1c1 = {2 * a * c + (c - b) * (b - a), 2 * a * b * c};
  r.l2c2 = {b, a * c};
  r.l3c3 = {1, b};
  r.k12Squared = {(a - b) * (b - c), a * (b + c) - b * (b - c)};
  r.l2OverL3 = {(b - c) * (a - b), 2 * a * c};
  r.teslaLc = {a + b, 2 * a * b};
  // Reuses a + b, so teslaLc must be set first.
  r.k123 = {b - a, r.teslaLc.numerator};
  return r;
}

void ComputeDesignRatios(const ModeTriple& modes) { DesignRatios = DesignRatiosOf(modes); }

namespace {

bool Refuse(Refusal& refusal, RefusalCause cause) {
  refusal = circuit::Refuse(DesignRefused, cause);
  return false;
}

// Also catches NaN, which passes the == and < tests of DesignFromRatios.
bool AllFinite(const DesignValues& d, long double w0Squared) {
  const long double values[] = {d.L1, d.L2, d.L3, d.C1, d.C2, d.C3, d.k12, d.w0, w0Squared};
  for (long double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The design from the ratios and the inputs, and the w0 squared that L3 gives (0 when w0 fixes
// the scale).
bool DesignFromRatios(const DesignRatioTable& r, const DesignInputs& in, DesignValues& design,
                      long double& w0Squared, Refusal& refusal) {
  const long double q1 = RatioValue(r.l1c1);
  const long double q2 = RatioValue(r.l2c2);
  const long double q3 = RatioValue(r.l3c3);
  const long double q4 = RatioValue(r.k12Squared);
  const long double q5 = RatioValue(r.l2OverL3);
  if (in.C1 == 0) return Refuse(refusal, DesignC1Zero);
  if (in.C3 == 0) return Refuse(refusal, DesignC3Zero);
  // Every design reports the voltage gain, the root of C1 / C3.
  if (in.C1 / in.C3 < 0) return Refuse(refusal, DesignCapacitanceSigns);
  if (q4 < 0) return Refuse(refusal, DesignNegativeK12Squared);

  DesignValues d{};
  w0Squared = 0;
  if (in.Scale == ScaleByW0) {
    long double w0 = in.w0;
    if (in.Unit == UnitHertz) w0 = w0 * 2 * Pi;
    if (w0 == 0) return Refuse(refusal, DesignW0Zero);
    d.C1 = in.C1;
    d.C3 = in.C3;
    d.L1 = q1 / w0 / w0 / d.C1;
    d.L3 = q3 / w0 / w0 / d.C3;
    // Multiplies before dividing, whereas the L3 branch uses the already rounded q5, so the last
    // bits may differ.
    d.L2 = d.L3 * r.l2OverL3.numerator / r.l2OverL3.denominator;
    d.C2 = q2 / d.L2 / w0 / w0;
    d.w0 = w0;
  } else {
    d.C3 = in.C3;
    d.L3 = in.L3;
    d.C1 = in.C1;
    if (d.L3 == 0) return Refuse(refusal, DesignL3Zero);
    // From L3·C3·w0² = q3. With modes 1, 2, 3 and the start inputs, 0.25 / (0.0217 · 4.4e-11) is
    // about 2.62e11, so f0 is about 81.4 kHz.
    w0Squared = q3 / d.L3 / d.C3;
    if (w0Squared < 0) return Refuse(refusal, DesignL3C3Signs);
    d.L2 = q5 * d.L3;
    d.C2 = q2 / w0Squared / d.L2;
    d.L1 = q1 / w0Squared / d.C1;
    d.w0 = std::sqrt(w0Squared);
  }
  d.k12 = std::sqrt(q4);
  // Overflow or underflow of the components (a zero L2 or w0) shows as a value that is not
  // finite, and is refused as well.
  if (!AllFinite(d, w0Squared) || d.w0 == 0 || !std::isfinite(VoltageGain(d.C1, d.C3))) {
    return Refuse(refusal, DesignNotFinite);
  }
  // Written only here, so a refusal leaves the caller's design unchanged.
  design = d;
  return true;
}

}  // namespace

bool ComputeDesignValues(const DesignInputs& in, DesignValues& design, Refusal& refusal) {
  long double w0Squared = 0;
  if (!DesignFromRatios(DesignRatios, in, design, w0Squared, refusal)) return false;
  CircuitValues.C1 = design.C1;
  CircuitValues.C3 = design.C3;
  // With the scale set by w0, W keeps its earlier value.
  if (in.Scale != ScaleByW0) CircuitValues.W = w0Squared;
  return true;
}

bool ComputeDesign(const ModeTriple& modes, const DesignInputs& inputs, DesignValues& design,
                   Refusal& refusal) {
  long double w0Squared = 0;
  return DesignFromRatios(DesignRatiosOf(modes), inputs, design, w0Squared, refusal);
}

long double ResonantFrequency(const DesignValues& design) { return design.w0 / 2 / Pi; }

// Half a period of w0: 2.5 microseconds at 200 kHz.
long double TransferTime(const DesignValues& design) { return Pi / design.w0; }

long double VoltageGain(const DesignValues& design) { return VoltageGain(design.C1, design.C3); }

long double VoltageGain(long double C1, long double C3) { return std::sqrt(C1 / C3); }

// DesignRatios must still hold the triple that d was computed from.
TeslaCaseValues ComputeTeslaCase(const DesignValues& d) {
  const long double q6 = RatioValue(DesignRatios.teslaLc);
  return {q6 / (d.w0 * d.w0 * d.C1), q6 / (d.w0 * d.w0 * d.C3), RatioValue(DesignRatios.k123)};
}

}  // namespace circuit
