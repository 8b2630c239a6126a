// "korvane coil" run as a script runs it: its help, its name=value lines, and its refusals as
// one line on standard error with exit code 2 and nothing on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/capacitance.h"
#include "circuit/coil.h"
#include "circuit/units.h"
#include "circuit/wire.h"
#include "numtext/numtext.h"
#include "support/app.h"

namespace {

using support::ReadFile;

// Runs the built program through the shell, catches its two outputs in files, and compares them
// and the exit code with values computed here by the circuit library. RunCoil is the one way into
// the program; T formats expected numbers as text for exact comparison, while Values turns printed
// lines back into numbers where a tolerance or an ordering is wanted. The exit code is 0 for a
// result, even with a note on standard error, 1 when no height gives the wanted coupling, and 2
// for a refusal or a failed write.
struct CommandRun {
  int status;
  std::string out, err;
};

// The out member is read from out.txt whatever file the output was sent to, so it means something
// only with the default; a caller that passes another target should look at the status and err
// alone.
CommandRun RunCoil(const std::string& arguments, const std::string& out = "out.txt") {
  // The program's path is quoted in case it holds spaces, but the arguments are left for the shell
  // to split, so they must not contain characters special to the shell.
  const std::string command = std::string("'") + KORVANE_PROGRAM + "' coil " + arguments +
                              " >" + out + " 2>err.txt";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, and has to be unpacked. A run that did
  // not end by exiting gives -1, which no test expects. The files are read only now, when the
  // command has finished writing them.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
}

// Expected values pass through this before comparison, so a match is to the printed digits and not
// to the last bit.
std::string T(long double x) { return numtext::NumberText(x); }

class CoilCommand : public support::AppTest {};

// The spaces around the name make it match as a whole word: without the trailing one, --primary
// would be found inside --primary-wire even if its own line were gone.
TEST_F(CoilCommand, HelpNamesEveryOption) {
  const CommandRun run = RunCoil("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* option : {"--form", "--wire", "--turns", "--length", "--inductance",
                             "--primary", "--inner", "--primary-wire", "--primary-turns",
                             "--spacing", "--height", "--k12", "--sphere", "--toroid",
                             "--base-height", "--top-height", "--sections", "--profile",
                             "--frequency", "--help"}) {
    EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

TEST_F(CoilCommand, LinesOfAWholeGeometry) {
  const CommandRun run = RunCoil(
      "--form 160 --wire=0.5 --inductance 18.08e-3 --primary flat --inner 240 "
      "--primary-wire 6 --primary-turns 8 --spacing 12 --k12 0.2");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The library works in metres where the command takes millimetres: 160 becomes 0.16 and 0.5
  // becomes 0.0005. The turns start at 0 because they are solved for next.
  circuit::HelicalCoil coil{0.16L, 0.0005L, 0, 0};
  circuit::Refusal refusal;
  // The turns must be found before the height, since the coupling is computed from the finished
  // coil. The result is written straight into the coil that was passed in.
  ASSERT_TRUE(circuit::TurnsForInductance(coil, 18.08e-3L, coil.turns, refusal));
  circuit::Primary primary{circuit::FlatSpiral, 0.24L, 0.006L, 8, 0.012L, 0};
  primary.height = circuit::FindHeightForCoupling(primary, coil, 0.2L).heights.front();
  long double c = 0;
  ASSERT_TRUE(circuit::MedhurstCapacitance(coil, c, refusal));
  // Comparing the whole text fixes the order of the lines as well as their values, which a script
  // may rely on. The height is turned back from metres to millimetres, the unit it was asked in.
  const std::string expected =
      "turns=" + T(coil.turns) + "\ninductance=" + T(circuit::HelicalInductance(coil)) +
      "\nself_capacitance=" + T(c) +
      "\nprimary_inductance=" + T(circuit::PrimaryInductance(primary)) +
      "\nheight=" + T(primary.height * 1000) +
      "\nmutual_inductance=" + T(circuit::MutualInductance(primary, coil)) +
      "\nk12=" + T(circuit::CouplingCoefficient(primary, coil)) + "\n";
  EXPECT_EQ(run.out, expected);
  // The wanted inductance and coupling went in and were solved for turns and height; getting
  // 0.01808 and 0.2 back shows both solutions hold to all printed digits.
  EXPECT_NE(run.out.find("inductance=0.01808\n"), std::string::npos);
  EXPECT_NE(run.out.find("k12=0.2\n"), std::string::npos);
}

// A coupling out of reach is an answer, not a refusal: exit 1, with the best coupling and its
// height on standard output.
TEST_F(CoilCommand, AnUnreachedCouplingGivesTheLargest) {
  const CommandRun run = RunCoil(
      "--form 100 --wire 0.5 --turns 200 --primary flat --inner 600 --primary-wire 6 "
      "--primary-turns 6 --spacing 20 --k12 0.5");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\nk12_largest="), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nheight_of_largest="), std::string::npos);
  // The newline before and the equals sign after keep this from matching k12_largest, which is
  // expected in the same output.
  EXPECT_EQ(run.out.find("\nk12="), std::string::npos);
  EXPECT_EQ(run.err, "korvane coil: no height gives the wanted k12\n");
}

TEST_F(CoilCommand, ARepeatedOptionCountsAsGivenLast) {
  const CommandRun once = RunCoil("--form 160 --wire 0.5 --turns 100 --sphere 300");
  ASSERT_EQ(once.status, 0) << once.err;
  // Each of the four options is given twice, the first time with a value that would change the
  // result. The output must equal that of the plain run, so nothing of the earlier values may
  // linger.
  const CommandRun repeated =
      RunCoil("--form 99 --wire 2 --turns 7 --sphere 1 --form=160 --wire 0.5 --turns 100 "
              "--sphere 300");
  EXPECT_EQ(repeated.status, 0) << repeated.err;
  EXPECT_EQ(repeated.out, once.out);
  EXPECT_EQ(repeated.err, "");
}

TEST_F(CoilCommand, RefusalsAreOneLineWithExitTwo) {
  // Some rows turn on numbers. 100 turns of 1 mm wire need 100 mm and not 50. An inner diameter of
  // 100 mm is a radius of 50, inside the secondary's 80. One turn of 1e-9 mm wire on a 160 mm form
  // has a mean diameter of 160.000000001 mm, and 1e-9 divided by that is the 6.24999999996094E-12
  // in the message. The wire of 1e-91 mm lies below the smallest allowed diameter, while the inner
  // diameter of 1e89 mm is still within range.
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
    // Nothing may have been printed before the refusal, so a script never reads half a result.
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err, std::string("korvane coil: ") + c.error + "\n") << c.arguments;
  }
}

// The help, the lines of a result and the lines of an unreached k12 all end in the one check
// of standard output: a write that fails is exit 2 with its reason, and no note besides it.
TEST_F(CoilCommand, AFailedWriteExitsWithTwo) {
  // Written to a working file, the third run would exit 0 with a note on standard error and the
  // fourth would exit 1 with its own line. Here both must give way to the write error.
  for (const char* arguments :
       {"--help", "--sphere 300", "--sphere 300 --form 300 --wire 1 --turns 10",
        "--form 100 --wire 0.5 --turns 200 --primary flat --inner 600 --primary-wire 6 "
        "--primary-turns 6 --spacing 20 --k12 0.5"}) {
    // On Linux each write to /dev/full fails for lack of space. Output this short can wait in a
    // buffer until it is flushed, so the program has to check the flush as well as the writes to
    // notice.
    const CommandRun run = RunCoil(arguments, "/dev/full");
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, "korvane coil: cannot write the result: No space left on device\n")
        << arguments;
  }
}

// Every number is given within the range of a double, which any script reads; the geometry's
// own bounds keep every result inside it too.
TEST_F(CoilCommand, NumbersBeyondTheDoubleRangeAreRefused) {
  // 1e4000 fits an x86 long double, whose limit is near 1e4932, but not a double, which ends near
  // 1.8e308. Reading the number therefore succeeds and only the range check can refuse it.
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
  // Ten turns of 1 mm make a winding 10 mm long on a diameter of about 300, a ratio near 0.033.
  // The missing self-capacitance is a note and not a failure, so the exit code stays 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "turns=10\ninductance=" +
                         T(circuit::HelicalInductance({0.3L, 0.001L, 10, 0})) +
                         "\ntop_load_capacitance=" + T(circuit::SphereCapacitance(0.3L)) + "\n");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the line holds a ratio that is not checked.
  EXPECT_EQ(run.err.rfind("korvane coil: no self_capacitance: Length/diameter ", 0), 0u)
      << run.err;
}

}  // namespace

namespace {

// The name=value lines as numbers, by name.
std::map<std::string, long double> Values(const std::string& out) {
  // Lines without an equals sign are skipped, and a name that comes twice keeps its later value.
  std::map<std::string, long double> values;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[line.substr(0, eq)] = std::strtold(line.c_str() + eq + 1, nullptr);
  }
  return values;
}

TEST_F(CoilCommand, AToroidsCapacitanceIsItsExactValue) {
  // The toroidal-harmonics values published beside the builders' formula, which is off by 1 to
  // 10 % on these.
  const struct {
    const char* toroid;
    long double picofarads;
  } cases[] = {{"610x152", 26.2165L}, {"1000x100", 37.0707L}, {"1000x400", 46.5295L}};
  for (const auto& c : cases) {
    const CommandRun run = RunCoil(std::string("--toroid ") + c.toroid);
    ASSERT_EQ(run.status, 0) << run.err;
    // The command prints farads, so the value is scaled by 1e12 to picofarads. The tolerance of
    // 1e-4 is one unit in the last digit of the table's values.
    EXPECT_NEAR(static_cast<double>(Values(run.out)["top_load_capacitance"] * 1e12L),
                static_cast<double>(c.picofarads), 1e-4)
        << c.toroid;
  }
}

TEST_F(CoilCommand, TheWireAtAFrequency) {
  const CommandRun run = RunCoil(
      "--form 160 --wire 1 --turns 500 --primary flat --inner 240 --primary-wire 6 "
      "--primary-turns 8 --spacing 12 --frequency 100e3");
  ASSERT_EQ(run.status, 0) << run.err;
  const circuit::HelicalCoil coil{0.16L, 0.001L, 500, 0};
  const circuit::Primary primary{circuit::FlatSpiral, 0.24L, 0.006L, 8, 0.012L, 0};
  std::map<std::string, long double> v = Values(run.out);
  // The printed value has already been rounded to text, so both sides are formatted again and
  // compared as text; the long doubles themselves could differ in their last bits.
  EXPECT_EQ(T(v["ac_resistance"]), T(circuit::CoilAcResistance(coil, 100e3L)));
  EXPECT_EQ(T(v["primary_ac_resistance"]), T(circuit::PrimaryAcResistance(primary, 100e3L)));
  // This asks with count because looking a name up with [] would insert it with the value 0.
  EXPECT_EQ(v.count("f1_bare"), 0u);  // the resonator's solves only when asked for
}

TEST_F(CoilCommand, TheResonatorAsADistributedWinding) {
  // 600 turns of 0.7 mm wire give the 420 mm winding, and 16 sections have 17 boundaries, which
  // are the rows expected in the profile.
  const CommandRun run = RunCoil(
      "--form 255 --wire 0.7 --turns 600 --sphere 300 --base-height 0 --sections 16 "
      "--profile profile.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, long double> v = Values(run.out);
  for (const char* name :
       {"top_load_capacitance", "top_load_capacitance_over_floor", "self_capacitance",
        "self_capacitance_distributed", "f1_bare", "f2_bare", "f3_bare", "f1_loaded", "f2_loaded",
        "f3_loaded", "l3_effective", "c3_effective", "breakout_voltage", "ac_resistance"}) {
    // A name missing from the output reads as 0 from the map, so this checks that the line is
    // there as well as that its value is positive.
    EXPECT_GT(v[name], 0) << name;
  }
  EXPECT_EQ(v["sections"], 16);
  // The top load adds capacitance and so lowers the first resonance; the second bare resonance
  // must lie above the first.
  EXPECT_LT(v["f1_loaded"], v["f1_bare"]);
  EXPECT_LT(v["f1_bare"], v["f2_bare"]);
  // self_capacitance_distributed = 1 / ((2 pi f1_bare)^2 L), L the coil's inductance; the pair
  // gives the loaded first frequency.
  const long double w = 2 * circuit::Pi * v["f1_bare"];
  EXPECT_NEAR(static_cast<double>(v["self_capacitance_distributed"] * w * w * v["inductance"]), 1,
              1e-12);
  // The resonance of the effective pair, f = 1 / (2 pi sqrt(L C)), must fall on the loaded first
  // frequency, or the two values could not stand in for the winding in a lumped circuit.
  const long double f = 1 / (2 * circuit::Pi * std::sqrt(v["l3_effective"] * v["c3_effective"]));
  EXPECT_NEAR(static_cast<double>(f / v["f1_loaded"]), 1, 1e-12);
  // The frequency of the wire is the loaded first one.
  EXPECT_NEAR(static_cast<double>(v["frequency"] / v["f1_loaded"]), 1, 1e-6);
  EXPECT_EQ(run.err, "korvane coil: the resonator's capacitances leave out the primary and the "
                     "secondary\n");
  // The profile: CR LF lines, the height in millimetres from 0 up the 420 mm winding, voltage
  // from 0 to 1.
  const std::string csv = ReadFile("profile.csv");
  ASSERT_EQ(csv.rfind("height,voltage,current\r\n", 0), 0u) << csv.substr(0, 80);
  std::vector<std::vector<long double>> rows;
  std::istringstream lines(csv.substr(csv.find('\n') + 1));
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes the LF and leaves the CR, so the CR can be checked here. It stays on the
    // last cell, where strtold stops before it.
    ASSERT_EQ(line.back(), '\r');
    std::vector<long double> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::strtold(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(rows.front()[0], 0);
  EXPECT_EQ(rows.front()[1], 0);
  EXPECT_NEAR(static_cast<double>(rows.back()[0]), 420, 1e-9);
  EXPECT_EQ(rows.back()[1], 1);
  // The voltage must rise at every step and not just end at 1; a flat or dipping stretch fails at
  // its row number.
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i][1], rows[i - 1][1]) << i;
}

TEST_F(CoilCommand, TheResonatorsRefusals) {
  // The coil in these rows is valid by itself and would give results, so the empty standard output
  // shows that the resonator's options are checked before anything is printed. With 100 turns, 101
  // sections would leave less than one turn for each.
  const struct {
    const char* arguments;
    const char* error;
  } cases[] = {
      {"--form 100 --wire 1 --turns 100 --sections 0",
       "--sections takes a whole number from 1, not 0"},
      {"--form 100 --wire 1 --turns 100 --sections 101",
       "The sections must be from 1 to the 100 turns"},
      {"--form 100 --wire 1 --turns 100 --top-height 10", "--top-height needs a top load"},
      {"--form 100 --wire 1 --turns 100 --base-height -5",
       "The resonator needs a base height of 0 or more and finite heights and frequency"},
      {"--form 100 --wire 1 --turns 100 --sphere 200 --top-height 0 --base-height 0",
       "The top load meets the winding or the floor: raise it"},
      {"--sphere 200 --profile p.csv", "the resonator's options need the wound coil"},
      {"--form 100 --wire 1 --turns 100 --frequency 0", "--frequency must be above 0"},
  };
  for (const auto& c : cases) {
    const CommandRun run = RunCoil(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err, std::string("korvane coil: ") + c.error + "\n") << c.arguments;
  }
}

}  // namespace
