// The circuit as a SPICE netlist: plain elements, initial conditions and one transient
// analysis, so that it runs unchanged in the common simulators.
#include "circuit/netlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/filetext.h"
#include "circuit/waveforms.h"

namespace circuit {

namespace {

// A phase error in three digits, for a comment.
std::string PhaseText(long double phase) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2Le", phase);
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
  if (r != 0) elements.push_back({name, RoundTripNumber(r), false});
}

// The print step of the transient analysis: at least SamplesPerPeriod a period of the
// fastest mode, as the window samples.
long double PrintStep(const CircuitRoots* roots, long double span) {
  const long samples = roots != nullptr ? SamplesForRoots(*roots, span) : 1000;
  return span / static_cast<long double>(std::max(samples, 100L));
}

// The trapezoidal rule's phase error of a mode at rate w = |s| grows by (w·h)^3/12 a step,
// so by w·t·(w·h)^2/12 at time t, while the mode decays as exp(-|Re s|·t): the error it adds
// to a response is at most w·T·(w·h)^2/12 with T the span, or 1/(e·|Re s|) if less. The
// largest step keeps that within NetlistPhaseError for every mode, with at most
// MaxNetlistSteps steps over the span and at most the print step.
struct AnalysisSteps {
  long double Print, Max, PhaseError;
};

// w^3·T of the mode that needs the smallest step.
long double PhaseGrowth(const CircuitRoots& roots, long double span) {
  long double growth = 0;
  for (int j = 0; j < roots.Count; ++j) {
    const CircuitRoot& r = roots.Root[j];
    const long double w = std::hypot(r.Re, r.Im), decay = std::fabs(r.Re);
    const long double lasting = decay > 0 ? std::fmin(span, 1 / (std::exp(1.0L) * decay)) : span;
    growth = std::fmax(growth, w * w * w * lasting);
  }
  return growth;
}

// Without the modes (a circuit the engine refuses) the print step is a thousandth of the span.
AnalysisSteps StepsFor(const CircuitParameters& p, const GapAndStreamer& g, long double span) {
  CircuitRoots roots{};
  Refusal refusal;
  const bool found = FindCircuitRoots(p, g, roots, refusal);
  const long double print = PrintStep(found ? &roots : nullptr, span);
  const long double growth = found ? PhaseGrowth(roots, span) : 0;
  if (!(growth > 0)) return {print, print, 0};
  const long double wanted = std::sqrt(12 * NetlistPhaseError / growth);
  const long double step = std::min(print, std::max(wanted, span / MaxNetlistSteps));
  return {print, step, growth * step * step / 12};
}

// The circuit's own scales for the absolute tolerances: Vp for the voltages, the current of
// C1's energy in L1 for the currents (1 V and 1 A when Vp is 0).
std::string ToleranceOptions(const CircuitParameters& p) {
  const long double volts = p.Vp != 0 ? std::fabs(p.Vp) : 1;
  const long double amperes = p.Vp != 0 ? volts * std::sqrt(p.C1 / p.L1) : 1;
  return ".options method=trap reltol=" + RoundTripNumber(NetlistRelativeTolerance) +
         " vntol=" + RoundTripNumber(volts * NetlistRelativeTolerance) +
         " abstol=" + RoundTripNumber(amperes * NetlistRelativeTolerance);
}

// A title line holds one line of printable ASCII: simulators read it as raw bytes, so a line
// end there would start lines of the netlist, and other bytes mean nothing certain to them.
std::string TitleLine(const std::string& title) {
  if (title.empty()) return "Korvane magnifier";
  std::string line = title;
  for (char& c : line) {
    if (c < ' ' || c > '~') c = '?';
  }
  return line;
}

// The arc and the quench, not portable SPICE: how each is left out or, for the arc, written.
void AddGapComments(std::vector<std::string>& lines, const GapAndStreamer& g, bool arcSource) {
  const std::string va = RoundTripNumber(g.ArcVoltage);
  if (g.ArcVoltage > 0 && arcSource) {
    lines.push_back("* The gap's arc: BARC drops Va = " + va +
                    " V against Il1, as Va*tanh(Il1/1 mA) (an ngspice behavioural source)");
  } else if (g.ArcVoltage > 0) {
    lines.push_back("* The gap's arc of Va = " + va +
                    " V is left out: to add it, put in the primary loop, along Il1, the "
                    "behavioural source BARC a b V=" + va + "*tanh(i(VIL1)/1e-3)");
  }
  if (g.Quench == QuenchAtZero) {
    lines.push_back("* The quench at zero " + std::to_string(g.QuenchZero) +
                    " of Il1 is left out: to add it, open the primary loop there (a switch or a "
                    "behavioural source that holds Il1 at 0 from then on)");
  } else if (g.Quench == QuenchAtNotch) {
    lines.push_back(
        "* The quench at the notch (the first zero of Il1 where |Vc1| is smaller than at the "
        "zeros around it) is left out: to add it, open the primary loop there (a switch or a "
        "behavioural source that holds Il1 at 0 from then on)");
  }
}

}  // namespace

std::vector<std::string> NetlistLines(const CircuitParameters& p, long double span,
                                      const std::string& title) {
  return NetlistLines(p, LinearCircuit, span, title, false);
}

std::vector<std::string> NetlistLines(const CircuitParameters& p, const GapAndStreamer& g,
                                      long double span, const std::string& title,
                                      bool arcSource) {
  std::vector<std::string> lines;
  // The first line of a netlist is its title, whatever it holds.
  lines.push_back(TitleLine(title));
  lines.push_back("* Korvane magnifier: C1 charged to Vp = " + RoundTripNumber(p.Vp) +
                  " V at t = 0, released into L1; k12 = " + RoundTripNumber(p.k12));
  lines.push_back(
      "* Vectors: v(vc1), v(vc2), v(vc3) are Vc1, Vc2, Vc3; "
      "i(vil1), i(vil2), i(vil3) are Il1, Il2, Il3");
  // With the sense sources' currents along Il1 and Il2, a positive K gives the mutual terms a
  // plus sign; L2 runs against Il2 when k12 > 0 so that they keep the circuit's minus.
  const bool reversed = p.k12 > 0;
  if (reversed) lines.push_back("* L2 runs against Il2 so that K = |k12| couples with k12 > 0");
  const bool streamer = g.StreamerC > 0;
  if (streamer) {
    lines.push_back("* The streamer load: RS and CS in series from vc3 to ground; v(vcs) is the "
                    "voltage on CS");
  }
  AddGapComments(lines, g, arcSource);

  const Element sense1{"VIL1", "0", false}, sense2{"VIL2", "0", false}, sense3{"VIL3", "0", false};
  const Element l1{"L1", RoundTripNumber(p.L1) + " IC=0", false};
  const Element l2{"L2", RoundTripNumber(p.L2) + " IC=0", reversed};
  const Element l3{"L3", RoundTripNumber(p.L3) + " IC=0", false};

  lines.push_back("C1 vc1 0 " + RoundTripNumber(p.C1) + " IC=" + RoundTripNumber(p.Vp));
  std::vector<Element> primary;
  AddResistor(primary, "R1", p.R1);
  if (arcSource && g.ArcVoltage > 0) {
    primary.push_back({"BARC", "V=" + RoundTripNumber(g.ArcVoltage) + "*tanh(i(VIL1)/" +
                                   RoundTripNumber(ArcSignWidth) + ")",
                       false});
  }
  primary.push_back(sense1);
  primary.push_back(l1);
  AddSeries(lines, primary, "vc1", "0", "p");

  std::vector<Element> secondary{l2};
  AddResistor(secondary, "R2", p.R2);
  secondary.push_back(sense2);
  AddSeries(lines, secondary, "0", "vc2", "s");
  lines.push_back("C2 vc2 0 " + RoundTripNumber(p.C2) + " IC=0");

  std::vector<Element> resonator{sense3, l3};
  AddResistor(resonator, "R3", p.R3);
  AddSeries(lines, resonator, "vc2", "vc3", "t");
  lines.push_back("C3 vc3 0 " + RoundTripNumber(p.C3) + " IC=0");
  if (streamer) {
    lines.push_back("RS vc3 vcs " + RoundTripNumber(g.StreamerR));
    lines.push_back("CS vcs 0 " + RoundTripNumber(g.StreamerC) + " IC=0");
  }

  if (p.k12 != 0) lines.push_back("K12 L1 L2 " + RoundTripNumber(std::fabs(p.k12)));
  const AnalysisSteps steps = StepsFor(p, g, span);
  lines.push_back("* Trapezoidal steps of at most " + RoundTripNumber(steps.Max) +
                  " s: every mode's phase error within " + PhaseText(steps.PhaseError) +
                  " rad over the span");
  lines.push_back(ToleranceOptions(p));
  lines.push_back(".tran " + RoundTripNumber(steps.Print) + " " + RoundTripNumber(span) + " 0 " +
                  RoundTripNumber(steps.Max) + " uic");
  lines.push_back(".end");
  return lines;
}

}  // namespace circuit
