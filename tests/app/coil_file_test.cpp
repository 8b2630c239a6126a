// The coil file read without any window, the AWG gauges, and "korvane coil" with inches,
// gauges and a coil file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/io/coil_file.h"
#include "support/app.h"

namespace {

using support::ReadFile;

// Checks the gauge table and the coil file through direct calls, then gives the built program the
// same geometry in different forms and expects the same numbers. Reference is the shared geometry:
// its lengths are in millimetres though its unit is inches, so the unit governs how lengths are
// shown and not how they are stored. Joined builds the exact bytes of a file, Same compares two
// geometries, and RunCoil with Values brings the command's lines back as numbers. Files are
// written and read by relative names in the current directory.
class CoilFile : public support::AppTest {};

// The published diameters, to their printed digits, and the formula taken as a power of the
// ratio of successive gauges, 92^(1/39), from 36 gauge's 0.005 in.
TEST_F(CoilFile, GaugesFollowTheFormulaAndThePublishedTable) {
  // The digits column is one unit in the last printed place; half of it is the tolerance, since a
  // rounded value can be off by no more. Gauge 0000 counts as -3, three steps thicker than 0.
  const struct {
    const char* gauge;
    int n;
    double published, digits;
  } rows[] = {{"0000", -3, 11.684, 1e-3}, {"0", 0, 8.251, 1e-3}, {"10", 10, 2.588, 1e-3},
              {"22", 22, 0.6438, 1e-4},   {"40", 40, 0.07987, 1e-5}};
  const long double ratio = std::exp(std::log(92.0L) / 39);
  for (const auto& row : rows) {
    long double d = 0;
    ASSERT_TRUE(app::GaugeDiameter(row.gauge, d)) << row.gauge;
    // Gauge 36 in millimetres, 0.127. At most one of the two loops runs: gauge 22 multiplies 14
    // times by about 1.1229 and reaches 0.6438, gauge 40 divides four times and reaches 0.07987,
    // and gauge 0000 takes 39 steps, exactly the factor 92, to 11.684.
    long double formula = 0.005L * 25.4L;
    for (int k = row.n; k < 36; ++k) formula *= ratio;
    for (int k = row.n; k > 36; --k) formula /= ratio;
    EXPECT_NEAR(static_cast<double>(d / formula), 1, 1e-15) << row.gauge;
    EXPECT_NEAR(static_cast<double>(d), row.published, row.digits / 2) << row.gauge;
  }
  long double d = 0;
  // Each of these is close to a gauge: one past either end, a fifth zero, a leading zero, trailing
  // text, a fraction, a leading space. The text must be one exact spelling.
  for (const char* wrong : {"", "41", "-1", "00000", "022", "2a", "1.5", "100", " 22"}) {
    EXPECT_FALSE(app::GaugeDiameter(wrong, d)) << '"' << wrong << '"';
  }
}

// Parts are numbered from 1: primary, secondary, resonator and top load. Part 0 is left at zero
// and is not compared. The resonator has a length but no turns, and the top load keeps a second
// size of 152 although its shape is the sphere, which uses only the first.
app::CoilGeometry Reference() {
  app::CoilGeometry g{};
  g.Units = app::CoilInches;
  g.Parts[1] = {254, 2.5L, 7, 12.7L, 0.125L, 2};
  g.Parts[2] = {160, 0.6438L, 400, 0, 0, 0};
  g.Parts[3] = {101.6L, 0.4L, 0, 250, 0, 0};
  g.Parts[4] = {610, 152, 0, 0, 0, 1};
  return g;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Compares with exact equality, so a written value must read back to the same long double; a file
// with too few digits would fail here.
bool Same(const app::CoilGeometry& a, const app::CoilGeometry& b) {
  if (a.Units != b.Units) return false;
  for (int p = 1; p <= 4; ++p) {
    const app::CoilPartGeometry &x = a.Parts[p], &y = b.Parts[p];
    if (x.size != y.size || x.wire != y.wire || x.turns != y.turns || x.length != y.length ||
        x.height != y.height || x.shape != y.shape) {
      return false;
    }
  }
  return true;
}

TEST_F(CoilFile, WrittenAndReadBackWithCrLf) {
  std::string message;
  ASSERT_TRUE(app::WriteCoilFile("t.coil", Reference(), message)) << message;
  const std::string text = ReadFile("t.coil");
  EXPECT_EQ(text, Joined(app::CoilFileLines(Reference())));
  // The 33 characters are 10 for the units line, 18 for the primary's size and 5 of the next line,
  // each line end counting two. They pin the bytes themselves, where the comparison above would
  // pass if writer and line builder changed together.
  EXPECT_EQ(text.substr(0, 33), "units=in\r\nprimary.size=254\r\nprima");
  app::CoilGeometry read{};
  std::vector<std::string> bad;
  ASSERT_TRUE(app::ReadCoilFile("t.coil", read, bad, message)) << message;
  EXPECT_TRUE(bad.empty());
  EXPECT_TRUE(Same(read, Reference()));
}

// Each bad line is named and leaves its value; every other line still loads.
TEST_F(CoilFile, ABadLineIsNamedAndTheRestLoads) {
  // The rows cover a value that is no number, negative, too large or followed by text, a line
  // without an equals sign, unknown names and units, and shapes that belong to another part.
  const struct {
    const char* line;
  } cases[] = {{"primary.size=abc"}, {"primary.size=-1"},    {"primary.size=1e5000"},
               {"primary.size"},     {"primary.colour=red"}, {"units=ft"},
               {"primary.shape=toroid"}, {"secondary.shape=flat"}, {"primary.size=1 mm"},
               {"x=1"}};
  std::vector<std::string> lines = app::CoilFileLines(Reference());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> withBad = lines;
    // Index 3 makes the bad line the fourth, after the good line for primary.size. A bad size must
    // therefore leave the value just loaded, not the one from before the read.
    withBad.insert(withBad.begin() + 3, c.line);
    std::ofstream("bad.coil", std::ios::binary) << Joined(withBad) << std::string(300, 'y');
    app::CoilGeometry read = Reference();
    read.Parts[1].size = 1;  // what the file's good line for it sets back
    app::CoilGeometry expected = Reference();
    std::vector<std::string> bad;
    std::string message;
    ASSERT_TRUE(app::ReadCoilFile("bad.coil", read, bad, message)) << message;
    EXPECT_EQ(bad, (std::vector<std::string>{"File bad.coil, line 4: not read",
                                             "File bad.coil, line 25: not read"}));
    EXPECT_TRUE(Same(read, expected));
  }
  app::CoilGeometry kept = Reference();
  std::vector<std::string> bad;
  std::string message;
  // A file that cannot be opened returns false and leaves the geometry as it was, unlike a bad
  // line, which is listed while the read succeeds.
  EXPECT_FALSE(app::ReadCoilFile("missing.coil", kept, bad, message));
  EXPECT_EQ(message, "File missing.coil not found");
  EXPECT_TRUE(Same(kept, Reference()));
}

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun RunCoil(const std::string& arguments) {
  const std::string command =
      std::string("'") + KORVANE_PROGRAM + "' coil " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
}

// name=value lines into their numbers, the units line apart.
std::vector<std::pair<std::string, long double>> Values(const std::string& out,
                                                        std::string& units) {
  // A vector rather than a map, so the order of the lines can be compared too. Every line must
  // hold an equals sign and end in a newline, because the search for the next line starts from
  // that newline.
  std::vector<std::pair<std::string, long double>> values;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at), eq = out.find('=', at);
    const std::string name = out.substr(at, eq - at), value = out.substr(eq + 1, end - eq - 1);
    if (name == "units") {
      units = value;
    } else {
      values.push_back({name, std::strtold(value.c_str(), nullptr)});
    }
    at = end + 1;
  }
  return values;
}

// Heights, the only lengths written, follow the unit; every other value is the same within
// 1e-12 relative, the inch lengths rounded to the 15 digits given.
TEST_F(CoilFile, AnInchGeometryGivesWhatItsMillimetresGive) {
  // The second run gives the same lengths divided by 25.4: 160 mm is 6.29921259842520 in and 508
  // mm is 20 in. The inductance and the gauge do not depend on the unit.
  const CommandRun mm = RunCoil(
      "--form 160 --wire 22awg --inductance 0.018 --primary helical --inner 240 "
      "--primary-wire 6.35 --primary-turns 6 --spacing 12.7 --height 25.4 --sphere 508");
  const CommandRun in = RunCoil(
      "--units in --form 6.29921259842520 --wire 22awg --inductance 0.018 --primary helical "
      "--inner 9.44881889763780 --primary-wire 0.25 --primary-turns 6 --spacing 0.5 "
      "--height 1 --sphere 20");
  ASSERT_EQ(mm.status, 0) << mm.err;
  ASSERT_EQ(in.status, 0) << in.err;
  // The starting text "none" survives only if the run without --units prints no units line.
  std::string mmUnits = "none", inUnits;
  const auto a = Values(mm.out, mmUnits), b = Values(in.out, inUnits);
  EXPECT_EQ(mmUnits, "none");
  EXPECT_EQ(inUnits, "in");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 8u) << mm.out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].first, b[i].first);
    const long double scale = a[i].first == "height" ? 25.4L : 1;
    EXPECT_NEAR(static_cast<double>(b[i].second * scale / a[i].second), 1, 1e-12) << a[i].first;
  }
}

TEST_F(CoilFile, TheCommandReadsEachPartOfAFile) {
  std::string message;
  ASSERT_TRUE(app::WriteCoilFile("t.coil", Reference(), message)) << message;
  // Each row pairs a part of the file with the same geometry spelled out in millimetres. The
  // resonator needs --inductance because its turns are 0 in the file, and in the last row --turns
  // 300 on the command line overrides the file's 400.
  const struct {
    const char* arguments;
    const char* same;
  } cases[] = {
      {"--part primary", "--primary helical --inner 254 --primary-wire 2.5 --primary-turns 7 "
                         "--spacing 12.7 --height 0.125"},
      {"--part secondary", "--form 160 --wire 0.6438 --turns 400"},
      {"--part resonator --inductance 0.002", "--form 101.6 --wire 0.4 --length 250 "
                                             "--inductance 0.002"},
      {"--part top-load", "--sphere 610"},
      {"--part secondary --turns 300 --units in", "--form 160 --wire 0.6438 --turns 300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun from = RunCoil(std::string("--from t.coil ") + c.arguments);
    const CommandRun given = RunCoil(c.same);
    ASSERT_EQ(from.status, 0) << from.err;
    ASSERT_EQ(given.status, 0) << given.err;
    std::string fromUnits, givenUnits = "mm";
    const auto a = Values(from.out, fromUnits), b = Values(given.out, givenUnits);
    ASSERT_EQ(a.size(), b.size()) << from.out;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // The file's unit is inches, so a height from it is printed in inches and is scaled back
      // before comparing with the millimetre run.
      const long double scale = a[i].first == "height" && fromUnits == "in" ? 25.4L : 1;
      EXPECT_NEAR(static_cast<double>(a[i].second * scale / b[i].second), 1, 1e-12)
          << a[i].first;
    }
  }
  const struct {
    const char* arguments;
    const char* err;
  } refusals[] = {
      {"--from t.coil", "korvane coil: --from and --part go together\n"},
      {"--from t.coil --part tertiary",
       "korvane coil: --part is primary, secondary, resonator or top-load, not tertiary\n"},
      {"--from none.coil --part primary", "korvane coil: File none.coil not found\n"},
      {"--units ft --sphere 1", "korvane coil: --units is mm or in, not ft\n"},
      {"--form 160 --wire 41awg --turns 3",
       "korvane coil: no AWG gauge from 0000 to 40 for --wire: 41awg\n"},
  };
  for (const auto& r : refusals) {
    const CommandRun run = RunCoil(r.arguments);
    EXPECT_EQ(run.status, 2) << r.arguments;
    EXPECT_EQ(run.out, "") << r.arguments;
    EXPECT_EQ(run.err, r.err) << r.arguments;
  }
}

}  // namespace
