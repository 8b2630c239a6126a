// The lines of the values file, the value list, the transform files and the design table.
#include "circuit/filetext.h"

#include <array>
#include <cmath>

#include "numtext/numtext.h"

namespace circuit {

using numtext::FixedText;
using numtext::IntegerText;
using numtext::ScientificText;

std::vector<std::string> ValuesFileLines(const CircuitParameters& p) {
  std::vector<std::string> lines;
  // The lines carry no labels, so a reader knows each value only by its position: changing the
  // order here changes what the file means.
  for (long double v : {p.R1, p.L1, p.C1, p.R2, p.L2, p.C2, p.R3, p.L3, p.C3, p.k12}) {
    lines.push_back(ScientificText(v));
  }
  return lines;
}

namespace {

struct LabelledValue {
  const char* label;
  long double value;
};

std::array<LabelledValue, 12> ValueList(const CircuitBlock& v) {
  // M = k12·√(L1·L2): with L1 = 4, L2 = 9 and k12 = 0.5 it is 6 · 0.5 = 3. A negative product
  // under the root gives NaN, which ValueListIsFinite reports.
  const long double mutual = std::sqrt(v.L1 * v.L2) * v.k12;
  return {{{"c1 ", v.C1}, {"c2 ", v.C2}, {"c3 ", v.C3}, {"l1 ", v.L1}, {"l2 ", v.L2},
           {"l3 ", v.L3}, {"r1 ", v.R1}, {"r2 ", v.R2}, {"r3 ", v.R3}, {"m", mutual},
           {"vc1 ", v.Vp}, {"k12 ", v.k12}}};
}

}  // namespace

std::vector<std::string> ValueListLines(const CircuitBlock& v) {
  std::vector<std::string> lines;
  // Nothing is put between label and number, so any space there must come from the label itself.
  for (const LabelledValue& e : ValueList(v)) lines.push_back(e.label + ScientificText(e.value));
  return lines;
}

bool ValueListIsFinite(const CircuitBlock& v) {
  // Walks the same list that ValueListLines writes, so the derived mutual inductance is tested
  // too: it can overflow or be NaN though every stored value is finite.
  for (const LabelledValue& e : ValueList(v)) {
    if (!std::isfinite(e.value)) return false;
  }
  return true;
}

std::vector<std::string> TransformFileLines(const long double* coefficients, int degree,
                                            long double g, long double h) {
  std::vector<std::string> lines;
  lines.push_back(IntegerText(degree, 0));
  // The bound is inclusive, so the array must hold degree + 1 entries. Degree 2 reads three
  // coefficients and gives six lines: the degree, the coefficients, g and h.
  for (int i = 0; i <= degree; ++i) lines.push_back(ScientificText(coefficients[i]));
  lines.push_back(ScientificText(g));
  lines.push_back(ScientificText(h));
  return lines;
}

std::string DesignTableLine(const ModeTriple& modes, const DesignValues& d) {
  // Each component in the unit of the table, at a fixed width and number of decimals.
  const struct {
    const char* label;
    // Already in the column's unit when stored: an inductance of 0.025 H is held as 25 for mH.
    long double value;
    std::int16_t width, decimals;
    const char* unit;
  } columns[] = {
      {": L1=", d.L1 * MillihenriesPerHenry, 7, 5, " mH"},
      {" L2=", d.L2 * MillihenriesPerHenry, 7, 3, " mH"},
      {" L3=", d.L3 * MillihenriesPerHenry, 7, 3, " mH"},
      {" C1=", d.C1 / Picofarad, 6, 1, " pF"},
      {" C2=", d.C2 / Picofarad, 6, 1, " pF"},
      {" C3=", d.C3 / Picofarad, 6, 1, " pF"},
      {" k12=", d.k12, 5, 3, ""},
      {" time: ", TransferTime(d) / Microsecond, 7, 2, " us"},
  };
  std::string s = "Mode= " + IntegerText(modes.k, 2) + "," + IntegerText(modes.l, 2) + "," +
                  IntegerText(modes.m, 2);
  for (const auto& c : columns) {
    // Labels and units bring their own spaces and the loop adds none; k12 is a pure ratio, so its
    // unit is empty.
    s += c.label;
    s += FixedText(c.value, c.width, c.decimals);
    s += c.unit;
  }
  return s;
}

std::string VoltageGainLine(long double C1, long double C3) {
  return "Voltage gain: " + FixedText(VoltageGain(C1, C3), 7, 2);
}

std::string RoundTripNumber(long double x) { return numtext::RoundTripText(x); }

}  // namespace circuit
