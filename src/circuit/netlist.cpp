// The circuit as a SPICE netlist: plain elements, initial conditions and one transient
// analysis, so that it runs unchanged in the common simulators.
#include "circuit/netlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/waveforms.h"

namespace circuit {

namespace {

// 17 significant digits: enough to give back the same double in any reader.
std::string SpiceNumber(long double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16Le", x);
  return text;
}

// One two-terminal element of a loop, passed along the loop's current unless reversed.
struct Element {
  std::string Name, Value;
  bool Reversed;
};

// A loop's elements in series from one node to another, the inner nodes named prefix1,
// prefix2 and so on. A resistance of 0 is left out (its two nodes joined) by the caller,
// since classic SPICE refuses R = 0.
void AddSeries(std::vector<std::string>& lines, const std::vector<Element>& elements,
               const std::string& from, const std::string& to, const std::string& prefix) {
  std::string node = from;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::string next = i + 1 == elements.size() ? to : prefix + std::to_string(i + 1);
    const Element& e = elements[i];
    lines.push_back(e.Name + " " + (e.Reversed ? next + " " + node : node + " " + next) + " " +
                    e.Value);
    node = next;
  }
}

void AddResistor(std::vector<Element>& elements, const char* name, long double r) {
  if (r != 0) elements.push_back({name, SpiceNumber(r), false});
}

// The step of the transient analysis: at least SamplesPerPeriod a period of the fastest mode.
long double AnalysisStep(const CircuitParameters& p, long double span) {
  long samples = 0;
  std::string reason;
  if (!SamplesForSpan(p, span, samples, reason)) samples = 1000;
  return span / static_cast<long double>(std::max(samples, 100L));
}

}  // namespace

std::vector<std::string> NetlistLines(const CircuitParameters& p, long double span,
                                      const std::string& title) {
  std::vector<std::string> lines;
  // The first line of a netlist is its title, whatever it holds.
  lines.push_back(title.empty() ? "Korvane magnifier" : title);
  lines.push_back("* Korvane magnifier: C1 charged to Vp = " + SpiceNumber(p.Vp) +
                  " V at t = 0, released into L1; k12 = " + SpiceNumber(p.k12));
  lines.push_back(
      "* Vectors: v(vc1), v(vc2), v(vc3) are Vc1, Vc2, Vc3; "
      "i(vil1), i(vil2), i(vil3) are Il1, Il2, Il3");
  // With the sense sources' currents along Il1 and Il2, a positive K gives the mutual terms a
  // plus sign; L2 runs against Il2 when k12 > 0 so that they keep the circuit's minus.
  const bool reversed = p.k12 > 0;
  if (reversed) lines.push_back("* L2 runs against Il2 so that K = |k12| couples with k12 > 0");

  const Element sense1{"VIL1", "0", false}, sense2{"VIL2", "0", false}, sense3{"VIL3", "0", false};
  const Element l1{"L1", SpiceNumber(p.L1) + " IC=0", false};
  const Element l2{"L2", SpiceNumber(p.L2) + " IC=0", reversed};
  const Element l3{"L3", SpiceNumber(p.L3) + " IC=0", false};

  lines.push_back("C1 vc1 0 " + SpiceNumber(p.C1) + " IC=" + SpiceNumber(p.Vp));
  std::vector<Element> primary;
  AddResistor(primary, "R1", p.R1);
  primary.push_back(sense1);
  primary.push_back(l1);
  AddSeries(lines, primary, "vc1", "0", "p");

  std::vector<Element> secondary{l2};
  AddResistor(secondary, "R2", p.R2);
  secondary.push_back(sense2);
  AddSeries(lines, secondary, "0", "vc2", "s");
  lines.push_back("C2 vc2 0 " + SpiceNumber(p.C2) + " IC=0");

  std::vector<Element> resonator{sense3, l3};
  AddResistor(resonator, "R3", p.R3);
  AddSeries(lines, resonator, "vc2", "vc3", "t");
  lines.push_back("C3 vc3 0 " + SpiceNumber(p.C3) + " IC=0");

  if (p.k12 != 0) lines.push_back("K12 L1 L2 " + SpiceNumber(std::fabs(p.k12)));
  const long double step = AnalysisStep(p, span);
  lines.push_back(".tran " + SpiceNumber(step) + " " + SpiceNumber(span) + " 0 " +
                  SpiceNumber(step) + " uic");
  lines.push_back(".end");
  return lines;
}

}  // namespace circuit
