// The "Coil" window: the geometry of the primary, the secondary, the resonator and the top load,
// one part shown at a time; "Compute" reports what a part's geometry gives, "Use" copies it into
// the circuit parameters. The resonator is computed as a distributed winding with its top load
// over the floor, in the busy loop.
#include "app/coil_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/coil_file.h"
#include "app/messages.h"
#include "app/parameter_window.h"
#include "app/records.h"
#include "app/words/refusal_text.h"
#include "circuit/capacitance.h"
#include "circuit/coil.h"
#include "circuit/units.h"
#include "circuit/waveforms.h"
#include "circuit/winding.h"
#include "circuit/wire.h"
#include "numtext/numtext.h"
#include "toolkit/busy.h"
#include "toolkit/draw.h"
#include "toolkit/windows.h"

namespace app {

Control* CoilWindow;
Control* CoilPartChoice;
Control* CoilSizeField;
Control* CoilWireField;
Control* CoilTurnsField;
Control* CoilLengthField;
Control* CoilHeightField;
Control* CoilPrimaryShapeChoice;
Control* CoilTopLoadShapeChoice;
Control* CoilComputeButton;
Control* CoilUseButton;
Control* CoilUnitChoice;
Control* CoilGaugeField;
Control* CoilFrequencyField;
Control* CoilDistributedLines[4];

namespace {

using numtext::NumberText;
using circuit::CircuitParameters;

// A part's values, lengths in millimetres whatever unit the Fields show them in.
using CoilPartValues = CoilPartGeometry;

constexpr std::int16_t Flat = 1, Helical = 2;
constexpr std::int16_t Sphere = 1, Toroid = 2;

// Start geometries: an 8-turn flat primary, and coils whose turns (0) are found for the
// parameter window's L2 and L3.
constexpr CoilPartValues StartValues[5] = {
    {},
    {240, 6, 8, 12, 0, Flat},
    {160, 1, 0, 0, 0, 0},
    {110, 0.4L, 0, 0, 0, 0},
    {610, 152, 0, 0, 0, Toroid},
};

CoilPartValues CoilParts[5];
std::int16_t ShownPart = CoilPrimary;
std::int16_t ShownUnits = CoilMillimetres;

// The labels of the five Fields by part; an empty label hides the Field.
constexpr const char* Labels[5][5] = {
    {},
    {"Inner diameter  mm", "Wire diameter   mm", "Turns             ", "Turn spacing    mm",
     "Height          mm"},
    {"Form diameter   mm", "Wire diameter   mm", "Turns (0: for L2) ", "Winding length  mm", ""},
    {"Form diameter   mm", "Wire diameter   mm", "Turns (0: for L3) ", "Winding length  mm",
     "Base height     mm"},
    {"Outer diameter  mm", "Tube diameter   mm", "", "", "Top height      mm"},
};
constexpr int TurnsSlot = 2;
// The gauge fills the wire diameter of the parts wound of wire.
constexpr int WireSlot = 1;

// Millimetres per unit shown of the slot's Field: the turns have no unit.
long double SlotScale(int i) {
  if (i == TurnsSlot) return 1;
  return ShownUnits == CoilInches ? MillimetresPerInch : 1;
}

// The label with the unit shown: "mm" or "in" at its end.
std::string UnitLabel(const char* label) {
  std::string text = label;
  const std::size_t n = text.size();
  if (ShownUnits == CoilInches && n >= 2 && text.compare(n - 2, 2, "mm") == 0) {
    text.replace(n - 2, 2, "in");
  }
  return text;
}

Control* const* const PartFields[5] = {&CoilSizeField, &CoilWireField, &CoilTurnsField,
                                       &CoilLengthField, &CoilHeightField};

long double* Slot(CoilPartValues& v, int i) {
  long double* slots[5] = {&v.size, &v.wire, &v.turns, &v.length, &v.height};
  return slots[i];
}

// A control the shown part does not use is hidden: it is neither drawn nor pressed, while its
// Field or Choice part keeps its values.
void Show(Control& c, const std::string& label) {
  c.Hidden = label.empty() ? 1 : 0;
  c.Text = label;
}

Control* ShapeChoice(std::int16_t part) {
  if (part == CoilPrimary) return CoilPrimaryShapeChoice;
  if (part == CoilTopLoad) return CoilTopLoadShapeChoice;
  return nullptr;
}

void StoreShownPart() {
  CoilPartValues& v = CoilParts[ShownPart];
  for (int i = 0; i < 5; ++i) {
    if ((*PartFields[i])->Hidden == 0) {
      *Slot(v, i) = (*PartFields[i])->Fld.RealValue * SlotScale(i);
    }
  }
  if (Control* shape = ShapeChoice(ShownPart)) v.shape = shape->List.Selection;
}

void ShowPart(std::int16_t part) {
  ShownPart = part;
  CoilPartChoice->List.Selection = part;
  CoilPartValues& v = CoilParts[part];
  for (int i = 0; i < 5; ++i) {
    Show(**PartFields[i], UnitLabel(Labels[part][i]));
    (*PartFields[i])->Fld.RealValue = *Slot(v, i) / SlotScale(i);
  }
  Show(*CoilGaugeField, part == CoilTopLoad ? "" : "AWG");
  CoilGaugeField->Fld.ValueText.clear();
  CoilUnitChoice->List.Selection = ShownUnits;
  Show(*CoilPrimaryShapeChoice, part == CoilPrimary ? "Shape" : "");
  Show(*CoilTopLoadShapeChoice, part == CoilTopLoad ? "Shape" : "");
  if (Control* shape = ShapeChoice(part)) shape->List.Selection = v.shape;
}

using circuit::MillihenriesPerHenry;
using circuit::MillimetresPerMetre;
using circuit::Picofarad;

std::string T(long double x) { return NumberText(x); }
std::string Mm(long double metres) { return T(metres * MillimetresPerMetre); }
std::string MilliHenries(long double henries) { return T(henries * MillihenriesPerHenry); }
std::string PicoFarads(long double farads) { return T(farads / Picofarad); }

circuit::Primary PrimaryGeometry() {
  const CoilPartValues& v = CoilParts[CoilPrimary];
  return {v.shape == Helical ? circuit::HelicalPrimary : circuit::FlatSpiral,
          v.size / MillimetresPerMetre,
          v.wire / MillimetresPerMetre,
          v.turns,
          v.length / MillimetresPerMetre,
          v.height / MillimetresPerMetre};
}

// The secondary or the resonator as wound. With turns 0 they are the turns that give the
// parameters' L2 or L3, and foundFor names that inductance.
bool WoundCoil(std::int16_t part, const CircuitParameters& parameters, circuit::HelicalCoil& coil,
               std::string& foundFor, std::string& reason) {
  circuit::Refusal refusal;
  const CoilPartValues& v = CoilParts[part];
  coil = {v.size / MillimetresPerMetre, v.wire / MillimetresPerMetre, v.turns,
          v.length / MillimetresPerMetre};
  foundFor.clear();
  if (v.turns == 0) {
    const bool secondary = part == CoilSecondary;
    const long double wanted = secondary ? parameters.L2 : parameters.L3;
    if (!Worded(circuit::TurnsForInductance(coil, wanted, coil.turns, refusal), refusal, reason)) {
      return false;
    }
    foundFor = std::string("(found for ") + (secondary ? "L2=" : "L3=") + MilliHenries(wanted) +
               " mH)";
  }
  return Worded(circuit::CheckHelicalCoil(coil, refusal), refusal, reason);
}

// The frequency of the wires' AC resistance and the turns' inductance: the Field's, or with 0
// there the parameters' lowest mode, or 0 (the resonator's own first frequency) without one.
long double OperatingFrequency(const CircuitParameters& parameters) {
  const long double typed = CoilFrequencyField->Fld.RealValue;
  if (std::isfinite(typed) && typed > 0) return typed;
  circuit::CircuitModes modes{};
  circuit::Refusal refusal;
  if (!circuit::ComputeCircuitModes(parameters, modes, refusal)) return 0;
  long double lowest = 0;
  for (int i = 0; i < modes.Count; ++i) {
    const long double f = modes.Mode[i].Frequency;
    if (f > 0 && (lowest == 0 || f < lowest)) lowest = f;
  }
  return lowest;
}

std::string Ohms(long double ohms) { return T(ohms) + " Ohm"; }
std::string KiloHertz(long double hertz) { return T(hertz / 1000) + " kHz"; }

// k12 of the primary and the secondary as described, when both are and they can sit coaxially.
bool Coupling(const CircuitParameters& parameters, long double& k12, std::string& reason) {
  circuit::HelicalCoil secondary{};
  std::string foundFor;
  if (!WoundCoil(CoilSecondary, parameters, secondary, foundFor, reason)) {
    reason = "k12 needs the secondary: " + reason;
    return false;
  }
  const circuit::Primary primary = PrimaryGeometry();
  circuit::Refusal refusal;
  if (!circuit::CheckCoupling(primary, secondary, refusal)) {
    reason = "k12 needs the primary and the secondary: " + RefusalText(refusal);
    return false;
  }
  k12 = circuit::CouplingCoefficient(primary, secondary);
  if (std::isfinite(k12)) return true;
  reason = "k12 needs the primary and the secondary: the geometry gives no finite k12";
  return false;
}

void ReportHeightForK12(const CircuitParameters& parameters) {
  circuit::HelicalCoil secondary{};
  std::string foundFor, reason;
  WoundCoil(CoilSecondary, parameters, secondary, foundFor, reason);
  // The sign of k12 is the winding sense, which the geometry leaves open.
  const long double wanted = std::fabs(parameters.k12);
  if (!(wanted > 0 && wanted < 1)) return;
  circuit::Refusal refusal;
  if (!circuit::CheckHeightSearch(PrimaryGeometry(), secondary, refusal)) {
    LogLine(RefusalText(refusal) + ".");
    return;
  }
  const circuit::HeightSearch found =
      circuit::FindHeightForCoupling(PrimaryGeometry(), secondary, wanted);
  if (!found.heights.empty()) {
    LogLine("k12=" + T(wanted) + " at height " + Mm(found.heights.front()) + " mm");
  } else {
    LogLine("k12=" + T(wanted) + " is reached at no height;");
    LogLine("the largest is k12=" + T(found.best) + ",");
    LogLine("at height " + Mm(found.bestHeight) + " mm");
  }
}

void ReportPrimary(const CircuitParameters& parameters) {
  const circuit::Primary primary = PrimaryGeometry();
  std::string reason;
  LogLine(primary.shape == circuit::FlatSpiral ? "\n\rCoil: primary, flat spiral"
                                               : "\n\rCoil: primary, helix");
  circuit::Refusal refusal;
  if (!circuit::CheckPrimary(primary, refusal)) {
    LogLine(RefusalText(refusal) + ".");
    return;
  }
  LogLine("Turns=" + T(primary.turns));
  LogLine("L1=" + MilliHenries(circuit::PrimaryInductance(primary)) + " mH");
  long double k12 = 0;
  if (!Coupling(parameters, k12, reason)) {
    LogLine(reason + ".");
    return;
  }
  LogLine("k12=" + T(k12) + " at height " + Mm(primary.height) + " mm");
  ReportHeightForK12(parameters);
}

void ReportCoil(std::int16_t part, const CircuitParameters& parameters) {
  const bool secondary = part == CoilSecondary;
  circuit::HelicalCoil coil{};
  std::string foundFor, reason;
  const bool wound = WoundCoil(part, parameters, coil, foundFor, reason);
  LogLine(secondary ? "\n\rCoil: secondary" : "\n\rCoil: resonator");
  if (!wound) {
    LogLine(reason + ".");
    return;
  }
  LogLine("Turns=" + T(coil.turns));
  if (!foundFor.empty()) LogLine(foundFor);
  LogLine("Winding length=" + Mm(circuit::WindingLength(coil)) + " mm");
  LogLine((secondary ? "L2=" : "L3=") + MilliHenries(circuit::HelicalInductance(coil)) + " mH");
  long double c = 0;
  circuit::Refusal refusal;
  if (circuit::MedhurstCapacitance(coil, c, refusal)) {
    LogLine("Self-capacitance=" + PicoFarads(c) + " pF");
  } else {
    LogLine("No self-capacitance: " + RefusalText(refusal) + ".");
  }
  if (!secondary) return;
  long double k12 = 0;
  if (Coupling(parameters, k12, reason)) {
    LogLine("k12=" + T(k12) + " at height " + Mm(PrimaryGeometry().height) + " mm");
  } else {
    LogLine(reason + ".");
  }
}

// False, with the reason, for a value the circuit cannot take: the parameters hold finite,
// positive inductances and capacitances.
bool Usable(long double value, const char* what, std::string& reason) {
  if (std::isfinite(value) && value > 0) return true;
  reason = std::string("The geometry gives no finite ") + what + " above 0";
  return false;
}

bool TopLoadCapacitance(long double& c, std::string& reason) {
  const CoilPartValues& v = CoilParts[CoilTopLoad];
  const long double d1 = v.size / MillimetresPerMetre;
  const long double d2 = v.wire / MillimetresPerMetre;
  circuit::Refusal refusal;
  if (v.shape == Sphere) {
    if (!Worded(circuit::CheckSphere(d1, refusal), refusal, reason)) return false;
    c = circuit::SphereCapacitance(d1);
    return Usable(c, "capacitance", reason);
  }
  if (!Worded(circuit::CheckToroid(d1, d2, refusal), refusal, reason)) return false;
  c = circuit::FreeToroidCapacitance(d1, d2);
  return Usable(c, "capacitance", reason);
}

// The resonator standing its base height over the floor with the top load part's geometry on
// it, its centre the top load's height above the winding's top (0: resting on it).
bool ResonatorGeometry(const CircuitParameters& parameters, circuit::Resonator& resonator,
                       std::string& foundFor, std::string& reason) {
  if (!WoundCoil(CoilResonator, parameters, resonator.coil, foundFor, reason)) return false;
  resonator.base = CoilParts[CoilResonator].height / MillimetresPerMetre;
  const CoilPartValues& t = CoilParts[CoilTopLoad];
  const bool sphere = t.shape == Sphere;
  const long double resting = (sphere ? t.size : t.wire) / 2;
  resonator.top = {sphere ? circuit::SphereTopLoad : circuit::ToroidTopLoad,
                   t.size / MillimetresPerMetre, sphere ? 0 : t.wire / MillimetresPerMetre,
                   (t.height > 0 ? t.height : resting) / MillimetresPerMetre};
  resonator.frequency = OperatingFrequency(parameters);
  circuit::Refusal refusal;
  return Worded(circuit::CheckResonator(resonator, refusal), refusal, reason);
}

// Each capacitance solve is SolveSteps steps of the busy loop, its bar under the result block,
// counted at the solve's stop points from the share of it done; Esc or a press on "Compute" or
// "Use" stops it within one of them.
toolkit::BusyLoop Busy;
// A top load settles in some three solves of up to eight meshes each; the search over the
// sections of a bare coil takes more, and the bar then waits one step short of full.
constexpr std::int64_t BusySolves = 24;
constexpr std::int64_t SolveSteps = 16;
std::int64_t SolvesBegun = 0;

bool CoilBusyStep(std::size_t /*panels*/, long double share) {
  if (share == 0) ++SolvesBegun;
  const std::int64_t reached =
      (SolvesBegun - 1) * SolveSteps + static_cast<std::int64_t>(share * SolveSteps);
  if (reached + 1 >= Busy.Total) Busy.Total = reached + 2;
  // BusyStep counts one: the steps the share has passed are done, and a stop point that passes
  // none still looks at the input when its time has come.
  Busy.Done = std::max(Busy.Done, reached) - 1;
  return toolkit::BusyStep(Busy);
}

// False, with the log line written, when the busy loop stopped it.
bool RunResonator(const circuit::Resonator& resonator, Control& button,
                  circuit::ResonatorModes& modes) {
  Busy = toolkit::BusyLoop{};
  Busy.Window = CoilWindow;
  Busy.StopButton = &button;
  Busy.BarX = 0;
  Busy.BarY = 172;
  Busy.BarWidth = 316;
  Busy.BarHeight = 8;
  Busy.Total = BusySolves * SolveSteps;
  Busy.StepsPerLook = 1;
  SolvesBegun = 0;
  toolkit::StartBusy(Busy);
  const bool done = circuit::ResonatorNaturalModes(resonator, modes, CoilBusyStep);
  toolkit::EndBusy(Busy);
  if (!done) LogLine("Distributed winding stopped.");
  toolkit::FinishBusy(Busy);
  return done;
}

// The block shows few digits, within the window's width; the log keeps every one.
std::string Short(long double x, std::int16_t decimals) {
  return numtext::FixedText(x, 1, decimals);
}

void ShowDistributed(const circuit::ResonatorModes& m, long double r3) {
  const std::string lines[4] = {
      "Distributed: " + std::to_string(m.sections) + " sections",
      "f1 " + Short(m.bare[0] / 1000, 2) + " bare, " + Short(m.loaded[0] / 1000, 2) +
          " loaded kHz",
      "L3 " + Short(m.l3Effective * MillihenriesPerHenry, 3) + " mH, C3 " +
          Short(m.c3Effective / Picofarad, 3) + " pF",
      "R3 " + Short(r3, 2) + " Ohm, breakout " + Short(m.breakoutVoltage / 1000, 0) + " kV"};
  for (int i = 0; i < 4; ++i) {
    CoilDistributedLines[i]->Text = lines[i];
    CoilDistributedLines[i]->Hidden = 0;
  }
  toolkit::DrawControl(*CoilWindow);
}

// Lumped (Nagaoka and Rosa, Medhurst, the top load in free space) against distributed, in the log.
void ReportDistributed(const circuit::Resonator& resonator, const circuit::ResonatorModes& m,
                       long double r3) {
  const long double l = circuit::HelicalInductance(resonator.coil);
  long double medhurst = 0, free = 0;
  circuit::Refusal refusal;
  std::string reason;
  const bool lumped = circuit::MedhurstCapacitance(resonator.coil, medhurst, refusal) &&
                      TopLoadCapacitance(free, reason);
  auto lc = [&](long double c) { return 1 / (2 * circuit::Pi * std::sqrt(l * c)); };
  LogLine("Distributed: " + std::to_string(m.sections) + " sections, " +
          std::to_string(m.panels) + " panels");
  if (lumped) {
    LogLine("f1 bare=" + KiloHertz(m.bare[0]) + " (lumped " + KiloHertz(lc(medhurst)) + ")");
    LogLine("f1 loaded=" + KiloHertz(m.loaded[0]) + " (lumped " + KiloHertz(lc(medhurst + free)) +
            ")");
  } else {
    LogLine("f1 bare=" + KiloHertz(m.bare[0]) + ", loaded=" + KiloHertz(m.loaded[0]));
  }
  LogLine("f2, f3 loaded=" + KiloHertz(m.loaded[1]) + ", " + KiloHertz(m.loaded[2]));
  const long double w = 2 * circuit::Pi * m.bare[0];
  LogLine("Self-capacitance distributed=" + PicoFarads(1 / (w * w * l)) + " pF");
  LogLine("C3 over the floor=" + PicoFarads(m.topOverFloor) + " pF alone");
  LogLine("L3 effective=" + MilliHenries(m.l3Effective) + " mH, C3 effective=" +
          PicoFarads(m.c3Effective) + " pF");
  LogLine("R3=" + Ohms(r3) + " at " + KiloHertz(m.frequency));
  LogLine("Breakout at " + T(m.breakoutVoltage / 1000) + " kV peak");
  LogLine("(no capacitance to the primary and the secondary)");
  if (!m.converged) {
    LogLine("Doubling to " + std::to_string(m.sections) + " sections changed f1 by " +
            T(m.change));
  }
  if (!m.capacitancesConverged) LogLine("The capacitances stopped short of their tolerance.");
}

// The resonator's distributed values, shown and logged; false with nothing computed.
bool ComputeResonator(const CircuitParameters& parameters, Control& button,
                      circuit::Resonator& resonator, circuit::ResonatorModes& modes,
                      long double& r3) {
  std::string foundFor, reason;
  if (!ResonatorGeometry(parameters, resonator, foundFor, reason)) {
    LogLine("No distributed winding: " + reason + ".");
    return false;
  }
  if (!RunResonator(resonator, button, modes)) return false;
  r3 = circuit::CoilAcResistance(resonator.coil, modes.frequency);
  TopLoadBreakout = modes.breakoutVoltage;
  ShowDistributed(modes, r3);
  return true;
}

void ReportTopLoad() {
  const CoilPartValues& v = CoilParts[CoilTopLoad];
  LogLine(v.shape == Sphere ? "\n\rCoil: top load, sphere" : "\n\rCoil: top load, toroid");
  long double c = 0;
  std::string reason;
  if (TopLoadCapacitance(c, reason)) {
    LogLine("C3=" + PicoFarads(c) + " pF");
  } else {
    LogLine(reason + ".");
  }
}

// The inductance (or for the top load the capacitance) of the shown part, with the parameter it
// goes into.
bool PartValue(const CircuitParameters& parameters, long double CircuitParameters::*& field,
               long double& value, std::string& text, std::string& reason) {
  circuit::HelicalCoil coil{};
  std::string foundFor;
  switch (ShownPart) {
    case CoilPrimary: {
      const circuit::Primary primary = PrimaryGeometry();
      circuit::Refusal refusal;
      if (!Worded(circuit::CheckPrimary(primary, refusal), refusal, reason)) return false;
      field = &CircuitParameters::L1;
      value = circuit::PrimaryInductance(primary);
      text = "L1=" + MilliHenries(value) + " mH";
      return Usable(value, "inductance", reason);
    }
    case CoilSecondary:
    case CoilResonator: {
      if (!WoundCoil(ShownPart, parameters, coil, foundFor, reason)) return false;
      const bool secondary = ShownPart == CoilSecondary;
      field = secondary ? &CircuitParameters::L2 : &CircuitParameters::L3;
      value = circuit::HelicalInductance(coil);
      text = (secondary ? "L2=" : "L3=") + MilliHenries(value) + " mH";
      return Usable(value, "inductance", reason);
    }
    default:
      if (!TopLoadCapacitance(value, reason)) return false;
      field = &CircuitParameters::C3;
      text = "C3=" + PicoFarads(value) + " pF";
      return true;
  }
}

// Every part's start geometry, the primary's shown in millimetres.
void ResetCoilParts() {
  for (int part = CoilPrimary; part <= CoilTopLoad; ++part) CoilParts[part] = StartValues[part];
  ShownUnits = CoilMillimetres;
  TopLoadBreakout = 0;
  ShowPart(CoilPrimary);
}

void CoilUnitChosen(Control& choice) {
  const std::int16_t units = choice.List.Selection;
  if (units == ShownUnits || (units != CoilMillimetres && units != CoilInches)) return;
  StoreShownPart();
  ShownUnits = units;
  ShowPart(ShownPart);
  toolkit::DrawControl(*CoilWindow);
}

// A gauge typed beside the wire diameter fills it; the Field keeps the gauge as typed.
void CoilGaugeEntered(Control& field) {
  const std::string gauge = field.Fld.ValueText;
  if (gauge.empty()) return;
  long double millimetres = 0;
  if (!GaugeDiameter(gauge, millimetres)) {
    LogLine("AWG " + gauge + " is no gauge from 0000 to 40.");
    return;
  }
  StoreShownPart();
  CoilParts[ShownPart].wire = millimetres;
  ShowPart(ShownPart);
  field.Fld.ValueText = gauge;
  LogLine("AWG " + gauge + ": wire diameter " + T(millimetres) + " mm");
  toolkit::DrawControl(*CoilWindow);
}

CoilGeometry WindowGeometry() {
  StoreShownPart();
  CoilGeometry geometry{};
  for (int part = CoilPrimary; part <= CoilTopLoad; ++part) geometry.Parts[part] = CoilParts[part];
  geometry.Units = ShownUnits;
  return geometry;
}

void SaveCoilGeometry(const std::string& title) {
  const std::string name = title + ".coil";
  std::string message;
  if (!WriteCoilFile(name, WindowGeometry(), message)) {
    LogLine(message);
    return;
  }
  LogLine("Coil geometry saved in file " + name);
}

// A missing or unreadable file leaves the window as it is; a bad line leaves its value.
void LoadCoilGeometry(const std::string& title) {
  const std::string name = title + ".coil";
  CoilGeometry geometry = WindowGeometry();
  std::vector<std::string> bad;
  std::string message;
  if (!ReadCoilFile(name, geometry, bad, message)) {
    LogLine(message + "; the coil geometry is unchanged");
    return;
  }
  for (const std::string& line : bad) LogLine(line);
  for (int part = CoilPrimary; part <= CoilTopLoad; ++part) CoilParts[part] = geometry.Parts[part];
  ShownUnits = geometry.Units;
  ShowPart(ShownPart);
  LogLine("Coil geometry read from file " + name);
}

void CoilPartChosen(Control& choice) {
  const std::int16_t part = choice.List.Selection;
  if (part == ShownPart || part < CoilPrimary || part > CoilTopLoad) return;
  // The Choice already shows the new part: the Fields still hold the old one's values.
  StoreShownPart();
  ShowPart(part);
  toolkit::DrawControl(*CoilWindow);
}

void CoilComputeAction(Control& button) {
  StoreShownPart();
  const CircuitParameters parameters = WindowParameters();
  switch (ShownPart) {
    case CoilPrimary: ReportPrimary(parameters); break;
    case CoilSecondary: ReportCoil(ShownPart, parameters); break;
    case CoilResonator: {
      ReportCoil(ShownPart, parameters);
      circuit::Resonator resonator;
      circuit::ResonatorModes modes;
      long double r3 = 0;
      if (ComputeResonator(parameters, button, resonator, modes, r3)) {
        ReportDistributed(resonator, modes, r3);
      }
      break;
    }
    default: ReportTopLoad(); break;
  }
}

// The resonator as the circuit takes it: the lumped pair of its first mode, and its wire.
void UseResonator(CircuitParameters& parameters, Control& button) {
  circuit::Resonator resonator;
  circuit::ResonatorModes modes;
  long double r3 = 0;
  if (!ComputeResonator(parameters, button, resonator, modes, r3)) return;
  std::string reason;
  if (!Usable(modes.l3Effective, "inductance", reason) ||
      !Usable(modes.c3Effective, "capacitance", reason)) {
    LogLine("Nothing used: " + reason + ".");
    return;
  }
  parameters.L3 = modes.l3Effective;
  parameters.C3 = modes.c3Effective;
  parameters.R3 = r3;
  LogLine("Parameters from the coil: L3=" + MilliHenries(parameters.L3) + " mH, C3=" +
          PicoFarads(parameters.C3) + " pF, R3=" + Ohms(r3) + " (distributed)");
  WriteParameters(parameters);
  toolkit::RaiseWindow(*CoilWindow);
}

// The coupling is found with the new inductance, as the parameters will hold it.
void CoilUseAction(Control& button) {
  StoreShownPart();
  CircuitParameters parameters = WindowParameters();
  if (ShownPart == CoilResonator) {
    UseResonator(parameters, button);
    return;
  }
  long double CircuitParameters::*field = nullptr;
  long double value = 0;
  std::string text, reason;
  if (!PartValue(parameters, field, value, text, reason)) {
    LogLine("Nothing used: " + reason + ".");
    return;
  }
  parameters.*field = value;
  long double k12 = 0;
  if ((ShownPart == CoilPrimary || ShownPart == CoilSecondary) &&
      Coupling(parameters, k12, reason)) {
    // The winding sense, and so the sign, stays the designer's.
    parameters.k12 = std::copysign(k12, parameters.k12);
    text += ", k12=" + T(parameters.k12);
  }
  // The secondary's wire at the frequency; R1 is mostly the spark gap's and stays as it is.
  circuit::HelicalCoil coil{};
  std::string foundFor;
  if (ShownPart == CoilSecondary && WoundCoil(CoilSecondary, parameters, coil, foundFor, reason)) {
    const long double f = OperatingFrequency(parameters);
    if (f > 0) {
      parameters.R2 = circuit::CoilAcResistance(coil, f);
      text += ", R2=" + Ohms(parameters.R2);
    }
  }
  LogLine("Parameters from the coil: " + text);
  // The parameter window shows the new values; the Coil window, most of which it would cover,
  // stays on top for the next part.
  WriteParameters(parameters);
  toolkit::RaiseWindow(*CoilWindow);
}

}  // namespace

// The five Fields' labels and the visible shape Choice follow the part shown.
void BuildCoilWindow(Control& optionsMenu) {
  CoilWindow = NewWindow("Coil", 20, 100, 336, 222, optionsMenu);
  CoilPartChoice =
      NewOneOfChoice("Part", 0, 0, {"primary", "secondary", "resonator", "top load"}, 1);
  CoilPartChoice->Action = CoilPartChosen;
  CoilSizeField = NewRealField("Inner diameter  mm", 15, 20, 0.0L);
  CoilWireField = NewRealField("Wire diameter   mm", 30, 10, 0.0L);
  CoilTurnsField = NewRealField("Turns             ", 45, 20, 0.0L);
  CoilLengthField = NewRealField("Turn spacing    mm", 60, 20, 0.0L);
  CoilHeightField = NewRealField("Height          mm", 75, 20, 0.0L);
  CoilPrimaryShapeChoice = NewOneOfChoice("Shape", 0, 90, {"flat", "helical"}, 1);
  CoilTopLoadShapeChoice = NewOneOfChoice("Shape", 0, 90, {"sphere", "toroid"}, 2);
  CoilComputeButton = NewButton("Compute", 0, 105, CoilComputeAction);
  CoilUseButton = NewButton("Use", 72, 105, CoilUseAction);
  CoilUnitChoice = NewOneOfChoice("Units", 184, 90, {"mm", "in"}, 1);
  CoilUnitChoice->Action = CoilUnitChosen;
  CoilGaugeField = NewField("AWG", 248, 30, toolkit::TextField);
  CoilGaugeField->Fld.DisplayWidth = 4;
  CoilGaugeField->Action = CoilGaugeEntered;
  CoilFrequencyField = NewField("f  Hz", 184, 105, toolkit::RealField);
  CoilFrequencyField->Fld.DisplayWidth = 12;
  for (int i = 0; i < 4; ++i) {
    CoilDistributedLines[i] = toolkit::CreateControl(toolkit::Label);
    CoilDistributedLines[i]->X = 0;
    CoilDistributedLines[i]->Y = static_cast<std::int16_t>(122 + 12 * i);
    CoilDistributedLines[i]->Hidden = i > 0 ? 1 : 0;  // until a resonator is computed
  }
  CoilDistributedLines[0]->Text = "Distributed";
  ResetCoilParts();
  GeometrySaved = SaveCoilGeometry;
  GeometryLoaded = LoadCoilGeometry;
}


}  // namespace app
