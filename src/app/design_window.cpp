// The "Optimum design" window: its records, the optimum design in the message log ("Design")
// and its copy into the circuit parameters ("Update").
#include "app/design_window.h"

#include <string>

#include "app/messages.h"
#include "app/parameter_window.h"
#include "app/records.h"
#include "app/words/refusal_text.h"
#include "circuit/design.h"
#include "circuit/units.h"
#include "numtext/numtext.h"

namespace app {

// Turns three mode numbers and a few scale inputs into a transformer design, logs it and, on
// request, copies it into the parameter window. BuildDesignWindow sets the control pointers below,
// so it must run before DesignAction or ReadDesignInputs dereferences them. DesignAction checks
// the modes, computes the ratios, logs the equations, computes the component values and logs
// those. The writers of equations take their figures from the shared circuit::DesignRatios, so the
// ratios must already belong to the modes being reported.
Control* DesignWindow;
Control* KField;
Control* LField;
Control* MField;
Control* W0Field;
Control* DesignC1Field;
Control* DesignC3Field;
Control* DesignL3Field;
Control* DesignButton;
Control* TeslaCaseChoice;
Control* FrequencyUnitChoice;
Control* UpdateChoice;
Control* LossyChoice;
Control* UseChoice;

namespace {

using circuit::DesignRatio;
using circuit::DesignRatios;
using numtext::NumberText;

std::string T(long double x) { return NumberText(x); }

// Shows the fraction as well as its value: numerator 3 and denominator 4 give "3/4=" followed by
// what RatioValue returns.
std::string RatioText(const DesignRatio& ratio) {
  return T(ratio.numerator) + "/" + T(ratio.denominator) + "=" + T(circuit::RatioValue(ratio));
}

// The design is in henries and farads; these two convert for the log alone, so 0.05 H is shown as
// 50 mH.
std::string MilliHenries(long double henries) { return T(henries * circuit::MillihenriesPerHenry); }
std::string PicoFarads(long double farads) { return T(farads / circuit::Picofarad); }

// The modes serve only for the heading here; passing other modes would not change the ratios below
// it.
void WriteDesignEquations(const circuit::ModeTriple& modes) {
  LogLine("\n\rMagnifier: Mode " + T(modes.k) + "," + T(modes.l) + "," + T(modes.m));
  LogLine("Design equations:");
  LogLine("w0^2*L1*C1=" + RatioText(DesignRatios.l1c1));
  LogLine("w0^2*L2*C2=" + RatioText(DesignRatios.l2c2));
  LogLine("w0^2*L3*C3=" + RatioText(DesignRatios.l3c3));
  LogLine("K12^2=     " + RatioText(DesignRatios.k12Squared));
  LogLine("L2/L3=     " + RatioText(DesignRatios.l2OverL3));
}

void WriteComponentValues(const circuit::DesignValues& design) {
  LogLine("Magnifier: Component values:");
  LogLine("L1=" + MilliHenries(design.L1) + " mH");
  LogLine("L2=" + MilliHenries(design.L2) + " mH");
  LogLine("L3=" + MilliHenries(design.L3) + " mH");
  LogLine("C1=" + PicoFarads(design.C1) + " pF");
  LogLine("C2=" + PicoFarads(design.C2) + " pF");
  LogLine("C3=" + PicoFarads(design.C3) + " pF");
  LogLine("k12=" + T(design.k12));
}

// Only the inductances and the coupling come from ComputeTeslaCase; C1 and C3 are taken unchanged
// from the full design. One ratio, teslaLc, serves both resonance equations.
void WriteTeslaCase(const circuit::ModeTriple& modes, const circuit::DesignValues& design) {
  const circuit::TeslaCaseValues tesla = circuit::ComputeTeslaCase(design);
  LogLine("\n\rTesla coil: Mode " + T(modes.k) + "," + T(modes.l));
  LogLine("(simplification for large m, C2=0, L23=L2+L3)");
  LogLine("Design equations:");
  LogLine("w0^2*L1*C1= " + RatioText(DesignRatios.teslaLc));
  LogLine("w0^2*L23*C3=" + RatioText(DesignRatios.teslaLc));
  LogLine("K1,23=      " + RatioText(DesignRatios.k123));
  LogLine("Tesla coil: Component values");
  LogLine("L1=    " + MilliHenries(tesla.L1) + " mH");
  LogLine("L23=   " + MilliHenries(tesla.L23) + " mH");
  LogLine("C1=    " + PicoFarads(design.C1) + " pF");
  LogLine("C3=    " + PicoFarads(design.C3) + " pF");
  LogLine("k1,23= " + T(tesla.K123));
}

// The frequency is logged in both units, whichever one the input was given in.
void WriteFrequencyAndGain(const circuit::DesignValues& design) {
  LogLine("\n\rw0=" + T(design.w0) + " rad/s");
  LogLine("f0=" + T(circuit::ResonantFrequency(design)) + " Hz");
  LogLine("Transfer time: " + T(circuit::TransferTime(design) / circuit::Microsecond) + " us");
  LogLine("Voltage gain: " + T(circuit::VoltageGain(design)));
}

// Copies a design into the parameter window, which comes on top drawn again, titled after the
// modes.
void UpdateParameters(const circuit::DesignValues& design) {
  // Starts from the window's present parameters, so that whatever the design does not set keeps
  // its value.
  circuit::CircuitParameters parameters = WindowParameters();
  parameters.L1 = design.L1;
  parameters.L2 = design.L2;
  parameters.L3 = design.L3;
  parameters.C1 = design.C1;
  parameters.C2 = design.C2;
  parameters.C3 = design.C3;
  parameters.k12 = design.k12;
  // Selection counts from 1 in the order of the choice's words, so 1 is "n": a lossless circuit,
  // with its resistances cleared. With "y" the resistances already in the parameter window stay.
  if (LossyChoice->List.Selection == 1) {
    parameters.R1 = 0.0L;
    parameters.R2 = 0.0L;
    parameters.R3 = 0.0L;
  }
  // Modes 1, 2 and 3 give the title "m123" before CutText; the digits come from the fields' text,
  // not from their integer values.
  WriteParameters(parameters, toolkit::CutText("m" + KField->Fld.ValueText +
                                               LField->Fld.ValueText + MField->Fld.ValueText));
}

void DesignAction(Control& /*button*/) {
  const circuit::ModeTriple modes{KField->Fld.IntValue, LField->Fld.IntValue,
                                  MField->Fld.IntValue};
  // Checked before the ratios are computed, so a refused triple leaves the earlier ratios alone.
  // By the rule in the message 1,2,3 passes, while 1,3,4 does not, since 3-1 is even.
  if (!circuit::IsValidModeTriple(modes)) {
    LogLine(
        "The combination k,l,m is invalid.\r\n"
        "They must be different integers,\r\n"
        "in ascending order, with odd differences.");
    return;
  }
  circuit::ComputeDesignRatios(modes);
  // The equations depend on the modes alone, so they stand in the log also when the inputs
  // give no component values.
  WriteDesignEquations(modes);
  circuit::DesignValues design{};
  circuit::Refusal refusal;
  // A refusal ends the action here, so neither component values nor an update of the parameters
  // can follow from inputs that gave no design.
  if (!circuit::ComputeDesignValues(ReadDesignInputs(), design, refusal)) {
    LogLine(RefusalText(refusal) + ".");
    return;
  }
  WriteComponentValues(design);
  if (TeslaCaseChoice->List.Selection == 2) WriteTeslaCase(modes, design);
  WriteFrequencyAndGain(design);
  // Comes last, after the whole report is logged; 2 is "y".
  if (UpdateChoice->List.Selection == 2) UpdateParameters(design);
}

}  // namespace

circuit::DesignInputs ReadDesignInputs() {
  // The values go by position, so this order must follow the members of circuit::DesignInputs. The
  // frequency is passed as typed, together with the selection of its unit, and is not converted
  // here.
  return {UseChoice->List.Selection,    W0Field->Fld.RealValue,
          FrequencyUnitChoice->List.Selection,
          DesignC1Field->Fld.RealValue, DesignC3Field->Fld.RealValue,
          DesignL3Field->Fld.RealValue};
}

void BuildDesignWindow(Control& optionsMenu) {
  DesignWindow = NewWindow("Optimum design", 30, 290, 288, 160, optionsMenu);
  KField = NewIntegerField("k", 0, 1);
  LField = NewIntegerField("l", 15, 2);
  MField = NewIntegerField("m", 31, 3);
  W0Field = NewRealField("w0", 45, 20, circuit::StartDesignInputs.w0);
  DesignC1Field = NewRealField("C1", 60, 20, circuit::StartDesignInputs.C1);
  DesignC3Field = NewRealField("C3", 75, 20, circuit::StartDesignInputs.C3);
  DesignL3Field = NewRealField("L3", 90, 20, circuit::StartDesignInputs.L3);
  DesignButton = NewButton("Design", 0, 120, DesignAction);
  // The order of the words in each choice matters: DesignAction and UpdateParameters compare
  // Selection with 1 for "n" and 2 for "y", and ReadDesignInputs passes the positions of the unit
  // and "Use" on as numbers.
  TeslaCaseChoice = NewOneOfChoice("Show Tesla coil case", 80, 120, {"n", "y"}, 2);
  FrequencyUnitChoice = NewOneOfChoice("", 190, 45, {"rad/s", "Hz"}, 2);
  UpdateChoice = NewOneOfChoice("Update", 0, 105, {"n", "y"}, 1);
  LossyChoice = NewOneOfChoice("Lossy", 82, 105, {"n", "y"}, 1);
  UseChoice = NewOneOfChoice("Use", 156, 105, {"w0", "L3"}, 2);
}

}  // namespace app
