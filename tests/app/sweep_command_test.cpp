// korvane sweep and korvane tolerance, run as the built program: the rows against the engine's
// report of each circuit over the sweep's span, the same output on any number of jobs and for
// a seed, the summary against the runs it writes, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/filetext.h"
#include "circuit/waveforms.h"
#include "support/files.h"
#include "support/process.h"

namespace {

using support::ProcessRun;

// The start values of the parameter window as "Save" writes them.
const char* const StartValues =
    " 1.00000000000000E-0001\r\n 1.00000000000000E-0004\r\n 1.00000000000000E-0008\r\n"
    " 1.00000000000000E+0001\r\n 1.00000000000000E-0003\r\n 1.00000000000000E-0010\r\n"
    " 1.00000000000000E+0002\r\n 2.17000000000000E-0002\r\n 4.40000000000000E-0011\r\n"
    " 5.00000000000000E-0001\r\n";

// An empty text gives no parts at all, not one empty part. Quotes have no meaning here, so a
// separator inside a field would cut that field in two.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline ends without reporting the empty part after a last separator, so it is added here:
  // "a,b," gives a, b and "". A computed row ends like that, with an empty error, and without this
  // step row.at("error") would throw.
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

// Cuts at LF only, so a CR stays at the end of its line; text with CR LF ends has to lose its CRs
// before it comes here. An LF at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of a CSV as maps of the header's names to the fields.
std::vector<std::map<std::string, std::string>> CsvRecords(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::map<std::string, std::string>> records;
  // Guards lines[0] below; a run that wrote nothing then shows up as a wrong row count.
  if (lines.empty()) return records;
  const std::vector<std::string> names = Split(lines[0], ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Split(lines[i], ',');
    std::map<std::string, std::string> record;
    // The shorter of the two sets the end: a name without a field stays out of the record, so at()
    // on it throws, and fields beyond the header are dropped.
    for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c) {
      record[names[c]] = fields[c];
    }
    records.push_back(record);
  }
  return records;
}

// Reads name=value lines, cut at the first '='. A line without one becomes both name and value,
// because npos + 1 wraps round to 0, and a repeated name keeps its last value.
std::map<std::string, std::string> NamedValues(const std::string& text) {
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(text)) {
    const std::size_t equals = line.find('=');
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Text that starts with no number, the empty field of a refused row included, reads as 0 and
// raises no error, so check such fields as text.
long double Number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// What a row holds of a report, in its 17 digits.
void ExpectRowIsTheReport(const std::map<std::string, std::string>& row,
                          const circuit::WaveformReport& r) {
  // The comparison is of text, with no tolerance: the program and the engine called here must
  // agree in each digit written. The column of the largest Vc3 holds a magnitude, hence the fabs.
  EXPECT_EQ(row.at("efficiency"), circuit::RoundTripNumber(r.Efficiency));
  EXPECT_EQ(row.at("largest_vc3"), circuit::RoundTripNumber(std::fabs(r.Vc3.Value)));
  EXPECT_EQ(row.at("time_of_largest_vc3"), circuit::RoundTripNumber(r.Vc3.Time));
}

// Runs the built program as a separate process in a scratch directory that holds the start values
// as v.kvr, so a test sees just what a user sees: the exit status, the two output streams and the
// files left behind.
class SweepCommand : public support::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    support::WriteFile(Directory / "v.kvr", StartValues);
  }

  ProcessRun Run(std::vector<std::string> arguments) {
    // The file name goes right after the command: {"sweep", "--vary", ...} runs as "sweep v.kvr
    // --vary ...". The list must therefore hold at least the command. It is a copy, so the
    // caller's list stays as it was.
    arguments.insert(arguments.begin() + 1, "v.kvr");
    support::ProcessOptions options;
    // Relative names, v.kvr as well as a --runs-csv file, are resolved in the scratch directory.
    options.Directory = Directory.string();
    return support::RunProcess(KORVANE_PROGRAM, arguments, options);
  }
};

circuit::CircuitParameters Start() { return circuit::StartParameters; }

TEST_F(SweepCommand, EachRowIsTheReportOfItsCircuitOverTheNominalSpan) {
  // Four points from 0.5 to 2 lie 0.5 apart, so C3 is taken times 0.5, 1, 1.5 and 2.
  const ProcessRun run = Run({"sweep", "--vary", "C3", "0.5", "2", "4", "--relative"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const auto rows = CsvRecords(run.Out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(Lines(run.Out)[0].substr(0, 27), "C3,efficiency,time_of_large");
  EXPECT_EQ(Lines(run.Out)[0].substr(Lines(run.Out)[0].size() - 6), ",error");
  // The span is worked out once, from the unchanged circuit, and used for each point below; a span
  // chosen anew for each C3 would give reports that do not match the rows.
  circuit::WaveformSpan span{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::AutomaticWaveformSpan(Start(), circuit::LinearCircuit,
                                             circuit::MaxWaveformSamples, span, refusal));
  for (int i = 0; i < 4; ++i) {
    circuit::CircuitParameters p = Start();
    p.C3 *= 0.5L + 0.5L * i;
    const auto& row = rows[static_cast<std::size_t>(i)];
    // The field is decimal text while p.C3 is a long double, so the two are compared after
    // rounding to double.
    EXPECT_EQ(static_cast<double>(Number(row.at("C3"))), static_cast<double>(p.C3));
    circuit::WaveformReport report{};
    ASSERT_TRUE(
        circuit::ComputeWaveformReport(p, circuit::LinearCircuit, span.Span, report, refusal));
    ExpectRowIsTheReport(row, report);
    EXPECT_EQ(row.at("error"), "");
  }
}

// Each point against `korvane report` of its circuit, both with --span at the report's
// automatic span of the nominal circuit: the same numbers, or the same refusal.
// The swept values are short in decimal and in binary, so that the report reads the very
// circuit the sweep computed.
TEST_F(SweepCommand, EachRowIsWhatKorvaneReportWritesForItsCircuit) {
  const ProcessRun nominal = Run({"report"});
  ASSERT_EQ(nominal.Status, 0) << nominal.Err;
  // Kept as the text the report printed, so that both commands are handed the same characters to
  // read.
  const std::string span = NamedValues(nominal.Out).at("span");
  struct Case {
    std::vector<std::string> Sweep;
    const char* Option;  // the report's option of the swept value, or none
  };
  // The first six words of each Sweep are the command and its one --vary; whatever follows is
  // handed to the report too. The k12 case takes 0.25, 0.75 and 1.25, and the last of these is out
  // of range, which brings in the refusal.
  const Case cases[] = {
      {{"sweep", "--vary", "k12", "0.25", "1.25", "3"}, nullptr},
      {{"sweep", "--vary", "Va", "0", "100", "3", "--quench", "notch"}, "--arc"},
      {{"sweep", "--vary", "Cs", "0", "4e-12", "3", "--arc", "50", "--streamer-r", "1e5"},
       "--streamer-c"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.Sweep;
    arguments.insert(arguments.end(), {"--span", span});
    const ProcessRun sweep = Run(arguments);
    ASSERT_EQ(sweep.Status, 0) << sweep.Err;
    const std::string name = c.Sweep[2];
    for (const auto& row : CsvRecords(sweep.Out)) {
      std::vector<std::string> report = {"report", "--span", span};
      if (c.Option != nullptr) {
        report.insert(report.end(), {c.Option, row.at(name)});
      } else {
        report.insert(report.end(), {"--vp", "10000"});
      }
      report.insert(report.end(), c.Sweep.begin() + 6, c.Sweep.end());
      if (c.Option == nullptr) {
        // k12 lives in the values file.
        std::string values = StartValues;
        // k12 is the last value of the file, " 5.00000000000000E-0001", 23 characters with its
        // leading space. Its line end is not part of the replaced stretch and stays.
        values.replace(values.rfind(" 5.0"), 23, " " + row.at(name));
        support::WriteFile(Directory / "v.kvr", values + "\r\n");
      }
      const ProcessRun one = Run(report);
      // A refused circuit has no numbers to compare. Its row must carry the same sentence that the
      // report writes to its error output after the command's name.
      if (one.Status != 0) {
        EXPECT_EQ("korvane report: " + row.at("error") + "\n", one.Err);
        continue;
      }
      const auto values = NamedValues(one.Out);
      for (const char* column : {"efficiency", "largest_vc3", "time_of_largest_vc3", "peak_il1",
                                 "peak_vc2", "peak_resonator_voltage", "i2t_il1",
                                 "energy_lost_r2_at_end", "energy_balance_error_at_end"}) {
        EXPECT_EQ(row.at(column), values.at(column))
            << name << "=" << row.at(name) << " " << column;
      }
      EXPECT_EQ(row.at("error"), "");
    }
    // The k12 case leaves its last value in the file, and the next case's sweep would start from
    // that circuit.
    support::WriteFile(Directory / "v.kvr", StartValues);
  }
}

TEST_F(SweepCommand, AGivenSpanAndLogStepsReachEveryPoint) {
  // Three logarithmic steps from 1 to 100 have the ratio 10, where even steps would put the middle
  // point at 50.5.
  const ProcessRun run = Run({"sweep", "--vary", "R2", "1", "100", "3", "--log", "--span", "2e-5"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto rows = CsvRecords(run.Out);
  ASSERT_EQ(rows.size(), 3u);
  const long double r2[] = {1, 10, 100};
  for (int i = 0; i < 3; ++i) {
    circuit::CircuitParameters p = Start();
    p.R2 = r2[i];
    EXPECT_NEAR(static_cast<double>(Number(rows[static_cast<std::size_t>(i)].at("R2"))),
                static_cast<double>(p.R2), 1e-13);
    // The report is computed for the value the row states, not for the exact 1, 10 or 100: a
    // rounding difference in R2 allowed just above could otherwise change the last digits compared
    // below.
    p.R2 = Number(rows[static_cast<std::size_t>(i)].at("R2"));
    circuit::WaveformReport report{};
    circuit::Refusal refusal;
    ASSERT_TRUE(circuit::ComputeWaveformReport(p, circuit::LinearCircuit, 2e-5L, report, refusal));
    ExpectRowIsTheReport(rows[static_cast<std::size_t>(i)], report);
  }
}

TEST_F(SweepCommand, RefusedPointsAreRowsAndEveryJobCountWritesTheSame) {
  // The factors of k12 are 1.2, 1.6, 2 and 2.4 on a start value of 0.5, which makes 0.6, 0.8, 1
  // and 1.2. With five values of L1 to each that is 20 rows.
  const std::vector<std::string> grid = {"sweep",  "--vary", "k12", "1.2", "2.4", "4",
                                         "--vary", "L1",     "0.9", "1.1", "5",   "--relative"};
  std::vector<std::string> one = grid, many = grid;
  one.insert(one.end(), {"--jobs", "1"});
  many.insert(many.end(), {"--jobs", "16"});
  const ProcessRun a = Run(one), b = Run(many);
  // Refused points do not make the sweep fail: the status is still 0 and the refusals stand in the
  // rows.
  ASSERT_EQ(a.Status, 0) << a.Err;
  ASSERT_EQ(b.Status, 0) << b.Err;
  EXPECT_EQ(a.Out, b.Out);
  const auto rows = CsvRecords(a.Out);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0].at("k12"), rows[4].at("k12"));  // the second parameter steps fastest
  EXPECT_NE(rows[0].at("L1"), rows[1].at("L1"));
  for (std::size_t k = 10; k < 20; ++k) {  // k12 = 1 and 1.2
    EXPECT_EQ(rows[k].at("efficiency"), "");
    EXPECT_EQ(rows[k].at("error"),
              "Waveforms not computed: k12 must lie strictly between -1 and 1.");
  }
  // Row 9 is the last one with k12 = 0.8, so the refusals begin exactly where k12 reaches 1.
  EXPECT_NE(rows[9].at("efficiency"), "");
}

TEST_F(SweepCommand, WrongPlansAndOptionsAreRefusedInOneLine) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* Error;
  };
  // Each Error is only the start of the expected message. Some cases sit just past a limit: 400 x
  // 400 is 160000 points, and the seed 18446744073709551616 is 2^64, one more than 64 bits hold.
  // The "." of the last case is a directory, which cannot be written as a file.
  const Case cases[] = {
      {{"sweep"}, "--vary NAME FROM TO N is needed"},
      {{"sweep", "--vary", "X", "1", "2", "3"}, "--vary needs a parameter, one of R1, L1, C1,"},
      {{"sweep", "--vary", "L1", "1", "x", "3"}, "--vary L1 TO needs a number, not 'x'"},
      {{"sweep", "--vary", "L1", "1", "2", "0"}, "--vary L1 N needs a whole number from 1"},
      {{"sweep", "--vary", "L1", "1", "2"}, "--vary needs NAME FROM TO N"},
      {{"sweep", "--vary", "Va", "0.9", "1.1", "3", "--relative"},
       "Va is 0: it has no factors; sweep its values instead"},
      {{"sweep", "--vary", "L1", "-1", "1", "3", "--log"},
       "a logarithmic sweep of L1 needs both ends above 0 or both below"},
      {{"sweep", "--vary", "L1", "1", "2", "400", "--vary", "C1", "1", "2", "400"},
       "a sweep has at most 100000 points"},
      {{"sweep", "--vary", "L1", "1", "2", "3", "--jobs", "0"}, "--jobs needs a whole number"},
      {{"sweep", "--vary", "L1", "1", "2", "3", "--vary", "C1", "1", "2", "3", "--vary", "C2",
        "1", "2", "3"},
       "--vary is given at most twice"},
      {{"sweep", "--vary", "L1", "1", "2", "3", "--span", "0"},
       "--span needs a number of seconds above 0"},
      {{"sweep", "--vary", "L1", "1", "2", "3", "--tol", "5"}, "unknown option '--tol'"},
      {{"tolerance"}, "--tol PERCENT is needed"},
      {{"tolerance", "--tol", "100"}, "--tol needs a percentage from 0 up to 100"},
      {{"tolerance", "--tol", "5", "--runs", "0"}, "--runs needs a whole number from 1"},
      {{"tolerance", "--tol", "5", "--seed", "18446744073709551616"}, "--seed needs a whole"},
      {{"tolerance", "--tol", "5", "--runs-csv", "."}, "File .: "},
  };
  for (const Case& c : cases) {
    const ProcessRun run = Run(c.Arguments);
    EXPECT_EQ(run.Status, 2) << c.Error;
    EXPECT_EQ(run.Out, "") << c.Error;
    const std::string prefix = "korvane " + c.Arguments[0] + ": " + c.Error;
    EXPECT_EQ(run.Err.substr(0, prefix.size()), prefix);
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  }
  // Started without Run, which would put v.kvr in the place of the missing file's name.
  const ProcessRun missing =
      support::RunProcess(KORVANE_PROGRAM, {"sweep", "none.kvr", "--vary", "L1", "1", "2", "3"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err, "korvane sweep: File none.kvr not found\n");
}

// The percentiles by the nearest rank, from the runs the file holds; the swings against the
// engine's report with the part alone at p·(1 ± t).
TEST_F(SweepCommand, ToleranceSummarisesTheRunsItWrites) {
  const ProcessRun run =
      Run({"tolerance", "--tol", "5", "--runs", "200", "--seed", "99", "--runs-csv", "runs.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto summary = NamedValues(run.Out);
  const std::string file = support::ReadFile(Directory / "runs.csv");
  // The header, 200 runs, and 21 rows ahead of them: the nominal circuit, then a low and a high
  // swing for each of ten values. The equal count of CRs below shows that the lines end in CR LF.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1 + 200 + 21);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 1 + 200 + 21);
  std::string text = file;
  // Lines keeps CRs, so without this the last column's name and its fields would end in one.
  std::erase(text, '\r');
  const auto rows = CsvRecords(text);
  std::vector<long double> efficiency;
  for (std::size_t k = 0; k < 200; ++k) {
    EXPECT_EQ(rows[21 + k].at("run"), std::to_string(k));
    efficiency.push_back(Number(rows[21 + k].at("efficiency")));
  }
  // A rank counts from the smallest value, and rank r stands at index r - 1: 5 % of 200 is rank
  // 10, index 9.
  std::sort(efficiency.begin(), efficiency.end());
  // The tolerance is relative, 1e-14 of the expected value, which must therefore be above 0.
  const auto Near = [](const std::string& text, long double expected) {
    EXPECT_NEAR(static_cast<double>(Number(text)), static_cast<double>(expected),
                1e-14 * static_cast<double>(expected));
  };
  Near(summary.at("efficiency_min"), efficiency[0]);
  Near(summary.at("efficiency_p5"), efficiency[9]);       // rank 10 of 200
  Near(summary.at("efficiency_median"), efficiency[99]);  // rank 100
  Near(summary.at("efficiency_p95"), efficiency[189]);    // rank 190
  Near(summary.at("efficiency_max"), efficiency[199]);
  EXPECT_EQ(summary.at("runs"), "200");
  EXPECT_EQ(summary.at("seed"), "99");
  EXPECT_EQ(summary.at("spread"), "uniform");

  circuit::WaveformSpan span{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::AutomaticWaveformSpan(Start(), circuit::LinearCircuit,
                                             circuit::MaxWaveformSamples, span, refusal));
  // Only C3 moves; the other parts keep their nominal values, and both reports run over the
  // nominal circuit's span.
  circuit::CircuitParameters low = Start(), high = Start();
  low.C3 *= 0.95L;
  high.C3 *= 1.05L;
  circuit::WaveformReport lowReport{}, highReport{};
  // The pairs hold pointers, so the loop fills lowReport and highReport themselves and not copies
  // of them.
  for (auto [p, report] : {std::pair{&low, &lowReport}, {&high, &highReport}}) {
    ASSERT_TRUE(
        circuit::ComputeWaveformReport(*p, circuit::LinearCircuit, span.Span, *report, refusal));
  }
  Near(summary.at("efficiency_low_C3"), lowReport.Efficiency);
  Near(summary.at("efficiency_high_C3"), highReport.Efficiency);
  // C3 is the ninth of the swung values and each takes two rows after the nominal one, so its low
  // swing is row 1 + 2 x 8 = 17.
  EXPECT_EQ(rows[17].at("run"), "low-C3");
  EXPECT_EQ(rows[17].at("efficiency"), circuit::RoundTripNumber(lowReport.Efficiency));
  EXPECT_EQ(rows[17].at("largest_vc3"), circuit::RoundTripNumber(std::fabs(lowReport.Vc3.Value)));
  EXPECT_EQ(rows[0].at("run"), "nominal");
}

TEST_F(SweepCommand, TheSameSeedGivesTheSameRunsOnAnyNumberOfJobs) {
  // Returns the summary and the runs file joined, so one comparison covers both. The check inside
  // is an EXPECT because an ASSERT cannot stand in a function that returns a value.
  const auto Runs = [this](const char* seed, const char* jobs, const char* file) {
    const ProcessRun run = Run({"tolerance", "--tol", "10", "--runs", "50", "--normal", "--seed",
                                seed, "--jobs", jobs, "--runs-csv", file});
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out + support::ReadFile(Directory / file);
  };
  // The first two differ only in the number of jobs and in the file's name, so their equality also
  // means that the summary does not depend on that name.
  const std::string a = Runs("5", "1", "a.csv"), b = Runs("5", "13", "b.csv"),
                    c = Runs("6", "13", "c.csv");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a.find("spread=normal"), std::string::npos);
}

}  // namespace
