// The JSON writer of the command line.
#include "app/words/json_text.h"

#include <cmath>
#include <cstdio>

#include "numtext/numtext.h"

namespace app {

// Builds JSON text from the leaves up: strings, numbers and booleans become finished JSON, arrays
// and objects join such pieces, and the circuit's modes are put together from all of them. The
// joining functions copy a value as it stands, without quoting or checking it, so a plain string
// has to go through JsonString first. Nothing is kept between calls.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would pass the test for below
    // 0x20; as an unsigned byte it is 233 and is copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // The backslash, the u, four hex digits and the terminator take 7 bytes.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string JsonNumber(long double value) {
  return std::isfinite(value) ? numtext::NumberText(value) : std::string("null");
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

std::string JsonArray(const std::vector<std::string>& values) {
  std::string text = "[";
  // The text is longer than "[" once an element is in, so the separator goes before each element
  // but the first, and an empty list gives "[]".
  for (const std::string& value : values) text += (text.size() > 1 ? ", " : "") + value;
  return text + "]";
}

std::string JsonObject(const std::vector<JsonMember>& members) {
  std::string text = "{";
  for (const JsonMember& member : members) {
    text += (text.size() > 1 ? ", " : "") + JsonString(member.Name) + ": " + member.Value;
  }
  return text + "}";
}

std::string ModesJson(const circuit::CircuitModes& modes) {
  std::vector<std::string> objects;
  for (int i = 0; i < modes.Count; ++i) {
    const circuit::CircuitMode& m = modes.Mode[i];
    std::vector<JsonMember> members = {{"mode", std::to_string(i + 1)},
                                       {"overdamped", JsonBool(m.Kind == circuit::OverdampedMode)}};
    if (m.Kind == circuit::OverdampedMode) {
      members.push_back({"time_constants", JsonArray({JsonNumber(m.TimeConstant[0]),
                                                      JsonNumber(m.TimeConstant[1])})});
    } else if (m.Kind == circuit::RealMode) {
      members.push_back({"real", JsonBool(true)});
      members.push_back({"time_constant", JsonNumber(m.TimeConstant[0])});
    } else {
      members.push_back({"f", JsonNumber(m.Frequency)});
      // Q is not read for a lossless mode.
      members.push_back({"Q", m.Lossless ? std::string("null") : JsonNumber(m.Q)});
      members.push_back({"lossless", JsonBool(m.Lossless)});
      members.push_back({"f/f1", JsonNumber(m.Ratio)});
    }
    objects.push_back(JsonObject(members));
  }
  return JsonArray(objects);
}

}  // namespace app
