// "korvane coil" run as a script runs it: its help, its name=value lines, and its refusals as
// one line on standard error with exit code 2 and nothing on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "circuit/coil.h"
#include "numtext/numtext.h"
#include "support/app.h"

namespace {

using support::ReadFile;

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun RunCoil(const std::string& arguments, const std::string& out = "out.txt") {
  const std::string command = std::string("'") + KORVANE_PROGRAM + "' coil " + arguments +
                              " >" + out + " 2>err.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
}

std::string T(long double x) { return numtext::NumberText(x); }

class CoilCommand : public support::AppTest {};

TEST_F(CoilCommand, HelpNamesEveryOption) {
  const CommandRun run = RunCoil("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* option : {"--form", "--wire", "--turns", "--length", "--inductance",
                             "--primary", "--inner", "--primary-wire", "--primary-turns",
                             "--spacing", "--height", "--k12", "--sphere", "--toroid", "--help"}) {
    EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

TEST_F(CoilCommand, LinesOfAWholeGeometry) {
  const CommandRun run = RunCoil(
      "--form 160 --wire=0.5 --inductance 18.08e-3 --primary flat --inner 240 "
      "--primary-wire 6 --primary-turns 8 --spacing 12 --k12 0.2");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  circuit::HelicalCoil coil{0.16L, 0.0005L, 0, 0};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::TurnsForInductance(coil, 18.08e-3L, coil.turns, refusal));
  circuit::Primary primary{circuit::FlatSpiral, 0.24L, 0.006L, 8, 0.012L, 0};
  primary.height = circuit::FindHeightForCoupling(primary, coil, 0.2L).heights.front();
  long double c = 0;
  ASSERT_TRUE(circuit::MedhurstCapacitance(coil, c, refusal));
  const std::string expected =
      "turns=" + T(coil.turns) + "\ninductance=" + T(circuit::HelicalInductance(coil)) +
      "\nself_capacitance=" + T(c) +
      "\nprimary_inductance=" + T(circuit::PrimaryInductance(primary)) +
      "\nheight=" + T(primary.height * 1000) +
      "\nmutual_inductance=" + T(circuit::MutualInductance(primary, coil)) +
      "\nk12=" + T(circuit::CouplingCoefficient(primary, coil)) + "\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_NE(run.out.find("inductance=0.01808\n"), std::string::npos);
  EXPECT_NE(run.out.find("k12=0.2\n"), std::string::npos);
}

TEST_F(CoilCommand, AnUnreachedCouplingGivesTheLargest) {
  const CommandRun run = RunCoil(
      "--form 100 --wire 0.5 --turns 200 --primary flat --inner 600 --primary-wire 6 "
      "--primary-turns 6 --spacing 20 --k12 0.5");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\nk12_largest="), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nheight_of_largest="), std::string::npos);
  EXPECT_EQ(run.out.find("\nk12="), std::string::npos);
  EXPECT_EQ(run.err, "korvane coil: no height gives the wanted k12\n");
}

TEST_F(CoilCommand, ARepeatedOptionCountsAsGivenLast) {
  const CommandRun once = RunCoil("--form 160 --wire 0.5 --turns 100 --sphere 300");
  ASSERT_EQ(once.status, 0) << once.err;
  const CommandRun repeated =
      RunCoil("--form 99 --wire 2 --turns 7 --sphere 1 --form=160 --wire 0.5 --turns 100 "
              "--sphere 300");
  EXPECT_EQ(repeated.status, 0) << repeated.err;
  EXPECT_EQ(repeated.out, once.out);
  EXPECT_EQ(repeated.err, "");
}

TEST_F(CoilCommand, RefusalsAreOneLineWithExitTwo) {
  const struct {
    const char* arguments;
    const char* error;
  } cases[] = {
      {"", "nothing to compute: give a coil, a primary or a top load (see --help)"},
      {"--frm 1", "unknown option --frm (see --help)"},
      {"--form", "--form needs a value"},
      {"--form 16x --wire 1 --turns 3", "not a number for --form: 16x"},
      {"--form 160 --wire 1", "the wound coil needs one of --turns and --inductance"},
      {"--form 160 --turns 10", "the wound coil needs --wire"},
      {"--form 160 --wire 1 --turns 100 --length 50",
       "The turns do not fit: they need a winding length of at least 100 mm"},
      {"--form 160 --wire 1 --inductance 1e-9", "One turn already has more than the wanted "
                                                "inductance"},
      {"--primary spiral --inner 240 --primary-wire 6 --primary-turns 8",
       "--primary is flat or helical, not spiral"},
      {"--primary flat --inner 240 --primary-wire 6", "the primary needs --primary-turns"},
      {"--primary flat --inner 240 --primary-wire 6 --primary-turns 8 --k12 0.3",
       "--k12 needs the wound coil"},
      {"--form 160 --wire 1 --turns 100 --primary flat --inner 240 --primary-wire 6 "
       "--primary-turns 8 --spacing 12 --k12 1.5",
       "--k12 must lie strictly between 0 and 1"},
      {"--form 160 --wire 1 --turns 100 --primary flat --inner 100 --primary-wire 6 "
       "--primary-turns 8 --spacing 12",
       "The primary's turns reach the secondary's winding radius"},
      {"--toroid 610", "--toroid takes D1xD2 in millimetres, not 610"},
      {"--toroid 100x200", "the toroid needs a tube diameter above 0 and below its outer "
                           "diameter"},
      {"--sphere 300 --toroid 610x152", "one top load: --sphere or --toroid"},
      {"--sphere -3", "the sphere needs a diameter above 0"},
      // Outside the formulas, or beyond the numbers' range: never a NAN, INF or L < 0.
      {"--form 160 --wire 1e-9 --turns 1",
       "The winding is too short against its diameter for the current-sheet formula: "
       "length/diameter 6.24999999996094E-12 is below 0.0001"},
      {"--primary flat --inner 1e89 --primary-wire 1e-91 --primary-turns 3",
       "Diameters must lie between 1E-90 mm and 1E+90 mm, and every other length within "
       "1E+90 mm"},
  };
  for (const auto& c : cases) {
    const CommandRun run = RunCoil(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err, std::string("korvane coil: ") + c.error + "\n") << c.arguments;
  }
}

// The help, the lines of a result and the lines of an unreached k12 all end in the one check
// of standard output: a write that fails is exit 2 with its reason, and no note besides it.
TEST_F(CoilCommand, AFailedWriteExitsWithTwo) {
  for (const char* arguments :
       {"--help", "--sphere 300", "--sphere 300 --form 300 --wire 1 --turns 10",
        "--form 100 --wire 0.5 --turns 200 --primary flat --inner 600 --primary-wire 6 "
        "--primary-turns 6 --spacing 20 --k12 0.5"}) {
    const CommandRun run = RunCoil(arguments, "/dev/full");
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, "korvane coil: cannot write the result: No space left on device\n")
        << arguments;
  }
}

// Every number is given within the range of a double, which any script reads; the geometry's
// own bounds keep every result inside it too.
TEST_F(CoilCommand, NumbersBeyondTheDoubleRangeAreRefused) {
  for (const char* arguments :
       {"--sphere 1e4000", "--toroid 1e4000x1e3999",
        "--primary flat --inner 1e4000 --primary-wire 1 --primary-turns 3"}) {
    const CommandRun given = RunCoil(arguments);
    EXPECT_EQ(given.status, 2) << arguments;
    EXPECT_EQ(given.out, "") << arguments;
    EXPECT_NE(given.err.find("is outside the range of a double"), std::string::npos) << given.err;
  }
}

TEST_F(CoilCommand, ASphereAndAShortCoil) {
  // 4 pi epsilon0 r for a sphere of 300 mm; a coil too short for Medhurst's table still has
  // its inductance, and says why it has no self-capacitance.
  const CommandRun run = RunCoil("--sphere 300 --form 300 --wire 1 --turns 10");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "turns=10\ninductance=" +
                         T(circuit::HelicalInductance({0.3L, 0.001L, 10, 0})) +
                         "\ntop_load_capacitance=" + T(circuit::SphereCapacitance(0.3L)) + "\n");
  EXPECT_EQ(run.err.rfind("korvane coil: no self_capacitance: Length/diameter ", 0), 0u)
      << run.err;
}

}  // namespace
