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
#include "support/reference_run.h"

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
// With the arc's source the fine tolerances are looser (reltol 1e-8, abstol 1e-6 A, vntol
// 1e-4 V): at abstol 1e-13 A the source's steep smooth sign stops ngspice with "timestep too
// small" as Il1 passes its first milliampere.
enum Analysis : std::uint8_t { AsWritten, Fine, FineWithArc };

std::string NgspiceInput(const std::vector<std::string>& netlist, long double span,
                         Analysis analysis, const std::string& dir) {
  const long double print = PrintStep(netlist);
  std::string text;
  for (const std::string& line : netlist) {
    const bool written = line.rfind(".tran ", 0) == 0 || line.rfind(".options ", 0) == 0;
    if (line == ".end" || (analysis != AsWritten && written)) continue;
    text += line + "\r\n";
  }
  if (analysis != AsWritten) {
    char tran[160];
    std::snprintf(tran, sizeof tran, ".tran %.17Le %.17Le 0 %.17Le uic\r\n", print, span,
                  print / 256);
    text += analysis == Fine ? ".options reltol=1e-7 abstol=1e-13 vntol=1e-10 method=gear\r\n"
                             : ".options reltol=1e-8 abstol=1e-6 vntol=1e-4 method=gear\r\n";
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

// ngspice's samples of a netlist on its print step, in the order of WaveformSample; dir keeps
// its files.
std::vector<WaveformSample> NgspiceSamples(const std::vector<std::string>& netlist,
                                           long double span, Analysis analysis,
                                           const std::string& dir) {
  const long double print = PrintStep(netlist);
  EXPECT_EQ(RunNgspiceOn(dir, NgspiceInput(netlist, span, analysis, dir)), 0) << dir;
  std::ifstream in(dir + "/out.txt");
  std::vector<WaveformSample> spice;
  long double t, v[6];
  while (in >> t >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
    EXPECT_NEAR(static_cast<double>(t),
                static_cast<double>(print * static_cast<long double>(spice.size())),
                static_cast<double>(span) * 1e-12);
    spice.push_back({{v[3], v[4], v[5], v[0], v[1], v[2]}});
  }
  return spice;
}

// The largest difference of each response over the reference's samples, relative to its
// largest value there. ngspice's point at t = 0 is no solved time point (its branch currents
// with uic are not those of the initial state): it is left out.
Peaks WorstDifferences(const std::vector<WaveformSample>& reference,
                       const std::vector<WaveformSample>& spice) {
  const Peaks peaks = PeaksOf(reference);
  Peaks worst{};
  for (std::size_t i = 1; i < reference.size() && i < spice.size(); ++i) {
    for (int r = 0; r < ResponseCount; ++r) {
      worst.Value[r] = std::fmax(worst.Value[r], std::fabs(spice[i].Value[r] -
                                                           reference[i].Value[r]) /
                                                     peaks.Value[r]);
    }
  }
  return worst;
}

void ExpectWithin(const Peaks& worst, long double tolerance, const std::string& name) {
  for (int r = 0; r < ResponseCount; ++r) {
    EXPECT_LE(worst.Value[r], tolerance) << name << " " << ResponseNames[r];
  }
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
  const std::vector<WaveformSample> spice = NgspiceSamples(netlist, span, analysis, dir);
  ASSERT_EQ(spice.size(), engine.size()) << name << ": see " << dir;
  ExpectWithin(WorstDifferences(engine, spice), tolerance, name);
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

// ---- The streamer and the gap -----------------------------------------------------------------

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Netlist, TheStreamerIsItsElementsAndTheGapACommentOrABehaviouralSource) {
  GapAndStreamer streamer = LinearCircuit;
  streamer.StreamerC = 3e-12L;
  GapAndStreamer arc = LinearCircuit;
  arc.ArcVoltage = 120;
  GapAndStreamer zero = arc;
  zero.Quench = QuenchAtZero;
  zero.QuenchZero = 4;
  GapAndStreamer notch = LinearCircuit;
  notch.Quench = QuenchAtNotch;
  const std::string arcLeftOut = "* The gap's arc of Va = 1.2000000000000000e+02 V is left out";
  const std::string source =
      "BARC p1 p2 V=1.2000000000000000e+02*tanh(i(VIL1)/1.0000000000000000e-03)";
  const struct {
    const char* what;
    GapAndStreamer g;
    bool arcSource;
    std::vector<std::string> present, absent;  // line starts
  } cases[] = {
      {.what = "streamer",
       .g = streamer,
       .arcSource = true,
       .present = {"RS vc3 vcs 2.2000000000000000e+05", "CS vcs 0 3.0000000000000000e-12 IC=0",
                   "* The streamer load: RS and CS"},
       .absent = {"* The gap", "* The quench", "BARC"}},
      {.what = "arc",
       .g = arc,
       .arcSource = false,
       .present = {arcLeftOut, "VIL1 p1 p2 0"},
       .absent = {"BARC", "RS", "CS", "* The quench"}},
      // The source goes between R1 and the sense source, so that the loop's nodes move on.
      {.what = "arc source",
       .g = arc,
       .arcSource = true,
       .present = {source, "VIL1 p2 p3 0", "L1 p3 0 1.0000000000000000e-04 IC=0",
                   "* The gap's arc: BARC drops Va = 1.2000000000000000e+02 V against Il1"},
       .absent = {arcLeftOut, "* The quench"}},
      {.what = "quench at zero 4",
       .g = zero,
       .arcSource = true,
       .present = {source, "* The quench at zero 4 of Il1 is left out"},
       .absent = {}},
      {.what = "quench at the notch",
       .g = notch,
       .arcSource = true,
       .present = {"* The quench at the notch", "VIL1 p1 p2 0"},
       .absent = {"BARC", "* The gap"}},
  };
  for (const auto& c : cases) {
    const std::string text = Joined(NetlistLines(DefaultParameters, c.g, 2e-5L, "t", c.arcSource));
    for (const std::string& start : c.present) {
      EXPECT_NE(text.find("\n" + start), std::string::npos) << c.what << ": " << start << "\n"
                                                            << text;
    }
    for (const std::string& start : c.absent) {
      EXPECT_EQ(text.find("\n" + start), std::string::npos) << c.what << ": " << start << "\n"
                                                            << text;
    }
  }
  // The linear circuit's netlist, with or without the arc source, is that of the parameters.
  for (const bool arcSource : {false, true}) {
    EXPECT_EQ(NetlistLines(DefaultParameters, LinearCircuit, 2e-5L, "t", arcSource),
              NetlistLines(DefaultParameters, 2e-5L, "t"));
  }
  // The steps follow the streamer's modes: its load changes the largest step.
  GapAndStreamer fast = streamer;
  fast.StreamerC = 100e-12L;
  fast.StreamerR = 1e3L;
  const std::vector<std::string> loaded = NetlistLines(DefaultParameters, fast, 2e-5L, "t", false),
                                 plain = NetlistLines(DefaultParameters, 2e-5L, "t");
  EXPECT_NE(loaded[loaded.size() - 2], plain[plain.size() - 2]);
}

// The reference solution's samples on the netlist's print step, up to the first zero of Il1
// where the gap goes out (for a while or for good): the smooth sign has no such event.
std::vector<WaveformSample> ReferenceWhileTheGapConducts(const CircuitParameters& p,
                                                         const GapAndStreamer& g,
                                                         long double span, long samples) {
  const ReferenceRun run = SolveReference(p, g, span);
  std::vector<WaveformSample> out = ReferenceSamples(run, samples);
  for (const ReferenceEvent& e : run.Events) {
    if (e.Kind == GapWentOut || e.Kind == GapQuenched) {
      const long double step = span / static_cast<long double>(samples);
      out.resize(static_cast<std::size_t>(std::floor(e.Time / step)) + 1);
      break;
    }
  }
  return out;
}

// ngspice's run of the netlist of p and g against the reference, as written and at the test's
// fine analysis; the worst differences relative to each response's largest value.
void ExpectNgspiceFollows(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                          const std::string& name, long double written, long double fine,
                          long minimumSamples) {
  const std::vector<std::string> netlist = NetlistLines(p, g, span, name, true);
  const long double print = PrintStep(netlist);
  ASSERT_GT(print, 0) << name;
  const std::vector<WaveformSample> reference =
      ReferenceWhileTheGapConducts(p, g, span, std::lround(span / print));
  EXPECT_GE(static_cast<long>(reference.size()), minimumSamples) << name;
  const Analysis fineAnalysis = g.ArcVoltage > 0 ? FineWithArc : Fine;
  for (const Analysis analysis : {AsWritten, fineAnalysis}) {
    const bool isFine = analysis != AsWritten;
    const std::string dir = NgspiceDirectory(name + (isFine ? "_fine" : ""));
    // The fine run goes on a few print steps, so that ngspice's last steps, which come a few
    // 1e-4 off with Gear's method on a lossless design, are not compared.
    const long double runSpan = isFine ? span + 4 * print : span;
    const std::vector<WaveformSample> spice = NgspiceSamples(netlist, runSpan, analysis, dir);
    ASSERT_GE(spice.size(), reference.size()) << name << ": see " << dir;
    ExpectWithin(WorstDifferences(reference, spice), isFine ? fine : written,
                 name + (isFine ? " fine" : ""));
    if (!testing::Test::HasFailure()) {
      EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
  }
}

TEST(Netlist, NgspiceRunsTheStreamerLoad) {
  // The linear circuit with the streamer's RS and CS against the reference solution: as written within 1e-3 of each peak (6e-4 seen), at the fine analysis
  // within 2e-5 (7e-6 seen).
  ASSERT_TRUE(HaveNgspice()) << "ngspice is not installed (scripts/build installs it)";
  GapAndStreamer streamer = LinearCircuit;
  streamer.StreamerC = 3e-12L;
  GapAndStreamer heavy = streamer;
  heavy.StreamerC = 20e-12L;
  heavy.StreamerR = 30e3L;
  DesignValues design{};
  const CircuitParameters lossless = LosslessDesign({1, 2, 3}, design);
  ExpectNgspiceFollows(DefaultParameters, streamer, 3e-5L, "streamer", 1e-3L, 2e-5L, 0);
  ExpectNgspiceFollows(lossless, heavy, 3e-5L, "streamer_design", 1e-3L, 2e-5L, 0);
}

TEST(Netlist, NgspiceRunsTheArcSourceUpToWhereTheGapGoesOut) {
  // The arc as Va·tanh(Il1 / 1 mA) against the reference's sign of Il1 with its zeros located,
  // up to where the gap goes out (the smooth sign has no such event). The smooth
  // sign falls short of Va by Va·w·2·ln 2 / |Il1'| volt-seconds at each zero (w = 1 mA), about
  // 1e-9 V·s for these circuits, which moves Il1 by about 1e-7 of its peak a zero: ngspice
  // keeps to the reference as closely as without the arc, as written within 1e-3 of each
  // peak (5e-4 seen), at the fine analysis within 2e-5 (6e-6 seen). The 100 V arc is kept
  // over the whole span, the 300 V one goes out after 21 µs.
  ASSERT_TRUE(HaveNgspice()) << "ngspice is not installed (scripts/build installs it)";
  GapAndStreamer arc = LinearCircuit;
  arc.ArcVoltage = 100;
  GapAndStreamer loaded = arc;
  loaded.ArcVoltage = 300;
  loaded.StreamerC = 3e-12L;
  DesignValues design{};
  CircuitParameters design123 = LosslessDesign({1, 2, 3}, design);
  design123.R1 = 0.05L;
  ExpectNgspiceFollows(DefaultParameters, arc, 3e-5L, "arc", 1e-3L, 2e-5L, 700);
  ExpectNgspiceFollows(DefaultParameters, loaded, 3e-5L, "arc_streamer", 1e-3L, 2e-5L, 500);
  ExpectNgspiceFollows(design123, arc, 2e-5L, "arc_design", 1e-3L, 2e-5L, 190);
}

}  // namespace
