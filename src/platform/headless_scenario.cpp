// The scenario text format of the headless host: option lines first, then one step a line.
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"

namespace headless {

namespace {

// The cast is needed because std::tolower is undefined for a negative char, which a byte above 127
// can be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A blank line gives an empty vector, which EachLine skips. Runs of blanks are lost here, so steps
// that need them use RestOfLine.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A whole decimal (or 0x hexadecimal) number within [low, high].
bool Number(const std::string& text, long low, long high, long* value) {
  // Without this test an empty text would pass as 0, since strtol would leave end on the
  // terminator.
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 lets the prefix choose: 28 and 0x1C both give 28, and a leading zero means octal, so
  // 010 gives 8.
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// Scenario files are usually UTF-8: characters up to U+00FF become their Latin-1 byte.
std::string Latin1(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Lead bytes 0xC2 and 0xC3 cover exactly U+0080 to U+00FF. Other bytes are copied unchanged,
    // so a lone Latin-1 byte comes through as it is.
    if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // The low two bits of the lead byte become the top two of the result: 0xC3 0xA9 gives 0xC0 |
      // 0x29 = 0xE9.
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Button names add up, so "left right" gives 1 | 2 = 3. A number or "none" states the whole mask
// and must be the only word from index first on.
bool ButtonBits(const std::vector<std::string>& words, std::size_t first, long* bits) {
  *bits = 0;
  if (first >= words.size()) return false;
  for (std::size_t i = first; i < words.size(); ++i) {
    std::string w = Lower(words[i]);
    if (w == "left") *bits |= Left;
    else if (w == "right") *bits |= Right;
    else if (w == "middle") *bits |= Middle;
    else if (w == "none" && words.size() == first + 1) *bits = 0;
    else if (!Number(w, 0, 7, bits) || words.size() != first + 1) return false;
  }
  return true;
}

// Follows the rules of ButtonBits for the words after the step word. The limit of 255 keeps the
// value within the byte that ReadStep casts it to.
bool ShiftBitsOf(const std::vector<std::string>& words, long* bits) {
  *bits = 0;
  if (words.size() < 2) return false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string w = Lower(words[i]);
    if (w == "shift" || w == "lshift") *bits |= platform::LeftShiftBit;
    else if (w == "rshift") *bits |= platform::RightShiftBit;
    else if (w == "caps") *bits |= platform::CapsLockBit;
    else if (w == "scroll") *bits |= platform::ScrollLockBit;
    else if (w == "none" && words.size() == 2) *bits = 0;
    else if (!Number(w, 0, 255, bits) || words.size() != 2) return false;
  }
  return true;
}

// The text after the first word and one blank, kept as written.
std::string RestOfLine(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  // Only one blank is dropped after the first word; a second one already belongs to the text.
  std::size_t blank = line.find_first_of(" \t", start);
  return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// Dropping the carriage return lets files with CRLF line ends be read. Trailing blanks go too, so
// a final blank has to be typed with "key space".
std::string Trimmed(const std::string& line) {
  std::size_t end = line.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// Expects a lower-case word. The rest of the line is not looked at, so a malformed option is
// reported as an option and not as a step.
bool IsOption(const std::string& word) {
  return word == "nomouse" || word == "adapter" || word == "heap" || word == "clock";
}

// Reads one option line; false when it is malformed.
bool ReadOption(const std::vector<std::string>& words, Options* options) {
  std::string word = Lower(words[0]);
  long v = 0;
  if (word == "nomouse") {
    // This is set before the word count is checked, so a refused line can still change *options;
    // ScenarioOptions therefore passes a copy.
    options->HasMouse = false;
    return words.size() == 1;
  }
  if (word == "adapter" && words.size() == 2) {
    std::string a = Lower(words[1]);
    if (a == "vga16") options->Display = platform::Vga16;
    else if (a == "four") options->Display = platform::FourColour;
    else if (a == "two") options->Display = platform::TwoColour;
    else if (a == "none") options->Display = platform::NoAdapter;
    else return false;
    return true;
  }
  if (word == "heap" && words.size() == 2 && Number(words[1], 0, 0x7FFFFFFF, &v)) {
    options->HeapBudget = static_cast<std::int32_t>(v);
    return true;
  }
  if (word == "clock" && words.size() == 3) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // tail detects trailing text: "1998-3-6" converts three fields, "1998-3-6x" four, and only
    // three is accepted.
    if (std::sscanf(words[1].c_str(), "%d-%d-%d%c", &y, &mo, &d, &tail) != 3) return false;
    if (std::sscanf(words[2].c_str(), "%d:%d:%d%c", &h, &mi, &s, &tail) != 3) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59) {
      return false;
    }
    options->Clock = {y, mo, d, h, mi, s};
    return true;
  }
  return false;
}

// Reads one step line and, when apply is set, appends it; false when it is not understood.
bool ReadStep(const std::string& line, const std::vector<std::string>& words, bool apply) {
  std::string word = Lower(words[0]);
  long a = 0, b = 0;
  if (word == "move" && words.size() == 3 && Number(words[1], -32768, 32767, &a) &&
      Number(words[2], -32768, 32767, &b)) {
    if (apply) Move(static_cast<int>(a), static_cast<int>(b));
    return true;
  }
  if (word == "buttons" && ButtonBits(words, 1, &a)) {
    if (apply) Buttons(static_cast<std::uint16_t>(a));
    return true;
  }
  if (word == "click" && (words.size() == 3 || words.size() == 4) &&
      Number(words[1], -32768, 32767, &a) && Number(words[2], -32768, 32767, &b)) {
    long button = Left;
    // A click needs a button, so "none" and 0, which ButtonBits accepts for a release, are refused
    // here.
    if (words.size() == 4 && (!ButtonBits(words, 3, &button) || button == 0)) return false;
    if (apply) Click(static_cast<int>(a), static_cast<int>(b), static_cast<Button>(button));
    return true;
  }
  if (word == "key" && words.size() == 3 && Number(words[1], 0, 255, &a) &&
      Number(words[2], 0, 255, &b)) {
    if (apply) Key(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
    return true;
  }
  if (word == "key" && words.size() == 2) {
    platform::KeyStroke key{};
    // The stroke found is not used; the lookup only rejects unknown names in the checking pass.
    if (!platform::KeyStrokeForName(words[1], &key)) return false;
    if (apply) KeyName(words[1]);
    return true;
  }
  if (word == "type") {
    // Taken from the line and not from words, so that blanks inside the text survive.
    std::string text = Latin1(RestOfLine(line));
    if (text.empty()) return false;
    if (apply) Type(text);
    return true;
  }
  if (word == "shift" && ShiftBitsOf(words, &a)) {
    if (apply) Shift(static_cast<std::uint8_t>(a));
    return true;
  }
  if (word == "idle" && words.size() == 2 && Number(words[1], 0, 100000000, &a)) {
    if (apply) Idle(static_cast<int>(a));
    return true;
  }
  if (word == "beeps" && words.size() == 2 && Number(words[1], 0, 1000000, &a)) {
    if (apply) ExpectBeeps(static_cast<int>(a));
    return true;
  }
  if (word == "screenshot" && words.size() >= 2) {
    if (apply) Screenshot(RestOfLine(line));
    return true;
  }
  return false;
}

// Runs through the lines of a scenario: option lines (while they come first) and step lines.
template <typename OptionFn, typename StepFn>
std::string EachLine(const std::string& text, OptionFn onOption, StepFn onStep) {
  std::istringstream in(text);
  bool inSteps = false;
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Blank and comment lines are counted too, so the number matches the line in the file.
    ++number;
    std::string line = Trimmed(raw);
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    std::string error;
    if (IsOption(Lower(words[0]))) {
      if (inSteps) error = "options come before the steps";
      else if (!onOption(words)) error = "not an option";
    } else {
      inSteps = true;
      if (!onStep(line, words)) error = "not a step";
    }
    if (!error.empty()) return "line " + std::to_string(number) + ": " + error + ": " + line;
  }
  return std::string();
}

}  // namespace

std::string ScenarioOptions(const std::string& text, Options* options) {
  Options read = *options;
  std::string error = EachLine(
      text, [&](const std::vector<std::string>& words) { return ReadOption(words, &read); },
      [](const std::string&, const std::vector<std::string>&) { return true; });
  if (error.empty()) *options = read;
  return error;
}

// The whole text is checked before any step is appended, so a faulty scenario adds nothing.
std::string Script(const std::string& text) {
  // Option values are dropped, but the lines are still parsed, so a malformed option stops Script
  // as well.
  Options ignored;
  auto option = [&](const std::vector<std::string>& words) { return ReadOption(words, &ignored); };
  for (bool apply : {false, true}) {
    std::string error = EachLine(text, option, [&](const std::string& line,
                                                   const std::vector<std::string>& words) {
      return ReadStep(line, words, apply);
    });
    if (!error.empty()) return error;
  }
  return std::string();
}

}  // namespace headless
