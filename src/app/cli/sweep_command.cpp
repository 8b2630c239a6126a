// "korvane sweep" and "korvane tolerance": the points of a plan computed on every core and
// written in their order, whatever the number of jobs.
#include "app/cli/sweep_command.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/circuit_file.h"
#include "app/cli/gap_options.h"
#include "app/cli/options.h"
#include "app/io/textfile.h"
#include "app/words/refusal_text.h"
#include "app/words/sweep_text.h"
#include "circuit/sweep.h"
#include "numtext/numtext.h"

namespace app {

namespace {

using circuit::SweepPlan;

// The option lines repeat SweepOptions by hand and the column list describes the rows written by
// RunSweepCommand, so a change to either needs its change here too.
constexpr const char* SweepHelp =
    "Usage: korvane sweep VALUES-FILE --vary NAME FROM TO N [--vary NAME FROM TO N] [OPTION]...\n"
    "The report of the circuit at each point of a sweep of one parameter, or of a grid of two\n"
    "(the second stepping fastest), as CSV on standard output.\n"
    "\n"
    "  --vary NAME FROM TO N  N points of NAME from FROM to TO: R1, L1, C1, R2, L2, C2, R3, L3,\n"
    "                         C3, k12, Vp, Va (arc volts), Cs (streamer farads), Rs (streamer\n"
    "                         ohms); given twice, a grid\n"
    "  --relative             FROM and TO are factors of the file's value (0.9 to 1.1)\n"
    "  --log                  the points in equal ratios, not equal steps\n"
    "  --span SECONDS         every point's span (default: the automatic span of the file's\n"
    "                         circuit, the same for every point)\n"
    "  --vp VOLTS             the voltage C1 starts from\n"
    "  --jobs N               threads that compute the points (default: one per core); the\n"
    "                         output is the same for any number\n"
    "  --arc VOLTS, --quench never|notch|N, --streamer-c FARADS, --streamer-r OHMS, --bps N\n"
    "                         the spark gap and the streamer load of every point, as\n"
    "                         korvane report takes them\n"
    "  --help                 show this text\n"
    "\n"
    "Columns: each swept NAME holding its value (never the factor), efficiency,\n"
    "time_of_largest_vc3, largest_vc3, f1, f2, f3 (the oscillating modes, empty where fewer\n"
    "oscillate), peak_il1, peak_vc2, peak_reverse_vc1, peak_resonator_voltage, i2t_il1,\n"
    "irms_il1 (empty without --bps), quench_time (empty without a quench),\n"
    "energy_lost_r1_at_end, energy_lost_r2_at_end,\n"
    "energy_lost_r3_at_end, energy_lost_rs_at_end, energy_lost_arc_at_end,\n"
    "energy_balance_error_at_end, and error: why the point was refused, the other columns\n"
    "then empty. SI units, 17 significant digits, LF line ends.\n"
    "Exit 0 on success (refused points included), 2 for a wrong option, file or plan.\n";

// The output names listed at the end are the ones SummaryValues builds, such as share_ or
// efficiency_low_ followed by a part's name. Scripts that read the output depend on them, so the
// two change together.
constexpr const char* ToleranceHelp =
    "Usage: korvane tolerance VALUES-FILE --tol PERCENT [OPTION]...\n"
    "Every part (R1, L1, C1, R2, L2, C2, R3, L3, C3, k12) drawn at once, each on its own,\n"
    "within its tolerance, run after run: the distribution of the efficiency and of the\n"
    "largest |Vc3|, each part's share, and each part alone at 1 - t and 1 + t.\n"
    "\n"
    "  --tol PERCENT          t, from 0 up to 100\n"
    "  --runs N               the runs (default 1000)\n"
    "  --seed S               the generator's seed, 0 to 18446744073709551615 (default 1):\n"
    "                         the same seed gives the same runs on any machine\n"
    "  --normal               normal factors with t as 3 sigma, cut at 3 sigma (default:\n"
    "                         uniform within 1 - t to 1 + t)\n"
    "  --span SECONDS         every run's span (default: the automatic span of the file's\n"
    "                         circuit)\n"
    "  --vp VOLTS             the voltage C1 starts from\n"
    "  --jobs N               threads that compute the runs (default: one per core)\n"
    "  --arc VOLTS, --quench never|notch|N, --streamer-c FARADS, --streamer-r OHMS, --bps N\n"
    "                         the spark gap and the streamer load of every point, as\n"
    "                         korvane report takes them\n"
    "  --runs-csv FILE        every run into FILE as CSV (CR LF): run, the ten parts,\n"
    "                         efficiency, largest_vc3, error; the nominal circuit and the\n"
    "                         swings first (run nominal, low-NAME, high-NAME), then run 0...\n"
    "  --help                 show this text\n"
    "\n"
    "Output, name=value lines: runs, refused, tolerance_percent, spread, seed, span,\n"
    "efficiency_min, efficiency_p5, efficiency_median, efficiency_p95, efficiency_max, the same\n"
    "for largest_vc3 (nearest rank), efficiency_nominal, largest_vc3_nominal, and for each part\n"
    "NAME: share_NAME, its correlation ratio (the share of the efficiency's variance the part\n"
    "explains alone), efficiency_low_NAME and efficiency_high_NAME; then share_sum (1 less the\n"
    "share of the parts' interactions).\n"
    "Exit 0 on success, 2 for a wrong option, file or plan, or when every run is refused.\n";

// The upper bound TakeCount sets on --jobs; 1025 is refused as a wrong argument, not cut down to
// 1024.
constexpr long MostJobs = 1024;
constexpr long DefaultRuns = 1000;
// 65536 bytes. RunSweepCommand gathers rows up to this size before it writes, so a long sweep does
// not cost one write per row.
constexpr std::size_t OutputBlock = 1u << 16;

constexpr OptionRule HelpRule{"--help", HelpOption, 0, false};
constexpr OptionRule VpRule{"--vp", NumberOption, 1, false};
constexpr OptionRule SpanRule{"--span", NumberOption, 1, false};
constexpr OptionRule JobsRule{"--jobs", CountOption, 1, false};
// Four values follow each use, NAME FROM TO N, and this is the one rule here that may be repeated,
// since a second use makes the grid.
constexpr OptionRule VaryRule{"--vary", WordOption, 4, true};
constexpr OptionRule RelativeRule{"--relative", WordOption, 0, false};
constexpr OptionRule LogRule{"--log", WordOption, 0, false};
constexpr OptionRule TolRule{"--tol", NumberOption, 1, false};
constexpr OptionRule RunsRule{"--runs", CountOption, 1, false};
// Taken as a word because a seed may go up to 2^64 - 1, more than the long that ParseCount fills
// can hold; TakeSeed checks the digits itself.
constexpr OptionRule SeedRule{"--seed", WordOption, 1, false};
constexpr OptionRule NormalRule{"--normal", WordOption, 0, false};
constexpr OptionRule RunsCsvRule{"--runs-csv", WordOption, 1, false};

// The table decides which options a command accepts, while TakeOption below handles those of both
// commands. A new rule therefore needs an entry here and a branch there.
constexpr OptionRule SweepOptions[] = {HelpRule,     VpRule,          SpanRule,        JobsRule,
                                       VaryRule,     RelativeRule,    LogRule,         ArcOption,
                                       QuenchOption, StreamerCOption, StreamerROption, BpsOption};
constexpr OptionRule ToleranceOptions[] = {
    HelpRule,   VpRule,      SpanRule,  JobsRule,     TolRule,         RunsRule,        SeedRule,
    NormalRule, RunsCsvRule, ArcOption, QuenchOption, StreamerCOption, StreamerROption, BpsOption};

// What a command was given besides the plan's own.
struct Given {
  std::string ValuesFile;
  // Stays at the start parameters' voltage unless --vp is given. ReadPlan hands it to
  // ReadCircuitFile, so it must be final before the values file is read.
  long double Vp = circuit::StartParameters.Vp;
  // 0 means that --jobs was not given, which the help describes as one thread per core.
  // TakeCount's least value of 1 keeps a typed 0 from being mistaken for it.
  unsigned Jobs = 0;
  // Empty means that no file of runs is wanted; TakeOption refuses an empty name, so the two cases
  // cannot be confused.
  std::string RunsCsv;
};

// Two checks in turn: the text must read as a number, then CheckGivenNumber judges the value. The
// name may be longer than the option, such as "--vary L1 FROM", so that the error points at the
// wrong word of several.
bool TakeNumber(const std::string& name, const std::string& text, long double& value,
                std::string& error) {
  if (!ParseNumber(text, value)) {
    error = name + " needs a number, not '" + text + "'";
    return false;
  }
  return CheckGivenNumber(name + " " + text, value, error);
}

bool TakeCount(const std::string& name, const std::string& text, long least, long most, long& value,
               std::string& error) {
  // The bounds are inclusive. A count outside them has already been stored in value when false is
  // returned, so a caller must go by the result and not by value.
  if (ParseCount(text, value) && value >= least && value <= most) return true;
  error = name + " needs a whole number from " + std::to_string(least) + " to " +
          std::to_string(most) + ", not '" + text + "'";
  return false;
}

// A seed of up to 64 bits, in decimal.
bool TakeSeed(const std::string& text, std::uint64_t& seed, std::string& error) {
  seed = 0;
  // The largest 64-bit number has 20 digits, so longer text is refused at once, even when it only
  // has leading zeros.
  bool fits = !text.empty() && text.size() <= 20;
  for (const char c : text) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // The limit is tested before the multiplication, as seed * 10 + digit would otherwise wrap
    // round unnoticed. After 1844674407370955161 a last digit 5 passes, since (2^64 - 1 - 5) / 10
    // is that same number, but 6 gives a limit one lower and is refused. Once fits is false it
    // stays false, and the character tests come before digit is relied on.
    fits = fits && c >= '0' && c <= '9' && seed <= (UINT64_MAX - digit) / 10;
    if (fits) seed = seed * 10 + digit;
  }
  if (!fits)
    error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + text + "'";
  return fits;
}

// Reads the four words of one --vary, which the rule's value count guarantees are there. The
// parameter is looked up first because its name goes into the messages about the other three.
bool TakeAxis(const std::vector<std::string>& v, circuit::SweepAxis& axis, std::string& error) {
  circuit::SweepParameter which{};
  if (!circuit::FindSweepParameter(v[0].c_str(), which)) {
    // The message lists the names from the same table the lookup serves, so it needs no edit when
    // a parameter is added.
    std::string names;
    for (const char* name : circuit::SweepParameterNames) {
      names += std::string(names.empty() ? "" : ", ") + name;
    }
    error = "--vary needs a parameter, one of " + names + ", not '" + v[0] + "'";
    return false;
  }
  axis.Parameter = which;
  // The && chain stops at the first wrong word, so error describes that one and is not overwritten
  // by a later one.
  return TakeNumber("--vary " + v[0] + " FROM", v[1], axis.From, error) &&
         TakeNumber("--vary " + v[0] + " TO", v[2], axis.To, error) &&
         TakeCount("--vary " + v[0] + " N", v[3], 1, circuit::MostSweepPoints, axis.Points, error);
}

// The names are compared as text, not the rules by address: the option tables hold copies of the
// rules, so a use found in a table does not point at the constant named here.
bool Is(const OptionUse& use, const OptionRule& rule) {
  return std::strcmp(use.Rule->Name, rule.Name) == 0;
}

// One option into the plan and the rest given; false with the error line's text.
bool TakeOption(const OptionUse& use, SweepPlan& plan, Given& given, std::string& error) {
  const std::string name = use.Rule->Name;
  // Options without a value, such as --log, have an empty Values, and taking its first element
  // would be undefined.
  const std::string text = use.Values.empty() ? "" : use.Values[0];
  long count = 0;
  if (IsGapOption(*use.Rule)) {
    return ReadGapOption(use, circuit::ReportRefused, plan.Nominal.G, error);
  }
  if (Is(use, VpRule)) return TakeNumber(name, text, given.Vp, error);
  if (Is(use, SpanRule)) {
    // Two things can fail here. If the text is no acceptable number, TakeNumber has already set
    // error; if it is a number but not above 0, error is still empty and is filled below. This
    // relies on error being empty on entry.
    plan.SpanGiven = TakeNumber(name, text, plan.Span, error) && plan.Span > 0;
    if (!plan.SpanGiven && error.empty()) {
      error = "--span needs a number of seconds above 0, not '" + text + "'";
    }
    return plan.SpanGiven;
  }
  if (Is(use, JobsRule)) {
    const bool ok = TakeCount(name, text, 1, MostJobs, count, error);
    given.Jobs = static_cast<unsigned>(count);
    return ok;
  }
  if (Is(use, VaryRule)) {
    // Axis is indexed by Axes, so this test must come before the increment below. The first --vary
    // becomes Axis[0] and the second Axis[1], the one that steps fastest.
    if (plan.Axes == 2) {
      error = "--vary is given at most twice";
      return false;
    }
    return TakeAxis(use.Values, plan.Axis[plan.Axes++], error);
  }
  // The assignment is also the result: it sets the flag and returns true, as a bare flag cannot be
  // wrong.
  if (Is(use, RelativeRule)) return plan.Relative = true;
  if (Is(use, LogRule)) return plan.Log = true;
  if (Is(use, NormalRule)) {
    plan.Spread = circuit::NormalSpread;
    return true;
  }
  if (Is(use, TolRule)) {
    long double percent = 0;
    if (!TakeNumber(name, text, percent, error)) return false;
    // The plan holds a fraction: --tol 5 is stored as 0.05, and SummaryValues multiplies by 100
    // again for the output. It is stored before the range test, which does no harm because a false
    // result makes the command refuse.
    plan.Tolerance = percent / 100;
    // 100 itself is excluded, since the lowest factor 1 - t would then be 0 and a part could
    // vanish.
    if (percent >= 0 && percent < 100) return true;
    error = "--tol needs a percentage from 0 up to 100, not '" + text + "'";
    return false;
  }
  if (Is(use, RunsRule)) {
    return TakeCount(name, text, 1, circuit::MostToleranceRuns, plan.Runs, error);
  }
  if (Is(use, SeedRule)) return TakeSeed(text, plan.Seed, error);
  // Reached by whatever no branch above has taken, so an option added to a table without its own
  // branch would have its value used as this file name.
  given.RunsCsv = text;  // --runs-csv
  if (!text.empty()) return true;
  error = "--runs-csv needs a file name";
  return false;
}

// Each use is checked as it is read, so that the first wrong argument is the one named.
bool CheckUse(const OptionUse& use, std::string& error) {
  // A scratch plan is made for each use, so only faults within a single option show up here. Its
  // Axes starts at 0 each time, which is why too many --vary options come to light only when
  // ReadPlan fills the real plan.
  SweepPlan plan{};
  plan.Nominal.G = circuit::LinearCircuit;
  Given given;
  return TakeOption(use, plan, given, error);
}

// The arguments into the plan and the circuit of its values file; false with the error line.
bool ReadPlan(int argc, char** argv, std::span<const OptionRule> table, SweepPlan& plan,
              Given& given, bool& help, std::string& error) {
  // The options are gone through twice: CheckUse tries each one during parsing, and the loop below
  // then stores them in the real plan.
  const CommandArguments a = ParseArguments(argc, argv, table, 1, CheckUse);
  // Handled ahead of the general fault text so that the message can name the four words expected.
  if (a.Fault == MissingValue && a.Argument == VaryRule.Name) {
    error = a.Argument + " needs NAME FROM TO N";
    return false;
  }
  if (!CheckArgumentFault(a, "korvane " + std::string(argv[0]) + " --help", error)) return false;
  help = a.Help;
  // Help returns before the checks for needed arguments, so that --help works without a values
  // file or --vary. The caller must look at help before it uses the plan, which is unfinished
  // here.
  if (help) return true;
  for (const OptionUse& use : a.Uses) {
    if (!TakeOption(use, plan, given, error)) return false;  // a third --vary
  }
  // A sweep is judged by the axes collected, a tolerance run by whether --tol was typed. Its value
  // would not tell, because --tol 0 is allowed and leaves Tolerance at 0, as if it were absent.
  if (plan.Kind == circuit::GridSweep ? plan.Axes == 0 : !a.Has(TolRule.Name)) {
    error = plan.Kind == circuit::GridSweep ? "--vary NAME FROM TO N is needed"
                                            : "--tol PERCENT is needed";
    return false;
  }
  if (a.Operands.empty()) {
    error = "a VALUES-FILE is needed; see korvane " + std::string(argv[0]) + " --help";
    return false;
  }
  given.ValuesFile = a.Operands.front();
  // Comes after the options because the circuit is read with the voltage of --vp.
  if (!ReadCircuitFile(given.ValuesFile, given.Vp, plan.Nominal.P, error)) return false;
  circuit::SweepFault fault{};
  int axis = 0;
  circuit::Refusal refusal;
  // The last step, as it needs the options and the nominal circuit together. On failure, fault,
  // axis and refusal together give SweepFaultText what it needs for the message.
  if (circuit::PrepareSweep(plan, fault, axis, refusal)) return true;
  error = SweepFaultText(plan, fault, axis, refusal);
  return false;
}

// Sets the defaults before any option is read, so that options simply overwrite them. Runs and
// Seed are set for a grid sweep too, though its table has no option that changes them.
SweepPlan StartPlan(circuit::SweepKind kind) {
  SweepPlan plan{};
  plan.Kind = kind;
  plan.Nominal.G = circuit::LinearCircuit;
  plan.Runs = DefaultRuns;
  plan.Seed = 1;
  return plan;
}

// Every run, the swings and the nominal circuit into the file, through the safe write.
bool WriteRunsCsv(const std::string& name, const circuit::SweepRun& run, std::string& error) {
  TextFile file;
  // written carries the first failure onward: the header is not tried without a file, and the loop
  // ends at the first row that fails.
  bool written = CreateFile(file, name) && WriteLine(file, ToleranceCsvHeader());
  for (std::size_t k = 0; written && k < run.Points.size(); ++k) {
    written = WriteLine(file, ToleranceCsvRow(k, run.Points[k]));
  }
  // CloseFile is part of the success test, so a failure that appears only on closing is reported
  // like a failed row.
  if (written && CloseFile(file)) return true;
  error = FileErrorText(file);
  return false;
}

// Adds five entries under one prefix, so "efficiency" gives efficiency_min to efficiency_max in
// the order the help lists them.
void AddDistribution(const std::string& name, const circuit::Distribution& d,
                     std::vector<NamedValue>& values) {
  values.push_back({name + "_min", d.Minimum});
  values.push_back({name + "_p5", d.P5});
  values.push_back({name + "_median", d.Median});
  values.push_back({name + "_p95", d.P95});
  values.push_back({name + "_max", d.Maximum});
}

// Builds the output lines in the order they are printed. An entry is a name with a number, or a
// name with a text, in which case the number is 0.
std::vector<NamedValue> SummaryValues(const SweepPlan& plan, const circuit::ToleranceSummary& s) {
  std::vector<NamedValue> values = {
      {"runs", static_cast<long double>(s.Runs)},
      {"refused", static_cast<long double>(s.Refused)},
      {"tolerance_percent", plan.Tolerance * 100},
      {"spread", 0, plan.Spread == circuit::NormalSpread ? "normal" : "uniform"},
      {"seed", 0, std::to_string(plan.Seed)},
      {"span", plan.Span},
  };
  AddDistribution("efficiency", s.Efficiency, values);
  AddDistribution("largest_vc3", s.LargestVc3, values);
  // A circuit that was refused has no result, so its line says "refused" instead of showing a
  // number that looks computed. The name is left empty for the caller to fill in.
  const auto Optional = [](bool computed, long double value) {
    return computed ? NamedValue{"", value} : NamedValue{"", 0, "refused"};
  };
  NamedValue v = Optional(s.NominalComputed, s.NominalEfficiency);
  v.Name = "efficiency_nominal";
  values.push_back(v);
  v = Optional(s.NominalComputed, s.NominalLargestVc3);
  v.Name = "largest_vc3_nominal";
  values.push_back(v);
  // j selects the name as well as the share and the swings, so the first TolerancePartCount
  // entries of SweepParameterNames must be the parts, in the order of the summary's arrays.
  for (int j = 0; j < circuit::TolerancePartCount; ++j) {
    const std::string part = circuit::SweepParameterNames[j];
    values.push_back({"share_" + part, s.Share[j]});
    // In SwingComputed the second index is 0 for the part at 1 - t and 1 for 1 + t. Each side is
    // tested alone, as one may be refused while the other is computed.
    v = Optional(s.SwingComputed[j][0], s.SwingLow[j]);
    v.Name = "efficiency_low_" + part;
    values.push_back(v);
    v = Optional(s.SwingComputed[j][1], s.SwingHigh[j]);
    v.Name = "efficiency_high_" + part;
    values.push_back(v);
  }
  values.push_back({"share_sum", s.ShareSum});
  return values;
}

}  // namespace

int RunSweepCommand(int argc, char** argv) {
  const char* name = argv[0];
  SweepPlan plan = StartPlan(circuit::GridSweep);
  Given given;
  bool help = false;
  std::string error;
  if (!ReadPlan(argc, argv, SweepOptions, plan, given, help, error)) {
    return RefuseCommand(name, error);
  }
  if (help) {
    WriteOutput(SweepHelp);
    return FinishCommand(name, CommandOk, {});
  }
  circuit::SweepRun run;
  // Starts the computation and goes on, so that rows can be written while later points are still
  // being worked on.
  circuit::StartSweep(run, plan, given.Jobs);
  std::string block = SweepCsvHeader(plan) + "\n";
  bool written = true;
  for (std::size_t k = 0; written && k < run.Points.size(); ++k) {
    // Waiting for point k before touching it keeps the rows in plan order, whichever thread
    // finishes first, and keeps a half-computed point from being read.
    circuit::AwaitSweepPoint(run, k);
    block += SweepCsvRow(plan, run.Points[k]) + "\n";
    // Tested after a whole row has been added, so a block can exceed the limit by part of a row
    // but never splits one.
    if (block.size() >= OutputBlock) {
      written = WriteOutput(block);
      block.clear();
    }
  }
  // Called on both ways out of the loop: after the last point, and when a failed write leaves
  // points that nobody will read.
  circuit::StopSweep(run);
  // The rows left over since the last full block; for a short sweep this is the whole output,
  // header included.
  if (written) WriteOutput(block);
  return FinishCommand(name, CommandOk, {});
}

int RunToleranceCommand(int argc, char** argv) {
  const char* name = argv[0];
  SweepPlan plan = StartPlan(circuit::ToleranceRun);
  Given given;
  bool help = false;
  std::string error;
  if (!ReadPlan(argc, argv, ToleranceOptions, plan, given, help, error)) {
    return RefuseCommand(name, error);
  }
  if (help) {
    WriteOutput(ToleranceHelp);
    return FinishCommand(name, CommandOk, {});
  }
  circuit::SweepRun run;
  // The summary needs the complete set of runs, so nothing is written while they are computed,
  // unlike in RunSweepCommand.
  circuit::RunSweep(run, plan, given.Jobs);
  circuit::ToleranceSummary summary{};
  if (!circuit::SummariseTolerance(plan, run.Points, run.Points.size(), summary)) {
    // The points before FirstRunPoint are the nominal circuit and the swings, so index 0 would
    // give the reason for a circuit that is not one of the runs.
    return RefuseCommand(name, "every run was refused; the first: " +
                                   RefusalText(run.Points[circuit::FirstRunPoint].Refused));
  }
  const std::vector<NamedValue> values = SummaryValues(plan, summary);
  // The values are checked before anything is written, so a number that fails leaves neither a
  // runs file nor a partial summary. Text entries pass through the same check with their 0.
  for (const NamedValue& v : values) {
    if (!CheckResultNumber(v.Name + " = " + numtext::NumberText(v.Value), v.Value, error)) {
      return RefuseCommand(name, error);
    }
  }
  // Written ahead of the summary, so that a file error still leaves standard output empty, as the
  // header promises for a refused command.
  if (!given.RunsCsv.empty() && !WriteRunsCsv(given.RunsCsv, run, error)) {
    return RefuseCommand(name, error);
  }
  WriteNamedValues(TextFormat, values);
  return FinishCommand(name, CommandOk, {});
}

}  // namespace app
