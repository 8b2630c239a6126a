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
#include "app/cli/gap_options.h"
#include "app/cli/options.h"
#include "app/cli/plot_command.h"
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

// RunCommandLine looks a command up here by its exact name, and HelpText prints Name, Arguments
// and Summary. A row is therefore enough to make a command callable and listed. Arguments may hold
// a line break followed by its own indentation, as the row of plot does.
struct Command {
  const char* Name;
  const char* Arguments;
  const char* Summary;
  CommandProc Run;
  bool OwnHelp;  // `korvane NAME --help` is the command's own, not the table's
};

// One row per command; --help lists them in this order.
const Command Commands[] = {
    {"waveforms", "VALUES-FILE [--vp VOLTS] [--span SECONDS] [--samples N] [GAP]",
     "the six responses as CSV: t,Vc1,Vc2,Vc3,Il1,Il2,Il3 (s, V, A)", RunWaveformsCommand, false},
    {"report", "VALUES-FILE [--vp VOLTS] [--span SECONDS] [GAP] [--bps N] [--format json]",
     "the transfer, the energy balance and the ratings (korvane report --help)",
     RunReportCommand, true},
    {"modes", "VALUES-FILE [GAP] [--format json]",
     "the circuit's modes: frequency, Q and ratio to the lowest", RunModesCommand, false},
    {"netlist", "VALUES-FILE [--vp VOLTS] [--span SECONDS] [GAP] [--arc-source]",
     "a SPICE netlist of the circuit with a transient run over the span", RunNetlistCommand,
     false},
    {"coil", "[--form MM --wire MM --turns N ...] [--primary SHAPE ...] [--toroid D1xD2]",
     "inductance, self-capacitance, k12 and top load of a geometry (korvane coil --help)",
     RunCoilCommand, true},
    {"sweep", "VALUES-FILE --vary NAME FROM TO N [--vary ...] [--relative] [--log] [GAP]",
     "the report at each point of one or two parameters' range, as CSV (korvane sweep --help)",
     RunSweepCommand, true},
    {"tolerance", "VALUES-FILE --tol PERCENT [--runs N] [--seed S] [--normal] [GAP]",
     "every part within its tolerance: the transfer's spread (korvane tolerance --help)",
     RunToleranceCommand, true},
    {"plot",
     "VALUES-FILE --svg FILE | --png FILE [--view-from S] [--view-width S] [--span S]\n"
     "        [--show LIST] [--energy] [--scale N] [GAP]",
     "the Waveforms window's picture as an SVG or PNG file (docs/waveforms.md)", RunPlotCommand,
     false},
};

// A run takes at most as many samples as the window's.
constexpr long CommandSampleLimit = circuit::MaxWaveformSamples;
// Rows are written as they are sampled, a block of samples at a time, so that a run needs
// the same memory for any number of rows.
constexpr long StreamSamples = 256;
// The waveform text is collected in memory until it reaches 65536 characters and is then written
// in one go. The size is tested after a block of samples, not after a row, so the text can grow
// somewhat beyond this.
constexpr std::size_t OutputBlock = 1u << 16;

// The command list comes from Commands, the value names from ValueNames and the numbers from the
// constants that the code itself uses, so the help follows a change to them. The option
// descriptions are plain text and have to be kept in step by hand.
std::string HelpText() {
  std::string text =
      "Usage: korvane [COMMAND ARGUMENTS...]\n"
      "Without a command Korvane opens its window.\n\nCommands:\n";
  for (const Command& command : Commands) {
    text += std::string("  korvane ") + command.Name + " " + command.Arguments + "\n      " +
            command.Summary + "\n";
  }
  // The separator goes before a name once the text is no longer empty, so the list neither starts
  // nor ends with a comma.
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
          "GAP is the spark gap and the streamer load, each 0 or none unless given:\n"
          "  --arc VOLTS           the arc's burning voltage while the gap conducts\n"
          "  --quench never|notch|N  when the gap stops for good: never, at the first\n"
          "                        notch of the primary's energy, or at the N-th zero of Il1\n"
          "  --streamer-c FARADS   the streamers' capacitance from the top to ground\n"
          "  --streamer-r OHMS     in series with it (above 0; 220000 unless given)\n"
          "  --bps N               (report) the break rate, for the RMS current of C1\n"
          "modes takes --streamer-c, --streamer-r and --quench (with notch or N the modes\n"
          "with the primary open follow); its --arc is taken and changes nothing, as the\n"
          "arc's voltage leaves the modes as they are. netlist --arc-source writes the arc\n"
          "as an ngspice behavioural source.\n\n"
          "--format json makes report, modes and coil write one JSON object, on one line,\n"
          "with the names and numbers of their text (docs/json.md); waveforms and netlist\n"
          "refuse it.\n";
  return text;
}

// What the options of one run ask for, starting from the defaults. HasSpan and HasSamples tell a
// given value from the placeholder 0: ChooseSpan fills in Span and Samples where the flag is
// false. One struct serves four commands, and the option table of each decides which members its
// user can set.
struct Arguments {
  std::string ValuesFile;
  bool HasVp = false, HasSpan = false, HasSamples = false;
  long double Vp = circuit::StartParameters.Vp;
  long double Span = 0;
  long Samples = 0;
  OutputFormat Format = TextFormat;
  circuit::GapAndStreamer Gap = circuit::LinearCircuit;
  bool ArcSource = false;  // netlist: the arc as a behavioural source
};

// A number option: needs says what it takes when the text is no number.
bool TakeNumber(const std::string& name, const std::string& text, const char* needs,
                long double& value, std::string& error) {
  // Two different refusals: text that is no number gets the message with needs, while a number
  // that parses but fails CheckGivenNumber gets that function's message, led by the option and the
  // text as typed.
  if (!ParseNumber(text, value)) {
    error = name + " needs " + needs + ", not '" + text + "'";
    return false;
  }
  return CheckGivenNumber(name + " " + text, value, error);
}

// A bare word with no value after it, unlike the options declared with 1 below. TakeOption has to
// recognise it before it reaches for the first value.
constexpr OptionRule ArcSourceOption{"--arc-source", WordOption, 0, false};

// One option's value, as the computation `of` refuses it; false with the error line's text.
bool TakeOption(const OptionUse& use, circuit::RefusedComputation of, Arguments& a,
                std::string& error) {
  // Used twice for an option: by CheckOptionValue on a scratch Arguments while the command line is
  // parsed, and by ReadArguments on the real one. The last branch tests no name and takes what is
  // left for --samples, so a new option in one of the tables needs its own branch above it, or its
  // value would be read as a sample count.
  const std::string name = use.Rule->Name;
  if (IsGapOption(*use.Rule)) return ReadGapOption(use, of, a.Gap, error);
  // The assignment is also the result: the option is stored as true and true is returned, as a
  // bare word has no value that could be wrong.
  if (name == ArcSourceOption.Name) return a.ArcSource = true;
  const std::string& text = use.Values.front();
  if (name == "--vp") {
    a.HasVp = TakeNumber(name, text, "a number of volts", a.Vp, error);
    return a.HasVp;
  }
  if (name == FormatOption.Name) return ReadFormatValue(text, a.Format, error);
  if (name == "--span") {
    const char* needs = "a number of seconds above 0";
    a.HasSpan = TakeNumber(name, text, needs, a.Span, error);
    // Written as "not above 0" so that a NaN, which fails each comparison, is refused along with 0
    // and negative spans. For "--span 0" the parse succeeds, then HasSpan goes back to false and
    // the message quotes the 0.
    if (a.HasSpan && !(a.Span > 0)) {
      a.HasSpan = false;
      error = name + " needs " + needs + ", not '" + text + "'";
    }
    return a.HasSpan;
  }
  // The range is tested only once the text has parsed as a count. Both ends are allowed: 1 and
  // CommandSampleLimit pass, 0 and CommandSampleLimit + 1 are refused with the same message as
  // text that is no count.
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
// FormatOption is accepted here, and in NetlistOptions, although these commands write no JSON: the
// option then parses like elsewhere, and CheckTextOnly can refuse "--format json" with the reason
// instead of it being an unknown option.
constexpr OptionRule WaveformsOptions[] = {VpOption,        SpanOption,      SamplesOption,
                                           FormatOption,    ArcOption,       QuenchOption,
                                           StreamerCOption, StreamerROption};
// There is no --samples here, since the report is computed over the span without a sample count;
// ChooseSpan is called with withSamples false to match.
constexpr OptionRule ReportOptions[] = {VpOption,        SpanOption,      FormatOption,
                                        ArcOption,       QuenchOption,    StreamerCOption,
                                        StreamerROption, BpsOption};
constexpr OptionRule NetlistOptions[] = {VpOption,        SpanOption,      FormatOption,
                                         ArcOption,       QuenchOption,    StreamerCOption,
                                         StreamerROption, ArcSourceOption};
// Neither --vp nor --span is taken, as the modes depend on neither. ReadCircuit still passes a Vp
// for this command, the default of Arguments.
constexpr OptionRule ModesOptions[] = {FormatOption, ArcOption, QuenchOption, StreamerCOption,
                                       StreamerROption};

// CSV and a netlist are the formats other programs read; they have no JSON form.
bool CheckTextOnly(const char* command, const char* writes, const Arguments& a,
                   std::string& error) {
  if (a.Format == TextFormat) return true;
  error = std::string("--format json is not offered: ") + command + " writes " + writes;
  return false;
}

// Each option's value is checked as it is read, so the first wrong argument is the one named;
// each command's refusals of the circuit name its own computation.
template <circuit::RefusedComputation Of>
bool CheckOptionValue(const OptionUse& use, std::string& error) {
  // The scratch Arguments is thrown away, so a value is judged against the defaults and not
  // against options given before it. A rule that ties two options together cannot be enforced
  // here; it belongs after ReadArguments. The computation is a template argument because the
  // signature of the check has no parameter for it.
  Arguments checked;
  return TakeOption(use, Of, checked, error);
}

// VALUES-FILE and the command's options, each as "--name value" or "--name=value".
bool ReadArguments(int argc, char** argv, std::span<const OptionRule> options,
                   circuit::RefusedComputation of, Arguments& a, std::string& error) {
  // Turns the run-time value of `of` into the matching instance of the template. Waveforms is the
  // fallback and also serves netlist, which passes WaveformsRefused. A further computation needs a
  // line here, or its options would be refused in the words of the waveforms.
  OptionCheck check = CheckOptionValue<circuit::WaveformsRefused>;
  if (of == circuit::ReportRefused) check = CheckOptionValue<circuit::ReportRefused>;
  if (of == circuit::ModesRefused) check = CheckOptionValue<circuit::ModesRefused>;
  const CommandArguments given = ParseArguments(argc, argv, options, 1, check);
  if (!CheckArgumentFault(given, "korvane --help", error)) return false;
  // The result can be ignored because the same function has already accepted these values during
  // parsing; this second pass stores them in the caller's Arguments.
  for (const OptionUse& use : given.Uses) TakeOption(use, of, a, error);
  if (!given.Operands.empty()) a.ValuesFile = given.Operands.front();
  // An operand that is an empty string, such as "" from an unset shell variable, ends here too and
  // is refused like a missing one.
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
  // The bound of each response is widened by StreamRounding before it is compared, since a sampled
  // value may exceed the exact bound by rounding. The comparison is false for a NaN, so a bound
  // that could not be computed leads to the trial run and does not pass as good.
  bool bounded = true;
  for (const long double bound : stream.Bound) {
    bounded = bounded && bound * (1 + circuit::StreamRounding) <= DBL_MAX;
  }
  if (bounded) return true;
  // Sampling uses up a stream. The trial runs on a copy so that the caller's stream still stands
  // at its first row when the rows are written.
  circuit::WaveformStream trial = stream;
  // Taken from the stream before sampling starts, because SampleTime needs the total number of
  // rows and Remaining describes what is still to come.
  const std::size_t rows = static_cast<std::size_t>(stream.Remaining);
  std::vector<circuit::WaveformSample> samples(StreamSamples);
  std::string beyond;  // the first response beyond a double, in the order of the rows
  std::size_t i = 0;
  // A count of 0 ends the run. The index i goes on across the blocks while k restarts: with 256
  // samples a block, the first row of a second block has k = 0 and i = 256, and its time comes
  // from i.
  while (const long count = circuit::NextWaveformSamples(trial, samples.data(), StreamSamples)) {
    for (long k = 0; k < count; ++k, ++i) {
      for (int c = 0; c < PlotResponseCount; ++c) {
        const long double value = samples[static_cast<std::size_t>(k)].Value[PlotOrder[c]];
        // An infinity or NaN ends the check at once with the general refusal, even if a finite
        // value beyond a double was noted earlier. That is why the scan goes on after the first
        // such value: a later row may still turn the refusal into this one.
        if (!std::isfinite(value)) {
          return Worded(false, Refuse(circuit::WaveformsRefused, circuit::ResponsesBeyondRange),
                        error);
        }
        // Only the first offending value is worded. The columns are visited in PlotOrder within a
        // row, so of two in the same row the one in the earlier column is named.
        if (std::fabs(value) <= DBL_MAX || !beyond.empty()) continue;
        const std::string what = std::string(PlotNames[c]) + " = " +
                                 numtext::NumberText(value) + PlotUnit(c) + " at t = " +
                                 numtext::NumberText(SampleTime(span, i, rows)) + " s";
        CheckResultNumber(what, value, beyond);
      }
    }
  }
  // On success this leaves error empty; otherwise it hands over the message kept from the first
  // value beyond the range.
  error = beyond;
  return beyond.empty();
}

// The span (and for waveforms the samples) of a run: given, or chosen as the window chooses
// them. Its notes go to standard error only when the command succeeds.
bool ChooseSpan(const circuit::CircuitParameters& p, bool withSamples, Arguments& a,
                std::vector<std::string>& notes, std::string& error) {
  // Four cases follow. With neither option the automatic span brings its own sample count; with
  // --samples alone the span is chosen and the given count kept; with --span alone the count is
  // derived from it; with both nothing is computed and no note arises. Commands that pass
  // withSamples false need just the span.
  const bool needSamples = withSamples && !a.HasSamples;
  notes.clear();
  bool underResolved = false;
  circuit::Refusal refusal;
  if (!a.HasSpan) {
    circuit::WaveformSpan automatic{};
    if (!Worded(circuit::AutomaticWaveformSpan(p, a.Gap, CommandSampleLimit, automatic, refusal),
                refusal, error)) {
      return false;
    }
    // From here on a.Span is the span of the run whether it was given or chosen, and callers read
    // it without looking at HasSpan.
    a.Span = automatic.Span;
    if (automatic.TransferMissing) notes.push_back(NoTransferText(automatic));
    if (needSamples) {
      a.Samples = automatic.Samples;
      // Taken over only together with the automatic count. With a count given by the user no note
      // about the resolution is made.
      underResolved = automatic.UnderResolved;
    }
  } else if (needSamples) {
    if (!Worded(circuit::SamplesForSpan(p, a.Gap, a.Span, a.Samples, refusal), refusal, error)) {
      return false;
    }
    // The count derived from a given span can exceed the limit, so it is cut here. If a span
    // needed three times the limit, the run would take the limit and the note would report that
    // smaller number, because UnderResolvedText is called after the cut.
    underResolved = a.Samples > CommandSampleLimit;
    if (underResolved) a.Samples = CommandSampleLimit;
  }
  if (underResolved) notes.push_back(UnderResolvedText(a.Samples));
  return true;
}

// The report's names, each with its unit and what it is, in the order written.
struct ReportName {
  const char* Name;
  const char* Unit;
  const char* Meaning;
};

// ReportValues pairs these rows with its transfer array by position. Adding, removing or moving a
// row here needs the same change there, or values appear under wrong names.
const ReportName TransferNames[] = {
    {"span", "s", "given, or chosen as the window chooses it"},
    {"initial_energy", "J", "1/2*C1*Vp^2"},
    {"ideal_peak", "V", "Vp*sqrt(C1/C3)"},
    {"largest_vc3", "V", "the largest |Vc3| over the span"},
    {"time_of_largest_vc3", "s", "its time"},
    {"efficiency", "1", "C3*Vc3^2/(C1*Vp^2) there, 0 without E0"},
    {"peak_il1_to_largest_vc3", "A", "the largest |Il1| from 0 to that time"},
    {"peak_vc2_to_largest_vc3", "V", "the largest |Vc2| from 0 to that time"},
};
// Addressed by position in ReportValues: row 0 is the time and row 1 the energy.
const ReportName QuenchNames[] = {
    {"quench_time", "s", "when the gap quenched (only if it did)"},
    {"primary_energy_at_quench", "J", "1/2*C1*Vc1^2 then"},
};

// Member points into EnergyBalance, so a name and its value stay together in one row and the same
// table reads both the balance at the peak and the one at the end. Unlike the tables of the
// transfer and the ratings, the order can change without touching ReportValues.
struct BalanceName {
  const char* Name;
  long double circuit::EnergyBalance::*Member;
  const char* Meaning;
};
const BalanceName BalanceNames[] = {
    {"energy_c1", &circuit::EnergyBalance::StoredC1, "stored in C1"},
    {"energy_c2", &circuit::EnergyBalance::StoredC2, "stored in C2"},
    {"energy_c3", &circuit::EnergyBalance::StoredC3, "stored in C3"},
    {"energy_cs", &circuit::EnergyBalance::StoredCs, "stored in the streamer's capacitance Cs"},
    {"energy_l12", &circuit::EnergyBalance::StoredL12, "stored in L1 and L2, 1/2*i'*L*i"},
    {"energy_l3", &circuit::EnergyBalance::StoredL3, "stored in L3"},
    {"energy_lost_r1", &circuit::EnergyBalance::LostR1, "lost in R1 so far"},
    {"energy_lost_r2", &circuit::EnergyBalance::LostR2, "lost in R2 so far"},
    {"energy_lost_r3", &circuit::EnergyBalance::LostR3, "lost in R3 so far"},
    {"energy_lost_rs", &circuit::EnergyBalance::LostRs, "lost in the streamer's resistance Rs"},
    {"energy_lost_arc", &circuit::EnergyBalance::LostArc, "lost in the arc, the integral of Va*|Il1|"},
    {"energy_balance_error", &circuit::EnergyBalance::Error, "their sum less the initial energy"},
};

// Paired by position with the ratings array in ReportValues. A row put in before irms_il1 also
// moves IrmsRating, which is 4 because four rows stand above it.
const ReportName RatingNames[] = {
    {"peak_reverse_vc1", "V", "C1's largest reverse voltage, -Vc1, or 0"},
    {"peak_il1", "A", "the largest |Il1|, C1's peak current"},
    {"peak_dvdt_c1", "V/s", "C1's largest dV/dt, peak |Il1|/C1"},
    {"i2t_il1", "A^2*s", "integral of Il1^2 over a bang (to quench)"},
    {"irms_il1", "A", "C1's RMS current at --bps (only with it)"},
    {"peak_vc2", "V", "the largest |Vc2|"},
    {"peak_il2", "A", "the largest |Il2|"},
    {"peak_il3", "A", "the largest |Il3|"},
    {"peak_resonator_voltage", "V", "the largest |Vc2-Vc3|, across L3 and R3"},
};

// "  name  unit  meaning" in columns.
constexpr std::size_t IrmsRating = 4;  // the row of irms_il1, written only with a break rate

// The unit starts at column 32 and the meaning at column 39. Resizing cuts as well as pads: the
// name has 30 characters after the indent, and energy_balance_error_at_peak takes 28 of them,
// which leaves two blanks before the unit. A name over 30 characters would lose its end.
std::string ReportNameLine(const std::string& name, const char* unit, const char* meaning) {
  std::string line = "  " + name;
  line.resize(32, ' ');
  line += unit;
  line.resize(39, ' ');
  return line + meaning + "\n";
}

// The names come from the tables that ReportValues writes from, walked in the same sequence:
// transfer, quench, balance at the peak, balance at the end, ratings. A group moved in one
// function has to move in the other for the promised order to hold.
std::string ReportHelpText() {
  std::string text =
      "Usage: korvane report VALUES-FILE [--vp VOLTS] [--span SECONDS] [--arc VOLTS]\n"
      "         [--quench never|notch|N] [--streamer-c FARADS] [--streamer-r OHMS]\n"
      "         [--bps N] [--format json]\n"
      "The energy transfer of the circuit as it runs over the span (chosen as the\n"
      "\"Waveforms\" window chooses it unless given), where the initial energy went\n"
      "at the largest |Vc3| and at the end of the span, and the ratings a builder\n"
      "sizes the parts from, computed on the exact state. One name=value line each,\n"
      "in SI units with 17 significant digits, in this order (korvane --help gives\n"
      "the options):\n\n";
  for (const ReportName& n : TransferNames) text += ReportNameLine(n.Name, n.Unit, n.Meaning);
  for (const ReportName& n : QuenchNames) text += ReportNameLine(n.Name, n.Unit, n.Meaning);
  for (const char* at : {"_at_peak", "_at_end"}) {
    for (const BalanceName& n : BalanceNames) {
      text += ReportNameLine(std::string(n.Name) + at, "J", n.Meaning);
    }
  }
  for (const ReportName& n : RatingNames) text += ReportNameLine(n.Name, n.Unit, n.Meaning);
  text += "\n..._at_peak is at the largest |Vc3|, ..._at_end at the end of the span; the\n"
          "balance closes to 1e-12 of the initial energy. The ratings are over the span.\n"
          "A span longer than 1/BPS is refused.\n";
  return text;
}

// A report's value in the 17 digits that give back the same double.
NamedValue ReportValue(const std::string& name, long double value) {
  return {name, value, "", true};
}

// Builds the list that is first checked by CheckReportValues and then written, as text or JSON.
// The break rate is the one thing needed from g. Peaks that carry a sign are turned into
// magnitudes here, so a largest Vc3 of -300000 is reported as 300000.
std::vector<NamedValue> ReportValues(long double span, const circuit::GapAndStreamer& g,
                                     const circuit::WaveformReport& r) {
  const long double transfer[] = {span,
                                  r.InitialEnergy,
                                  r.IdealPeak,
                                  std::fabs(r.Vc3.Value),
                                  r.Vc3.Time,
                                  r.Efficiency,
                                  std::fabs(r.Il1.Value),
                                  std::fabs(r.Vc2.Value)};
  std::vector<NamedValue> values;
  for (std::size_t i = 0; i < std::size(TransferNames); ++i) {
    values.push_back(ReportValue(TransferNames[i].Name, transfer[i]));
  }
  // Without a quench both lines are left out rather than written as 0, which a script could
  // mistake for a quench at the start.
  if (r.Quenched) {
    values.push_back(ReportValue(QuenchNames[0].Name, r.QuenchTime));
    values.push_back(ReportValue(QuenchNames[1].Name, r.PrimaryEnergyAtQuench));
  }
  // The first element spells out std::pair and so fixes the type; the second pair of braces is
  // converted to it. The pointers refer to the two balances inside r, so nothing is copied.
  for (const auto& [at, balance] : {std::pair{"_at_peak", &r.AtPeak}, {"_at_end", &r.AtEnd}}) {
    for (const BalanceName& n : BalanceNames) {
      values.push_back(ReportValue(std::string(n.Name) + at, balance->*n.Member));
    }
  }
  const circuit::WaveformRatings& q = r.Ratings;
  const long double ratings[] = {q.PeakReverseVc1,
                                 std::fabs(q.PeakIl1.Value),
                                 q.PeakDvdtC1,
                                 q.I2tIl1,
                                 q.IrmsIl1,
                                 std::fabs(q.PeakVc2.Value),
                                 std::fabs(q.PeakIl2.Value),
                                 std::fabs(q.PeakIl3.Value),
                                 std::fabs(q.PeakResonatorVoltage.Value)};
  for (std::size_t i = 0; i < std::size(RatingNames); ++i) {
    // The row is skipped but the index goes on, so the later names keep their values: without
    // --bps, peak_vc2 directly follows i2t_il1. The negated comparison also skips a break rate
    // that is NaN.
    if (i == IrmsRating && !(g.BreakRate > 0)) continue;
    values.push_back(ReportValue(RatingNames[i].Name, ratings[i]));
  }
  return values;
}

// Every value within the range of a double, the first beyond it named.
bool CheckReportValues(const std::vector<NamedValue>& values, std::string& error) {
  // Works on the finished list, so the name in the message is the one the output would have had.
  // It stops at the first failure, which leaves that value's message in error.
  for (const NamedValue& v : values) {
    if (!CheckResultNumber(v.Name + " = " + numtext::NumberText(v.Value), v.Value, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Samples the circuit as a stream and writes it as CSV while it runs. Everything that can refuse
// the run comes before the first output, so standard output stays empty on a refusal.
int RunWaveformsCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  circuit::Refusal refusal;
  std::vector<std::string> notes;
  circuit::WaveformStream stream{};
  // The order of the chain matters, as each step uses what the one before it filled in: the
  // options, the circuit, the span and count, the stream, and last the check of its rows.
  // Evaluation stops at the first failure, so error describes that one.
  if (!ReadArguments(argc, argv, WaveformsOptions, circuit::WaveformsRefused, a, error) ||
      !CheckTextOnly(name, "CSV", a, error) || !ReadCircuit(a, p, error) ||
      !ChooseSpan(p, true, a, notes, error) ||
      !Worded(circuit::StartWaveformStream(p, a.Gap, a.Span, a.Samples, stream, refusal), refusal,
              error) ||
      !CheckRows(a.Span, stream, error)) {
    return RefuseCommand(name, error);
  }
  // A failed write ends the output; FinishCommand reports it.
  const std::size_t rows = static_cast<std::size_t>(stream.Remaining);
  std::vector<circuit::WaveformSample> samples(StreamSamples);
  // The header goes into the first block instead of being written by itself, so it shares the
  // block's write and its error handling.
  std::string block = std::string(WaveformCsvHeader) + "\n";
  // Before a block of samples is added the text is shorter than OutputBlock, and it then grows by
  // at most StreamSamples rows of WaveformCsvRowSize characters plus a line feed. Reserving that
  // sum up front keeps the string from being reallocated during the run.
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
      // A failed write makes the loop end before more samples are computed, and the remainder
      // below is then not written either.
      written = WriteOutput(block);
      block.clear();
    }
  }
  // The rows since the last full block. A short run never reaches OutputBlock and is written here
  // as a whole, header included.
  if (written) WriteOutput(block);
  return FinishCommand(name, CommandOk, notes);
}

int RunModesCommand(int argc, char** argv) {
  const char* name = argv[0];
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  circuit::Refusal refusal;
  circuit::CircuitModes modes{}, open{};
  if (!ReadArguments(argc, argv, ModesOptions, circuit::ModesRefused, a, error) ||
      !ReadCircuit(a, p, error)) {
    return RefuseCommand(name, error);
  }
  // A gap that quenches leaves the primary open: its modes follow.
  const bool quench = a.Gap.Quench != circuit::QuenchNever;
  // Both sets of modes are computed before text is built, so a circuit whose open primary modes
  // are refused gives no partial output. Without a quench the second computation is not made, and
  // it cannot refuse the circuit.
  if (!Worded(circuit::ComputeCircuitModes(p, a.Gap, modes, refusal), refusal, error) ||
      (quench &&
       !Worded(circuit::ComputeOpenPrimaryModes(p, a.Gap, open, refusal), refusal, error))) {
    return RefuseCommand(name, error);
  }
  std::string text;
  if (a.Format == JsonFormat) {
    // The member open_primary_modes is present just when the gap quenches; a reader tells the two
    // cases apart by its presence. The text form does the same with a heading.
    std::vector<JsonMember> members{{"modes", ModesJson(modes)}};
    if (quench) members.push_back({"open_primary_modes", ModesJson(open)});
    text = JsonObject(members) + "\n";
  } else {
    for (const std::string& line : ModeLines(modes)) text += line + "\n";
    if (quench) {
      text += std::string(OpenPrimaryModesHeading) + "\n";
      for (const std::string& line : ModeLines(open)) text += line + "\n";
    }
  }
  WriteOutput(text);
  return FinishCommand(name, CommandOk, {});
}

int RunReportCommand(int argc, char** argv) {
  const char* name = argv[0];
  // The help is looked for before the arguments are read, so it needs no values file and wins over
  // wrong options beside it. RunCommandLine leaves --help to this function because the table marks
  // the command with OwnHelp.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      WriteOutput(ReportHelpText());
      return FinishCommand(name, CommandOk, {});
    }
  }
  Arguments a;
  circuit::CircuitParameters p{};
  std::string error;
  circuit::Refusal refusal;
  std::vector<std::string> notes;
  circuit::WaveformReport report{};
  std::vector<NamedValue> values;
  // The values are assigned inside the chain so that they are built only after the report has been
  // computed, and checked before the first of them is written.
  if (!ReadArguments(argc, argv, ReportOptions, circuit::ReportRefused, a, error) ||
      !ReadCircuit(a, p, error) || !ChooseSpan(p, false, a, notes, error) ||
      !Worded(circuit::ComputeWaveformReport(p, a.Gap, a.Span, report, refusal), refusal,
              error) ||
      !CheckReportValues(values = ReportValues(a.Span, a.Gap, report), error)) {
    return RefuseCommand(name, error);
  }
  WriteNamedValues(a.Format, values);
  return FinishCommand(name, CommandOk, notes);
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
  // The single sample is discarded; the call is made for its refusal, so that no netlist is
  // written for a circuit the simulation here would turn down.
  if (!ReadArguments(argc, argv, NetlistOptions, circuit::WaveformsRefused, a, error) ||
      !CheckTextOnly(name, "a SPICE netlist", a, error) || !ReadCircuit(a, p, error) ||
      !ChooseSpan(p, false, a, notes, error) ||
      !Worded(circuit::SampleWaveforms(p, a.Gap, a.Span, 1, check, refusal), refusal, error)) {
    return RefuseCommand(name, error);
  }
  // The stem drops the directories and the last extension: "coils/small.kvr" gives the title
  // "small".
  const std::string title = std::filesystem::path(a.ValuesFile).stem().string();
  std::string text;
  for (const std::string& line : circuit::NetlistLines(p, a.Gap, a.Span, title, a.ArcSource)) {
    text += line + "\n";
  }
  WriteOutput(text);
  return FinishCommand(name, CommandOk, notes);
}

// Picks what the program does from argv[1]. A result of RunWindowProgram is no exit status but
// tells the caller to open the window; the other paths have done their work, and their result
// comes from FinishCommand, RefuseCommand or the command.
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
    // The search starts after the command's name and runs before the command, so "korvane modes
    // --help" gives the general help without a values file. For a command with OwnHelp the loop
    // ends at once and the option reaches the command itself.
    for (int i = 2; i < argc && !command.OwnHelp; ++i) {
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
        WriteOutput(HelpText());
        return FinishCommand(command.Name, CommandOk, {});
      }
    }
    // Drops the program's name, so the command finds its own in argv[0] and its options from index
    // 1. For "korvane modes a.kvr" argc goes from 3 to 2 and argv[0] is "modes", the name used in
    // its messages.
    return command.Run(argc - 1, argv + 1);
  }
  return RefuseCommand("", "unknown command '" + first + "'; see korvane --help");
}

}  // namespace app
