// What the command line writes, run as the built program: a span without a count of samples,
// an output many times the size of a pipe's buffer read while the program runs, and writes
// that fail part way.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/units.h"
#include "circuit/waveforms.h"
#include "support/circuit_fixtures.h"
#include "support/process.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using support::ProcessOptions;
using support::ProcessRun;
using Complex = std::complex<long double>;

// The start values of the parameter window as "Save" writes them.
const char* const StartValues =
    " 1.00000000000000E-0001\r\n 1.00000000000000E-0004\r\n 1.00000000000000E-0008\r\n"
    " 1.00000000000000E+0001\r\n 1.00000000000000E-0003\r\n 1.00000000000000E-0010\r\n"
    " 1.00000000000000E+0002\r\n 2.17000000000000E-0002\r\n 4.40000000000000E-0011\r\n"
    " 5.00000000000000E-0001\r\n";

class CommandOutput : public support::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    support::WriteFile(Directory / "v.kvr", StartValues);
  }

  ProcessRun Run(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
    options.Directory = Directory.string();
    return support::RunProcess(KORVANE_PROGRAM, arguments, options);
  }

};


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The determinant of the three loops' impedances, times s^3: C1-L1-R1; L2-R2 into C2, coupled
// to the first by M; C2 shared with L3-R3 into C3. It is 0 at the natural frequencies.
Complex LoopDeterminant(const circuit::CircuitParameters& p, Complex s) {
  const long double M = p.k12 * std::sqrt(p.L1 * p.L2);
  const Complex z11 = s * (p.R1 + s * p.L1) + 1 / p.C1;
  const Complex z12 = -s * s * M;
  const Complex z22 = s * (p.R2 + s * p.L2) + 1 / p.C2;
  const Complex z23 = -1 / p.C2;
  const Complex z33 = s * (p.R3 + s * p.L3) + 1 / p.C3 + 1 / p.C2;
  return z11 * (z22 * z33 - z23 * z23) - z12 * z12 * z33;
}

// The natural frequency near s0, by the secant method on the determinant.
Complex NaturalFrequencyNear(const circuit::CircuitParameters& p, Complex s0) {
  Complex a = s0, b = s0 * 1.001L;
  Complex fa = LoopDeterminant(p, a), fb = LoopDeterminant(p, b);
  for (int i = 0; i < 100 && fb != fa && std::abs(b - a) > 1e-19L * std::abs(b); ++i) {
    const Complex next = b - fb * (b - a) / (fb - fa);
    a = b;
    fa = fb;
    b = next;
    fb = LoopDeterminant(p, b);
  }
  return b;
}

// The fastest oscillation of the circuit (rad/s): the three loops' own resonances move apart
// when coupled, and the secant method started at each finds one of the three modes.
long double FastestOscillation(const circuit::CircuitParameters& p) {
  const long double own[] = {1 / std::sqrt(p.L1 * p.C1), 1 / std::sqrt(p.L2 * p.C2),
                             1 / std::sqrt(p.L3 * p.C3)};
  long double fastest = 0;
  for (const long double w : own) {
    const Complex s = NaturalFrequencyNear(p, Complex(0, w));
    EXPECT_LE(std::abs(LoopDeterminant(p, s)), 1e-12L * std::abs(LoopDeterminant(p, s * 1.01L)));
    fastest = std::fmax(fastest, std::fabs(s.imag()));
  }
  return fastest;
}

// Given a span alone, the command takes SamplesPerPeriod samples a period of the fastest mode,
// rounded up, as the window does.
TEST_F(CommandOutput, ASpanAloneGetsSamplesForTheFastestMode) {
  const circuit::CircuitParameters& p = circuit_test::DefaultParameters;
  const long double periods = FastestOscillation(p) / (2 * circuit::Pi);  // a second
  const struct {
    long double samples;  // the count that the span asks for
    long expected;
  } cases[] = {
      {.samples = 400.5L, .expected = 401},
      {.samples = 400.02L, .expected = 401},
      {.samples = 400, .expected = 400},  // a whole count is not rounded up
      {.samples = 0.3L, .expected = 1},
  };
  for (const auto& c : cases) {
    const long double span = c.samples / (circuit::SamplesPerPeriod * periods);
    std::ostringstream text;
    text.precision(21);
    text << span;
    SCOPED_TRACE(text.str());
    const ProcessRun run = Run({"waveforms", "v.kvr", "--span", text.str()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.expected) + 2);  // header and t = 0
    EXPECT_LE(std::fabs(support::CsvNumbers(lines.back())[0] / span - 1), 1e-16L);
  }
}

// Two hundred thousand samples' worth of text passes through a pipe whose buffer holds 64 KiB:
// the program writes it all while the reader takes it, byte for byte what it writes to a file.
TEST_F(CommandOutput, AnOutputLongerThanAPipeArrivesWhole) {
  const std::vector<std::string> arguments = {"waveforms", "v.kvr", "--span", "1e-4",
                                              "--samples", "2000"};
  const ProcessRun piped = Run(arguments);
  ASSERT_EQ(piped.Status, 0) << piped.Err;
  EXPECT_EQ(piped.Err, "");
  ASSERT_GT(piped.Out.size(), 4u * 65536);
  const ProcessRun filed = Run(arguments, {.StdoutFile = (Directory / "out.csv").string()});
  ASSERT_EQ(filed.Status, 0) << filed.Err;
  EXPECT_TRUE(support::ReadFile(Directory / "out.csv") == piped.Out);

  // Every row, in order, is the engine's sample at its time.
  std::vector<circuit::WaveformSample> samples;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(circuit_test::DefaultParameters, 1e-4L, 2000, samples,
                                       refusal))
      << circuit_test::Describe(refusal);
  EXPECT_EQ(piped.Out.find('\r'), std::string::npos);
  EXPECT_EQ(piped.Out.back(), '\n');
  const std::vector<std::string> lines = Lines(piped.Out);
  ASSERT_EQ(lines.size(), samples.size() + 1);
  EXPECT_EQ(lines[0], "t,Vc1,Vc2,Vc3,Il1,Il2,Il3");
  const circuit::WaveformResponse order[] = {circuit::ResponseVc1, circuit::ResponseVc2,
                                             circuit::ResponseVc3, circuit::ResponseIl1,
                                             circuit::ResponseIl2, circuit::ResponseIl3};
  int wrong = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::vector<long double> row = support::CsvNumbers(lines[i + 1]);
    bool same = row.size() == 7 &&
                std::fabs(row[0] - 1e-4L * static_cast<long double>(i) / 2000) <= 1e-20L;
    for (std::size_t c = 0; c < 6 && same; ++c) {
      const long double v = samples[i].Value[order[c]];
      same = std::fabs(row[c + 1] - v) <= 1e-16L * std::fabs(v);
    }
    if (!same && ++wrong <= 3) ADD_FAILURE() << "row " << i << ": " << lines[i + 1];
  }
  EXPECT_EQ(wrong, 0);
}

void LimitFilesTo64KiB() {
  const rlimit limit{65536, 65536};
  setrlimit(RLIMIT_FSIZE, &limit);
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

// A write refused after the first 64 KiB (a file-size limit, a reader gone) ends the command
// with the reason and exit 2; what was written is the start of the whole output.
TEST_F(CommandOutput, AWriteThatFailsPartWayExitsWithTwo) {
  const std::vector<std::string> arguments = {"waveforms", "v.kvr", "--span", "1e-4",
                                              "--samples", "2000"};
  const std::string whole = Run(arguments).Out;
  ASSERT_GT(whole.size(), 2u * 65536);

  const fs::path file = Directory / "limited.csv";
  const ProcessRun limited =
      Run(arguments, {.StdoutFile = file.string(), .InChild = LimitFilesTo64KiB});
  EXPECT_EQ(limited.Status, 2);
  EXPECT_EQ(limited.Err, "korvane waveforms: cannot write the result: File too large\n");
  const std::string written = support::ReadFile(file);
  EXPECT_EQ(written.size(), 65536u);
  EXPECT_TRUE(whole.compare(0, written.size(), written) == 0);

  const ProcessRun gone = Run(arguments, {.StdoutLimit = 65536, .InChild = IgnoreBrokenPipes});
  EXPECT_EQ(gone.Status, 2);
  EXPECT_EQ(gone.Err, "korvane waveforms: cannot write the result: Broken pipe\n");
  EXPECT_TRUE(whole.compare(0, gone.Out.size(), gone.Out) == 0);
  // Where the broken pipe is not ignored it ends the command as it ends any filter, silently.
  const ProcessRun ended = Run(arguments, {.StdoutLimit = 65536});
  EXPECT_EQ(ended.Signal, SIGPIPE);
  EXPECT_EQ(ended.Err, "");
}

}  // namespace
