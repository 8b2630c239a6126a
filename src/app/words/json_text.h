// A small JSON writer for the command line's scripts: strings escaped as JSON reads them,
// numbers in the number text of the name=value lines (the same digits), objects and arrays.
// Every piece is JSON text already, so that pieces nest.
#pragma once

#include <string>
#include <vector>

#include "circuit/waveforms.h"

namespace app {

// One member of an object: its name and its value, already JSON text.
struct JsonMember {
  std::string Name;
  std::string Value;
};

// A string between quotes, with the quote, the backslash and the control characters escaped.
std::string JsonString(const std::string& text);
// A number in numtext::NumberText; null for a value that is not finite, which JSON has not.
std::string JsonNumber(long double value);
std::string JsonBool(bool value);
std::string JsonArray(const std::vector<std::string>& values);
// "{" the members in order "}" on one line.
std::string JsonObject(const std::vector<JsonMember>& members);

// The modes as ModeLines words them, an array of objects in the same order: "mode" (its
// number), "overdamped", then "time_constants" [T1, T2] in seconds, or "f" in hertz, "Q"
// (null with "lossless" true) and "f/f1"; a real root of its own (the streamer's) has
// "real" true and "time_constant" in seconds in their place.
std::string ModesJson(const circuit::CircuitModes& modes);

}  // namespace app
