// The files of a Save and the design table, byte for byte as the application writes them.
#include "circuit/filetext.h"

#include <gtest/gtest.h>

#include "circuit/transforms.h"
#include "support/circuit_fixtures.h"

namespace {

using namespace circuit;
using circuit_test::DefaultDesignInputs;
using circuit_test::DefaultKi;
using circuit_test::DefaultParameters;

// Joins the lines as they lie on disk: each one, the last included, ends in CR LF, and an empty
// list gives an empty string.
std::string FileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// A Save of the default parameters: the value list before the computation, then the
// transform files with g = 1 for D and 1/h for the numerators.
struct SavedFiles {
  // Both arrays are indexed by the row of TransformTable, not by the place in TransformFiles,
  // whose order differs.
  std::string values, valueList, transform[TransformRowCount];
  std::size_t lineCount[TransformRowCount];
};

SavedFiles Save(const CircuitParameters& p) {
  SavedFiles files;
  files.values = FileBytes(ValuesFileLines(p));
  // ComputeTransforms is handed only Ki, so the parameters reach it through the shared
  // CircuitValues filled here; this call must come first, or the transforms would belong to an
  // earlier set of values.
  FillCircuitValues(p);
  files.valueList = FileBytes(ValueListLines(CircuitValues));
  Refusal refusal;
  // A helper that returns a value can't use ASSERT_TRUE, so a refusal is recorded as a failure and
  // the run goes on.
  EXPECT_TRUE(ComputeTransforms(DefaultKi, refusal)) << circuit_test::Describe(refusal);
  for (int i = 0; i < TransformRowCount; ++i) {
    const TransformFileEntry& f = TransformFiles[i];
    // h is read only after ComputeTransforms has run. For the default parameters h is
    // 1.5518E+0006, so a numerator gets g = 6.4441E-0007.
    const long double g = f.Row == RowD ? 1 : 1 / CircuitValues.h;
    const std::vector<std::string> lines =
        TransformFileLines(TransformTable.Row[f.Row], f.Degree, g, CircuitValues.h);
    files.transform[f.Row] = FileBytes(lines);
    files.lineCount[f.Row] = lines.size();
  }
  return files;
}

TEST(FileText, DefaultSaveMatchesTheKnownFiles) {
  const SavedFiles files = Save(DefaultParameters);
  // Loop by loop R, L and C, then k12; the value list below groups the same numbers by kind
  // instead.
  EXPECT_EQ(files.values,
            " 1.00000000000000E-0001\r\n 1.00000000000000E-0004\r\n 1.00000000000000E-0008\r\n"
            " 1.00000000000000E+0001\r\n 1.00000000000000E-0003\r\n 1.00000000000000E-0010\r\n"
            " 1.00000000000000E+0002\r\n 2.17000000000000E-0002\r\n 4.40000000000000E-0011\r\n"
            " 5.00000000000000E-0001\r\n");
  // The degree 6, seven coefficients, then g = 1 and h.
  EXPECT_EQ(files.transform[RowD],
            "6\r\n"
            " 1.00000000000000E+0000\r\n"
            " 1.06143602334840E-0002\r\n"
            " 5.05415569669078E+0000\r\n"
            " 3.11419672459042E-0002\r\n"
            " 6.71686491848157E+0000\r\n"
            " 1.24209782245080E-0002\r\n"
            " 1.00000000000000E+0000\r\n"
            " 1.00000000000000E+0000\r\n"
            " 1.55180705167895E+0006\r\n");
  EXPECT_EQ(files.transform[RowVc3],
            "1\r\n"
            " 0.00000000000000E+0000\r\n"
            " 3.80754852107497E+0004\r\n"
            " 6.44410011488264E-0007\r\n"
            " 1.55180705167895E+0006\r\n");
  // m is derived: k12·√(l1·l2) = 0.5·√(1E-4·1E-3) = 1.5811E-4.
  EXPECT_EQ(files.valueList,
            "c1  1.00000000000000E-0008\r\n"
            "c2  1.00000000000000E-0010\r\n"
            "c3  4.40000000000000E-0011\r\n"
            "l1  1.00000000000000E-0004\r\n"
            "l2  1.00000000000000E-0003\r\n"
            "l3  2.17000000000000E-0002\r\n"
            "r1  1.00000000000000E-0001\r\n"
            "r2  1.00000000000000E+0001\r\n"
            "r3  1.00000000000000E+0002\r\n"
            "m 1.58113883008419E-0004\r\n"
            "vc1  1.00000000000000E+0004\r\n"
            "k12  5.00000000000000E-0001\r\n");
  for (int r = 0; r < TransformRowCount; ++r) {
    // Degree, degree + 1 coefficients, g and h make degree + 4 lines: 10 for D, 5 for Vc3.
    EXPECT_EQ(files.lineCount[r], static_cast<std::size_t>(RowDegree[r] + 4)) << "row " << r;
  }
  // The order of writing puts the currents first.
  const char* order[] = {".d", ".n4", ".n5", ".n6", ".n1", ".n2", ".n3"};
  for (int i = 0; i < TransformRowCount; ++i) EXPECT_STREQ(TransformFiles[i].Extension, order[i]);
}

// A second Save from the same parameters gives the same files: the scaling never accumulates.
TEST(FileText, RepeatedSaveGivesTheSameFiles) {
  const SavedFiles first = Save(DefaultParameters);
  const SavedFiles second = Save(DefaultParameters);
  EXPECT_EQ(first.valueList, second.valueList);
  for (int r = 0; r < TransformRowCount; ++r) EXPECT_EQ(first.transform[r], second.transform[r]);
}

std::string TableLine(const ModeTriple& modes, const DesignInputs& in) {
  // The modes are not passed to ComputeDesignValues; it depends on the ratios this call leaves
  // behind, so the order matters.
  ComputeDesignRatios(modes);
  DesignValues d{};
  Refusal refusal;
  EXPECT_TRUE(ComputeDesignValues(in, d, refusal)) << circuit_test::Describe(refusal);
  return DesignTableLine(modes, d);
}

TEST(FileText, DesignTableLines) {
  // L3, C1 and C3 come back as the inputs gave them; the other values follow from the modes.
  EXPECT_EQ(TableLine({1, 2, 3}, DefaultDesignInputs),
            "Mode=  1, 2, 3: L1=0.17505 mH L2= 18.083 mH L3= 21.700 mH C1=10000.0 pF"
            " C2=  93.9 pF C3=  44.0 pF k12=0.674 time:    6.14 us");
  // Mode numbers are padded to two places; three digits widen the line instead of being cut.
  const std::string wide = TableLine({10, 11, 12}, DefaultDesignInputs);
  EXPECT_EQ(wide.substr(0, 16), "Mode= 10,11,12: ");
  EXPECT_EQ(TableLine({100, 101, 104}, DefaultDesignInputs).substr(0, 19), "Mode= 100,101,104: ");

  DesignInputs byW0 = DefaultDesignInputs;
  byW0.Scale = ScaleByW0;
  for (const ModeTriple& t : {ModeTriple{1, 2, 3}, ModeTriple{4, 7, 16}, ModeTriple{15, 18, 27}}) {
    const std::string line = TableLine(t, byW0);
    // With w0 fixed at 200 kHz the time is half its period, 1/(2·200000) = 2.50 us, whatever the
    // modes. The tail compared is 17 characters long; a shorter line would make substr throw.
    EXPECT_EQ(line.substr(line.size() - 17), " time:    2.50 us") << line;
  }
  // √(C1/C3) = √(1e-8/4.4e-11) = √227.27 = 15.08.
  EXPECT_EQ(VoltageGainLine(1e-8L, 4.4e-11L), "Voltage gain:   15.08");
}

// The value list is written only when all its values are finite: the mutual inductance of a
// negative inductance is not a number, that of two huge ones overflows.
TEST(FileText, ValueListIsFiniteTestsTheValues) {
  // Each huge inductance is finite by itself, but the product 1e8000 exceeds the long double
  // range; a zero L1 just gives m = 0, which is finite.
  const struct {
    long double L1, L2;
    bool finite;
  } cases[] = {{1e-4L, 1e-3L, true}, {-1e-4L, 1e-3L, false}, {1e4000L, 1e4000L, false},
               {0.0L, 1e-3L, true}};
  for (const auto& c : cases) {
    CircuitParameters p = DefaultParameters;
    p.L1 = c.L1;
    p.L2 = c.L2;
    FillCircuitValues(p);
    EXPECT_EQ(ValueListIsFinite(CircuitValues), c.finite) << c.L1 << " " << c.L2;
  }
}

}  // namespace
