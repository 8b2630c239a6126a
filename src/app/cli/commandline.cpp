// The command table and the commands that compute from a values file without a window:
// waveforms, modes and netlist.
#include "app/cli/commandline.h"


#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/circuit_file.h"
#include "app/cli/coil_command.h"
#include "app/cli/options.h"
#include "app/cli/sweep_command.h"
#include "app/io/csv.h"
#include "app/io/values_file.h"
#include "app/words/json_text.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/values.h"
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
    {"modes", "VALUES-FILE [--format json]",
     "the circuit's modes: frequency, Q and ratio to the lowest", 
     RunModesCommand, false},
    {"netlist", "VALUES-FILE [--vp VOLTS] [--span SECONDS]",
     "a SPICE netlist of the circuit with a transient run over the span", RunNetlistCommand,
     false},
    {"coil", "[--form MM --wire MM --turns N ...] [--primary SHAPE ...] [--toroid D1xD2]",
     "inductance, self-capacitance, k12 and top load of a geometry (korvane coil --help)",
     RunCoilCommand, true},
    {"sweep", "VALUES-FILE --vary NAME FROM TO N [--vary ...] [--relative] [--log] [--jobs N]",
     "the report at each point of a sweep of one or two parameters, as CSV", RunSweepCommand,
     true},
    {"tolerance", "VALUES-FILE --tol PERCENT [--runs N] [--seed S] [--normal] [--jobs N]",
     "the spread of the transfer with every part within its tolerance", RunToleranceCommand,
     true},
};

// A run takes at most as many samples as the window's.
constexpr long CommandSampleLimit = circuit::MaxWaveformSamples;
// Rows are written as they are sampled, a block of samples at a time, so that a run needs
// the same memory for any number of rows.
constexpr long StreamSamples = 256;
constexpr std::size_t OutputBlock = 1u << 16;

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
          "Numbers are in SI units. Vp is " + numtext::NumberText(circuit::StartParameters.Vp) +
          " V unless given; the span and the number of\n"
          "samples are chosen as the \"Waveforms\" window chooses them (at most " +
          std::to_string(CommandSampleLimit) + ").\n"
          "Every number given lies within the range of a double, and a result beyond it\n"
          "(a reader would take it for infinity) is refused.\n\n"
          "Results go to standard output, every line ending in LF. A bad file, option or\n"
          "circuit, or a result that cannot be written, is reported in one line on standard\n"
          "error with exit status " + std::to_string(CommandFailed) + ".\n\n"
          "--format json makes modes and coil write one JSON object, on one line, with the\n"
          "names and numbers of their text (docs/json.md); waveforms and netlist refuse it.\n";
  return text;
}

struct Arguments {
  std::string ValuesFile;
  bool HasVp = false, HasSpan = false, HasSamples = false;
  long double Vp = circuit::StartParameters.Vp;
  long double Span = 0;
  long Samples = 0;
  OutputFormat Format = TextFormat;
};

// A number option: needs says what it takes when the text is no number.
bool TakeNumber(const std::string& name, const std::string& text, const char* needs,
                long double& value, std::string& error) {
  if (!ParseNumber(text, value)) {
    error = name + " needs " + needs + ", not '" + text + "'";
    return false;
  }
  return CheckGivenNumber(name + " " + text, value, error);
}

// One option's value; false with the error line's text.
bool TakeOption(const std::string& name, const std::string& text, Arguments& a,
                std::string& error) {
  if (name == "--vp") {
    a.HasVp = TakeNumber(name, text, "a number of volts", a.Vp, error);
    return a.HasVp;
  }
  if (name == FormatOption.Name) return ReadFormatValue(text, a.Format, error);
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

// The options of the commands that read a values file, each named once.
constexpr OptionRule VpOption{"--vp", NumberOption, 1, false};
constexpr OptionRule SpanOption{"--span", NumberOption, 1, false};
constexpr OptionRule SamplesOption{"--samples", CountOption, 1, false};
constexpr OptionRule WaveformsOptions[] = {VpOption, SpanOption, SamplesOption, FormatOption};
constexpr OptionRule NetlistOptions[] = {VpOption, SpanOption, FormatOption};
constexpr OptionRule ModesOptions[] = {FormatOption};

// CSV and a netlist are the formats other programs read; they have no JSON form.
bool CheckTextOnly(const char* command, const char* writes, const Arguments& a,
                   std::string& error) {
  if (a.Format == TextFormat) return true;
  error = std::string("--format json is not offered: ") + command + " writes " + writes;
  return false;
}

// Each option's value is checked as it is read, so the first wrong argument is the one named.
bool CheckOptionValue(const OptionUse& use, std::string& error) {
  Arguments checked;
  return TakeOption(use.Rule->Name, use.Values[0], checked, error);
}

// VALUES-FILE and the command's options, each as "--name value" or "--name=value".
bool ReadArguments(int argc, char** argv, std::span<const OptionRule> options, Arguments& a,
                   std::string& error) {
  const CommandArguments given = ParseArguments(argc, argv, options, 1, CheckOptionValue);
  switch (given.Fault) {
    case UnknownOption:
      error = "unknown option '" + given.Argument + "'; see korvane --help";
      return false;
    case MissingValue:
      error = given.Argument + " needs a value";
      return false;
    case ExtraOperand:
      error = "one values file only, '" + given.Argument + "' is one too many";
      return false;
    case ValueRefused:
      error = given.Message;
      return false;
    case NoArgumentFault:
      break;
  }
  for (const OptionUse& use : given.Uses) TakeOption(use.Rule->Name, use.Values[0], a, error);
  if (!given.Operands.empty()) a.ValuesFile = given.Operands.front();
  if (a.ValuesFile.empty()) {
    error = "a VALUES-FILE is needed; see korvane --help";
    return false;
  }
  return true;
}

// The circuit of the values file with the given Vp.
bool ReadCircuit(const Arguments& a, circuit::CircuitParameters& p, std::string& error) {
  return ReadCircuitFile(a.ValuesFile, a.Vp, p, error);
}

// Every response of every row within the range of a double, known before a row is written so
// that a refusal never follows rows: from the circuit's bound, or where that is beyond the range,
// from the samples of a copy of the stream, taken once without being kept.
bool CheckRows(long double span, const circuit::WaveformStream& stream, std::string& error) {
  bool bounded = true;
  for (const long double bound : stream.Bound) {
    bounded = bounded && bound * (1 + circuit::StreamRounding) <= DBL_MAX;
  }
  if (bounded) return true;
  circuit::WaveformStream trial = stream;
  const std::size_t rows = static_cast<std::size_t>(stream.Remaining);
  std::vector<circuit::WaveformSample> samples(StreamSamples);
  std::string beyond;  // the first response beyond a double, in the order of the rows
  std::size_t i = 0;
  while (const long count = circuit::NextWaveformSamples(trial, samples.data(), StreamSamples)) {
    for (long k = 0; k < count; ++k, ++i) {
      for (int c = 0; c < PlotResponseCount; ++c) {
        const long double value = samples[static_cast<std::size_t>(k)].Value[PlotOrder[c]];
        if (!std::isfinite(value)) {
          return Worded(false, Refuse(circuit::WaveformsRefused, circuit::ResponsesBeyondRange),
                        error);
        }
        if (std::fabs(value) <= DBL_MAX || !beyond.empty()) continue;
        const std::string what = std::string(PlotNames[c]) + " = " +
                                 numtext::NumberText(value) + PlotUnit(c) + " at t = " +
                                 numtext::NumberText(SampleTime(span, i, rows)) + " s";
        CheckResultNumber(what, value, beyond);
      }
    }
  }
  error = beyond;
  return beyond.empty();
}

// The span (and for waveforms the samples) of a run: given, or chosen as the window chooses
// them. Its notes go to standard error only when the command succeeds.
bool ChooseSpan(const circuit::CircuitParameters& p, bool withSamples, Arguments& a,
                std::vector<std::string>& notes, std::string& error) {
  const bool needSamples = withSamples && !a.HasSamples;
  notes.clear();
  bool underResolved = false;
  circuit::Refusal refusal;
  if (!a.HasSpan) {
    circuit::WaveformSpan automatic{};
    if (!Worded(circuit::AutomaticWaveformSpan(p, CommandSampleLimit, automatic, refusal),
                refusal, error)) {
      return false;
    }
    a.Span = automatic.Span;
    if (automatic.TransferMissing) notes.push_back(NoTransferText(automatic));
    if (needSamples) {
      a.Samples = automatic.Samples;
      underResolved = automatic.UnderResolved;
    }
  } else if (needSamples) {
    if (!Worded(circuit::SamplesForSpan(p, a.Span, a.Samples, refusal), refusal, error)) {
      return false;
    }
    underResolved = a.Samples > CommandSampleLimit;
    if (underResolved) a.Samples = CommandSampleLimit;
  }
  if (underResolved) notes.push_back(UnderResolvedText(a.Samples));
  return true;
}

}  // namespace

int RunWaveformsCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  circuit::Refusal refusal;
  std::vector<std::string> notes;
  circuit::WaveformStream stream{};
  if (!ReadArguments(argc, argv, WaveformsOptions, a, error) ||
      !CheckTextOnly(name, "CSV", a, error) || !ReadCircuit(a, p, error) ||
      !ChooseSpan(p, true, a, notes, error) ||
      !Worded(circuit::StartWaveformStream(p, a.Span, a.Samples, stream, refusal), refusal,
              error) ||
      !CheckRows(a.Span, stream, error)) {
    return RefuseCommand(name, error);
  }
  // A failed write ends the output; FinishCommand reports it.
  const std::size_t rows = static_cast<std::size_t>(stream.Remaining);
  std::vector<circuit::WaveformSample> samples(StreamSamples);
  std::string block = std::string(WaveformCsvHeader) + "\n";
  block.reserve(OutputBlock + StreamSamples * (WaveformCsvRowSize + 1));
  bool written = true;
  std::size_t i = 0;
  while (written) {
    const long count = circuit::NextWaveformSamples(stream, samples.data(), StreamSamples);
    if (count == 0) break;
    for (long k = 0; k < count; ++k, ++i) {
      char row[WaveformCsvRowSize];
      const circuit::WaveformSample& sample = samples[static_cast<std::size_t>(k)];
      block.append(row, WriteWaveformCsvRow(SampleTime(a.Span, i, rows), sample, row));
      block += '\n';
    }
    if (block.size() >= OutputBlock) {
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
  circuit::Refusal refusal;
  circuit::CircuitModes modes{};
  if (!ReadArguments(argc, argv, ModesOptions, a, error) || !ReadCircuit(a, p, error) ||
      !Worded(circuit::ComputeCircuitModes(p, modes, refusal), refusal, error)) {
    return RefuseCommand(name, error);
  }
  std::string text;
  if (a.Format == JsonFormat) {
    text = JsonObject({{"modes", ModesJson(modes)}}) + "\n";
  } else {
    for (const std::string& line : ModeLines(modes)) text += line + "\n";
  }
  WriteOutput(text);
  return FinishCommand(name, CommandOk, {});
}

// The netlist is named after the values file, as the window names its files after the title.
int RunNetlistCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  circuit::Refusal refusal;
  std::vector<std::string> notes;
  // One step over the span refuses the circuits that have no waveforms, as the window does.
  std::vector<circuit::WaveformSample> check;
  if (!ReadArguments(argc, argv, NetlistOptions, a, error) ||
      !CheckTextOnly(name, "a SPICE netlist", a, error) || !ReadCircuit(a, p, error) ||
      !ChooseSpan(p, false, a, notes, error) ||
      !Worded(circuit::SampleWaveforms(p, a.Span, 1, check, refusal), refusal, error)) {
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
