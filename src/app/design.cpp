// The optimum design in the message log ("Design"), its copy into the circuit parameters
// ("Update"), and the design table file ("Write table").
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/textfile.h"
#include "circuit/design.h"
#include "circuit/filetext.h"
#include "toolkit/numtext.h"

namespace app {

namespace {

using circuit::DesignRatio;
using circuit::DesignRatios;
using toolkit::NumberText;

constexpr std::int32_t LargestMode = 32767;  // the mode numbers are 16-bit integers

std::string T(long double x) { return NumberText(x); }

// The braces fill DesignInputs by position, so the fields must stand here in the order of its
// members; a swap of two numbers would compile and give a wrong design.
circuit::DesignInputs ReadDesignInputs() {
  return {UseChoice->List.Selection,    W0Field->Fld.RealValue,
          FrequencyUnitChoice->List.Selection,
          DesignC1Field->Fld.RealValue, DesignC3Field->Fld.RealValue,
          DesignL3Field->Fld.RealValue};
}

// Gives a ratio as numerator/denominator=value, so 3 over 4 shows both the exact fraction and its
// quotient 0.75.
std::string RatioText(const DesignRatio& ratio) {
  return T(ratio.numerator) + "/" + T(ratio.denominator) + "=" + T(circuit::RatioValue(ratio));
}

// The design holds henries and farads; only the log text is scaled. 0.028 H is shown as 28 mH, and
// 5e-12 F as 5 pF.
std::string MilliHenries(long double henries) { return T(henries * 1000.0L); }
std::string PicoFarads(long double farads) { return T(farads / 1e-12L); }

// Only the heading comes from modes. The ratios are read from the shared DesignRatios, so
// ComputeDesignRatios must have run last for this same triple.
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

// Takes L1, L23 and the coupling from the simplified case, but prints C1 and C3 straight from the
// magnifier design. One ratio, teslaLc, serves both resonance equations.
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

void WriteFrequencyAndGain(const circuit::DesignValues& design) {
  LogLine("\n\rw0=" + T(design.w0) + " rad/s");
  LogLine("f0=" + T(circuit::ResonantFrequency(design)) + " Hz");
  LogLine("Transfer time: " + T(circuit::TransferTime(design) / 1e-06L) + " us");
  LogLine("Voltage gain: " + T(circuit::VoltageGain(design)));
}

// The largest odd number not above n (n >= 1): the last difference the table's loops reach.
std::int32_t LargestOddUpTo(std::int32_t n) { return n % 2 == 1 ? n : n - 1; }

// Writes the design lines and the gain line into the created FileVar. False when a write
// failed or a triple gave no design (then reason is set, or FileVar holds the failure).
bool WriteTableLines(std::int32_t maxK, std::int32_t maxLk, std::int32_t maxMl,
                     const circuit::DesignInputs& inputs, std::string& reason) {
  circuit::DesignValues design{};
  // Steps of 2 from a difference of 1 keep l-k and m-l odd. With maxK=1, maxLk=4 and maxMl=1 the
  // lines are 1,2,3 and 1,4,5: an even maximum reaches no further than the odd number below it. A
  // maximum below 1 leaves its loop without a turn, and only the gain line is written.
  for (std::int32_t k = 1; k <= maxK; ++k) {
    for (std::int32_t l = k + 1; l <= k + maxLk; l += 2) {
      for (std::int32_t m = l + 1; m <= l + maxMl; m += 2) {
        // The casts lose nothing because WriteTableAction has already refused a range whose
        // largest m would pass 32767.
        const circuit::ModeTriple modes{static_cast<std::int16_t>(k), static_cast<std::int16_t>(l),
                                        static_cast<std::int16_t>(m)};
        // ComputeDesignValues is not given the modes; they reach it through DesignRatios. This
        // call must therefore come first for every triple.
        circuit::ComputeDesignRatios(modes);
        if (!circuit::ComputeDesignValues(inputs, design, reason)) {
          reason = "Mode " + T(k) + "," + T(l) + "," + T(m) + ": " + reason;
          return false;
        }
        // Returns with reason still empty; the caller recognises this case by FileVar.Error.
        if (!WriteLine(FileVar, circuit::DesignTableLine(modes, design))) return false;
      }
    }
  }
  // The gain line takes only C1 and C3, which are the same for the whole table, so it stands once,
  // after the last triple.
  return WriteLine(FileVar, circuit::VoltageGainLine(inputs.C1, inputs.C3));
}

}  // namespace

void DesignAction(Control& /*button*/) {
  const circuit::ModeTriple modes{KField->Fld.IntValue, LField->Fld.IntValue,
                                  MField->Fld.IntValue};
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
  std::string reason;
  // A refusal ends the action here, so the circuit parameters keep their earlier values even when
  // an update is chosen.
  if (!circuit::ComputeDesignValues(ReadDesignInputs(), design, reason)) {
    LogLine(reason + ".");
    return;
  }
  WriteComponentValues(design);
  if (TeslaCaseChoice->List.Selection == 2) WriteTeslaCase(modes, design);
  WriteFrequencyAndGain(design);
  if (UpdateChoice->List.Selection == 2) UpdateParameters(design);
}

// Copies the values unscaled, in the units of the design and not in the mH and pF of the log. The
// title is built from the mode fields, so they must still hold the triple that design was computed
// from.
void UpdateParameters(const circuit::DesignValues& design) {
  L1Field->Fld.RealValue = design.L1;
  L2Field->Fld.RealValue = design.L2;
  L3Field->Fld.RealValue = design.L3;
  C1Field->Fld.RealValue = design.C1;
  C2Field->Fld.RealValue = design.C2;
  C3Field->Fld.RealValue = design.C3;
  K12Field->Fld.RealValue = design.k12;
  // The design has no resistances to copy. With this choice they are set to zero; otherwise the
  // user's values stay.
  if (LossyChoice->List.Selection == 1) {
    R1Field->Fld.RealValue = 0.0L;
    R2Field->Fld.RealValue = 0.0L;
    R3Field->Fld.RealValue = 0.0L;
  }
  // The mode texts are joined without separators: 1, 2 and 3 give "m123".
  FileTitleField->Fld.ValueText = toolkit::CutText(
      "m" + KField->Fld.ValueText + LField->Fld.ValueText + MField->Fld.ValueText);
  ShowParameterWindowAgain();
}

void WriteTableAction(Control& /*button*/) {
  const std::string name = TableFileField->Fld.ValueText;
  if (name.empty()) {
    LogLine("No file name for the table: nothing written.");
    return;
  }
  // Held in 32 bits so that the sums below can exceed 32767 and still be compared with it.
  const std::int32_t maxK = MaxKField->Fld.IntValue;
  const std::int32_t maxLk = MaxLkField->Fld.IntValue;
  const std::int32_t maxMl = MaxMlField->Fld.IntValue;
  // The first sum bounds l, the second m. For maxK=32000 and maxLk=700 the last l is 32699;
  // maxMl=67 then gives 32766 and passes, while 69 gives 32768 and is refused.
  if (maxK + maxLk > LargestMode || maxK + LargestOddUpTo(maxLk) + maxMl > LargestMode) {
    LogLine("Table range too large: the mode numbers would exceed 32767; nothing written.");
    return;
  }
  // The inputs are the same for every line: refused inputs are found before the file exists.
  const circuit::DesignInputs inputs = ReadDesignInputs();
  circuit::DesignValues design{};
  std::string reason;
  // The lowest triple serves as a trial and its values are dropped. Passing it does not vouch for
  // later triples, so WriteTableLines checks each one again.
  circuit::ComputeDesignRatios({1, 2, 3});
  if (!circuit::ComputeDesignValues(inputs, design, reason)) {
    LogLine("Table not written. " + reason + ".");
    return;
  }

  if (!CreateFile(FileVar, name)) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  if (!WriteTableLines(maxK, maxLk, maxMl, inputs, reason)) {
    // The file error is tested first because a failed write leaves no reason to print.
    if (FileVar.Error != 0) {
      LogLine(FileErrorText(FileVar));
      return;
    }
    // A table must not hold a line of values out of range: the unfinished file goes.
    DiscardFile(FileVar);
    LogLine("Table not written. " + reason + ".");
    return;
  }
  // Closing can fail too, so success is logged only after it.
  if (!CloseFile(FileVar)) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  LogLine("Table written in the file " + name);
}

}  // namespace app
