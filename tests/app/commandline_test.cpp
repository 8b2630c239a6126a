// The command line of the built program: each command's output against the engine, --help
// and --version, and the errors that give exit status 2 and one line on standard error with
// nothing on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/io/csv.h"
#include "app/words/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// Status is the exit status of the program, or -1 when it could not be started or was ended by a
// signal, so -1 can never pass for a refusal, which is 2.
struct Result {
  int Status;
  std::string Out, Err;
};



// The start values of the parameter window as "Save" writes them.
const char* const StartValues =
    " 1.00000000000000E-0001\r\n 1.00000000000000E-0004\r\n 1.00000000000000E-0008\r\n"
    " 1.00000000000000E+0001\r\n 1.00000000000000E-0003\r\n 1.00000000000000E-0010\r\n"
    " 1.00000000000000E+0002\r\n 2.17000000000000E-0002\r\n 4.40000000000000E-0011\r\n"
    " 5.00000000000000E-0001\r\n";
// This is another name for the engine's start values, not a copy; tests that need a different Vp
// copy it into a variable of their own first. The ten lines of StartValues hold no Vp, so the
// program takes that from --vp or from its default.
constexpr const circuit::CircuitParameters& StartCircuit = circuit::StartParameters;

// Each test gets its own directory holding v.kvr. Run starts the real program there and returns
// what it printed, and the tests compare that with what the engine computes in this process from
// the same parameters.
class CommandLine : public support::ScratchDirectoryTest {
 protected:
  // The base class goes first because it provides Directory, into which the values file is then
  // written.
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    support::WriteFile(Directory / "v.kvr", StartValues);
  }

  // Runs the program in the test's directory with stdout and stderr in files, or stdout into
  // stdoutPath; asNobody runs it as the user nobody when the test runs as root, so that file
  // permissions hold for it.
  Result Run(const std::vector<std::string>& arguments, const std::string& stdoutPath = "",
             bool asNobody = false) {
    // The argument array is built before fork, so the child has no memory to allocate for it.
    // execv takes pointers to non-const char but does not write through them, which is what makes
    // the const_cast harmless; the strings belong to the caller and outlive the call.
    std::vector<char*> argv{const_cast<char*>(KORVANE_PROGRAM)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = (Directory / "stdout").string(), err = (Directory / "stderr").string();
    const std::string into = stdoutPath.empty() ? out : stdoutPath;
    const pid_t child = fork();
    if (child == 0) {
      // Both files are opened before the change of directory and of user. Their paths therefore
      // mean the same to the child as to the parent that reads them, and the user nobody needs no
      // right to create files here.
      const int o = open(into.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      // The child changes into the test's directory, which lets the tests pass bare names such as
      // v.kvr and find the same bare names in the messages. KORVANE_PROGRAM has to be an absolute
      // path, since execv resolves it after this step.
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(Directory.c_str()) != 0) {
        // _exit leaves at once, without flushing stdio buffers copied from the test process, which
        // would otherwise print pending test output twice. Status 126 marks a failed preparation
        // and 127 a failed execv; neither can be confused with the program's own 0 or 2.
        _exit(126);
      }
      // The group has to be changed first: once setuid has given up root, setgid would no longer
      // be permitted. When the test does not run as root the whole step is passed over and the
      // program runs as the current user.
      if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
      execv(KORVANE_PROGRAM, argv.data());
      _exit(127);
    }
    int status = 0;
    // This waits for the child without a time limit, so a program that hangs also hangs the test.
    if (child < 0 || waitpid(child, &status, 0) != child) return {-1, "", "not started"};
    Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, support::ReadFile(out), support::ReadFile(err)};
    // With stdoutPath given, no file was created at out; fs::remove then just returns false.
    // Removing both files keeps the output of one run from being read as that of the next.
    fs::remove(out);
    fs::remove(err);
    return result;
  }

};

// The lines of standard output, which ends every line in LF alone.
std::vector<std::string> CsvLines(const std::string& text) {
  // The checks here are EXPECT and not ASSERT because an ASSERT can only stand in a function that
  // returns void.
  EXPECT_EQ(text.find('\r'), std::string::npos) << "a CR on standard output";
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // A last piece without its LF is not added to the lines; the position stays before the end of
    // the text, and the check after the loop reports it.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(at, text.size()) << "the text does not end in LF";
  return lines;
}

// One line on standard error, exit 2 and nothing on standard output.
void ExpectOneRefusal(const Result& r) {
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out, "");
  // rfind with position 0 can match only at the very start, so this tests how the text begins
  // without searching the rest of it.
  EXPECT_EQ(r.Err.rfind("korvane", 0), 0u) << r.Err;
  // Without this stop an empty text would pass the next check: find returns npos, and size() - 1
  // wraps round to the same value.
  ASSERT_FALSE(r.Err.empty());
  // The first LF must also be the last character, which means exactly one line, and that one
  // complete.
  EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
}

TEST_F(CommandLine, HelpAndVersion) {
  // The first element is spelled out because the type of the whole list is deduced from it; the
  // shorter ones are then converted to that type. The last case asks for help after a command and
  // must get the general text too.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"waveforms", "--help"}}) {
    const Result r = Run(arguments);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.rfind("Usage: korvane", 0), 0u) << r.Out;
    for (const char* command : {"waveforms VALUES-FILE", "modes VALUES-FILE", "netlist VALUES-FILE"}) {
      EXPECT_NE(r.Out.find(std::string("korvane ") + command), std::string::npos) << command;
    }
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out.find('\r'), std::string::npos);
    // What a values file holds, in its order.
    EXPECT_NE(r.Out.find("one a line: R1, L1, C1, R2, L2, C2, R3, L3, C3, k12"),
              std::string::npos)
        << r.Out;
  }
  const Result version = Run({"--version"});
  EXPECT_EQ(version.Status, 0);
  // The version is joined to the text around it at compile time, so KORVANE_VERSION has to be
  // defined as a string literal.
  EXPECT_EQ(version.Out, "korvane " KORVANE_VERSION "\n");
  EXPECT_EQ(version.Err, "");
}

TEST_F(CommandLine, WaveformsWithItsOptions) {
  // Both ways of giving a value are used here, "--span 2e-5" as two arguments and "--vp=5000" as
  // one.
  const Result r = Run({"waveforms", "v.kvr", "--span", "2e-5", "--samples", "10", "--vp=5000"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::vector<std::string> lines = CsvLines(r.Out);
  // Ten samples are ten steps and so eleven rows, from t = 0 to the span inclusive; the header
  // makes twelve lines.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "t,Vc1,Vc2,Vc3,Il1,Il2,Il3");
  circuit::CircuitParameters p = StartCircuit;
  p.Vp = 5000;
  std::vector<circuit::WaveformSample> samples;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(p, 2e-5L, 10, samples, refusal));
  // The columns have their own order, as in the header above, and samples are indexed by response,
  // so this table maps a column to its response.
  const circuit::WaveformResponse order[] = {circuit::ResponseVc1, circuit::ResponseVc2,
                                             circuit::ResponseVc3, circuit::ResponseIl1,
                                             circuit::ResponseIl2, circuit::ResponseIl3};
  for (std::size_t i = 0; i <= 10; ++i) {
    SCOPED_TRACE(lines[i + 1]);
    const std::vector<long double> row = support::CsvNumbers(lines[i + 1]);
    ASSERT_EQ(row.size(), 7u);
    // The step is 2e-5 / 10 = 2e-6 s. The bound is absolute because the first time is 0; at the
    // largest time, 2e-5, the last of 17 digits is worth 1e-21, so correct rounding stays within
    // half of the bound.
    EXPECT_LE(std::fabs(row[0] - 2e-6L * static_cast<long double>(i)), 1e-21L);
    for (int c = 0; c < 6; ++c) {
      const long double v = samples[i].Value[order[c]];
      // Rounding to 17 significant digits changes a value by at most 5e-17 of itself, half of what
      // is allowed. For a value of 0 the bound is 0 as well, so it must be written as exactly 0,
      // and the comparison has to be "at most" and not "less than".
      EXPECT_LE(std::fabs(row[static_cast<std::size_t>(c) + 1] - v), 1e-16L * std::fabs(v));
    }
  }
}

// Rows are written as they are sampled, in blocks: over many blocks every number is the C
// library's "%.16Le" of the engine's sample, byte for byte.
TEST_F(CommandLine, StreamedRowsAreTheLibraryTextOfEverySample) {
  const long count = 1000;
  const Result r = Run({"waveforms", "v.kvr", "--span", "1e-4", "--samples", "1000"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<circuit::WaveformSample> samples;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(StartCircuit, 1e-4L, count, samples, refusal));
  std::string expected = "t,Vc1,Vc2,Vc3,Il1,Il2,Il3\n";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    char number[40];
    // Since the texts are compared byte for byte, the time must be computed in the program's own
    // way: multiplied first, then divided, in long double. Another order, or 1e-4 as a plain
    // double, can change the seventeenth digit.
    std::snprintf(number, sizeof number, "%.16Le",
                  static_cast<long double>(i) * 1e-4L / static_cast<long double>(count));
    expected += number;
    for (const circuit::WaveformResponse response : app::PlotOrder) {
      std::snprintf(number, sizeof number, ",%.16Le", samples[i].Value[response]);
      expected += number;
    }
    expected += '\n';
  }
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which hold 1001 rows of
  // seven numbers, about 160 KB each.
  EXPECT_TRUE(r.Out == expected);
}

// A response past the largest double is refused before any row, however many rows were asked
// for and however late it comes: a circuit with a negative resistance grows without a bound.
TEST_F(CommandLine, AResponseBeyondTheRangeIsRefusedBeforeTheFirstRow) {
  // 1e308 is itself within a double, whose largest value is about 1.8e308, so the option is
  // accepted and the refusal has to come from the computed response. The refusal check also
  // demands an empty standard output: no row may have gone out before the overflow was found.
  const Result swing = Run({"waveforms", "v.kvr", "--vp", "1e308", "--span", "1e-2",
                            "--samples", "1000000"});
  ExpectOneRefusal(swing);
  EXPECT_NE(swing.Err.find("Vc2 = "), std::string::npos) << swing.Err;
  std::string growing = StartValues;
  // The first value takes 23 characters, its leading space included. The minus sign stands in
  // place of that space, so the line keeps its length and its line end.
  growing.replace(0, 23, "-1.00000000000000E+0000");  // R1 = -1 ohm
  support::WriteFile(Directory / "growing.kvr", growing);
  // The same circuit passes at 0.1 s and fails at 1 s. Taken alone, a loop of R1 = -1 and L1 =
  // 1e-4 grows as exp(5000 t): from 10 kV that is about 1e221 after 0.1 s, still a double, but far
  // beyond one after 1 s.
  const Result early = Run({"waveforms", "growing.kvr", "--span", "1e-1", "--samples", "1000000"});
  EXPECT_EQ(early.Status, 0) << early.Err;
  const Result late = Run({"waveforms", "growing.kvr", "--span", "1", "--samples", "1000000"});
  ExpectOneRefusal(late);
  EXPECT_NE(late.Err.find("beyond the range of a double"), std::string::npos) << late.Err;
}

// An option given again counts as given last, as in the coil command.
TEST_F(CommandLine, ARepeatedOptionCountsAsGivenLast) {
  const Result once = Run({"waveforms", "v.kvr", "--span", "2e-5", "--samples", "10"});
  ASSERT_EQ(once.Status, 0) << once.Err;
  // Each option is first given a value that would change the output and then the one that counts.
  // The file name stands between options, and the two ways of writing a value are mixed. The last
  // --vp is 10000, which must equal the default that the first run used.
  const Result repeated = Run({"waveforms", "--samples", "3", "v.kvr", "--vp", "1", "--span=1e-3",
                               "--samples=10", "--span", "2e-5", "--vp", "10000"});
  EXPECT_EQ(repeated.Status, 0) << repeated.Err;
  EXPECT_EQ(repeated.Out, once.Out);
  EXPECT_EQ(repeated.Err, "");
}

// Without options: the window's start Vp and the automatic span and samples.
TEST_F(CommandLine, WaveformsWithItsDefaults) {
  const Result r = Run({"waveforms", "v.kvr"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  circuit::WaveformSpan automatic{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::AutomaticWaveformSpan(StartCircuit, circuit::MaxWaveformSamples,
                                             automatic, refusal));
  const std::vector<std::string> lines = CsvLines(r.Out);
  // There is one row more than there are samples, for t = 0, and the header is one line more.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(automatic.Samples) + 2);
  // The first row is t = 0 and its second number Vc1, the capacitor still charged to Vp. Exact
  // equality is right here because 10000 is written and read back without rounding.
  EXPECT_EQ(support::CsvNumbers(lines[1])[1], circuit::StartParameters.Vp);
  EXPECT_LE(std::fabs(support::CsvNumbers(lines.back())[0] - automatic.Span),
            1e-16L * automatic.Span);
}

TEST_F(CommandLine, ModesAndNetlist) {
  std::vector<std::string> modeLines;
  std::string reason;
  // The expected text comes from the same function that words the report, so this test covers what
  // the command adds: reading the file, the line ends and the exit status.
  ASSERT_TRUE(app::ModeReportLines(StartCircuit, modeLines, reason)) << reason;
  std::string modes;
  for (const std::string& line : modeLines) modes += line + "\n";
  const Result m = Run({"modes", "v.kvr"});
  EXPECT_EQ(m.Status, 0) << m.Err;
  EXPECT_EQ(m.Out, modes);
  EXPECT_EQ(m.Err, "");

  circuit::CircuitParameters p = StartCircuit;
  p.Vp = 2500;
  std::string netlist;
  // The third argument is the name of the values file without its extension, "v" for v.kvr.
  for (const std::string& line : circuit::NetlistLines(p, 3e-5L, "v")) netlist += line + "\n";
  const Result n = Run({"netlist", "v.kvr", "--span", "3e-5", "--vp", "2500"});
  EXPECT_EQ(n.Status, 0) << n.Err;
  EXPECT_EQ(n.Out, netlist);
  EXPECT_EQ(n.Err, "");
}

TEST_F(CommandLine, ErrorsExitWithTwoAndOneLineOnStandardError) {
  std::string refused = StartValues;
  // This is the second value, L1, set to 0: the file still reads as ten numbers, and it is the
  // circuit that is refused. The replacement is as long as the original, 23 characters.
  refused.replace(refused.find(" 1.00000000000000E-0004"), 23, " 0.00000000000000E+0000");
  support::WriteFile(Directory / "refused.kvr", refused);
  // The second line is no number, so this file fails while it is being read, before there is a
  // circuit to judge.
  support::WriteFile(Directory / "bad.kvr", " 1.0\r\nabc\r\n");
  std::string huge = StartValues;
  // C1 becomes 1e4000, which an 80-bit long double can hold and a double cannot. The file can thus
  // be read without overflow and must be refused for its range.
  huge.replace(huge.find(" 1.00000000000000E-0008"), 23, " 1.00000000000000E+4000");
  support::WriteFile(Directory / "huge.kvr", huge);
  // The numbers lie on different sides of several limits. 1e5000 overflows even an 80-bit long
  // double, while 1e4000 and 1e-4000 fit one but not a double. 1000001 samples is one more than
  // the 1000000 that another test here runs with. Other cases give an option to a command that
  // does not take it, leave out its value, or name two files.
  const std::vector<std::vector<std::string>> cases = {
      {"waveforms"},
      {"waveforms", "missing.kvr"},
      {"waveforms", "."},
      {"netlist", "bad.kvr"},
      {"waveforms", "v.kvr", "--vp", "abc"},
      {"waveforms", "v.kvr", "--vp", "1e5000"},
      {"waveforms", "v.kvr", "--vp", "1e4000"},
      {"waveforms", "v.kvr", "--span", "1e-4000"},
      {"netlist", "v.kvr", "--vp=-1e309"},
      {"netlist", "huge.kvr"},
      {"modes", "huge.kvr"},
      {"waveforms", "v.kvr", "--samples", "0"},
      {"waveforms", "v.kvr", "--samples", "1.5"},
      {"waveforms", "v.kvr", "--samples", "1000001"},
      {"waveforms", "v.kvr", "--span", "0"},
      {"waveforms", "v.kvr", "--span"},
      {"waveforms", "v.kvr", "--frob", "1"},
      {"waveforms", "v.kvr", "v.kvr"},
      {"modes", "v.kvr", "--vp", "1"},
      {"netlist", "v.kvr", "--samples", "5"},
      {"waveforms", "refused.kvr"},
      {"modes", "refused.kvr"},
      {"netlist", "refused.kvr"},
      {"netlist", "refused.kvr", "--span", "1e-5"},
      {"frobnicate"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    // The checks are made inside a shared function, so a failure would point there for each case;
    // the trace adds the command line that was run.
    SCOPED_TRACE(shown);
    ExpectOneRefusal(Run(arguments));
  }
}

TEST_F(CommandLine, AValuesFileThatCannotBeReadSaysWhy) {
  fs::create_directory(Directory / "d.kvr");
  // Opening a FIFO for reading blocks until something opens it for writing, which nothing does
  // here. The program has to look at the kind of file before such an open, or this test would
  // never end.
  ASSERT_EQ(mkfifo((Directory / "f.kvr").c_str(), 0600), 0);
  support::WriteFile(Directory / "u.kvr", StartValues);
  fs::permissions(Directory / "u.kvr", fs::perms::none);
  // The user nobody needs search permission on the directory to reach u.kvr by name. With it
  // granted, the refusal comes from the mode of the file itself and not from the path; the owner
  // keeps full rights, so the directory can still be cleaned up.
  fs::permissions(Directory, fs::perms::owner_all | fs::perms::others_exec);
  const struct {
    const char* file;
    const char* error;
    bool asNobody;  // root reads any file
  } cases[] = {
      {"missing.kvr", "File missing.kvr not found", false},
      {"d.kvr", "File d.kvr is a directory", false},
      {"f.kvr", "File f.kvr is not a regular file", false},
      {"u.kvr", "File u.kvr cannot be read: permission denied", true},
  };
  for (const auto& c : cases) {
    for (const char* command : {"waveforms", "modes", "netlist"}) {
      const Result r = Run({command, c.file}, "", c.asNobody);
      // Status 127 is Run's sign that execv failed, as when the program lies in a directory closed
      // to other users. The skip ends the whole test, but this is the last case, so the others
      // have been checked by then.
      if (c.asNobody && geteuid() == 0 && r.Status == 127) {
        GTEST_SKIP() << "the user nobody cannot run " << KORVANE_PROGRAM;
      }
      EXPECT_EQ(r.Status, 2) << command << " " << c.file;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(r.Err, std::string("korvane ") + command + ": " + c.error + "\n");
    }
  }
}

// Every command, --help and --version: a result that cannot be written is a failure.
TEST_F(CommandLine, AFailedWriteOfTheResultExitsWithTwo) {
  // Waveforms come in two lengths: eleven rows can wait in a buffer until the end of the run,
  // while 100001 rows are written in blocks, so the failure can show at the final flush or midway.
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"--version"},
      {"waveforms", "v.kvr", "--span", "2e-5", "--samples", "10"},
      {"waveforms", "v.kvr", "--span", "1e-2", "--samples", "100000"},
      {"modes", "v.kvr"},
      {"netlist", "v.kvr"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    // On Linux /dev/full opens like any file and fails each write with ENOSPC. The preparation in
    // Run therefore succeeds, and the error reaches the program when it writes.
    const Result r = Run(arguments, "/dev/full");
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("cannot write the result: No space left on device"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
  }
}

// No number is written that a reader of doubles takes as infinity, and a refusal that follows
// the under-resolved note is the one line on standard error.
TEST_F(CommandLine, ResultsBeyondTheDoubleRangeAreRefused) {
  const Result vp = Run({"waveforms", "v.kvr", "--vp", "1e4000", "--span", "1e-5"});
  ExpectOneRefusal(vp);
  // The message quotes the value as it was typed, not as a converted number.
  EXPECT_NE(vp.Err.find("--vp 1e4000 is outside the range of a double"), std::string::npos)
      << vp.Err;
  // At Vp = 1e308, itself a double, the voltages of the start circuit swing past the largest.
  const Result swing = Run({"waveforms", "v.kvr", "--vp", "1e308", "--span", "1e-5",
                            "--samples", "3"});
  ExpectOneRefusal(swing);
  EXPECT_NE(swing.Err.find("beyond the range of a double"), std::string::npos) << swing.Err;
  // One second of the start circuit needs more samples than a run computes.
  const Result noted = Run({"waveforms", "v.kvr", "--vp", "1e308", "--span", "1"});
  ExpectOneRefusal(noted);
  EXPECT_EQ(noted.Err.find("under-resolved"), std::string::npos) << noted.Err;
  // The counterpart of the refusal at 1e308: 1e300 leaves a factor of 1e8 for the swing, so the
  // same run succeeds. Three samples make four rows and, with the header, five lines.
  const Result kept = Run({"waveforms", "v.kvr", "--vp", "1e300", "--span", "1e-5",
                           "--samples", "3"});
  EXPECT_EQ(kept.Status, 0) << kept.Err;
  EXPECT_EQ(CsvLines(kept.Out).size(), 5u);
}

// Uncoupled, the resonator never takes energy: the automatic span is two periods of the lowest
// mode, said in one note on standard error when the command succeeds and not at all when it
// fails.
TEST_F(CommandLine, AMissingTransferIsNotedOnceWithTheSpan) {
  std::string uncoupled = StartValues;
  uncoupled.replace(uncoupled.rfind(" 5.0"), 22, " 0.00000000000000E+0000");
  support::WriteFile(Directory / "u.kvr", uncoupled);
  for (const char* command : {"waveforms", "netlist"}) {
    SCOPED_TRACE(command);
    const Result r = Run({command, "u.kvr"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Only the beginning is compared, because the span that follows "within " depends on the
    // circuit.
    EXPECT_EQ(r.Err.rfind(std::string("korvane ") + command +
                              ": The first transfer to the resonator was not found within ",
                          0),
              0u)
        << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    // The same command with an output that cannot be written: the one line allowed is now the
    // write error, so the note has to be held back until the result is out.
    ExpectOneRefusal(Run({command, "u.kvr"}, "/dev/full"));
  }
}

// The name=value lines of a report, in order.
std::vector<std::pair<std::string, std::string>> NamedLines(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& line : CsvLines(out)) {
    const std::size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    // If the sign is missing, npos + 1 is 0 and the whole line becomes both name and value, so the
    // failure is reported without an exception from substr.
    named.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return named;
}

// Every value of the record, in 17 significant digits, under its name; the names that come
// only with a quench or a break rate only then; every name listed by `korvane report --help`.
TEST_F(CommandLine, ReportWritesTheEnginesRecordByName) {
  const Result help = Run({"report", "--help"});
  ASSERT_EQ(help.Status, 0) << help.Err;
  EXPECT_EQ(help.Out.rfind("Usage: korvane report VALUES-FILE", 0), 0u) << help.Out;
  const std::string table = Run({"--help"}).Out;
  for (const char* option : {"korvane report VALUES-FILE", "--arc VOLTS", "--quench never|notch|N",
                             "--streamer-c FARADS", "--streamer-r OHMS", "--bps N",
                             "--arc-source"}) {
    EXPECT_NE(table.find(option), std::string::npos) << option;
  }
  // Each case pairs the options with the gap they must produce, including what applies when an
  // option is absent: no arc voltage, no quench, no streamer capacitance and a streamer resistance
  // of 220 kOhm.
  const struct {
    std::vector<std::string> Options;
    circuit::GapAndStreamer Gap;
  } cases[] = {
      {{}, circuit::LinearCircuit},
      {{"--bps", "1000"}, {0, circuit::QuenchNever, 1, 0, 220e3L, 1000}},
      {{"--arc", "60", "--quench", "2"}, {60, circuit::QuenchAtZero, 2, 0, 220e3L, 0}},
      {{"--streamer-c", "4e-12", "--streamer-r", "1e5"}, {0, circuit::QuenchNever, 1, 4e-12L, 1e5L, 0}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"report", "v.kvr", "--span", "3e-5"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    SCOPED_TRACE(arguments.size());
    const Result r = Run(arguments);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    circuit::WaveformReport report{};
    circuit::Refusal refusal;
    ASSERT_TRUE(circuit::ComputeWaveformReport(StartCircuit, c.Gap, 3e-5L, report, refusal));
    // The peaks are reported as magnitudes, hence fabs on values that the engine keeps with their
    // sign. The table need not hold each name of the report; names not in it are still checked for
    // their form and their place in the help.
    std::map<std::string, long double> expected = {
        {"span", 3e-5L},
        {"initial_energy", report.InitialEnergy},
        {"largest_vc3", std::fabs(report.Vc3.Value)},
        {"time_of_largest_vc3", report.Vc3.Time},
        {"efficiency", report.Efficiency},
        {"energy_c3_at_peak", report.AtPeak.StoredC3},
        {"energy_lost_arc_at_end", report.AtEnd.LostArc},
        {"energy_cs_at_end", report.AtEnd.StoredCs},
        {"energy_balance_error_at_end", report.AtEnd.Error},
        {"peak_il1", std::fabs(report.Ratings.PeakIl1.Value)},
        {"peak_dvdt_c1", report.Ratings.PeakDvdtC1},
        {"i2t_il1", report.Ratings.I2tIl1},
        {"peak_resonator_voltage", std::fabs(report.Ratings.PeakResonatorVoltage.Value)},
    };
    if (report.Quenched) expected["quench_time"] = report.QuenchTime;
    if (c.Gap.BreakRate > 0) expected["irms_il1"] = report.Ratings.IrmsIl1;
    std::size_t found = 0;
    for (const auto& [name, value] : NamedLines(r.Out)) {
      EXPECT_NE(help.Out.find("  " + name + " "), std::string::npos) << name;
      // One digit, the point, 16 more digits and an exponent such as e-05 make 1 + 1 + 16 + 4 = 22
      // characters; a minus sign makes 23.
      EXPECT_EQ(value.size(), value[0] == '-' ? 23u : 22u) << name << "=" << value;  // 17 digits
      // When the name is allowed it is compared with the empty string, which no proper name
      // equals; otherwise it is compared with the name that must be absent.
      EXPECT_NE(name, c.Gap.BreakRate > 0 ? "" : "irms_il1");
      EXPECT_NE(name, report.Quenched ? "" : "quench_time");
      // This test has to come before expected[name] is used, since indexing a map adds a missing
      // key and would raise the size compared after the loop.
      if (!expected.contains(name)) continue;
      ++found;
      // 17 digits of the extended value: within the rounding of a double of it.
      EXPECT_LE(std::fabs(std::strtold(value.c_str(), nullptr) - expected[name]),
                std::fabs(expected[name]) * 1e-16L)
          << name;
    }
    // The loop sees only the names that were printed; this count catches an expected one that is
    // missing.
    EXPECT_EQ(found, expected.size());
  }
}

TEST_F(CommandLine, GapOptionsAreRefusedByName) {
  // The whole message is compared. A value may begin with a minus sign, as in "--arc -3", and one
  // given as "--streamer-r=0" is reported with a space. At 1e5 bangs a second the time between
  // bangs is 1e-5 s, shorter than the span of 3e-5 s. --arc-source takes no value, so with "=1" it
  // is unknown even to netlist.
  const struct {
    std::vector<std::string> Arguments;
    const char* Error;
  } cases[] = {
      {{"report", "v.kvr", "--arc", "-3"},
       "korvane report: --arc -3: Waveforms not reported: the arc voltage must be 0 or more.\n"},
      {{"waveforms", "v.kvr", "--quench", "soon"},
       "korvane waveforms: --quench is never, notch or the number of a zero of Il1, not 'soon'\n"},
      {{"modes", "v.kvr", "--streamer-c", "-1e-12"},
       "korvane modes: --streamer-c -1e-12: Modes not computed: the streamer capacitance must be "
       "0 or more.\n"},
      {{"netlist", "v.kvr", "--streamer-r=0"},
       "korvane netlist: --streamer-r 0: Waveforms not computed: the streamer resistance must be "
       "greater than 0.\n"},
      {{"report", "v.kvr", "--bps", "x"}, "korvane report: --bps needs a number of bangs a second, not 'x'\n"},
      {{"report", "v.kvr", "--span", "3e-5", "--bps", "1e5"},
       "korvane report: Waveforms not reported: the span is longer than the time between bangs, "
       "0.00001 s.\n"},
      {{"waveforms", "v.kvr", "--bps", "10"}, "korvane waveforms: unknown option '--bps'; see korvane --help\n"},
      {{"modes", "v.kvr", "--bps", "10"}, "korvane modes: unknown option '--bps'; see korvane --help\n"},
      {{"waveforms", "v.kvr", "--arc-source"},
       "korvane waveforms: unknown option '--arc-source'; see korvane --help\n"},
      {{"netlist", "v.kvr", "--arc-source=1"},
       "korvane netlist: unknown option '--arc-source'; see korvane --help\n"},
      {{"report", "v.kvr", "--samples", "10"}, "korvane report: unknown option '--samples'; see korvane --help\n"},
      {{"report", "v.kvr", "--quench"}, "korvane report: --quench needs a value\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    const Result r = Run(c.Arguments);
    ExpectOneRefusal(r);
    EXPECT_EQ(r.Err, c.Error);
  }
}

// The modes with the streamer load; --quench adds the open primary's under their heading, and
// the arc, which leaves the modes as they are, is taken and changes nothing.
TEST_F(CommandLine, ModesWithTheStreamerAndAfterTheQuench) {
  // The arc voltage is 0 here although one of the runs below passes --arc 150: equal output shows
  // that the arc has no part in the modes.
  const circuit::GapAndStreamer g{0, circuit::QuenchAtNotch, 1, 3e-12L, 2e5L, 0};
  circuit::CircuitModes modes{}, open{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::ComputeCircuitModes(StartCircuit, g, modes, refusal));
  ASSERT_TRUE(circuit::ComputeOpenPrimaryModes(StartCircuit, g, open, refusal));
  std::string streamer;
  for (const std::string& line : app::ModeLines(modes)) streamer += line + "\n";
  std::string after = streamer + app::OpenPrimaryModesHeading + "\n";
  for (const std::string& line : app::ModeLines(open)) after += line + "\n";
  // Makes sure that this load does give a real mode, so that the comparison covers the wording for
  // one as well as that for oscillating modes.
  EXPECT_NE(streamer.find(": real, time constant "), std::string::npos) << streamer;

  const Result s = Run({"modes", "v.kvr", "--streamer-c", "3e-12", "--streamer-r", "2e5"});
  EXPECT_EQ(s.Status, 0) << s.Err;
  EXPECT_EQ(s.Out, streamer);
  const Result q = Run({"modes", "v.kvr", "--streamer-c", "3e-12", "--streamer-r", "2e5",
                        "--quench", "notch", "--arc", "150"});
  EXPECT_EQ(q.Status, 0) << q.Err;
  EXPECT_EQ(q.Out, after);
  EXPECT_EQ(Run({"modes", "v.kvr", "--arc", "150"}).Out, Run({"modes", "v.kvr"}).Out);
  EXPECT_EQ(Run({"modes", "v.kvr", "--quench", "never"}).Out, Run({"modes", "v.kvr"}).Out);
}

// The waveforms and the netlist of the circuit as it runs are the engine's.
TEST_F(CommandLine, WaveformsAndNetlistWithTheGap) {
  const circuit::GapAndStreamer g{80, circuit::QuenchAtNotch, 1, 2e-12L, 3e5L, 0};
  // These options are accepted by both commands; --samples is added for waveforms alone, because
  // netlist refuses it.
  const std::vector<std::string> options{"--span", "2e-5", "--arc", "80", "--quench", "notch",
                                         "--streamer-c", "2e-12", "--streamer-r", "3e5"};
  std::vector<std::string> arguments{"waveforms", "v.kvr", "--samples", "20"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const Result w = Run(arguments);
  ASSERT_EQ(w.Status, 0) << w.Err;
  std::vector<circuit::WaveformSample> samples;
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::SampleWaveforms(StartCircuit, g, 2e-5L, 20, samples, refusal));
  const std::vector<std::string> lines = CsvLines(w.Out);
  ASSERT_EQ(lines.size(), samples.size() + 1);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    char row[app::WaveformCsvRowSize];
    // The row is taken by the length that the function returns, so the buffer need not end in a
    // zero byte.
    const std::size_t size =
        app::WriteWaveformCsvRow(app::SampleTime(2e-5L, i, samples.size()), samples[i], row);
    EXPECT_EQ(lines[i + 1], std::string(row, size)) << i;
  }
  for (const bool source : {false, true}) {
    // The arguments are built anew in each pass, so no option is left over from the run before.
    arguments = {"netlist", "v.kvr"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (source) arguments.push_back("--arc-source");
    std::string netlist;
    for (const std::string& line : circuit::NetlistLines(StartCircuit, g, 2e-5L, "v", source)) {
      netlist += line + "\n";
    }
    const Result n = Run(arguments);
    EXPECT_EQ(n.Status, 0) << n.Err;
    EXPECT_EQ(n.Out, netlist);
  }
}

}  // namespace
