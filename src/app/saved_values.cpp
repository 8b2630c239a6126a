// Saved values and transform files: "Save" writes the values file, the value list and the
// seven transform files of the Laplace transforms; "Load saved values" reads the values back.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/io/textfile.h"
#include "app/io/values_file.h"
#include "app/words/refusal_text.h"
#include "circuit/filetext.h"
#include "circuit/transforms.h"
#include "circuit/values.h"
#include "numtext/numtext.h"
#include "toolkit/windows.h"

namespace app {

circuit::CircuitParameters WindowParameters() {
  return {R1Field->Fld.RealValue, L1Field->Fld.RealValue, C1Field->Fld.RealValue,
          R2Field->Fld.RealValue, L2Field->Fld.RealValue, C2Field->Fld.RealValue,
          R3Field->Fld.RealValue, L3Field->Fld.RealValue, C3Field->Fld.RealValue,
          K12Field->Fld.RealValue, VpField->Fld.RealValue};
}

namespace {

void NoParameterChangeShown() {}

constexpr int SavedValueCount = ValueCount;

// The parameter Fields whose values the values file keeps, in file order.
Control** const SavedFields[SavedValueCount] = {&R1Field, &L1Field, &C1Field, &R2Field,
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
  for (int i = 0; i < SavedValueCount; ++i) {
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

}  // namespace

ParameterChangeHook ParametersChanged = NoParameterChangeShown;

bool WriteTransformFile(const long double* coefficients, int degree, const std::string& name,
                        const std::string& description, long double g) {
  if (!WriteTextFile(name, circuit::TransformFileLines(coefficients, degree, g,
                                                       circuit::CircuitValues.h))) {
    return false;
  }
  LogLine("File " + name + " saved (" + description + ").");
  return true;
}

void SaveAction(Control& /*button*/) {
  const std::string title = FileTitleField->Fld.ValueText;
  const circuit::CircuitParameters parameters = WindowParameters();
  const std::vector<std::string> valueLines = circuit::ValuesFileLines(parameters);
  std::string refusal;
  if (!SavedValuesReadable(valueLines, refusal)) {
    LogLine(refusal);
    return;
  }

  const std::string valuesName = title + ".kvr";
  if (!WriteTextFile(valuesName, valueLines)) return;
  LogLine("Values saved in file " + valuesName);

  circuit::FillCircuitValues(parameters);
  if (!circuit::ValueListIsFinite(circuit::CircuitValues)) {
    LogLine("Value list not saved: the mutual inductance m is not a finite number.");
  } else {
    if (!WriteTextFile(title + ".val", circuit::ValueListLines(circuit::CircuitValues))) return;
    LogLine("Value list saved in file " + title + ".val");
  }

  circuit::Refusal transforms;
  if (!circuit::ComputeTransforms(KiField->Fld.RealValue, transforms)) {
    LogLine(RefusalText(transforms) + "; no transform file written.");
    return;
  }
  LogLine("Saving Laplace transforms:");
  const long double reciprocalH = 1.0L / circuit::CircuitValues.h;
  for (const circuit::TransformFileEntry& entry : circuit::TransformFiles) {
    const long double g = entry.Row == circuit::RowD ? 1.0L : reciprocalH;
    if (!WriteTransformFile(circuit::TransformTable.Row[entry.Row], entry.Degree,
                            title + entry.Extension, entry.Description, g)) {
      return;
    }
  }
}

void LoadSavedValues() {
  const std::string name = FileTitleField->Fld.ValueText + ".kvr";
  long double values[SavedValueCount];
  std::string message;
  if (!ReadValuesFile(name, values, message)) {
    LogLine(message);
    return;
  }
  for (int i = 0; i < SavedValueCount; ++i) (*SavedFields[i])->Fld.RealValue = values[i];
  ShowParameterWindowAgain();
  LogLine("Values read from file " + name);
}

void ShowParameterWindowAgain() {
  toolkit::RedrawOnTop(*ParameterWindow);
  ParametersChanged();
}

void ParameterEdited(Control& /*field*/) { ParametersChanged(); }

}  // namespace app
