// The coil file read one character at a time through the text file, each line at most
// MaxLineLength long, so that a file of any size costs no more memory than a small one.
#include "app/io/coil_file.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/io/textfile.h"
#include "numtext/numtext.h"

namespace app {

// Converts the coil geometry to name=value lines and back, and works out wire gauges. Writing and
// reading share the same name tables and shape words, so a change there alters both directions and
// the files already saved. ReadCoilFile draws lines from NextLine, lets ApplyLine set them in a
// copy, and hands the copy over only after the file has closed well. Both directions go through
// the one shared FileVar, so neither may run while another file is open in it.
const char* const CoilPartNames[5] = {"", "primary", "secondary", "resonator", "top-load"};

namespace {

constexpr std::size_t MaxLineLength = 200;
// Bad lines beyond this number are still skipped but add no message, which bounds the report for a
// file of another kind.
constexpr std::size_t MostBadLines = 20;

// Must keep the order of the pointers in Slot: index 2 is "turns" here and part.turns there.
const char* const SlotNames[5] = {"size", "wire", "turns", "length", "height"};

// The pointer leads into the caller's part and lives no longer than it; i must be 0 to 4, as it is
// not checked.
long double* Slot(CoilPartGeometry& part, int i) {
  long double* slots[5] = {&part.size, &part.wire, &part.turns, &part.length, &part.height};
  return slots[i];
}

// The shape words by part: the primary's and the top load's; the coils have none.
const char* ShapeWord(int part, std::int16_t shape) {
  if (part == 1) return shape == 2 ? "helical" : "flat";
  return shape == 1 ? "sphere" : "toroid";
}

// Tries both shapes against ShapeWord, so "helical" gives 2 for the primary and matches nothing
// for the top load. On false, shape is untouched.
bool ShapeFromWord(int part, const std::string& word, std::int16_t& shape) {
  for (std::int16_t s = 1; s <= 2; ++s) {
    if (word == ShapeWord(part, s)) {
      shape = s;
      return true;
    }
  }
  return false;
}

bool HasShape(int part) { return part == 1 || part == 4; }

// The value of one name=value line into geometry; false when the line is none of them.
bool ApplyLine(const std::string& line, CoilGeometry& geometry) {
  // Splits at the first '=' and trims nothing, so a space before it becomes part of the name and
  // the line is refused.
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
  if (name == "units") {
    if (value != "mm" && value != "in") return false;
    geometry.Units = value == "mm" ? CoilMillimetres : CoilInches;
    return true;
  }
  for (int part = 1; part <= 4; ++part) {
    const std::string prefix = std::string(CoilPartNames[part]) + ".";
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string slot = name.substr(prefix.size());
    // HasShape is asked first, because ShapeWord would offer a coil the top load's words.
    if (slot == "shape") return HasShape(part) && ShapeFromWord(part, value, geometry.Parts[part].shape);
    for (int i = 0; i < 5; ++i) {
      if (slot != SlotNames[i]) continue;
      std::size_t pos = 0;
      long double x = 0;
      // The number must fill the whole value: "240mm" is refused because text remains after 240.
      // Zero is allowed, since it has a meaning for several slots.
      if (!numtext::ReadNumber(value, pos, x) || pos != value.size() || !std::isfinite(x) ||
          x < 0) {
        return false;
      }
      *Slot(geometry.Parts[part], i) = x;
      return true;
    }
  }
  return false;
}

// The next line without its end, cut at MaxLineLength (a longer one is bad); false at the end.
bool NextLine(TextFile& file, int& ahead, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  // ahead holds a character read too far by the previous call; EOF - 1 marks it empty, as EOF
  // itself can be held.
  int c = ahead != EOF - 1 ? ahead : ReadChar(file);
  ahead = EOF - 1;
  if (c == EOF) return false;
  while (c != EOF && c != '\r' && c != '\n') {
    if (line.size() < MaxLineLength) {
      line += static_cast<char>(c);
    } else {
      // The rest of a long line is still read, though not kept, so the next call starts at a true
      // line start.
      tooLong = true;
    }
    c = ReadChar(file);
  }
  // CR LF, CR and LF each end one line. Any other character after a CR belongs to the next line
  // and is kept in ahead.
  if (c == '\r') {
    const int after = ReadChar(file);
    if (after != '\n') ahead = after;
  }
  return true;
}

}  // namespace

std::vector<std::string> CoilFileLines(const CoilGeometry& geometry) {
  std::vector<std::string> lines{std::string("units=") +
                                 (geometry.Units == CoilInches ? "in" : "mm")};
  for (int part = 1; part <= 4; ++part) {
    // A copy, because Slot takes a part it may change and geometry is const.
    CoilPartGeometry p = geometry.Parts[part];
    const std::string prefix = std::string(CoilPartNames[part]) + ".";
    for (int i = 0; i < 5; ++i) {
      lines.push_back(prefix + SlotNames[i] + "=" + numtext::NumberText(*Slot(p, i)));
    }
    if (HasShape(part)) lines.push_back(prefix + "shape=" + ShapeWord(part, p.shape));
  }
  return lines;
}

bool WriteCoilFile(const std::string& name, const CoilGeometry& geometry, std::string& message) {
  // The steps stop at the first failure, and FileVar then holds the operation and error for the
  // message.
  if (CreateFile(FileVar, name) && WriteLines(FileVar, CoilFileLines(geometry)) &&
      CloseFile(FileVar)) {
    return true;
  }
  message = FileErrorText(FileVar);
  return false;
}

bool ReadCoilFile(const std::string& name, CoilGeometry& geometry, std::vector<std::string>& bad,
                  std::string& message) {
  if (!OpenFile(FileVar, name)) {
    message = "File " + name + " not found";
    return false;
  }
  // Starting from the caller's geometry keeps the values that the file does not name.
  CoilGeometry read = geometry;
  std::vector<std::string> badLines;
  std::string line;
  bool tooLong = false;
  int ahead = EOF - 1;
  for (std::size_t number = 1; NextLine(FileVar, ahead, line, tooLong); ++number) {
    // Empty lines are passed over but counted, so the numbers match an editor's. A line that is
    // too long is never applied, even if its cut text would read well.
    if (line.empty() || (!tooLong && ApplyLine(line, read))) continue;
    if (badLines.size() < MostBadLines) {
      badLines.push_back("File " + name + ", line " + std::to_string(number) + ": not read");
    }
  }
  // A read error also looks like the end of the file to NextLine, so it is checked before the
  // result is accepted.
  if (FileVar.Error != 0 || !CloseFile(FileVar)) {
    message = FileErrorText(FileVar);
    return false;
  }
  geometry = read;
  bad = badLines;
  return true;
}

bool GaugeDiameter(const std::string& gauge, long double& millimetres) {
  int n = 0;
  if (gauge == "00") {
    n = -1;
  } else if (gauge == "000") {
    n = -2;
  } else if (gauge == "0000") {
    n = -3;
  } else {
    // Refuses "07" but accepts "0", so each gauge has one spelling.
    if (gauge.empty() || gauge.size() > 2 || (gauge.size() == 2 && gauge[0] == '0')) return false;
    for (const char c : gauge) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n > 40) return false;
  }
  // Gauge 36 has exponent 0 and gives 0.127 mm; "0000" has n = -3, exponent 39/39 = 1, and gives
  // 0.127 * 92 = 11.684 mm.
  millimetres = 0.127L * std::pow(92.0L, (36 - n) / 39.0L);
  return true;
}

}  // namespace app
