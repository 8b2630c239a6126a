// Saved values and transform files: "Save" writes the values file, the value list and the
// seven transform files of the Laplace transforms; "Load saved values" reads the values back.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/saved_values.h"
#include "app/textfile.h"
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

constexpr int SavedValueCount = 10;  // R1 to k12; Vp, the title and Ki are not saved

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

// The longest text taken as one number of a values file; a longer one is not a number, so a
// file of any size costs no more memory than a small one.
constexpr std::size_t MaxNumberLength = 4096;

// A values file read one character at a time, only as far as its ten numbers need. CR LF, LF
// and CR alone each end a line.
struct ValuesReader {
  TextFile& File;
  int Ahead = EOF - 1;  // a character read past a CR; EOF - 1: none
  std::size_t Line = 1;

  int Next() {
    if (Ahead == EOF - 1) return ReadChar(File);
    const int c = Ahead;
    Ahead = EOF - 1;
    return c;
  }

  // Counts the line end that c begins; a CR takes the LF after it along.
  void EndLine(int c) {
    ++Line;
    if (c != '\r') return;
    const int after = Next();
    if (after != '\n') Ahead = after;
  }

  // The first character of the next number, or EOF.
  int SkipBlanks() {
    for (;;) {
      const int c = Next();
      if (c == '\r' || c == '\n') {
        EndLine(c);
      } else if (c != ' ' && c != '\t') {
        return c;
      }
    }
  }

  // The characters up to the next blank, tab or line end; c is the first of them.
  std::string Word(int c, int& after) {
    std::string word;
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      if (word.size() > MaxNumberLength) break;
      word += static_cast<char>(c);
      c = Next();
    }
    after = c;
    return word;
  }

  // After a number the rest of its line is skipped; c is the character after the number.
  void SkipRestOfLine(int c) {
    while (c != EOF && c != '\r' && c != '\n') c = Next();
    if (c != EOF) EndLine(c);
  }
};

// The ten numbers of the open values file; false with the number of the line that holds a
// text that is not a number. Missing numbers at the end of the file are 0.
bool ParseSavedValues(TextFile& file, long double (&values)[SavedValueCount],
                      std::size_t& badLine) {
  ValuesReader reader{file};
  for (long double& value : values) {
    int after = EOF;
    const std::string word = reader.Word(reader.SkipBlanks(), after);
    std::size_t pos = 0;
    if (word.size() > MaxNumberLength || !numtext::ReadNumber(word, pos, value)) {
      badLine = reader.Line;
      return false;
    }
    reader.SkipRestOfLine(after);
  }
  return true;
}

// Every line of the values file can be read back by "Load saved values"; false with the log
// line naming the first parameter whose value cannot (a NAN or an infinity).
bool SavedValuesReadable(const std::vector<std::string>& lines, std::string& refusal) {
  constexpr const char* Names[SavedValueCount] = {"R1", "L1", "C1", "R2", "L2",
                                                  "C2", "R3", "L3", "C3", "k12"};
  for (int i = 0; i < SavedValueCount; ++i) {
    std::size_t pos = 0;
    long double value = 0;
    if (!numtext::ReadNumber(lines[static_cast<std::size_t>(i)], pos, value)) {
      refusal = std::string("Nothing saved: ") + Names[i] + "=" +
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

  std::string reason;
  if (!circuit::ComputeTransforms(KiField->Fld.RealValue, reason)) {
    LogLine(reason + "; no transform file written.");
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

bool ReadValuesFile(const std::string& name, long double (&values)[SavedValueCount],
                    std::string& message) {
  if (!OpenFile(FileVar, name)) {
    message = "File " + name + " not found";
    return false;
  }
  long double read[SavedValueCount];
  std::size_t badLine = 0;
  const bool numbers = ParseSavedValues(FileVar, read, badLine);
  if (FileVar.Error != 0 || !CloseFile(FileVar)) {
    message = FileErrorText(FileVar);
    return false;
  }
  if (!numbers) {
    message = "File " + name + ", line " + std::to_string(badLine) +
              ": not a number; no values read";
    return false;
  }
  for (int i = 0; i < SavedValueCount; ++i) values[i] = read[i];
  return true;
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
