// Number text and the two number readers, as exact strings.
#include "toolkit/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using toolkit::FixedText;
using toolkit::IntegerText;
using toolkit::NumberText;
using toolkit::ParseReal;
using toolkit::ReadNumber;
using toolkit::ScientificText;

static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended reals");

struct RealCase {
  long double x;
  const char* text;
};

TEST(NumText, ScientificForms) {
  const RealCase cases[] = {
      {1.0L, " 1.00000000000000E+0000"},
      {-2.5L, "-2.50000000000000E+0000"},
      {0.0L, " 0.00000000000000E+0000"},
      {4.4e-11L, " 4.40000000000000E-0011"},
      {-0.0L, " 0.00000000000000E+0000"},
      // Digits 16 to 19 are 4995: the 18-digit stage rounds to ...500, which rounds up.
      {9.999999999999995L, " 1.00000000000000E+0001"},
      {9.9999999999999949L, " 9.99999999999999E+0000"},
      {1.23456789012345649L, " 1.23456789012346E+0000"},
      {std::numeric_limits<long double>::max(), " 1.18973149535723E+4932"},
      {std::numeric_limits<long double>::denorm_min(), " 3.64519953188247E-4951"},
      {-1e-300L, "-1.00000000000000E-0300"},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(ScientificText(c.x), c.text) << "x = " << static_cast<double>(c.x);
  }
}

// The two stages agree with the C library's own %.17Le then a half-up cut at 15 digits for
// values whose 18-digit strings do not end in a run of nines.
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

struct FixedCase {
  long double x;
  std::int16_t width, decimals;
  const char* text;
};

TEST(NumText, FixedForms) {
  const FixedCase cases[] = {
      {0.125L, 5, 2, " 0.13"},
      {2.5L, 3, 0, "  3"},
      {-0.001L, 7, 2, "  -0.00"},
      {-0.0L, 5, 2, " 0.00"},
      {0.0L, 0, 3, "0.000"},
      {10000.0L, 6, 1, "10000.0"},                    // longer than the width: in full
      {0.17504666L, 7, 5, "0.17505"},
      {99.96L, 5, 1, "100.0"},                         // carry into a new integer place
      {0.0049L, 4, 2, "0.00"},
      {0.5L, 0, 0, "1"},
      {1.2345678901234567891e20L, 0, 2, "123456789012345679000.00"},
      {123456.123456789012345L, 0, 15, "123456.123456789012000"},
      {1e35L, 0, 0, "100000000000000000000000000000000000"},
      {1e36L, 30, 2, "     1.00000000000000000E+0036"},
      {-2.5e40L, 0, 2, "-2.50000000000000000E+0040"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FixedText(c.x, c.width, c.decimals), c.text)
        << "x = " << static_cast<double>(c.x) << " w " << c.width << " d " << c.decimals;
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

TEST(NumText, NumberForms) {
  const RealCase cases[] = {
      {0.5L, "0.5"},
      {1000000.0L, "1E+6"},
      {1234567.0L, "1.234567E+6"},
      {999999.5L, "999999.5"},
      {1E-8L, "1E-8"},
      {-2.5E-12L, "-2.5E-12"},
      {0.0L, "0"},
      {-0.0L, "0"},
      {2E-6L, "0.000002"},
      {1E-6L, "1E-6"},
      {100.0L, "100"},
      {-7.0L, "-7"},
      {-0.001L, "-0.001"},
      {123.25L, "123.25"},
      {1.0L / 3.0L, "0.333333333333333"},
      {2.0L / 3.0L, "0.666666666666667"},
      {1.0L / 3.0L * 1e7L, "3.33333333333333E+6"},
      {1.5E+20L, "1.5E+20"},
      {1E-300L, "1E-300"},
      {1.23456789E-5L, "0.0000123456789"},
      {1.23456789123E-5L, "0.000012345678912"},
      {123456.75L, "123456.75"},
      {123456.123456789012345L, "123456.123456789012"},
      {999999.0L, "999999"},
      {1.0L, "1"},
      {33.0L / 72.0L, "0.458333333333333"},
      {-1e6L, "-1E+6"},
      {1e10L, "1E+10"},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(NumberText(c.x), c.text) << "x = " << static_cast<double>(c.x);
  }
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
  toolkit::SkipLine(text, pos);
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
