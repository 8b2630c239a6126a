// The SPICE netlist: its text, and the circuit it describes run in ngspice against the
// sampled waveforms.
#include "circuit/netlist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "circuit/waveforms.h"
#include "support/circuit_fixtures.h"
#include "support/circuits.h"

namespace {

using namespace circuit;
using namespace circuit_test;

const std::string Comment =
    "* Vectors: v(vc1), v(vc2), v(vc3) are Vc1, Vc2, Vc3; i(vil1), i(vil2), i(vil3) are Il1, "
    "Il2, Il3";

TEST(Netlist, StartValues) {
  const std::vector<std::string> lines = NetlistLines(DefaultParameters, 2e-5L, "kvr");
  const std::vector<std::string> expected = {
      "kvr",
      "* Korvane magnifier: C1 charged to Vp = 1.0000000000000000e+04 V at t = 0, released into "
      "L1; k12 = 5.0000000000000000e-01",
      Comment,
      "* L2 runs against Il2 so that K = |k12| couples with k12 > 0",
      "C1 vc1 0 1.0000000000000000e-08 IC=1.0000000000000000e+04",
      "R1 vc1 p1 1.0000000000000000e-01",
      "VIL1 p1 p2 0",
      "L1 p2 0 1.0000000000000000e-04 IC=0",
      "L2 s1 0 1.0000000000000000e-03 IC=0",
      "R2 s1 s2 1.0000000000000000e+01",
      "VIL2 s2 vc2 0",
      "C2 vc2 0 1.0000000000000000e-10 IC=0",
      "VIL3 vc2 t1 0",
      "L3 t1 t2 2.1700000000000000e-02 IC=0",
      "R3 t2 vc3 1.0000000000000000e+02",
      "C3 vc3 0 4.4000000000000000e-11 IC=0",
      "K12 L1 L2 5.0000000000000000e-01",
  };
  ASSERT_EQ(lines.size(), expected.size() + 4);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  // The trapezoidal rule, the tolerances a millionth of Vp and of Vp·√(C1/L1) = 100 A.
  EXPECT_EQ(lines[expected.size()].rfind("* Trapezoidal steps of at most ", 0), 0u)
      << lines[expected.size()];
  EXPECT_EQ(lines[expected.size() + 1],
            ".options method=trap reltol=1.0000000000000000e-06 vntol=1.0000000000000000e-02 "
            "abstol=1.0000000000000000e-04");
  // .tran print span 0 step uic: the print step at least 40 a period of the fastest mode
  // (3.77e6 rad/s), the largest step below it.
  double print = 0, span = 0, step = 0;
  ASSERT_EQ(std::sscanf(lines[expected.size() + 2].c_str(), ".tran %lg %lg 0 %lg uic", &print,
                        &span, &step),
            3)
      << lines[expected.size() + 2];
  EXPECT_EQ(span, 2e-5);
  EXPECT_LE(print, 2 * M_PI / 3.765e6 / 40);
  EXPECT_LT(step, print);
  EXPECT_EQ(lines.back(), ".end");
}

TEST(Netlist, ZeroResistancesJoinNodesAndTheCouplingKeepsItsSign) {
  // Classic SPICE refuses R = 0; K takes |k12|, and L2 follows Il2 for k12 < 0, runs against
  // it for k12 > 0, so that the mutual terms keep the circuit's -k12·√(L1·L2).
  CircuitParameters lossless = DefaultParameters;
  lossless.R1 = lossless.R2 = lossless.R3 = 0;
  lossless.k12 = -0.25L;
  CircuitParameters uncoupled = DefaultParameters;
  uncoupled.k12 = 0;
  const struct {
    CircuitParameters p;
    std::vector<std::string> present, absent;
  } cases[] = {
      {lossless,
       {"VIL1 vc1 p1 0", "L1 p1 0 1.0000000000000000e-04 IC=0",
        "L2 0 s1 1.0000000000000000e-03 IC=0", "VIL2 s1 vc2 0", "VIL3 vc2 t1 0",
        "L3 t1 vc3 2.1700000000000000e-02 IC=0", "K12 L1 L2 2.5000000000000000e-01"},
       {"R1", "R2", "R3", "* L2 runs"}},
      {uncoupled,
       {"L2 0 s1 1.0000000000000000e-03 IC=0", "R2 s1 s2 1.0000000000000000e+01"},
       {"K12", "* L2 runs"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = NetlistLines(c.p, 2e-5L, "t");
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    for (const std::string& line : c.present) {
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    }
    for (const std::string& start : c.absent) {
      EXPECT_EQ(text.find("\n" + start), std::string::npos) << start << "\n" << text;
    }
  }
}

// The netlist as Korvane writes it: CR LF after every line.
std::string NetlistText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(Netlist, TheTitleIsOneLineOfPrintableCharacters) {
  // Line ends, control characters, DEL and the bytes of other encodings would start lines of
  // the netlist or mean nothing certain to a simulator; each becomes a '?'.
  const struct {
    std::string name, title;
  } cases[] = {
      {"coil 7 (final)", "coil 7 (final)"},
      {"a\nb", "a?b"},
      {"a\r\nb\rc", "a??b?c"},
      {"x\n.control\nshell touch pwned\n.endc\n", "x?.control?shell touch pwned?.endc?"},
      {std::string("t\tab\x01\x1b[2J\x7f") + '\0' + "z", "t?ab??[2J??z"},
      {"\xc3\xbc \x85 \xa0\xff", "?? ? ??"},
      {"", "Korvane magnifier"},
  };
  const std::vector<std::string> plain = NetlistLines(DefaultParameters, 2e-5L, "t");
  for (const auto& c : cases) {
    std::vector<std::string> lines = NetlistLines(DefaultParameters, 2e-5L, c.name);
    EXPECT_EQ(lines[0], c.title);
    lines[0] = "t";
    EXPECT_EQ(lines, plain) << c.title;
  }
}

// ngspice (which scripts/build installs) runs a netlist's text in a directory of its own.
bool HaveNgspice() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

std::string NgspiceDirectory(const std::string& name) {
  const std::string dir = testing::TempDir() + "korvane_" + name + "_" + std::to_string(getpid());
  EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  return dir;
}

int RunNgspiceOn(const std::string& dir, const std::string& text) {
  std::ofstream(dir + "/circuit.cir", std::ios::binary) << text;
  return std::system(("cd '" + dir + "' && ngspice -b circuit.cir > log.txt 2>&1").c_str());
}

TEST(Netlist, NgspiceRunsNoCommandFromTheName) {
  // Without output lines ngspice -b reads the circuit and runs nothing else (exit 1), but a
  // control block in the netlist would run as it is read.
  ASSERT_TRUE(HaveNgspice()) << "ngspice is not installed (scripts/build installs it)";
  const std::string dir = NgspiceDirectory("title");
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string name = std::string("x") + end + ".control" + end + "shell touch " + dir +
                             "/ran" + end + ".endc" + end;
    RunNgspiceOn(dir, NetlistText(NetlistLines(DefaultParameters, 1e-6L, name)));
    std::stringstream log;
    log << std::ifstream(dir + "/log.txt").rdbuf();
    EXPECT_NE(log.str().find("Circuit: x?"), std::string::npos) << log.str();
    EXPECT_NE(access((dir + "/ran").c_str(), F_OK), 0) << "a command in the name ran";
  }
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// The print step of a netlist's .tran line, 0 without one.
long double PrintStep(const std::vector<std::string>& netlist) {
  for (const std::string& line : netlist) {
    if (line.rfind(".tran ", 0) == 0) return std::strtold(line.c_str() + 6, nullptr);
  }
  return 0;
}

// The netlist's analysis as written, or the test's own: tolerances far below the written ones,
// a maximum step of 1/256 of the print step, and Gear's method, since the trapezoidal rule at
// these tolerances stops with "timestep too small" where a lossless design hands all its
// energy to C3.
enum Analysis : std::uint8_t { AsWritten, Fine };

std::string NgspiceInput(const std::vector<std::string>& netlist, long double span,
                         Analysis analysis, const std::string& dir) {
  const long double print = PrintStep(netlist);
  std::string text;
  for (const std::string& line : netlist) {
    const bool written = line.rfind(".tran ", 0) == 0 || line.rfind(".options ", 0) == 0;
    if (line == ".end" || (analysis == Fine && written)) continue;
    text += line + "\r\n";
  }
  if (analysis == Fine) {
    char tran[160];
    std::snprintf(tran, sizeof tran, ".tran %.17Le %.17Le 0 %.17Le uic\r\n", print, span,
                  print / 256);
    text += ".options reltol=1e-7 abstol=1e-13 vntol=1e-10 method=gear\r\n";
    text += tran;
  }
  // linearize puts ngspice's far finer steps on the print step.
  return text +
         ".control\r\nrun\r\nlinearize\r\nset wr_singlescale\r\noption numdgt=16\r\n"
         "wrdata " +
         dir +
         "/out.txt v(vc1) v(vc2) v(vc3) i(vil1) i(vil2) i(vil3)\r\nquit\r\n"
         ".endc\r\n.end\r\n";
}

// ngspice's run of the netlist against the exact samples on its print step, within tolerance
// of each response's largest value.
void ExpectNgspiceAgrees(const CircuitParameters& p, long double span, const std::string& name,
                         Analysis analysis, long double tolerance) {
  const std::vector<std::string> netlist = NetlistLines(p, span, name);
  const long double print = PrintStep(netlist);
  ASSERT_GT(print, 0) << name;
  std::vector<WaveformSample> engine;
  Refusal refusal;
  ASSERT_TRUE(SampleWaveforms(p, span, std::lround(span / print), engine, refusal))
      << Describe(refusal);

  const std::string dir = NgspiceDirectory(name);
  EXPECT_EQ(RunNgspiceOn(dir, NgspiceInput(netlist, span, analysis, dir)), 0) << name;
  std::ifstream in(dir + "/out.txt");
  std::vector<WaveformSample> spice;
  long double t, v[6];
  while (in >> t >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
    EXPECT_NEAR(static_cast<double>(t),
                static_cast<double>(print * static_cast<long double>(spice.size())),
                static_cast<double>(span) * 1e-12);
    spice.push_back({{v[3], v[4], v[5], v[0], v[1], v[2]}});
  }
  ASSERT_EQ(spice.size(), engine.size()) << name << ": see " << dir;
  // ngspice's point at t = 0 is no solved time point (its branch currents with uic are not
  // those of the initial state): it is left out.
  const Peaks peaks = PeaksOf(engine);
  long double worst[ResponseCount] = {};
  for (std::size_t i = 1; i < engine.size(); ++i) {
    for (int r = 0; r < ResponseCount; ++r) {
      worst[r] =
          std::fmax(worst[r], std::fabs(spice[i].Value[r] - engine[i].Value[r]) / peaks.Value[r]);
    }
  }
  for (int r = 0; r < ResponseCount; ++r) {
    EXPECT_LE(worst[r], tolerance) << name << " " << ResponseNames[r];
  }
  if (!testing::Test::HasFailure()) {
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
}

TEST(Netlist, NgspiceRunsTheSameCircuit) {
  // At the test's own fine analysis within 1e-4 of each peak (a few 1e-6 seen: ngspice's
  // steps, its tolerances and linearize), as written within 1e-3 (7e-4 seen).
  ASSERT_TRUE(HaveNgspice()) << "ngspice is not installed (scripts/build installs it)";
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.5L;
  DesignValues design{};
  const CircuitParameters lossless = LosslessDesign({1, 2, 3}, design);
  const struct {
    const char* name;
    CircuitParameters p;
  } cases[] = {{"start", DefaultParameters}, {"lossless", lossless}, {"negative", negative}};
  for (const auto& c : cases) {
    WaveformSpan span{};
    Refusal refusal;
    ASSERT_TRUE(AutomaticWaveformSpan(c.p, 32767, span, refusal)) << Describe(refusal);
    ExpectNgspiceAgrees(c.p, span.Span, std::string(c.name) + "_fine", Fine, 1e-4L);
    ExpectNgspiceAgrees(c.p, span.Span, c.name, AsWritten, 1e-3L);
  }
}

TEST(Netlist, NgspiceAgreesOverTwentyTransfers) {
  // The start values first hand C1's energy to the resonator at 26.76 µs, the (1, 2, 3) design
  // at the end of its window span. Lossless, the trapezoidal rule's phase error is never damped.
  ASSERT_TRUE(HaveNgspice()) << "ngspice is not installed (scripts/build installs it)";
  CircuitParameters startLossless = DefaultParameters;
  startLossless.R1 = startLossless.R2 = startLossless.R3 = 0;
  DesignValues design{};
  const CircuitParameters lossless = LosslessDesign({1, 2, 3}, design);
  CircuitParameters lossy = lossless;
  lossy.R1 = DefaultParameters.R1;
  lossy.R2 = DefaultParameters.R2;
  lossy.R3 = DefaultParameters.R3;
  WaveformSpan designSpan{};
  Refusal refusal;
  ASSERT_TRUE(AutomaticWaveformSpan(lossless, 32767, designSpan, refusal)) << Describe(refusal);
  const struct {
    const char* name;
    CircuitParameters p;
    long double span;
  } cases[] = {{"start20", DefaultParameters, 20 * 26.76e-6L},
               {"startlossless20", startLossless, 20 * 26.76e-6L},
               {"design20", lossless, 20 * designSpan.Span},
               {"designlossy20", lossy, 20 * designSpan.Span}};
  for (const auto& c : cases) ExpectNgspiceAgrees(c.p, c.span, c.name, AsWritten, 1e-3L);
}

}  // namespace
