// The lines of the values file, the value list, the transform files and the design table.
#include "circuit/filetext.h"

#include <cmath>

#include "toolkit/numtext.h"

namespace circuit {

using toolkit::FixedText;
using toolkit::IntegerText;
using toolkit::ScientificText;

std::vector<std::string> ValuesFileLines(const CircuitParameters& p) {
  std::vector<std::string> lines;
  for (long double v : {p.R1, p.L1, p.C1, p.R2, p.L2, p.C2, p.R3, p.L3, p.C3, p.k12}) {
    lines.push_back(ScientificText(v));
  }
  return lines;
}

std::vector<std::string> ValueListLines(const CircuitBlock& v) {
  const long double mutual = std::sqrt(v.L1 * v.L2) * v.k12;
  const struct {
    const char* label;
    long double value;
  } entries[] = {{"c1 ", v.C1}, {"c2 ", v.C2}, {"c3 ", v.C3},    {"l1 ", v.L1},
                 {"l2 ", v.L2}, {"l3 ", v.L3}, {"r1 ", v.R1},    {"r2 ", v.R2},
                 {"r3 ", v.R3}, {"m", mutual}, {"vc1 ", v.Vp},   {"k12 ", v.k12}};
  std::vector<std::string> lines;
  for (const auto& e : entries) lines.push_back(e.label + ScientificText(e.value));
  return lines;
}

std::vector<std::string> TransformFileLines(const long double* coefficients, int degree,
                                            long double g, long double h) {
  std::vector<std::string> lines;
  lines.push_back(IntegerText(degree, 0));
  for (int i = 0; i <= degree; ++i) lines.push_back(ScientificText(coefficients[i]));
  lines.push_back(ScientificText(g));
  lines.push_back(ScientificText(h));
  return lines;
}

std::string DesignTableLine(const ModeTriple& modes, const DesignValues& d) {
  std::string s;
  s.reserve(128);
  s += "Mode= ";
  s += IntegerText(modes.k, 2);
  s += ",";
  s += IntegerText(modes.l, 2);
  s += ",";
  s += IntegerText(modes.m, 2);
  s += ": L1=";
  s += FixedText(d.L1 * 1000, 7, 5);
  s += " mH";
  s += " L2=";
  s += FixedText(d.L2 * 1000, 7, 3);
  s += " mH";
  s += " L3=";
  s += FixedText(d.L3 * 1000, 7, 3);
  s += " mH";
  s += " C1=";
  s += FixedText(d.C1 / 1e-12L, 6, 1);
  s += " pF";
  s += " C2=";
  s += FixedText(d.C2 / 1e-12L, 6, 1);
  s += " pF";
  s += " C3=";
  s += FixedText(d.C3 / 1e-12L, 6, 1);
  s += " pF";
  s += " k12=";
  s += FixedText(d.k12, 5, 3);
  s += " time: ";
  s += FixedText(TransferTime(d) / 1e-06L, 7, 2);
  s += " us";
  return s;
}

std::string VoltageGainLine(long double C1, long double C3) {
  return "Voltage gain: " + FixedText(std::sqrt(C1 / C3), 7, 2);
}

}  // namespace circuit
