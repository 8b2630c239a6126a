// Number text: every number shown, logged or written to a file is formed here, and the two
// readers of typed and stored numbers.
#include "toolkit/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace toolkit {

namespace {

constexpr int KeptDigits = 18;    // significant digits taken exactly from the value
constexpr int ShownDigits = 15;   // significant digits of the scientific text

// The magnitude of a finite value taken to 18 significant digits, nearest with ties to even:
// Digit[0] is never 0 except for zero, and the value is Digit[0].Digit[1]... x 10^Exponent.
struct DecimalDigits {
  char Digit[KeptDigits];
  int Exponent;
};

DecimalDigits ExactDigits(long double magnitude) {
  // glibc converts the 80-bit value exactly and rounds the decimal string to nearest, ties
  // to even, so the 18 digits are those of the value itself.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", KeptDigits - 1, magnitude);
  DecimalDigits d{};
  int k = 0;
  const char* c = buffer;
  for (; *c != 'e'; ++c) {
    if (*c >= '0' && *c <= '9') d.Digit[k++] = *c;
  }
  d.Exponent = std::atoi(c + 1);
  return d;
}

// Digit by index of a digit string, 0 beyond the ones that are kept.
char DigitAt(const DecimalDigits& d, int index) {
  return index >= 0 && index < KeptDigits ? d.Digit[index] : '0';
}

// Adds one to the last digit of a digit string; returns true when a carry leaves the first.
bool IncrementDigits(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

std::string ExponentText(int exponent) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "E%c%04d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return buffer;
}

// Sign, one digit, the point, the other digits, the exponent: the scientific layout.
std::string ScientificLayout(bool negative, const char* digits, int count, int exponent) {
  std::string s(1, negative ? '-' : ' ');
  s += digits[0];
  s += '.';
  s.append(digits + 1, static_cast<std::size_t>(count - 1));
  s += ExponentText(exponent);
  return s;
}

std::string PadLeft(std::string s, std::int16_t width) {
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  }
  return s;
}

// Infinities and NaN never come from the circuit computation; they are named, not formed.
std::string NonFiniteText(long double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ScientificText(long double x) {
  if (!std::isfinite(x)) return PadLeft(NonFiniteText(x), 23);
  // A negative zero is zero and takes the blank sign.
  const bool negative = x < 0;
  DecimalDigits d = ExactDigits(std::fabs(x));
  if (d.Digit[ShownDigits] >= '5' && IncrementDigits(d.Digit, ShownDigits)) {
    d.Digit[0] = '1';
    ++d.Exponent;
  }
  return ScientificLayout(negative, d.Digit, ShownDigits, d.Exponent);
}

std::string FixedText(long double x, std::int16_t width, std::int16_t decimals) {
  if (!std::isfinite(x)) return PadLeft(NonFiniteText(x), width);
  const bool negative = x < 0;
  const long double magnitude = std::fabs(x);
  const DecimalDigits d = ExactDigits(magnitude);
  if (magnitude >= 1e36L) {
    return PadLeft(ScientificLayout(negative, d.Digit, KeptDigits, d.Exponent), width);
  }
  const int places = decimals > 0 ? decimals : 0;
  // Places from 10^top down to 10^-places; the digit at 10^p has index Exponent - p.
  const int top = d.Exponent > 0 ? d.Exponent : 0;
  std::string digits;
  digits.reserve(static_cast<std::size_t>(top + places + 2));
  for (int p = top; p >= -places; --p) digits += DigitAt(d, d.Exponent - p);
  if (DigitAt(d, d.Exponent + places + 1) >= '5' &&
      IncrementDigits(digits.data(), static_cast<int>(digits.size()))) {
    digits.insert(digits.begin(), '1');
  }
  if (places > 0) digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
  if (negative) digits.insert(digits.begin(), '-');
  return PadLeft(std::move(digits), width);
}

std::string IntegerText(std::int32_t n, std::int16_t width) {
  return PadLeft(std::to_string(n), width);
}

std::string NumberText(long double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  const long double magnitude = std::fabs(x);
  if (magnitude >= 1000000.0L || magnitude <= 1E-6L) {
    // The scientific form without its blank sign, the mantissa's trailing zeros (and then a
    // bare point) and the exponent's leading zeros; an exponent of 0 is left out.
    const std::string s = ScientificText(x);
    const std::size_t e = s.find('E');
    std::size_t last = s.find_last_not_of('0', e - 1);
    if (s[last] == '.') --last;
    const std::size_t first = s[0] == ' ' ? 1 : 0;
    std::string text = s.substr(first, last + 1 - first);
    const std::size_t digits = s.find_first_not_of('0', e + 2);
    if (digits != std::string::npos) text += s.substr(e, 2) + s.substr(digits);
    return text;
  }
  std::string s = FixedText(x, 30, 15);
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of('0') + 1);  // the point always stops this
  if (s.back() == '.') s.pop_back();
  return s;
}

namespace {

constexpr NumberGrammar FieldGrammar = {.PointAlone = true, .ExponentLimit = 4999};
constexpr NumberGrammar ValuesFileGrammar = {.PointAlone = false, .ExponentLimit = 0};

// Exponents are counted only this far when there is no limit: the value is not finite long
// before, and the count cannot overflow.
constexpr int ExponentCountCap = 1000000;

ScannedNumber NotANumber(std::size_t stop) { return {false, stop, 0.0L}; }

}  // namespace

ScannedNumber ScanNumber(const std::string& text, std::size_t start,
                         const NumberGrammar& grammar) {
  const std::size_t n = text.size();
  std::size_t i = start;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissaStart = i;
  while (i < n && IsDigit(text[i])) ++i;
  bool anyDigit = i > mantissaStart;
  if (i < n && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    anyDigit = anyDigit || i > fraction;
  }
  if (i == mantissaStart || (!anyDigit && !grammar.PointAlone)) return NotANumber(i);
  std::size_t exponentStart = n;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    exponentStart = ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    int exponent = 0;
    for (; i < n && IsDigit(text[i]); ++i) {
      if (exponent < ExponentCountCap) exponent = exponent * 10 + (text[i] - '0');
      if (grammar.ExponentLimit != 0 && exponent >= grammar.ExponentLimit) return NotANumber(i);
    }
    if (i == digits) return NotANumber(i);
  }
  if (i < n) return NotANumber(i);
  if (!anyDigit) return {true, n, 0.0L};  // a lone point
  const long double v = std::strtold(text.c_str() + start, nullptr);
  if (!std::isfinite(v)) return NotANumber(exponentStart < n ? exponentStart : mantissaStart);
  return {true, n, v};
}

int ParseReal(const std::string& text, long double& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const ScannedNumber scanned = ScanNumber(text, i, FieldGrammar);
  value = scanned.Value;
  return scanned.IsNumber ? 0 : static_cast<int>(scanned.Stop + 1);
}

bool ReadNumber(const std::string& text, std::size_t& pos, long double& value) {
  value = 0;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (pos < text.size() && separator(text[pos])) ++pos;
  if (pos >= text.size()) return true;
  const std::size_t start = pos;
  while (pos < text.size() && !separator(text[pos])) ++pos;
  const ScannedNumber scanned = ScanNumber(text.substr(start, pos - start), 0, ValuesFileGrammar);
  value = scanned.Value;
  return scanned.IsNumber;
}

}  // namespace toolkit
