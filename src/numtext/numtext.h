// The text forms of numbers in files, in the log and on screen, and the two readers of
// numbers typed into Fields and stored in the values file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace numtext {

std::string ScientificText(long double x);  // exactly 23 characters
std::string FixedText(long double x, std::int16_t width, std::int16_t decimals);
std::string IntegerText(std::int32_t n, std::int16_t width);
std::string NumberText(long double x);

// The C form of printf "%.16Le", byte for byte: the sign of a negative value (or zero), 17
// significant digits correctly rounded with ties to even, "e", the exponent's sign and at
// least two digits, as in -1.2345678901234567e-05; enough to give back the same double in any
// reader. WriteRoundTripText writes it to out, which holds RoundTripTextSize characters, and
// returns its length (no terminating NUL).
constexpr std::size_t RoundTripTextSize = 32;
std::size_t WriteRoundTripText(long double x, char* out);
std::string RoundTripText(long double x);

// The grammar of numbers typed into Fields and stored in the values file: an optional sign
// ("+" or "-"), digits with an optional decimal point and fraction, and an optional exponent
// ("E" or "e", an optional sign, digits). The two readers differ only in these settings.
struct NumberGrammar {
  bool PointAlone;    // a mantissa of a point without digits is the value 0
  int ExponentLimit;  // exponents from this one up are refused; 0: any exponent
};

// What ScanNumber found in a text: its value, or the index of the first character that does
// not fit (the start of the mantissa or of the exponent when the value is not finite).
struct ScannedNumber {
  bool IsNumber;
  std::size_t Stop;
  long double Value;  // 0 unless IsNumber
};

// Reads the characters of text from start to its end as one number of the grammar.
ScannedNumber ScanNumber(const std::string& text, std::size_t start, const NumberGrammar& grammar);

// The parse of an edited Field: 0 on success, else the 1-based position of the first
// character that does not fit (value 0 then).
int ParseReal(const std::string& text, long double& value);

// The next number of a values file from text at pos: skips blanks, tabs and line ends, takes
// the characters up to the next blank, tab or line end. At the end of the text the value is
// 0 and the result true; false when the characters are not a number. pos ends after them.
bool ReadNumber(const std::string& text, std::size_t& pos, long double& value);

}  // namespace numtext
