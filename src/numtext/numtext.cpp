// Number text, a library of its own that needs no screen (the circuit uses it): every number
// shown, logged or written to a file is formed here, and the two readers of typed and stored
// numbers.
#include "numtext/numtext.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace numtext {

namespace {

constexpr int KeptDigits = 18;    // significant digits taken exactly from the value
constexpr int ShownDigits = 15;   // significant digits of the scientific text

// The magnitude of a finite value taken to 18 significant digits, nearest with ties to even:
// Digit[0] is never 0 except for zero, and the value is Digit[0].Digit[1]... x 10^Exponent.
struct DecimalDigits {
  char Digit[KeptDigits];
  int Exponent;
};

// ---- The 18 (or 17) digits in integer arithmetic ---------------------------------------------
//
// The digits of a value m x 2^e are round(m x 2^e x 10^k) with k = 17 - E, E its decimal
// exponent (16 - E for the 17 digits of the round-trip text, which keeps y smaller still).
// 10^k comes from a table as a 128-bit significand with a relative error below 2^-126 (the
// proof is at TenToThe), so the scaled value y, below 2^64, is known to within 2^-62. Where that leaves the rounding open (y within the band of a tie), the tie is settled
// with exact big integers.

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t LowHalf(Wide w) { return static_cast<std::uint64_t>(w); }
constexpr std::uint64_t HighHalf(Wide w) { return static_cast<std::uint64_t>(w >> 64); }

constexpr int LeadingZeros(Wide w) {
  return HighHalf(w) != 0 ? std::countl_zero(HighHalf(w)) : 64 + std::countl_zero(LowHalf(w));
}

// An unsigned integer of 64-bit limbs, least significant first. 200 limbs hold 2^12800: the
// table below starts from 2^12000, and both sides of a tie test stay below 2^11700.
struct BigNumber {
  static constexpr int Capacity = 200;
  std::uint64_t Limb[Capacity] = {};
  int Size = 0;  // limbs in use; the top one is not 0
};

constexpr BigNumber BigFrom(Wide w) {
  BigNumber b;
  b.Limb[0] = LowHalf(w);
  b.Limb[1] = HighHalf(w);
  b.Size = b.Limb[1] != 0 ? 2 : b.Limb[0] != 0 ? 1 : 0;
  return b;
}

constexpr int BitLength(const BigNumber& b) {
  return b.Size == 0 ? 0 : 64 * b.Size - std::countl_zero(b.Limb[b.Size - 1]);
}

constexpr std::uint64_t LimbAt(const BigNumber& b, int i) {
  return i >= 0 && i < b.Size ? b.Limb[i] : 0;
}

// The 128 bits of b from bit `from` up.
constexpr Wide BitsFrom(const BigNumber& b, int from) {
  const int limb = from / 64, bit = from % 64;
  Wide low = (Wide{LimbAt(b, limb + 1)} << 64) | LimbAt(b, limb);
  if (bit == 0) return low;
  return (low >> bit) | (Wide{LimbAt(b, limb + 2)} << (128 - bit));
}

constexpr bool BitAt(const BigNumber& b, int i) { return (LimbAt(b, i / 64) >> (i % 64)) & 1; }

constexpr void MultiplyBy(BigNumber& b, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < b.Size; ++i) {
    const Wide product = Wide{b.Limb[i]} * factor + carry;
    b.Limb[i] = LowHalf(product);
    carry = HighHalf(product);
  }
  if (carry != 0) b.Limb[b.Size++] = carry;
}

constexpr std::uint64_t FivePower(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 5;
  return p;
}

constexpr int Step = 27;  // 5^27 fits in 64 bits and 10^26 in 128
constexpr std::uint64_t FiveToStep = FivePower(Step);

constexpr void MultiplyByPowerOfFive(BigNumber& b, int n) {
  for (; n >= Step; n -= Step) MultiplyBy(b, FiveToStep);
  if (n > 0) MultiplyBy(b, FivePower(n));
}

// b becomes floor(b / divisor).
constexpr void DivideBy(BigNumber& b, std::uint64_t divisor) {
  std::uint64_t remainder = 0;
  for (int i = b.Size - 1; i >= 0; --i) {
    const Wide part = (Wide{remainder} << 64) | b.Limb[i];
    b.Limb[i] = LowHalf(part / divisor);
    remainder = LowHalf(part % divisor);
  }
  while (b.Size > 0 && b.Limb[b.Size - 1] == 0) --b.Size;
}

constexpr void ShiftLeft(BigNumber& b, int bits) {
  if (b.Size == 0 || bits == 0) return;
  const int limbs = bits / 64, bit = bits % 64;
  const int size = b.Size + limbs + 1;
  for (int i = size - 1; i >= limbs; --i) {
    std::uint64_t v = LimbAt(b, i - limbs) << bit;
    if (bit != 0) v |= LimbAt(b, i - limbs - 1) >> (64 - bit);
    b.Limb[i] = v;
  }
  for (int i = 0; i < limbs; ++i) b.Limb[i] = 0;
  b.Size = b.Limb[size - 1] != 0 ? size : size - 1;
}

constexpr int Compare(const BigNumber& a, const BigNumber& b) {
  if (a.Size != b.Size) return a.Size < b.Size ? -1 : 1;
  for (int i = a.Size - 1; i >= 0; --i) {
    if (a.Limb[i] != b.Limb[i]) return a.Limb[i] < b.Limb[i] ? -1 : 1;
  }
  return 0;
}

// A positive number as Significand x 2^Exponent with the significand's top bit set.
struct Scaled {
  Wide Significand;
  int Exponent;
};

// b x 2^exponent rounded to 128 bits, nearest.
constexpr Scaled RoundedTo128(const BigNumber& b, int exponent) {
  const int length = BitLength(b);
  if (length <= 128) return {BitsFrom(b, 0) << (128 - length), exponent + length - 128};
  Scaled s{BitsFrom(b, length - 128), exponent + length - 128};
  if (BitAt(b, length - 129) && ++s.Significand == 0) {
    s.Significand = Wide{1} << 127;
    ++s.Exponent;
  }
  return s;
}

// 10^(27 i) for the blocks of powers that the values' exponents need: k runs from -4916
// (the largest values) to 4969 (the smallest subnormals).
constexpr int FirstBlock = -183, LastBlock = 184;
constexpr int ReciprocalBits = 12000;  // 2^12000 / 5^4941 still has over 500 bits

struct PowerTable {
  Scaled Block[LastBlock - FirstBlock + 1];
  Scaled Small[Step];  // 10^0 ... 10^26, exact
};

constexpr PowerTable MakePowerTable() {
  PowerTable t{};
  // 10^n = 5^n x 2^n, from 5^n exactly.
  BigNumber five = BigFrom(1);
  for (int i = 0; i <= LastBlock; ++i) {
    t.Block[i - FirstBlock] = RoundedTo128(five, Step * i);
    MultiplyBy(five, FiveToStep);
  }
  // 10^-n = 2^-n x 2^-12000 x (2^12000 / 5^n); repeated floor division by 5^27 gives
  // floor(2^12000 / 5^n) exactly.
  BigNumber reciprocal{};
  reciprocal.Limb[ReciprocalBits / 64] = std::uint64_t{1} << (ReciprocalBits % 64);
  reciprocal.Size = ReciprocalBits / 64 + 1;
  for (int i = 1; i <= -FirstBlock; ++i) {
    DivideBy(reciprocal, FiveToStep);
    t.Block[-i - FirstBlock] = RoundedTo128(reciprocal, -ReciprocalBits - Step * i);
  }
  Wide ten = 1;
  for (int j = 0; j < Step; ++j) {
    const int zeros = LeadingZeros(ten);
    t.Small[j] = {ten << zeros, -zeros};
    ten *= 10;
  }
  return t;
}

constexpr PowerTable Powers = MakePowerTable();

// 10^k = Significand x 2^Exponent x (1 + g) with |g| < 2^-126. The block 10^(27 i) is
// rounded to 128 bits (|error| <= 2^-128 of it, the floor before it adds below 2^-500), the
// small power 10^j is exact, and their product is cut to its top 128 bits (a loss below
// 2^-127 of it, the product being at least 2^254): 2^-128 + 2^-127 + 2^-500 < 2^-126.
Scaled TenToThe(int k) {
  const int block = k >= 0 ? k / Step : -((Step - 1 - k) / Step);
  const Scaled& a = Powers.Block[block - FirstBlock];
  const Scaled& b = Powers.Small[k - Step * block];
  const Wide low = Wide{LowHalf(a.Significand)} * LowHalf(b.Significand);
  const Wide cross1 = Wide{LowHalf(a.Significand)} * HighHalf(b.Significand);
  const Wide cross2 = Wide{HighHalf(a.Significand)} * LowHalf(b.Significand);
  const Wide middle = Wide{HighHalf(low)} + LowHalf(cross1) + LowHalf(cross2);
  const Wide high = Wide{HighHalf(a.Significand)} * HighHalf(b.Significand) + HighHalf(cross1) +
                    HighHalf(cross2) + HighHalf(middle);
  const int exponent = a.Exponent + b.Exponent + 128;
  if (HighHalf(high) >> 63) return {high, exponent};
  return {(high << 1) | (LowHalf(middle) >> 63), exponent - 1};
}

// A finite positive value as Significand x 2^Exponent, the significand's top bit set.
struct BinaryValue {
  std::uint64_t Significand;
  int Exponent;
};

BinaryValue Decompose(long double magnitude) {
  static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended reals");
  std::uint64_t significand = 0;
  std::uint16_t top = 0;
  std::memcpy(&significand, &magnitude, sizeof significand);
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&magnitude) + 8, sizeof top);
  const int biased = top & 0x7FFF;
  // Subnormals have the exponent of the smallest normal; their significand is moved up.
  const int zeros = std::countl_zero(significand);
  return {significand << zeros, (biased == 0 ? 1 : biased) - 16383 - 63 - zeros};
}

// floor(log10 of the value), or one less: floor(b log10 2) for b = floor(log2 of the value).
// 1292913986 / 2^32 is log10 2 low by 1.2e-10, so the product is off by less than 2e-6 for
// |b| <= 16446, and b log10 2 comes no nearer than 2.7e-5 to a whole number there (b = 0
// aside, where it is exact): the floor is that of the exact product.
int EstimatedExponent(const BinaryValue& v) {
  const std::int64_t b = v.Exponent + 63;
  return static_cast<int>((b * 1292913986) >> 32);
}

// The sign of v x 10^k - (n + 1/2): 2 v 5^k 2^k against 2n + 1, each power on the side
// where its exponent is positive.
int CompareWithHalf(const BinaryValue& v, int k, std::uint64_t n) {
  BigNumber scaled = BigFrom(Wide{v.Significand} * 2);
  BigNumber half = BigFrom(Wide{n} * 2 + 1);
  if (k >= 0) {
    MultiplyByPowerOfFive(scaled, k);
  } else {
    MultiplyByPowerOfFive(half, -k);
  }
  const int twos = v.Exponent + k;
  if (twos >= 0) {
    ShiftLeft(scaled, twos);
  } else {
    ShiftLeft(half, -twos);
  }
  return Compare(scaled, half);
}

// round(v x 10^k), nearest with ties to even, for a k that makes it less than 2^64.
std::uint64_t RoundedScaled(const BinaryValue& v, int k) {
  const Scaled p = TenToThe(k);
  // y' = v x p, 192 bits exact; `top` is its upper 128.
  const Wide low = Wide{v.Significand} * LowHalf(p.Significand);
  const Wide top = Wide{v.Significand} * HighHalf(p.Significand) + HighHalf(low);
  // y' has `shift` + 64 bits below its point, 127 to 138 of them.
  const int shift = -(v.Exponent + p.Exponent) - 64;
  const std::uint64_t n = LowHalf(top >> shift);
  // The first 64 bits of the fraction, as a multiple of 2^-64.
  const std::uint64_t fraction =
      shift >= 64 ? LowHalf(top >> (shift - 64))
                  : (LowHalf(low) >> shift) | (LowHalf(top) << (64 - shift));
  // |y - y'| < 2^64 x 2^-126 = 4 units of the fraction, and the cut fraction is low by less
  // than one: beyond 5 units from a half the rounding is certain, and the band takes 8.
  constexpr std::uint64_t Half = std::uint64_t{1} << 63;
  constexpr std::uint64_t TieBand = 8;
  const std::uint64_t distance = fraction >= Half ? fraction - Half : Half - fraction;
  if (distance > TieBand) return fraction > Half ? n + 1 : n;
  const int side = CompareWithHalf(v, k, n);
  return side > 0 || (side == 0 && (n & 1) != 0) ? n + 1 : n;
}

constexpr std::uint64_t TenToThe17 = 100000000000000000;

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 9 decimal digits of n < 10^9.
void WriteNineDigits(std::uint32_t n, char* out) {
  for (int i = 7; i >= 1; i -= 2) {
    std::memcpy(out + i, DigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  out[0] = static_cast<char>('0' + n);
}

// The magnitude of a finite value above 0 to `kept` significant digits (17 or 18), nearest
// with ties to even, as an integer from 10^(kept - 1) below 10^kept and the decimal exponent
// of its first digit. Both counts keep the scaled value below 2^64, as RoundedScaled needs.
std::uint64_t DigitInteger(long double magnitude, int kept, std::uint64_t lowest,
                           int& exponent) {
  const BinaryValue v = Decompose(magnitude);
  exponent = EstimatedExponent(v);
  std::uint64_t digits = RoundedScaled(v, kept - 1 - exponent);
  if (digits < lowest || digits > 10 * lowest) {
    exponent += digits < lowest ? -1 : 1;
    digits = RoundedScaled(v, kept - 1 - exponent);
  }
  if (digits == 10 * lowest) {  // rounded up to the next power of ten
    digits = lowest;
    ++exponent;
  }
  return digits;
}

DecimalDigits ExactDigits(long double magnitude) {
  DecimalDigits d{};
  if (magnitude == 0) {
    std::memset(d.Digit, '0', KeptDigits);
    return d;
  }
  const std::uint64_t digits = DigitInteger(magnitude, KeptDigits, TenToThe17, d.Exponent);
  WriteNineDigits(static_cast<std::uint32_t>(digits / 1000000000), d.Digit);
  WriteNineDigits(static_cast<std::uint32_t>(digits % 1000000000), d.Digit + 9);
  return d;
}

constexpr int RoundTripDigits = 17;
constexpr std::uint64_t TenToThe16 = 10000000000000000;

// The 8 decimal digits of n < 10^8, as two independent halves of four.
void WriteEightDigits(std::uint32_t n, char* out) {
  const std::uint32_t high = n / 10000, low = n % 10000;
  std::memcpy(out, DigitPairs + 2 * (high / 100), 2);
  std::memcpy(out + 2, DigitPairs + 2 * (high % 100), 2);
  std::memcpy(out + 4, DigitPairs + 2 * (low / 100), 2);
  std::memcpy(out + 6, DigitPairs + 2 * (low % 100), 2);
}

// Adds one to the last digit of a digit string, passing over a point; returns true when a
// carry leaves the first.
bool IncrementDigits(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// The second stage of the scientific forms: the 18 digits rounded to 15, halves up.
void RoundToShown(DecimalDigits& d) {
  if (d.Digit[ShownDigits] >= '5' && IncrementDigits(d.Digit, ShownDigits)) {
    d.Digit[0] = '1';
    ++d.Exponent;
  }
}

// Sign, one digit, the point, the other digits, "E", the exponent's sign and four digits: the
// scientific layout, written to out; returns its length.
int WriteScientific(char* out, bool negative, const char* digits, int count, int exponent) {
  out[0] = negative ? '-' : ' ';
  out[1] = digits[0];
  out[2] = '.';
  std::memcpy(out + 3, digits + 1, static_cast<std::size_t>(count - 1));
  char* e = out + count + 2;
  e[0] = 'E';
  e[1] = exponent < 0 ? '-' : '+';
  const int size = exponent < 0 ? -exponent : exponent;  // at most 4951
  e[2] = static_cast<char>('0' + size / 1000);
  e[3] = static_cast<char>('0' + size / 100 % 10);
  std::memcpy(e + 4, DigitPairs + 2 * (size % 100), 2);
  return count + 8;
}

// The text blank-padded on the left to width characters.
std::string Padded(const char* text, std::size_t length, std::int16_t width) {
  const std::size_t pad = width > 0 && length < static_cast<std::size_t>(width)
                              ? static_cast<std::size_t>(width) - length
                              : 0;
  std::string s(pad + length, ' ');
  std::memcpy(s.data() + pad, text, length);
  return s;
}

std::string PadLeft(const std::string& s, std::int16_t width) {
  return Padded(s.data(), s.size(), width);
}

// The digits of d from the place of 10^max(Exponent, 0) down to 10^-places, rounded half up
// at the first place left out, with a point before the decimals and a minus when negative.
std::string FixedLayout(bool negative, const DecimalDigits& d, int places, std::int16_t width) {
  const int top = d.Exponent > 0 ? d.Exponent : 0;
  const int count = top + places + 1;                 // the digits
  const int length = count + (places > 0 ? 1 : 0);    // and the point
  // In front of the body: room for a carry digit and the sign.
  char small[64];
  std::string large;
  char* text = small;
  if (length + 2 > static_cast<int>(sizeof small)) {
    large.resize(static_cast<std::size_t>(length + 2));
    text = large.data();
  }
  char* body = text + 2;
  std::memset(body, '0', static_cast<std::size_t>(length));
  if (places > 0) body[top + 1] = '.';
  // Digit[t] is the digit of 10^(Exponent - t), the digit at place `first + t` of the body.
  const int first = top - d.Exponent;
  for (int t = 0; t < KeptDigits && first + t < count; ++t) {
    const int at = first + t;
    body[at > top ? at + 1 : at] = d.Digit[t];
  }
  char* start = body;
  const int next = count - first;  // the index of the first digit left out
  if (next >= 0 && next < KeptDigits && d.Digit[next] >= '5' && IncrementDigits(body, length)) {
    *--start = '1';
  }
  if (negative) *--start = '-';
  return Padded(start, static_cast<std::size_t>(body + length - start), width);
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
  RoundToShown(d);
  char text[32];
  const int length = WriteScientific(text, negative, d.Digit, ShownDigits, d.Exponent);
  return std::string(text, static_cast<std::size_t>(length));
}

std::string FixedText(long double x, std::int16_t width, std::int16_t decimals) {
  if (!std::isfinite(x)) return PadLeft(NonFiniteText(x), width);
  const bool negative = x < 0;
  const long double magnitude = std::fabs(x);
  const DecimalDigits d = ExactDigits(magnitude);
  if (magnitude >= 1e36L) {
    char text[32];
    const int length = WriteScientific(text, negative, d.Digit, KeptDigits, d.Exponent);
    return Padded(text, static_cast<std::size_t>(length), width);
  }
  return FixedLayout(negative, d, decimals > 0 ? decimals : 0, width);
}

std::size_t WriteRoundTripText(long double x, char* out) {
  if (!std::isfinite(x)) {
    return static_cast<std::size_t>(std::snprintf(out, RoundTripTextSize, "%.16Le", x));
  }
  char* p = out;
  if (std::signbit(x)) *p++ = '-';
  const long double magnitude = std::fabs(x);
  std::uint64_t digits = 0;
  int exponent = 0;
  if (magnitude != 0) digits = DigitInteger(magnitude, RoundTripDigits, TenToThe16, exponent);
  p[0] = static_cast<char>('0' + digits / TenToThe16);
  p[1] = '.';
  const std::uint64_t rest = digits % TenToThe16;
  WriteEightDigits(static_cast<std::uint32_t>(rest / 100000000), p + 2);
  WriteEightDigits(static_cast<std::uint32_t>(rest % 100000000), p + 10);
  p += 18;
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  // At least two digits, as the C form has them; at most four (4951).
  const int size = exponent < 0 ? -exponent : exponent;
  if (size >= 1000) *p++ = static_cast<char>('0' + size / 1000);
  if (size >= 100) *p++ = static_cast<char>('0' + size / 100 % 10);
  std::memcpy(p, DigitPairs + 2 * (size % 100), 2);
  return static_cast<std::size_t>(p + 2 - out);
}

std::string RoundTripText(long double x) {
  char text[RoundTripTextSize];
  return std::string(text, WriteRoundTripText(x, text));
}

std::string IntegerText(std::int32_t n, std::int16_t width) {
  return PadLeft(std::to_string(n), width);
}

std::string NumberText(long double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  const bool negative = x < 0;
  const long double magnitude = std::fabs(x);
  DecimalDigits d = ExactDigits(magnitude);
  if (magnitude >= 1000000.0L || magnitude <= 1E-6L) {
    // The scientific form without its blank sign, the mantissa's trailing zeros (and then a
    // bare point) and the exponent's leading zeros; an exponent of 0 is left out.
    RoundToShown(d);
    char text[32];
    char* end = text;
    if (negative) *end++ = '-';
    *end++ = d.Digit[0];
    int last = ShownDigits - 1;
    while (last > 0 && d.Digit[last] == '0') --last;
    if (last > 0) {
      *end++ = '.';
      std::memcpy(end, d.Digit + 1, static_cast<std::size_t>(last));
      end += last;
    }
    if (d.Exponent != 0) {
      *end++ = 'E';
      *end++ = d.Exponent < 0 ? '-' : '+';
      end = std::to_chars(end, text + sizeof text, d.Exponent < 0 ? -d.Exponent : d.Exponent).ptr;
    }
    return std::string(text, end);
  }
  std::string s = FixedLayout(negative, d, 15, 0);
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

}  // namespace numtext
