// The parameter window: its records, the reading and writing of the parameters, the change hook,
// "Save" with its values file, value list and transform files, and "Load saved values".
#include "app/parameter_window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/textfile.h"
#include "app/io/values_file.h"
#include "app/messages.h"
#include "app/records.h"
#include "app/words/refusal_text.h"
#include "circuit/filetext.h"
#include "circuit/transforms.h"
#include "numtext/numtext.h"
#include "toolkit/windows.h"

namespace app {

Control* ParameterWindow;
Control* R1Field;
Control* L1Field;
Control* C1Field;
Control* R2Field;
Control* L2Field;
Control* C2Field;
Control* R3Field;
Control* L3Field;
Control* C3Field;
Control* K12Field;
Control* VpField;
Control* FileTitleField;
Control* KiField;
Control* SaveButton;

namespace {

void NoParameterChangeShown() {}
void NoGeometryFile(const std::string& /*title*/) {}

// The parameter Fields whose values the values file keeps, in file order.
Control** const SavedFields[ValueCount] = {&R1Field, &L1Field, &C1Field, &R2Field,
                                                &L2Field, &C2Field, &R3Field, &L3Field,
                                                &C3Field, &K12Field};

// Creates the file, writes the lines and closes it; a failure is reported in the log.
bool WriteTextFile(const std::string& name, const std::vector<std::string>& lines) {
  if (CreateFile(FileVar, name) && WriteLines(FileVar, lines) && CloseFile(FileVar)) return true;
  LogLine(FileErrorText(FileVar));
  return false;
}

// Every line of the values file can be read back by "Load saved values"; false with the log
// line naming the first parameter whose value cannot (a NAN or an infinity).
bool SavedValuesReadable(const std::vector<std::string>& lines, std::string& refusal) {
  for (int i = 0; i < ValueCount; ++i) {
    std::size_t pos = 0;
    long double value = 0;
    if (!numtext::ReadNumber(lines[static_cast<std::size_t>(i)], pos, value)) {
      refusal = std::string("Nothing saved: ") + ValueNames[i] + "=" +
                numtext::NumberText((*SavedFields[i])->Fld.RealValue) + " is not a finite number.";
      return false;
    }
  }
  return true;
}

// Writes one transform file and logs it; h comes from CircuitValues. False when a file
// operation failed (then reported in the log).
bool WriteTransformFile(const long double* coefficients, int degree, const std::string& name,
                        const std::string& description, long double g) {
  if (!WriteTextFile(name, circuit::TransformFileLines(coefficients, degree, g,
                                                       circuit::CircuitValues.h))) {
    return false;
  }
  LogLine("File " + name + " saved (" + description + ").");
  return true;
}

// The values file, the value list and the transform files; false when the values were refused
// or a write failed, which ends the saving (both logged).
bool SaveCircuitFiles(const std::string& title) {
  const circuit::CircuitParameters parameters = WindowParameters();
  const std::vector<std::string> valueLines = circuit::ValuesFileLines(parameters);
  std::string refusal;
  if (!SavedValuesReadable(valueLines, refusal)) {
    LogLine(refusal);
    return false;
  }

  const std::string valuesName = title + ".kvr";
  if (!WriteTextFile(valuesName, valueLines)) return false;
  LogLine("Values saved in file " + valuesName);

  circuit::FillCircuitValues(parameters);
  if (!circuit::ValueListIsFinite(circuit::CircuitValues)) {
    LogLine("Value list not saved: the mutual inductance m is not a finite number.");
  } else {
    if (!WriteTextFile(title + ".val", circuit::ValueListLines(circuit::CircuitValues))) {
      return false;
    }
    LogLine("Value list saved in file " + title + ".val");
  }

  circuit::Refusal transforms;
  if (!circuit::ComputeTransforms(KiField->Fld.RealValue, transforms)) {
    LogLine(RefusalText(transforms) + "; no transform file written.");
    return true;
  }
  LogLine("Saving Laplace transforms:");
  const long double reciprocalH = 1.0L / circuit::CircuitValues.h;
  for (const circuit::TransformFileEntry& entry : circuit::TransformFiles) {
    const long double g = entry.Row == circuit::RowD ? 1.0L : reciprocalH;
    if (!WriteTransformFile(circuit::TransformTable.Row[entry.Row], entry.Degree,
                            title + entry.Extension, entry.Description, g)) {
      return false;
    }
  }
  return true;
}

// The coil geometry follows the circuit's files, the Coil window used or not.
void SaveAction(Control& /*button*/) {
  const std::string title = FileTitleField->Fld.ValueText;
  if (SaveCircuitFiles(title)) GeometrySaved(title);
}

// Brings the window on top, drawn from its Fields' values, and calls the hook: every change of
// the Fields from outside the window ends here.
void ShowParameterWindowAgain() {
  toolkit::RedrawOnTop(*ParameterWindow);
  ParametersChanged();
}

// The Action of the circuit's parameter Fields, R1 to Vp.
void ParameterEdited(Control& /*field*/) { ParametersChanged(); }

// The circuit's parameters, whose edits the change hook hears of.
Control* NewParameterField(const char* label, std::int16_t y, long double value) {
  Control* field = NewRealField(label, y, 20, value);
  field->Action = ParameterEdited;
  return field;
}

}  // namespace

ParameterChangeHook ParametersChanged = NoParameterChangeShown;
GeometryFileHook GeometrySaved = NoGeometryFile;
long double TopLoadBreakout = 0;
GeometryFileHook GeometryLoaded = NoGeometryFile;

void BuildParameterWindow(Control& optionsMenu) {
  ParameterWindow =
      NewWindow("Tesla magnifier circuit parameters", 0, 0, 350, 239, optionsMenu);
  const circuit::CircuitParameters& Start = circuit::StartParameters;
  R1Field = NewParameterField("Primary resistance   ", 0, Start.R1);
  L1Field = NewParameterField("Primary inductance   ", 15, Start.L1);
  C1Field = NewParameterField("Primary capacitance  ", 30, Start.C1);
  R2Field = NewParameterField("Secondary resistance ", 45, Start.R2);
  L2Field = NewParameterField("Secondary inductance ", 60, Start.L2);
  C2Field = NewParameterField("Secondary capacitance", 75, Start.C2);
  R3Field = NewParameterField("Resonator resistance ", 90, Start.R3);
  L3Field = NewParameterField("Resonator inductance ", 105, Start.L3);
  C3Field = NewParameterField("Resonator capacitance", 120, Start.C3);
  K12Field = NewParameterField("Coupling coefficient ", 135, Start.k12);
  VpField = NewParameterField("Primary peak voltage ", 150, Start.Vp);
  FileTitleField = NewTextField("Title for files", 165, "kvr");
  KiField = NewRealField("Scaling factor for currents", 180, 12, circuit::StartKi);
  SaveButton = NewButton("Save", 0, 195, SaveAction);
}

circuit::CircuitParameters WindowParameters() {
  return {R1Field->Fld.RealValue, L1Field->Fld.RealValue, C1Field->Fld.RealValue,
          R2Field->Fld.RealValue, L2Field->Fld.RealValue, C2Field->Fld.RealValue,
          R3Field->Fld.RealValue, L3Field->Fld.RealValue, C3Field->Fld.RealValue,
          K12Field->Fld.RealValue, VpField->Fld.RealValue};
}

std::string FileTitle() { return FileTitleField->Fld.ValueText; }

void WriteParameters(const circuit::CircuitParameters& parameters) {
  R1Field->Fld.RealValue = parameters.R1;
  L1Field->Fld.RealValue = parameters.L1;
  C1Field->Fld.RealValue = parameters.C1;
  R2Field->Fld.RealValue = parameters.R2;
  L2Field->Fld.RealValue = parameters.L2;
  C2Field->Fld.RealValue = parameters.C2;
  R3Field->Fld.RealValue = parameters.R3;
  L3Field->Fld.RealValue = parameters.L3;
  C3Field->Fld.RealValue = parameters.C3;
  K12Field->Fld.RealValue = parameters.k12;
  VpField->Fld.RealValue = parameters.Vp;
  ShowParameterWindowAgain();
}

void WriteParameters(const circuit::CircuitParameters& parameters, const std::string& title) {
  FileTitleField->Fld.ValueText = title;
  WriteParameters(parameters);
}

void LoadSavedValues() {
  const std::string name = FileTitleField->Fld.ValueText + ".kvr";
  long double values[ValueCount];
  std::string message;
  if (!ReadValuesFile(name, values, message)) {
    LogLine(message);
    return;
  }
  for (int i = 0; i < ValueCount; ++i) (*SavedFields[i])->Fld.RealValue = values[i];
  ShowParameterWindowAgain();
  LogLine("Values read from file " + name);
  GeometryLoaded(FileTitleField->Fld.ValueText);
}

}  // namespace app
