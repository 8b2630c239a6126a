// The command table, the option parser the commands share, the checked end of every command,
// and the commands that compute from a values file without a window: waveforms, modes and
// netlist.
#include "app/commandline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/coil_command.h"
#include "app/saved_values.h"
#include "app/waveform_plot.h"
#include "app/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/waveforms.h"
#include "numtext/numtext.h"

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

// The values of a values file, in file order.
constexpr int ValueCount = 10;
const char* const ValueNames[ValueCount] = {"R1", "L1", "C1", "R2", "L2",
                                            "C2", "R3", "L3", "C3", "k12"};

// The first failure of a write to standard output (its errno); 0: none.
int OutputError = 0;

std::string HelpText() {
  std::string text =
      "Usage: korvane [COMMAND ARGUMENTS...]\n"
      "Without a command Korvane opens its window.\n\nCommands:\n";
  for (const Command& command : Commands) {
    text += std::string("  korvane ") + command.Name + " " + command.Arguments + "\n      " +
            command.Summary + "\n";
  }
  std::string order;
  for (const char* name : ValueNames) order += std::string(order.empty() ? "" : ", ") + name;
  text += "  korvane --help       this text\n"
          "  korvane --version    the version\n\n"
          "VALUES-FILE holds the ten values of the parameter window as \"Save\" writes them\n"
          "into TITLE.kvr, one a line: " + order + "\n"
          "(ohms, henries, farads; k12 a plain ratio). Blanks and empty lines before a\n"
          "number are skipped, the rest of its line is ignored, and values missing at the\n"
          "end of the file are 0.\n\n"
          "Numbers are in SI units. Vp is " + numtext::NumberText(StartPeakVoltage) +
          " V unless given; the span and the number of\n"
          "samples are chosen as the \"Waveforms\" window chooses them (at most " +
          std::to_string(CommandSampleLimit) + ").\n"
          "Every number given lies within the range of a double, and a result beyond it\n"
          "(a reader would take it for infinity) is refused.\n\n"
          "Results go to standard output, every line ending in LF. A bad file, option or\n"
          "circuit, or a result that cannot be written, is reported in one line on standard\n"
          "error with exit status " + std::to_string(CommandFailed) + ".\n";
  return text;
}

// The range of a double in its sizes, for the reasons.
std::string DoubleRangeText(bool withLeast) {
  char text[64];
  if (withLeast) {
    std::snprintf(text, sizeof text, "0, or %.2g to %.2g in size", DBL_MIN, DBL_MAX);
  } else {
    std::snprintf(text, sizeof text, "at most %.2g in size", DBL_MAX);
  }
  return text;
}

// "korvane COMMAND", or "korvane" for the program's own options.
std::string ErrorPrefix(const char* command) {
  return *command != 0 ? std::string("korvane ") + command : std::string("korvane");
}

// A system error in the words of a sentence: "permission denied".
std::string ErrorWords(int error) {
  std::string words = std::strerror(error);
  if (!words.empty()) {
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  }
  return words;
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
  return !text.empty() && numtext::ParseReal(text, value) == 0 && std::isfinite(value);
}

// A number option: needs says what it takes when the text is no number.
bool TakeNumber(const std::string& name, const std::string& text, const char* needs,
                long double& value, std::string& error) {
  if (!ParseNumber(text, value)) {
    error = name + " needs " + needs + ", not '" + text + "'";
    return false;
  }
  return CheckGivenNumber(name + " " + text, value, error);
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
    a.HasVp = TakeNumber(name, text, "a number of volts", a.Vp, error);
    return a.HasVp;
  }
  if (name == "--span") {
    const char* needs = "a number of seconds above 0";
    a.HasSpan = TakeNumber(name, text, needs, a.Span, error);
    if (a.HasSpan && !(a.Span > 0)) {
      a.HasSpan = false;
      error = name + " needs " + needs + ", not '" + text + "'";
    }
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

// Why the values file cannot be read, named before it is opened: the window's log keeps one
// "not found" for every case, a script is told which. A FIFO or a device is never opened.
bool CheckValuesFile(const std::string& name, std::string& error) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) {
    error = errno == ENOENT ? "File " + name + " not found"
                            : "File " + name + " cannot be read: " + ErrorWords(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "File " + name + " is a directory";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "File " + name + " is not a regular file";
    return false;
  }
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "File " + name + " cannot be read: " + ErrorWords(errno);
    return false;
  }
  close(fd);
  return true;
}

// The circuit of the values file with the given Vp.
bool ReadCircuit(const Arguments& a, circuit::CircuitParameters& p, std::string& error) {
  long double values[ValueCount];
  if (!CheckValuesFile(a.ValuesFile, error) || !ReadValuesFile(a.ValuesFile, values, error)) {
    return false;
  }
  for (int i = 0; i < ValueCount; ++i) {
    const std::string what = "File " + a.ValuesFile + ": " + ValueNames[i] + " = " +
                             numtext::NumberText(values[i]);
    if (!CheckGivenNumber(what, values[i], error)) return false;
  }
  p = {values[0], values[1], values[2], values[3], values[4], values[5],
       values[6], values[7], values[8], values[9], a.Vp};
  return true;
}

// Every response of every row within the range of a double, checked before a row is written.
bool CheckRows(long double span, const std::vector<circuit::WaveformSample>& rows,
               std::string& error) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < PlotResponseCount; ++c) {
      const long double value = rows[i].Value[PlotOrder[c]];
      if (std::fabs(value) <= DBL_MAX) continue;
      const std::string what = std::string(PlotNames[c]) + " = " + numtext::NumberText(value) +
                               (c < 3 ? " V" : " A") + " at t = " +
                               numtext::NumberText(SampleTime(span, i, rows.size())) + " s";
      return CheckResultNumber(what, value, error);
    }
  }
  return true;
}

// The span (and for waveforms the samples) of a run: given, or chosen as the window chooses
// them. Its notes go to standard error only when the command succeeds.
bool ChooseSpan(const circuit::CircuitParameters& p, bool withSamples, Arguments& a,
                std::vector<std::string>& notes, std::string& error) {
  const bool needSamples = withSamples && !a.HasSamples;
  notes.clear();
  bool underResolved = false;
  if (!a.HasSpan) {
    circuit::WaveformSpan automatic{};
    if (!circuit::AutomaticWaveformSpan(p, CommandSampleLimit, automatic, error)) return false;
    a.Span = automatic.Span;
    if (automatic.TransferMissing) notes.push_back(NoTransferText(automatic));
    if (needSamples) {
      a.Samples = automatic.Samples;
      underResolved = automatic.UnderResolved;
    }
  } else if (needSamples) {
    if (!circuit::SamplesForSpan(p, a.Span, a.Samples, error)) return false;
    underResolved = a.Samples > CommandSampleLimit;
    if (underResolved) a.Samples = CommandSampleLimit;
  }
  if (underResolved) notes.push_back(UnderResolvedText(a.Samples));
  return true;
}

}  // namespace

int RefuseCommand(const char* command, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", ErrorPrefix(command).c_str(), message.c_str());
  return CommandFailed;
}

bool WriteOutput(const std::string& text) {
  if (OutputError != 0) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
  OutputError = errno != 0 ? errno : EIO;
  return false;
}

int FinishCommand(const char* command, int status, const std::vector<std::string>& notes) {
  errno = 0;
  if (std::fflush(stdout) != 0 && OutputError == 0) OutputError = errno != 0 ? errno : EIO;
  if (std::ferror(stdout) != 0 && OutputError == 0) OutputError = EIO;
  if (OutputError != 0) {
    return RefuseCommand(command, std::string("cannot write the result: ") +
                                      std::strerror(OutputError));
  }
  for (const std::string& note : notes) {
    std::fprintf(stderr, "%s: %s\n", ErrorPrefix(command).c_str(), note.c_str());
  }
  return status;
}

bool CheckGivenNumber(const std::string& what, long double value, std::string& error) {
  const long double size = std::fabs(value);
  if (value == 0 || (size >= DBL_MIN && size <= DBL_MAX)) return true;
  error = what + " is outside the range of a double (" + DoubleRangeText(true) + ")";
  return false;
}

bool CheckResultNumber(const std::string& what, long double value, std::string& error) {
  if (std::fabs(value) <= DBL_MAX) return true;
  error = what + " is beyond the range of a double (" + DoubleRangeText(false) + ")";
  return false;
}

int RunWaveformsCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  std::vector<std::string> notes;
  std::vector<circuit::WaveformSample> rows;
  if (!ParseArguments(argc, argv, OptionVp | OptionSpan | OptionSamples, a, error) ||
      !ReadCircuit(a, p, error) || !ChooseSpan(p, true, a, notes, error) ||
      !circuit::SampleWaveforms(p, a.Span, a.Samples, rows, error) ||
      !CheckRows(a.Span, rows, error)) {
    return RefuseCommand(name, error);
  }
  // Rows go out in blocks, so a long run needs no second copy of itself as text.
  // A failed write ends the output; FinishCommand reports it.
  std::string block = std::string(WaveformCsvHeader) + "\n";
  bool written = true;
  for (std::size_t i = 0; i < rows.size() && written; ++i) {
    block += WaveformCsvRow(SampleTime(a.Span, i, rows.size()), rows[i]);
    block += "\n";
    if (block.size() >= (1u << 16)) {
      written = WriteOutput(block);
      block.clear();
    }
  }
  if (written) WriteOutput(block);
  return FinishCommand(name, CommandOk, notes);
}

int RunModesCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  std::vector<std::string> lines;
  if (!ParseArguments(argc, argv, 0, a, error) || !ReadCircuit(a, p, error) ||
      !circuit::ModeReportLines(p, lines, error)) {
    return RefuseCommand(name, error);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteOutput(text);
  return FinishCommand(name, CommandOk, {});
}

// The netlist is named after the values file, as the window names its files after the title.
int RunNetlistCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  std::vector<std::string> notes;
  // One step over the span refuses the circuits that have no waveforms, as the window does.
  std::vector<circuit::WaveformSample> check;
  if (!ParseArguments(argc, argv, OptionVp | OptionSpan, a, error) ||
      !ReadCircuit(a, p, error) || !ChooseSpan(p, false, a, notes, error) ||
      !circuit::SampleWaveforms(p, a.Span, 1, check, error)) {
    return RefuseCommand(name, error);
  }
  const std::string title = std::filesystem::path(a.ValuesFile).stem().string();
  std::string text;
  for (const std::string& line : circuit::NetlistLines(p, a.Span, title)) text += line + "\n";
  WriteOutput(text);
  return FinishCommand(name, CommandOk, notes);
}

int RunCommandLine(int argc, char** argv) {
  if (argc <= 1) return RunWindowProgram;
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    WriteOutput(HelpText());
    return FinishCommand("", CommandOk, {});
  }
  if (first == "--version") {
    WriteOutput(std::string("korvane ") + KORVANE_VERSION + "\n");
    return FinishCommand("", CommandOk, {});
  }
  for (const Command& command : Commands) {
    if (first != command.Name) continue;
    for (int i = 2; i < argc && !command.OwnHelp; ++i) {
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
        WriteOutput(HelpText());
        return FinishCommand(command.Name, CommandOk, {});
      }
    }
    return command.Run(argc - 1, argv + 1);
  }
  return RefuseCommand("", "unknown command '" + first + "'; see korvane --help");
}

}  // namespace app
