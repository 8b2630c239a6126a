// Number text and the two number readers, as exact strings.
#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include "numcheck.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using numtext::FixedText;
using numtext::IntegerText;
using numtext::NumberText;
using numtext::ParseReal;
using numtext::ReadNumber;
using numtext::ScientificText;

static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended reals");

struct RealCase {
  long double x;
  const char* text;
};

enum TextForm { Scientific, Fixed, Number };

struct TextCase {
  TextForm form;
  long double x;
  std::int16_t width, decimals;  // FixedText only
  const char* text;
};

std::string Text(const TextCase& c) {
  switch (c.form) {
    case Scientific: return ScientificText(c.x);
    case Fixed: return FixedText(c.x, c.width, c.decimals);
    case Number: return NumberText(c.x);
  }
  return {};
}

// Every example of the number text forms, and the edges of their rounding.
TEST(NumText, Forms) {
  const TextCase cases[] = {
      {Scientific, 1.0L, 0, 0, " 1.00000000000000E+0000"},
      {Scientific, -2.5L, 0, 0, "-2.50000000000000E+0000"},
      {Scientific, 0.0L, 0, 0, " 0.00000000000000E+0000"},
      {Scientific, 4.4e-11L, 0, 0, " 4.40000000000000E-0011"},
      {Scientific, -0.0L, 0, 0, " 0.00000000000000E+0000"},
      // Digits 16 to 19 are 4995: the 18-digit stage rounds to ...500, which rounds up.
      {Scientific, 9.999999999999995L, 0, 0, " 1.00000000000000E+0001"},
      {Scientific, 9.9999999999999949L, 0, 0, " 9.99999999999999E+0000"},
      // Rounded once to 15 digits this would be ...345; the 18-digit stage gives ...35500.
      {Scientific, 1.2345678901234549999L, 0, 0, " 1.23456789012346E+0000"},
      {Scientific, 1.234567890123454L, 0, 0, " 1.23456789012345E+0000"},
      {Scientific, std::numeric_limits<long double>::max(), 0, 0, " 1.18973149535723E+4932"},
      {Scientific, std::numeric_limits<long double>::denorm_min(), 0, 0, " 3.64519953188247E-4951"},
      {Scientific, -1e-300L, 0, 0, "-1.00000000000000E-0300"},
      {Fixed, 0.125L, 5, 2, " 0.13"},
      {Fixed, 2.5L, 3, 0, "  3"},
      {Fixed, -0.001L, 7, 2, "  -0.00"},
      {Fixed, -0.0L, 5, 2, " 0.00"},
      {Fixed, 0.0L, 0, 3, "0.000"},
      {Fixed, 10000.0L, 6, 1, "10000.0"},  // longer than the width: in full
      {Fixed, 0.17504666L, 7, 5, "0.17505"},
      {Fixed, 99.96L, 5, 1, "100.0"},  // carry into a new integer place
      {Fixed, 0.0049L, 4, 2, "0.00"},
      {Fixed, 0.5L, 0, 0, "1"},
      // 0.95 is held just below 0.95, but its 18 digits are 950...0, so one decimal rounds up.
      {Fixed, 0.95L, 0, 1, "1.0"},
      // Exact ties at the 19th digit go to the even 18th digit.
      {Fixed, 1000000000000000005.0L, 0, 0, "1000000000000000000"},
      {Fixed, 1000000000000000015.0L, 0, 0, "1000000000000000020"},
      {Fixed, 1.2345678901234567891e20L, 0, 2, "123456789012345679000.00"},
      {Fixed, 123456.123456789012345L, 0, 15, "123456.123456789012000"},
      {Fixed, 1e35L, 0, 0, "100000000000000000000000000000000000"},
      {Fixed, 1e36L, 30, 2, "     1.00000000000000000E+0036"},
      {Fixed, -2.5e40L, 0, 2, "-2.50000000000000000E+0040"},
      {Number, 0.5L, 0, 0, "0.5"},
      {Number, 1000000.0L, 0, 0, "1E+6"},
      {Number, 1234567.0L, 0, 0, "1.234567E+6"},
      {Number, 999999.5L, 0, 0, "999999.5"},
      {Number, 1E-8L, 0, 0, "1E-8"},
      {Number, -2.5E-12L, 0, 0, "-2.5E-12"},
      {Number, 0.0L, 0, 0, "0"},
      {Number, -0.0L, 0, 0, "0"},
      {Number, 2E-6L, 0, 0, "0.000002"},
      {Number, 1E-6L, 0, 0, "1E-6"},
      {Number, std::nextafter(1E-6L, 1.0L), 0, 0, "0.000001"},
      // Below 1000000 the fixed form is taken even when its digits round up to it.
      {Number, std::nextafter(1000000.0L, 0.0L), 0, 0, "1000000"},
      {Number, 100.0L, 0, 0, "100"},
      {Number, -7.0L, 0, 0, "-7"},
      {Number, -0.001L, 0, 0, "-0.001"},
      {Number, 123.25L, 0, 0, "123.25"},
      {Number, 1.0L / 3.0L, 0, 0, "0.333333333333333"},
      {Number, 2.0L / 3.0L, 0, 0, "0.666666666666667"},
      {Number, 1.0L / 3.0L * 1e7L, 0, 0, "3.33333333333333E+6"},
      {Number, 1.5E+20L, 0, 0, "1.5E+20"},
      {Number, 1E-300L, 0, 0, "1E-300"},
      {Number, 1.23456789E-5L, 0, 0, "0.0000123456789"},
      {Number, 1.23456789123E-5L, 0, 0, "0.000012345678912"},
      {Number, 123456.75L, 0, 0, "123456.75"},
      {Number, 123456.123456789012345L, 0, 0, "123456.123456789012"},
      {Number, 999999.0L, 0, 0, "999999"},
      {Number, 1.0L, 0, 0, "1"},
      {Number, 33.0L / 72.0L, 0, 0, "0.458333333333333"},
      {Number, -1e6L, 0, 0, "-1E+6"},
      {Number, 1e10L, 0, 0, "1E+10"},
  };
  const char* names[] = {"ScientificText", "FixedText", "NumberText"};
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c), c.text) << names[c.form] << " x = " << static_cast<double>(c.x) << " w "
                               << c.width << " d " << c.decimals;
  }
}

// The time stamp of the log relies on whole numbers showing as their plain digits.
TEST(NumText, WholeNumbersArePlainDigits) {
  for (std::int32_t n = 1; n <= 999999; ++n) {
    ASSERT_EQ(NumberText(n), std::to_string(n));
  }
}

// Where the 16th digit rounds down, the text holds the first 15 of the C library's exact
// 18 digits, over the whole exponent range.
TEST(NumText, ScientificMatchesLibraryDigits) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-4000.0, 4000.0);
  for (int n = 0; n < 2000; ++n) {
    const long double x = std::pow(10.0L, static_cast<long double>(exponent(random)));
    char wide[64];
    std::snprintf(wide, sizeof wide, "%.17Le", x);
    const std::string s = ScientificText(x);
    ASSERT_EQ(s.size(), 23u);
    const std::string mantissa = std::string(1, wide[0]) + std::string(wide + 2, 14);
    if (wide[16] < '5') {
      EXPECT_EQ(s.substr(1, 1) + s.substr(3, 14), mantissa) << wide;
      EXPECT_EQ(std::atoi(s.c_str() + 18), std::atoi(wide + 20)) << wide;
    }
  }
}

// A sample of numtext-check: the 18 digits (through FixedText), the scientific text and the
// 17-digit round-trip text agree with the C library next to decimal ties of every stage, at the
// limits and at random.
TEST(NumText, AgreesWithLibrary) {
  int inBand18 = 0, inBand17 = 0;
  for (int biased = 0; biased < 32767; biased += 97) {
    for (int digit : {18, 17, 15}) {
      const numcheck::NearTies ties = numcheck::NearTiesAt(biased, digit);
      ASSERT_FALSE(ties.Values.empty()) << biased;
      const bool near = ties.ExactTies > 0 || ties.Nearest < std::ldexp(1.0L, -61);
      if (digit == 18 && near) ++inBand18;
      if (digit == 17 && near) ++inBand17;
      for (long double x : ties.Values) ASSERT_EQ(numcheck::Mismatch(x), "");
    }
  }
  // Most binades hold a value that only exact arithmetic rounds.
  EXPECT_GT(inBand18, 300);
  EXPECT_GT(inBand17, 300);
  const std::vector<long double> limits = numcheck::LimitValues();
  for (std::size_t i = 0; i < limits.size(); i += i < 200 ? 1 : 11) {
    ASSERT_EQ(numcheck::Mismatch(limits[i]), "");
    ASSERT_EQ(numcheck::Mismatch(-limits[i]), "");
  }
  std::mt19937_64 random(5);
  for (int n = 0; n < 20000; ++n) ASSERT_EQ(numcheck::Mismatch(numcheck::RandomValue(random)), "");
}

// The round-trip text is the C form "%.16Le" to the byte: signs of zero, the exponent's
// widths from two digits to four, carries into a new power of ten and the ends of the range.
TEST(NumText, RoundTripText) {
  const RealCase cases[] = {
      {0.0L, "0.0000000000000000e+00"},
      {-0.0L, "-0.0000000000000000e+00"},
      {1.0L, "1.0000000000000000e+00"},
      {-2.5e-5L, "-2.5000000000000000e-05"},
      {1.2345678901234567e-05L, "1.2345678901234567e-05"},
      {1e100L, "1.0000000000000000e+100"},
      {9.99999999999999995e-10L, "1.0000000000000000e-09"},  // digits 17 on are 9...95
      {0x1p-16445L, "3.6451995318824746e-4951"},              // the least subnormal
      {LDBL_MAX, "1.1897314953572318e+4932"},
      {DBL_MAX, "1.7976931348623157e+308"},
  };
  for (const RealCase& c : cases) EXPECT_EQ(numtext::RoundTripText(c.x), c.text) << c.text;
  char text[numtext::RoundTripTextSize];
  for (long double x : {std::numeric_limits<long double>::infinity(), -HUGE_VALL}) {
    char library[32];
    std::snprintf(library, sizeof library, "%.16Le", x);
    EXPECT_EQ(std::string(text, numtext::WriteRoundTripText(x, text)), library);
  }
}

TEST(NumText, IntegerForms) {
  EXPECT_EQ(IntegerText(6, 0), "6");
  EXPECT_EQ(IntegerText(1, 2), " 1");
  EXPECT_EQ(IntegerText(123, 2), "123");
  EXPECT_EQ(IntegerText(-5, 4), "  -5");
  EXPECT_EQ(IntegerText(0, -3), "0");
  EXPECT_EQ(IntegerText(-2147483647 - 1, 0), "-2147483648");
}

// The readers must round to the nearest extended real, not through double.
TEST(NumberRead, FieldParseValues) {
  const RealCase cases[] = {
      {5.0L, "5"},
      {0.5L, ".5"},
      {5.0L, "5."},
      {-0.001L, "-1E-3"},
      {-0.001L, "  -1e-3"},
      {100.0L, "+1e2"},
      {0.1L, "0.1"},
      {1e-4900L, "1E-4900"},
      {1e4900L, "1e4900"},
      {0.0L, "."},
      {1.18973149535723176502e4932L, "1.18973149535723176502e4932"},
  };
  for (const RealCase& c : cases) {
    long double v = -1;
    EXPECT_EQ(ParseReal(c.text, v), 0) << c.text;
    EXPECT_EQ(v, c.x) << c.text;
  }
}

TEST(NumberRead, FieldParseErrorPositions) {
  const struct {
    const char* text;
    int position;
  } cases[] = {
      {"", 1},   {"12x", 3}, {"5 ", 2},     {" 5 ", 3},   {"-", 2},       {"1E", 3},
      {"1e+", 4}, {"E5", 1}, {"1.2.3", 4},  {"1E4999", 6}, {"1E-4999", 7}, {"1E5000", 6},
      {"1e4933", 3}, {"- 5", 2}, {"1,5", 2}, {"0x10", 2},  {"inf", 1},     {"1E4998", 3},
  };
  for (const auto& c : cases) {
    long double v = -1;
    EXPECT_EQ(ParseReal(c.text, v), c.position) << c.text;
    EXPECT_EQ(v, 0.0L) << c.text;
  }
}

TEST(NumberRead, SavedValuesReader) {
  const std::string text = " 1.00000000000000E-0001\r\n\t-2.5e3 tail\r\n\r\n+.5\r\n";
  std::size_t pos = 0;
  long double v = 0;
  ASSERT_TRUE(ReadNumber(text, pos, v));
  EXPECT_EQ(v, 0.1L);
  EXPECT_EQ(text.substr(pos, 2), "\r\n");
  ASSERT_TRUE(ReadNumber(text, pos, v));
  EXPECT_EQ(v, -2500.0L);
  EXPECT_EQ(text.substr(pos, 5), " tail");
  pos = text.find('\n', pos) + 1;
  ASSERT_TRUE(ReadNumber(text, pos, v));
  EXPECT_EQ(v, 0.5L);
  v = 7;
  ASSERT_TRUE(ReadNumber(text, pos, v));  // end of the text: 0 without an error
  EXPECT_EQ(v, 0.0L);
  EXPECT_EQ(pos, text.size());

  for (const char* bad : {"abc", "1x", "-", ".", "1e", "1e+", "1e99999", "1,5", "nan", "0x1p3"}) {
    std::size_t p = 0;
    EXPECT_FALSE(ReadNumber(bad, p, v)) << bad;
  }
}

// Every value written in the file form reads back to the same 15 significant digits.
TEST(NumberRead, ScientificRoundTrip) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-4900.0, 4900.0);
  for (int n = 0; n < 1000; ++n) {
    const long double x = std::pow(10.0L, static_cast<long double>(exponent(random)));
    const std::string s = ScientificText(x);
    long double back = 0;
    std::size_t pos = 0;
    ASSERT_TRUE(ReadNumber(s, pos, back)) << s;
    EXPECT_EQ(ScientificText(back), s);
    long double typed = 0;
    ASSERT_EQ(ParseReal(s, typed), 0) << s;
    EXPECT_EQ(typed, back);
  }
}

}  // namespace
