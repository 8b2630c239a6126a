// The "Coil" window: the geometry of the primary, the secondary, the resonator and the top load,
// one part shown at a time; "Compute" reports what a part's geometry gives, "Use" copies it into
// the circuit parameters.
#include "app/coil_window.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/coil_file.h"
#include "app/messages.h"
#include "app/parameter_window.h"
#include "app/records.h"
#include "app/words/refusal_text.h"
#include "circuit/coil.h"
#include "circuit/units.h"
#include "numtext/numtext.h"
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
    {"Form diameter   mm", "Wire diameter   mm", "Turns (0: for L3) ", "Winding length  mm", ""},
    {"Outer diameter  mm", "Tube diameter   mm", "", "", ""},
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
  c = circuit::ToroidCapacitance(d1, d2);
  return Usable(c, "capacitance", reason);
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

void CoilComputeAction(Control& /*button*/) {
  StoreShownPart();
  const CircuitParameters parameters = WindowParameters();
  switch (ShownPart) {
    case CoilPrimary: ReportPrimary(parameters); break;
    case CoilSecondary:
    case CoilResonator: ReportCoil(ShownPart, parameters); break;
    default: ReportTopLoad(); break;
  }
}

// The coupling is found with the new inductance, as the parameters will hold it.
void CoilUseAction(Control& /*button*/) {
  StoreShownPart();
  CircuitParameters parameters = WindowParameters();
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
  LogLine("Parameters from the coil: " + text);
  // The parameter window shows the new values; the Coil window, most of which it would cover,
  // stays on top for the next part.
  WriteParameters(parameters);
  toolkit::RaiseWindow(*CoilWindow);
}

}  // namespace

// The five Fields' labels and the visible shape Choice follow the part shown.
void BuildCoilWindow(Control& optionsMenu) {
  CoilWindow = NewWindow("Coil", 20, 100, 336, 150, optionsMenu);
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
  ResetCoilParts();
  GeometrySaved = SaveCoilGeometry;
  GeometryLoaded = LoadCoilGeometry;
}

}  // namespace app
