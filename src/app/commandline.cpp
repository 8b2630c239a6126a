// The command table, the option parser the commands share, and the commands that compute
// from a values file without a window: waveforms, modes and netlist.
#include "app/commandline.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/coil_command.h"
#include "app/saved_values.h"
#include "app/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/waveforms.h"
#include "toolkit/numtext.h"

namespace app {

namespace {

struct Command {
  const char* Name;
  const char* Arguments;
  const char* Summary;
  CommandProc Run;
  bool OwnHelp;  // `korvane NAME --help` is the command's own, not the table's
};

// One row per command; --help lists them in this order.
const Command Commands[] = {
    {"waveforms", "VALUES-FILE [--vp VOLTS] [--span SECONDS] [--samples N]",
     "the six responses as CSV: t,Vc1,Vc2,Vc3,Il1,Il2,Il3 (s, V, A)", RunWaveformsCommand, false},
    {"modes", "VALUES-FILE", "the circuit's modes: frequency, Q and ratio to the lowest",
     RunModesCommand, false},
    {"netlist", "VALUES-FILE [--vp VOLTS] [--span SECONDS]",
     "a SPICE netlist of the circuit with a transient run over the span", RunNetlistCommand,
     false},
    {"coil", "[--form MM --wire MM --turns N ...] [--primary SHAPE ...] [--toroid D1xD2]",
     "inductance, self-capacitance, k12 and top load of a geometry (korvane coil --help)",
     RunCoilCommand, true},
};

// The sample rows of one run are held in memory.
constexpr long CommandSampleLimit = circuit::MaxWaveformSamples;

void PrintHelp() {
  std::printf("Usage: korvane [COMMAND ARGUMENTS...]\n"
              "Without a command Korvane opens its window.\n\nCommands:\n");
  for (const Command& command : Commands) {
    std::printf("  korvane %s %s\n      %s\n", command.Name, command.Arguments, command.Summary);
  }
  std::printf("  korvane --help       this text\n"
              "  korvane --version    the version\n\n"
              "VALUES-FILE is a file of ten values as \"Save\" writes it (TITLE.kvr). Numbers are\n"
              "in SI units. Vp is %s V unless given; the span and the number of samples are\n"
              "chosen as the \"Waveforms\" window chooses them (at most %ld samples).\n"
              "Results go to standard output. A bad file, option or circuit is reported in one\n"
              "line on standard error with exit status %d.\n",
              toolkit::NumberText(StartPeakVoltage).c_str(), CommandSampleLimit, CommandFailed);
}

int Fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "korvane %s: %s\n", command, message.c_str());
  return CommandFailed;
}

// What a command's arguments may hold.
enum OptionBits : unsigned { OptionVp = 1, OptionSpan = 2, OptionSamples = 4 };

struct Arguments {
  std::string ValuesFile;
  bool HasVp = false, HasSpan = false, HasSamples = false;
  long double Vp = StartPeakVoltage;
  long double Span = 0;
  long Samples = 0;
};

bool ParseNumber(const std::string& text, long double& value) {
  return !text.empty() && toolkit::ParseReal(text, value) == 0 && std::isfinite(value);
}

bool ParseCount(const std::string& text, long& value) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  value = std::stol(text);
  return true;
}

// One option's value; false with the error line's text.
bool TakeOption(const std::string& name, const std::string& text, Arguments& a,
                std::string& error) {
  if (name == "--vp") {
    a.HasVp = ParseNumber(text, a.Vp);
    if (!a.HasVp) error = "--vp needs a number of volts, not '" + text + "'";
    return a.HasVp;
  }
  if (name == "--span") {
    a.HasSpan = ParseNumber(text, a.Span) && a.Span > 0;
    if (!a.HasSpan) error = "--span needs a number of seconds above 0, not '" + text + "'";
    return a.HasSpan;
  }
  a.HasSamples = ParseCount(text, a.Samples) && a.Samples >= 1 && a.Samples <= CommandSampleLimit;
  if (!a.HasSamples) {
    error = "--samples needs a whole number from 1 to " + std::to_string(CommandSampleLimit) +
            ", not '" + text + "'";
  }
  return a.HasSamples;
}

// VALUES-FILE and the allowed options, each as "--name value" or "--name=value".
bool ParseArguments(int argc, char** argv, unsigned allowed, Arguments& a, std::string& error) {
  static const struct {
    const char* Name;
    unsigned Bit;
  } Options[] = {{"--vp", OptionVp}, {"--span", OptionSpan}, {"--samples", OptionSamples}};
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (!a.ValuesFile.empty()) {
        error = "one values file only, '" + argument + "' is one too many";
        return false;
      }
      a.ValuesFile = argument;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    unsigned bit = 0;
    for (const auto& option : Options) {
      if (name == option.Name) bit = option.Bit;
    }
    if ((bit & allowed) == 0) {
      error = "unknown option '" + name + "'; see korvane --help";
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (!TakeOption(name, value, a, error)) return false;
  }
  if (a.ValuesFile.empty()) {
    error = "a VALUES-FILE is needed; see korvane --help";
    return false;
  }
  return true;
}

// The circuit of the values file with the given Vp.
bool ReadCircuit(const Arguments& a, circuit::CircuitParameters& p, std::string& error) {
  long double values[10];
  if (!ReadValuesFile(a.ValuesFile, values, error)) return false;
  p = {values[0], values[1], values[2], values[3], values[4], values[5],
       values[6], values[7], values[8], values[9], a.Vp};
  return true;
}

bool WriteOut(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int Finish(const char* command) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    return Fail(command, std::string("cannot write the result: ") + std::strerror(errno));
  }
  return CommandOk;
}

// The span (and for waveforms the samples) of a run: given, or chosen as the window chooses
// them.
bool ChooseSpan(const char* command, const circuit::CircuitParameters& p, bool withSamples,
                Arguments& a, std::string& error) {
  const bool needSamples = withSamples && !a.HasSamples;
  bool underResolved = false;
  if (!a.HasSpan) {
    circuit::WaveformSpan automatic{};
    if (!circuit::AutomaticWaveformSpan(p, CommandSampleLimit, automatic, error)) return false;
    a.Span = automatic.Span;
    if (automatic.TransferMissing) {
      std::fprintf(stderr, "korvane %s: %s\n", command, NoTransferText(automatic).c_str());
    }
    if (needSamples) {
      a.Samples = automatic.Samples;
      underResolved = automatic.UnderResolved;
    }
  } else if (needSamples) {
    if (!circuit::SamplesForSpan(p, a.Span, a.Samples, error)) return false;
    underResolved = a.Samples > CommandSampleLimit;
    if (underResolved) a.Samples = CommandSampleLimit;
  }
  if (underResolved) {
    std::fprintf(stderr, "korvane %s: %s\n", command, UnderResolvedText(a.Samples).c_str());
  }
  return true;
}

}  // namespace

int RunWaveformsCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  if (!ParseArguments(argc, argv, OptionVp | OptionSpan | OptionSamples, a, error) ||
      !ReadCircuit(a, p, error)) {
    return Fail(name, error);
  }
  if (!ChooseSpan(name, p, true, a, error)) return Fail(name, error);
  std::vector<circuit::WaveformSample> rows;
  if (!circuit::SampleWaveforms(p, a.Span, a.Samples, rows, error)) return Fail(name, error);
  // Rows go out in blocks, so a long run needs no second copy of itself as text.
  // A failed write ends the output; Finish reports it.
  std::string block = std::string(WaveformCsvHeader) + "\r\n";
  bool written = true;
  for (std::size_t i = 0; i < rows.size() && written; ++i) {
    block += WaveformCsvRow(SampleTime(a.Span, i, rows.size()), rows[i]);
    block += "\r\n";
    if (block.size() >= (1u << 16)) {
      written = WriteOut(block);
      block.clear();
    }
  }
  if (written) WriteOut(block);
  return Finish(name);
}

int RunModesCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  std::vector<std::string> lines;
  if (!ParseArguments(argc, argv, 0, a, error) || !ReadCircuit(a, p, error) ||
      !circuit::ModeReportLines(p, lines, error)) {
    return Fail(name, error);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteOut(text);
  return Finish(name);
}

// The netlist is named after the values file, as the window names its files after the title.
int RunNetlistCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  if (!ParseArguments(argc, argv, OptionVp | OptionSpan, a, error) || !ReadCircuit(a, p, error)) {
    return Fail(name, error);
  }
  // One step over the span refuses the circuits that have no waveforms, as the window does.
  std::vector<circuit::WaveformSample> check;
  if (!ChooseSpan(name, p, false, a, error) ||
      !circuit::SampleWaveforms(p, a.Span, 1, check, error)) {
    return Fail(name, error);
  }
  const std::string title = std::filesystem::path(a.ValuesFile).stem().string();
  std::string text;
  for (const std::string& line : circuit::NetlistLines(p, a.Span, title)) text += line + "\r\n";
  WriteOut(text);
  return Finish(name);
}

int RunCommandLine(int argc, char** argv) {
  if (argc <= 1) return RunWindowProgram;
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    PrintHelp();
    return CommandOk;
  }
  if (first == "--version") {
    std::printf("korvane %s\n", KORVANE_VERSION);
    return CommandOk;
  }
  for (const Command& command : Commands) {
    if (first != command.Name) continue;
    for (int i = 2; i < argc && !command.OwnHelp; ++i) {
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
        PrintHelp();
        return CommandOk;
      }
    }
    return command.Run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "korvane: unknown command '%s'; see korvane --help\n", first.c_str());
  return CommandFailed;
}

}  // namespace app
