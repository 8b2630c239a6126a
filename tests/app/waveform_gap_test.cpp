// The spark gap's and the streamer's Fields of the Waveforms window: their start values, the
// record the window computes with, the values the circuit refuses, and "Report" of an arced and
// a streamer-loaded circuit against the engine and against `korvane report`.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/parameter_window.h"
#include "app/waveforms.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/filetext.h"
#include "circuit/gap.h"
#include "circuit/waveforms.h"
#include "support/app.h"
#include "support/files.h"
#include "support/process.h"
#include "toolkit/control.h"

namespace {

using namespace support;

constexpr Point WaveformsClient{10 + 5, 40 + 22};
// The window's left border below the parameter window: a press there raises it over the log.
constexpr Point WaveformsFreeSpot{12, 300};
constexpr Point ReportButton{WaveformsClient.x + 282, WaveformsClient.y + 19};
Point FieldAt(int x, int y) { return {WaveformsClient.x + x + 10, WaveformsClient.y + y + 4}; }
const Point ArcBox = FieldAt(0, 30), QuenchZeroBox = FieldAt(320, 30), BpsBox = FieldAt(384, 30);
const Point StreamerCBox = FieldAt(0, 45), StreamerRBox = FieldAt(192, 45);
Point QuenchItem(int item) {
  return ChoiceItem(WaveformsClient, 136, 30, "Quench", {"never", "notch", "zero"}, item);
}

// Raises the window over the log, then types into the Field.
void TypeIntoWaveforms(Point field, const std::string& text) {
  Click(WaveformsFreeSpot);
  TypeInto(field, text);
}

class AppWaveformGap : public AppTest {};

bool SameGap(const circuit::GapAndStreamer& a, const circuit::GapAndStreamer& b) {
  return a.ArcVoltage == b.ArcVoltage && a.Quench == b.Quench && a.QuenchZero == b.QuenchZero &&
         a.StreamerC == b.StreamerC && a.StreamerR == b.StreamerR && a.BreakRate == b.BreakRate;
}

TEST_F(AppWaveformGap, TheFieldsStartLinearAndGiveTheRecordInSiUnits) {
  StartHost();
  ChooseOption(Waveforms);
  headless::Call([] {
    EXPECT_TRUE(SameGap(app::WaveformsGap(), circuit::LinearCircuit));
    EXPECT_EQ(app::StreamerRField->Fld.RealValue, 220);
    EXPECT_EQ(app::QuenchChoice->List.OneOf, 1);
  });
  TypeIntoWaveforms(ArcBox, "100");
  TypeIntoWaveforms(StreamerCBox, "5");
  TypeIntoWaveforms(StreamerRBox, "330");
  TypeIntoWaveforms(BpsBox, "120");
  TypeIntoWaveforms(QuenchZeroBox, "3");
  Click(WaveformsFreeSpot);
  Click(QuenchItem(3));
  headless::Call([] {
    EXPECT_TRUE(SameGap(app::WaveformsGap(), {100, circuit::QuenchAtZero, 3, 5 * 1e-12L,
                                              330 * 1e3L, 120}));
  });
  Click(WaveformsFreeSpot);
  Click(QuenchItem(2));
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(app::WaveformsGap().Quench, circuit::QuenchAtNotch);
}

// A value the circuit refuses is logged with its reason and the Field gets its value back;
// the streamer's resistance is refused at 0 even without a streamer.
TEST_F(AppWaveformGap, RefusedValuesAreLoggedAndGivenBack) {
  StartHost();
  ChooseOption(Waveforms);
  TypeIntoWaveforms(ArcBox, "50");
  TypeIntoWaveforms(ArcBox, "-5");
  TypeIntoWaveforms(StreamerCBox, "-1");
  TypeIntoWaveforms(StreamerRBox, "0");
  TypeIntoWaveforms(QuenchZeroBox, "0");
  TypeIntoWaveforms(BpsBox, "-2");
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  for (const char* line :
       {"Arc (V) -5 refused: Waveforms not computed: the arc voltage must be 0 or more.\r\n",
        "Streamer C (pF) -1 refused: Waveforms not computed: the streamer capacitance must be 0 "
        "or more.\r\n",
        "Streamer R (kohm) 0 refused: Waveforms not computed: the streamer resistance must be "
        "greater than 0.\r\n",
        "N 0 refused: Waveforms not computed: the quench's zero of Il1 must be 1 or more.\r\n",
        "BPS -2 refused: Waveforms not computed: the break rate must be 0 or more.\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  EXPECT_TRUE(SameGap(app::WaveformsGap(), {50, circuit::QuenchNever, 1, 0, 220e3L, 0}));
  EXPECT_EQ(app::ArcField->Fld.ValueText, "50");
}

// "Modes" follows the window's streamer and, with a quench, adds the open primary's modes.
TEST_F(AppWaveformGap, ModesFollowTheStreamerAndTheQuench) {
  StartHost();
  ChooseOption(Waveforms);
  TypeIntoWaveforms(StreamerCBox, "3");
  Click(WaveformsFreeSpot);
  Click(QuenchItem(2));
  ChooseOption(Modes, WaveformsFreeSpot);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  std::vector<std::string> lines;
  std::string reason;
  ASSERT_TRUE(app::ModeReportLines(app::WindowParameters(), app::WaveformsGap(), lines, reason))
      << reason;
  std::string expected = "\n\rModes of the circuit:\r\n";
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(LogAfterIntroduction(), expected);
  EXPECT_NE(expected.find(": real, time constant "), std::string::npos) << expected;
  EXPECT_NE(expected.find(app::OpenPrimaryModesHeading), std::string::npos) << expected;
}

// The log's "name=value" lines of the report, each ended by CR LF, after its first line.
std::vector<std::string> ReportLines(const std::string& log) {
  std::vector<std::string> lines;
  const std::size_t at = log.find("\n\rWaveform report over ");
  if (at == std::string::npos) return lines;
  for (std::size_t from = at; from < log.size();) {
    const std::size_t end = log.find("\r\n", from);
    if (end == std::string::npos) break;
    lines.push_back(log.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// `korvane report` of the window's circuit: its name=value lines as numbers.
std::map<std::string, long double> CommandReport(const std::filesystem::path& directory,
                                                 const std::vector<std::string>& options) {
  std::string values;
  for (const std::string& line : circuit::ValuesFileLines(app::WindowParameters())) {
    values += line + "\r\n";
  }
  WriteFile(directory / "v.kvr", values);
  std::vector<std::string> arguments{(directory / "v.kvr").string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProcessRun run = RunProcess(KORVANE_PROGRAM, [&] {
    std::vector<std::string> a{"report"};
    a.insert(a.end(), arguments.begin(), arguments.end());
    return a;
  }());
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::map<std::string, long double> named;
  for (std::size_t at = 0; at < run.Out.size();) {
    const std::size_t end = run.Out.find('\n', at);
    const std::string line = run.Out.substr(at, end - at);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      named[line.substr(0, equals)] = std::strtold(line.c_str() + equals + 1, nullptr);
    }
    at = end == std::string::npos ? run.Out.size() : end + 1;
  }
  return named;
}

long double RelativeError(long double value, long double reference) {
  return reference == 0 ? std::fabs(value) : std::fabs(value - reference) / std::fabs(reference);
}

// The window's report of the circuit as it runs is the words' report of the engine's record,
// line for line, and its numbers are the command's over the same span (which the command gets
// in 17 digits, the rounding of a double).
TEST_F(AppWaveformGap, TheReportOfAnArcedAndAStreamerLoadedCircuit) {
  const struct {
    const char* Name;
    std::vector<std::pair<Point, const char*>> Typed;
    std::vector<std::string> Options;
    std::vector<const char*> Present;  // lines of the log's report that only this circuit has
  } cases[] = {
      {"an arc of 100 V quenched at the notch, 120 BPS",
       {{ArcBox, "100"}, {BpsBox, "120"}},
       {"--arc", "100", "--quench", "notch", "--bps", "120"},
       {"Lost in the arc=", "Quench at t=", "RMS Il1 at 120 BPS="}},
      {"a streamer of 5 pF through 220 kohm",
       {{StreamerCBox, "5"}},
       {"--streamer-c", "5e-12", "--streamer-r", "220000"},
       {", Cs=", ", Rs="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartHost();
    ChooseOption(Waveforms);
    for (const auto& [field, text] : c.Typed) TypeIntoWaveforms(field, text);
    if (c.Options[2] == "--quench") {
      Click(WaveformsFreeSpot);
      Click(QuenchItem(2));
    }
    Click(WaveformsFreeSpot);
    Click(ReportButton);
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    const std::vector<std::string> logged = ReportLines(LogAfterIntroduction());
    const long double span = app::SpanField->Fld.RealValue * 1e-6L;
    std::vector<std::string> expected;
    std::string reason;
    ASSERT_TRUE(app::WaveformReportLines(app::WindowParameters(), app::WaveformsGap(), span, 0,
                                         expected, reason))
        << reason;
    EXPECT_EQ(logged, expected);
    std::string report;
    for (const std::string& line : logged) report += line + "\n";
    for (const char* line : c.Present) EXPECT_NE(report.find(line), std::string::npos) << line;

    std::vector<std::string> options{"--span", circuit::RoundTripNumber(span)};
    options.insert(options.end(), c.Options.begin(), c.Options.end());
    std::map<std::string, long double> command = CommandReport(Directory, options);
    const long double e0 = command["initial_energy"];
    EXPECT_GT(e0, 0);
    const struct {
      const char* Label;
      const char* Name;
      long double Scale;  // of the log's unit in the command's
    } pairs[] = {
        {"Largest |Vc3|=", "largest_vc3", 1},
        {" V at t=", "time_of_largest_vc3", 1e-6L},
        {"Transfer efficiency C3*Vc3^2/(C1*Vp^2)=", "efficiency", 1},
        {"Stored in C1=", "energy_c1_at_peak", 1},
        {"Stored in L1-L2=", "energy_l12_at_peak", 1},
        {"Lost in R1=", "energy_lost_r1_at_peak", 1},
        {"C1 peak reverse voltage=", "peak_reverse_vc1", 1},
        {"C1 peak current |Il1|=", "peak_il1", 1},
        {"C1 peak dV/dt=", "peak_dvdt_c1", 1},
        {"Integral of Il1^2 over a bang=", "i2t_il1", 1},
        {"Peak resonator voltage |Vc2-Vc3|=", "peak_resonator_voltage", 1},
    };
    for (const auto& p : pairs) {
      ASSERT_EQ(command.count(p.Name), 1u) << p.Name;
      EXPECT_LT(RelativeError(NumberAfter(report, p.Label) * p.Scale, command[p.Name]), 1e-9L)
          << p.Name;
    }
    // The balance closes in the window's words too.
    const std::size_t end = report.find("Energy at the end of the span");
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(std::fabs(NumberAfter(report.substr(end), "Balance error=")), 1e-12L * e0);
  }
}

}  // namespace
