// --format json, run as a script runs it: the writer's strings read back as they were given,
// and every command's JSON parses (strictly: no NaN or Infinity) and holds the names and the
// very digits of its text output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/words/json_text.h"
#include "support/process.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using support::ProcessRun;

// Reads a JSON file with the numbers' own digits kept, refuses NaN and Infinity, and writes
// one "path=value" line per leaf in order, a path's parts joined by '.'.
const char* const FlattenJson =
    "import json, sys\n"
    "def refuse(name): sys.exit('not JSON: ' + name)\n"
    "def leaf(v): return 'null' if v is None else ('true' if v else 'false') "
    "if isinstance(v, bool) else v\n"
    "def walk(path, v):\n"
    "  if isinstance(v, dict): [walk(path + [k], x) for k, x in v.items()]\n"
    "  elif isinstance(v, list): [walk(path + [str(i)], x) for i, x in enumerate(v)]\n"
    "  else: print('.'.join(path) + '=' + leaf(v))\n"
    "walk([], json.load(open(sys.argv[1]), parse_float=str, parse_int=str,\n"
    "                   parse_constant=refuse))\n";

// The ten values of a values file: R1, L1, C1, R2, L2, C2, R3, L3, C3, k12.
const char* const StartValues = "0.1\n1E-4\n1E-8\n10\n1E-3\n1E-10\n100\n2.17E-2\n4.4E-11\n0.5\n";
const char* const LosslessValues = "0\n1E-4\n1E-8\n0\n1E-3\n1E-10\n0\n2.17E-2\n4.4E-11\n0.5\n";
const char* const OverdampedValues =
    "1E4\n1E-4\n1E-8\n10\n1E-3\n1E-10\n100\n2.17E-2\n4.4E-11\n0.5\n";

// python3 as the shell finds it: the process runner takes a path.
std::string Python() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string program = dir + "/python3";
    if (access(program.c_str(), X_OK) == 0) return program;
  }
  return "/usr/bin/python3";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class JsonOutput : public support::ScratchDirectoryTest {
 protected:
  void Write(const std::string& name, const std::string& text) {
    support::WriteFile(Directory / name, text);
  }

  ProcessRun Run(const std::vector<std::string>& arguments) {
    support::ProcessOptions options;
    options.Directory = Directory.string();
    return support::RunProcess(KORVANE_PROGRAM, arguments, options);
  }

  // The leaves of one line of JSON, after python3 -m json.tool has taken it.
  std::vector<std::string> Parsed(const std::string& json) {
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << json;
    Write("out.json", json);
    const ProcessRun tool = support::RunProcess(Python(), {"-m", "json.tool", "out.json"},
                                                {Directory.string()});
    EXPECT_EQ(tool.Status, 0) << tool.Err << json;
    const ProcessRun flat = support::RunProcess(
        Python(), {"-c", FlattenJson, "out.json"}, {Directory.string()});
    EXPECT_EQ(flat.Status, 0) << flat.Err << json;
    return Lines(flat.Out);
  }

};

// What the text of a mode says, rebuilt from the leaves of its JSON object.
std::string ModeLineOf(std::map<std::string, std::string>& m) {
  const std::string number = "Mode " + m["mode"] + ": ";
  if (m["overdamped"] == "true") {
    return number + "overdamped, time constants " + m["time_constants.0"] + " s and " +
           m["time_constants.1"] + " s";
  }
  if (m["real"] == "true") return number + "real, time constant " + m["time_constant"] + " s";
  EXPECT_EQ(m["lossless"] == "true", m["Q"] == "null");
  return number + "f=" + m["f"] + " Hz, Q=" + (m["lossless"] == "true" ? "INF" : m["Q"]) +
         ", f/f1=" + m["f/f1"];
}

// The modes of a circuit with losses, without and with an overdamped mode: an array of one
// object per text line, the same numbers in the same digits, and no Q for a lossless mode.
TEST_F(JsonOutput, ModesHoldTheirTextValueForValue) {
  for (const char* values : {StartValues, LosslessValues, OverdampedValues}) {
    Write("v.kvr", values);
    const ProcessRun text = Run({"modes", "v.kvr"});
    const ProcessRun json = Run({"modes", "v.kvr", "--format", "json"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Err, "");
    std::map<int, std::map<std::string, std::string>> modes;
    for (const std::string& leaf : Parsed(json.Out)) {
      ASSERT_EQ(leaf.rfind("modes.", 0), 0u) << leaf;
      const std::size_t dot = leaf.find('.', 6), equals = leaf.find('=', dot);
      modes[std::stoi(leaf.substr(6, dot - 6))][leaf.substr(dot + 1, equals - dot - 1)] =
          leaf.substr(equals + 1);
    }
    const std::vector<std::string> lines = Lines(text.Out);
    ASSERT_EQ(modes.size(), lines.size()) << json.Out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(ModeLineOf(modes[static_cast<int>(i)]), lines[i]) << json.Out;
    }
  }
  Write("v.kvr", LosslessValues);
  EXPECT_NE(Run({"modes", "v.kvr", "--format=json"}).Out.find("\"Q\": null, \"lossless\": true"),
            std::string::npos);
}

// The modes with the streamer's real root, and after the quench the open primary's under their
// own name: each array holds its text lines, the heading between them, in the same digits.
TEST_F(JsonOutput, ModesAfterTheQuenchHoldTheirText) {
  Write("v.kvr", StartValues);
  const std::vector<std::string> options{"modes", "v.kvr", "--streamer-c", "3e-12", "--quench", "2"};
  const ProcessRun text = Run(options);
  std::vector<std::string> json = options;
  json.insert(json.end(), {"--format", "json"});
  const ProcessRun parsed = Run(json);
  ASSERT_EQ(text.Status, 0) << text.Err;
  ASSERT_EQ(parsed.Status, 0) << parsed.Err;
  std::map<std::string, std::map<int, std::map<std::string, std::string>>> arrays;
  for (const std::string& leaf : Parsed(parsed.Out)) {
    const std::size_t first = leaf.find('.'), dot = leaf.find('.', first + 1);
    const std::size_t equals = leaf.find('=', dot);
    arrays[leaf.substr(0, first)][std::stoi(leaf.substr(first + 1, dot - first - 1))]
          [leaf.substr(dot + 1, equals - dot - 1)] = leaf.substr(equals + 1);
  }
  ASSERT_EQ(arrays.size(), 2u) << parsed.Out;
  std::vector<std::string> rebuilt;
  for (auto& [number, mode] : arrays["modes"]) rebuilt.push_back(ModeLineOf(mode));
  rebuilt.push_back("Modes with the primary open, after the quench:");
  for (auto& [number, mode] : arrays["open_primary_modes"]) rebuilt.push_back(ModeLineOf(mode));
  EXPECT_EQ(rebuilt, Lines(text.Out));
  EXPECT_NE(text.Out.find("Mode 1: real, time constant "), std::string::npos) << text.Out;
}

// The report's JSON: the names of its text in their order, the same 17 digits.
TEST_F(JsonOutput, ReportHoldsItsTextValueForValue) {
  Write("v.kvr", StartValues);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--bps", "500", "--span", "4e-5"}}) {
    std::vector<std::string> arguments{"report", "v.kvr"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessRun text = Run(arguments);
    arguments.insert(arguments.end(), {"--format", "json"});
    const ProcessRun json = Run(arguments);
    ASSERT_EQ(text.Status, 0) << text.Err;
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Err, text.Err);
    EXPECT_EQ(Parsed(json.Out), Lines(text.Out)) << json.Out;
  }
}

// Every answer of the coil command, the exit-1 one with the largest coupling included: the
// same names in the same order with the same digits, the same exit status and notes.
TEST_F(JsonOutput, CoilHoldsItsTextValueForValue) {
  const std::vector<std::vector<std::string>> cases = {
      {"--form", "100", "--wire", "1", "--turns", "500", "--primary", "flat", "--inner", "120",
       "--primary-wire", "5", "--primary-turns", "8", "--height", "10", "--toroid", "300x80"},
      {"--form", "100", "--wire", "1", "--turns", "500", "--primary", "flat", "--inner", "120",
       "--primary-wire", "5", "--primary-turns", "8", "--k12", "0.9", "--sphere", "300"},
      {"--form", "60", "--wire", "0.5", "--inductance", "0.003", "--length", "400"},
      {"--sphere", "250"},
      {"--units", "in", "--form", "4", "--wire", "22awg", "--turns", "100"},  // units=in a word
  };
  for (const std::vector<std::string>& geometry : cases) {
    std::vector<std::string> arguments = {"coil"};
    arguments.insert(arguments.end(), geometry.begin(), geometry.end());
    const ProcessRun text = Run(arguments);
    arguments.insert(arguments.end(), {"--format", "json"});
    const ProcessRun json = Run(arguments);
    ASSERT_LE(text.Status, 1) << text.Err;
    EXPECT_EQ(json.Status, text.Status);
    EXPECT_EQ(json.Err, text.Err);
    EXPECT_EQ(Parsed(json.Out), Lines(text.Out)) << json.Out;
  }
}

// A wrong format, a refused geometry or circuit in JSON, and JSON where the output is CSV or a
// netlist: one line on standard error, nothing on standard output, exit 2.
TEST_F(JsonOutput, RefusalsWriteNoJson) {
  Write("v.kvr", StartValues);
  Write("zero.kvr", "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"modes", "v.kvr", "--format", "yaml"},
       "korvane modes: --format is text or json, not 'yaml'\n"},
      {{"coil", "--sphere", "250", "--format=xml"},
       "korvane coil: --format is text or json, not 'xml'\n"},
      {{"coil", "--sphere", "-1", "--format", "json"}, ""},
      {{"modes", "zero.kvr", "--format", "json"}, ""},
      {{"modes", "--format"}, "korvane modes: --format needs a value\n"},
      {{"waveforms", "v.kvr", "--format", "json"},
       "korvane waveforms: --format json is not offered: waveforms writes CSV\n"},
      {{"netlist", "v.kvr", "--format=json"},
       "korvane netlist: --format json is not offered: netlist writes a SPICE netlist\n"},
  };
  for (const auto& [arguments, error] : cases) {
    const ProcessRun run = Run(arguments);
    EXPECT_EQ(run.Status, 2) << arguments[0] << " " << arguments.back();
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    if (!error.empty()) {
      EXPECT_EQ(run.Err, error);
    }
  }
  // text is the format they write
  EXPECT_EQ(Run({"netlist", "v.kvr", "--format", "text"}).Out, Run({"netlist", "v.kvr"}).Out);
  EXPECT_EQ(Run({"modes", "v.kvr", "--format", "text"}).Out, Run({"modes", "v.kvr"}).Out);
}

// The writer's strings, read back by Python's JSON reader, are the bytes they were made from:
// quotes, backslashes, every control character, DEL and UTF-8 alike.
TEST_F(JsonOutput, StringsReadBackAsGiven) {
  std::string every;
  for (int c = 1; c < 0x80; ++c) every += static_cast<char>(c);
  const std::vector<std::string> texts = {"", "plain", "a \"quoted\" \\ name", every,
                                          "f/f1 \xC2\xB5H \xE2\x80\x94 end"};
  std::string json;
  for (const std::string& text : texts) json += (json.empty() ? "" : ", ") + app::JsonString(text);
  Write("strings.json", "[" + json + "]");
  const ProcessRun back = support::RunProcess(
      Python(),
      {"-c", "import json, sys\nfor s in json.load(open('strings.json', encoding='utf-8')):\n"
             "  sys.stdout.buffer.write(s.encode('utf-8') + b'\\0')\n"},
      {Directory.string()});
  ASSERT_EQ(back.Status, 0) << back.Err;
  std::string expected;
  for (const std::string& text : texts) expected += text + '\0';
  EXPECT_EQ(back.Out, expected);
  EXPECT_EQ(app::JsonString("\"\\\n\x01"), "\"\\\"\\\\\\n\\u0001\"");
}

}  // namespace
