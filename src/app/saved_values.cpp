// The values file read without any window: shared by "Load saved values" and the command line.
#include "app/saved_values.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "app/textfile.h"
#include "numtext/numtext.h"

namespace app {

namespace {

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

}  // namespace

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

}  // namespace app
