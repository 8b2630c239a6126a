// The number grammar shared by the Field parser and the values-file reader: the edges where
// the two differ, and the stop positions the Field parser reports.
#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"

namespace {

using numtext::NumberGrammar;
using numtext::ParseReal;
using numtext::ReadNumber;
using numtext::ScanNumber;

// Both readers on one text: the Field parser's result (0 or the 1-based position) and value,
// and whether the values file takes the text as a number, and its value.
struct EdgeCase {
  const char* text;
  int field;
  long double fieldValue;
  bool file;
  long double fileValue;
};

TEST(NumberGrammar, EdgesOfTheTwoReaders) {
  const EdgeCase cases[] = {
      // A point without digits is 0 in a Field and no number in a file.
      {.text = ".", .field = 0, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "-.", .field = 0, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = ".e5", .field = 0, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = ".e", .field = 3, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "+", .field = 2, .fieldValue = 0, .file = false, .fileValue = 0},
      // A Field refuses exponents from 4999 up at their last digit; a file takes any exponent
      // whose value is finite, so an underflow there is 0.
      {.text = "1e4998", .field = 3, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "1e-4998", .field = 0, .fieldValue = 0, .file = true, .fileValue = 0},
      {.text = "1e-4999", .field = 7, .fieldValue = 0, .file = true, .fileValue = 0},
      {.text = "1e0004999", .field = 9, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "1e-99999999999", .field = 7, .fieldValue = 0, .file = true, .fileValue = 0},
      {.text = "1e99999999999", .field = 6, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "1e-4940", .field = 0, .fieldValue = 1e-4940L, .file = true, .fileValue = 1e-4940L},
      {.text = "1e+0004932", .field = 0, .fieldValue = 1e4932L, .file = true, .fileValue = 1e4932L},
      {.text = "1e4933", .field = 3, .fieldValue = 0, .file = false, .fileValue = 0},
      // Both: a sign, digits on either side of the point, an exponent with its sign.
      {.text = "-5.e-1", .field = 0, .fieldValue = -0.5L, .file = true, .fileValue = -0.5L},
      {.text = "+.25E+1", .field = 0, .fieldValue = 2.5L, .file = true, .fileValue = 2.5L},
      {.text = "1e", .field = 3, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "1e+x", .field = 4, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "1..", .field = 3, .fieldValue = 0, .file = false, .fileValue = 0},
      {.text = "e1", .field = 1, .fieldValue = 0, .file = false, .fileValue = 0},
  };
  for (const EdgeCase& c : cases) {
    long double v = -1;
    EXPECT_EQ(ParseReal(c.text, v), c.field) << c.text;
    EXPECT_EQ(v, c.fieldValue) << c.text;
    std::size_t pos = 0;
    v = -1;
    EXPECT_EQ(ReadNumber(c.text, pos, v), c.file) << c.text;
    EXPECT_EQ(v, c.fileValue) << c.text;
  }
}

// The scanner reads from its start to the end of the text, and says where a text stops fitting.
TEST(NumberGrammar, ScanStopsWhereTheTextStopsFitting) {
  const NumberGrammar any{.PointAlone = false, .ExponentLimit = 0};
  const numtext::ScannedNumber inside = ScanNumber("x=-1.5e2", 2, any);
  EXPECT_TRUE(inside.IsNumber);
  EXPECT_EQ(inside.Value, -150.0L);
  const struct {
    const char* text;
    std::size_t stop;
  } cases[] = {{"12x4", 2}, {"1.2.3", 3}, {"1e+", 3}, {"-", 1}, {"1e5000", 2}};
  for (const auto& c : cases) {
    const numtext::ScannedNumber scanned = ScanNumber(c.text, 0, any);
    EXPECT_FALSE(scanned.IsNumber) << c.text;
    EXPECT_EQ(scanned.Stop, c.stop) << c.text;
    EXPECT_EQ(scanned.Value, 0.0L) << c.text;
  }
}

}  // namespace
