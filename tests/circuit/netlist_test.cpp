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
#include "circuits.h"
#include "fixtures.h"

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
  ASSERT_EQ(lines.size(), expected.size() + 2);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  // .tran step span 0 step uic, the step at least 40 a period of the fastest mode (3.77e6 rad/s).
  char step[40], maxStep[40];
  double span = 0;
  ASSERT_EQ(std::sscanf(lines[expected.size()].c_str(), ".tran %39s %lg 0 %39s uic", step, &span,
                        maxStep),
            3)
      << lines[expected.size()];
  EXPECT_EQ(span, 2e-5);
  EXPECT_STREQ(step, maxStep);
  EXPECT_LE(std::strtod(step, nullptr), 2 * M_PI / 3.765e6 / 40);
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

// ngspice, when installed, runs the netlist as Korvane writes it (CR LF), with the test's own
// tolerances, a fine maximum step and its output commands in place of the last two lines.
bool HaveNgspice() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

std::vector<WaveformSample> RunNgspice(const std::vector<std::string>& netlist, long double span,
                                       long samples, const std::string& name) {
  const std::string dir = testing::TempDir() + "korvane_" + name + "_" + std::to_string(getpid());
  EXPECT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::string text;
  std::size_t tranLines = 0;
  for (const std::string& line : netlist) {
    if (line.rfind(".tran ", 0) == 0) {
      ++tranLines;
      EXPECT_EQ(line.substr(line.size() - 4), " uic") << line;
      continue;
    }
    if (line == ".end") continue;
    text += line + "\r\n";
  }
  EXPECT_EQ(tranLines, 1u);
  char tran[160];
  // The sampling step as the print step (linearize puts the points on it), and a maximum step
  // of 10240 a period of the fastest mode. Gear's method: the trapezoidal rule stops with
  // "timestep too small" where a lossless design hands all its energy to C3.
  std::snprintf(tran, sizeof tran, ".tran %.17Le %.17Le 0 %.17Le uic\r\n",
                span / static_cast<long double>(samples), span,
                span / static_cast<long double>(samples) / 256);
  text += ".options reltol=1e-7 abstol=1e-13 vntol=1e-10 method=gear\r\n";
  text += tran;
  text +=
      ".control\r\nrun\r\nlinearize\r\nset wr_singlescale\r\noption numdgt=16\r\n"
      "wrdata " +
      dir +
      "/out.txt v(vc1) v(vc2) v(vc3) i(vil1) i(vil2) i(vil3)\r\nquit\r\n"
      ".endc\r\n.end\r\n";
  std::ofstream(dir + "/circuit.cir", std::ios::binary) << text;
  EXPECT_EQ(std::system(("cd '" + dir + "' && ngspice -b circuit.cir > log.txt 2>&1").c_str()), 0);
  std::ifstream in(dir + "/out.txt");
  std::vector<WaveformSample> rows;
  long double t, v[6];
  while (in >> t >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
    EXPECT_NEAR(
        static_cast<double>(t),
        static_cast<double>(span) * static_cast<double>(rows.size()) / static_cast<double>(samples),
        static_cast<double>(span) * 1e-12);
    rows.push_back({{v[3], v[4], v[5], v[0], v[1], v[2]}});
  }
  if (rows.empty())
    ADD_FAILURE() << "no ngspice output in " << dir;
  else
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  return rows;
}

TEST(Netlist, NgspiceRunsTheSameCircuit) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed";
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
    std::string reason;
    ASSERT_TRUE(AutomaticWaveformSpan(c.p, 32767, span, reason)) << reason;
    std::vector<WaveformSample> engine;
    ASSERT_TRUE(SampleWaveforms(c.p, span.Span, span.Samples, engine, reason)) << reason;
    const std::vector<WaveformSample> spice =
        RunNgspice(NetlistLines(c.p, span.Span, c.name), span.Span, span.Samples, c.name);
    ASSERT_EQ(spice.size(), engine.size()) << c.name;
    // Within 1e-4 of each peak (a few 1e-6 seen): ngspice's steps, its tolerances and the
    // interpolation onto the sampling times. Its point at t = 0 is no solved time point (its
    // branch currents with uic are not those of the initial state), so it is left out.
    const Peaks peaks = PeaksOf(engine);
    long double worst[ResponseCount] = {};
    for (std::size_t i = 1; i < engine.size(); ++i) {
      for (int r = 0; r < ResponseCount; ++r) {
        worst[r] =
            std::fmax(worst[r], std::fabs(spice[i].Value[r] - engine[i].Value[r]) / peaks.Value[r]);
      }
    }
    for (int r = 0; r < ResponseCount; ++r) {
      EXPECT_LE(worst[r], 1e-4L) << c.name << " " << ResponseNames[r];
    }
  }
}

}  // namespace
