// The hard values of number text and the check of its forms against the C library. The search
// for values next to decimal ties works on the fraction of m x alpha, alpha = 2^e 10^k, held
// to 192 bits: for the significands m of a binade it finds the least distance of that
// fraction to one half from either side, with the minimum of (a x + b) mod m over a range of
// x found by a Euclid-like descent.
#include "numcheck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numtext/numtext.h"

namespace numcheck {

namespace {

__extension__ typedef unsigned __int128 Wide;

// An unsigned 256-bit integer, least significant limb first.
struct U256 {
  std::uint64_t W[4] = {};
};

U256 Of(std::uint64_t v) { return U256{{v, 0, 0, 0}}; }

bool IsZero(const U256& a) { return (a.W[0] | a.W[1] | a.W[2] | a.W[3]) == 0; }

bool Less(const U256& a, const U256& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.W[i] != b.W[i]) return a.W[i] < b.W[i];
  }
  return false;
}

U256 Add(const U256& a, const U256& b) {
  U256 r;
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const Wide s = Wide{a.W[i]} + b.W[i] + carry;
    r.W[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  return r;
}

U256 Sub(const U256& a, const U256& b) {
  U256 r;
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const Wide d = Wide{a.W[i]} - b.W[i] - borrow;
    r.W[i] = static_cast<std::uint64_t>(d);
    borrow = static_cast<std::uint64_t>(d >> 64) & 1;
  }
  return r;
}

// The low 256 bits of a b.
U256 Mul(const U256& a, const U256& b) {
  U256 r;
  for (int i = 0; i < 4; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; i + j < 4; ++j) {
      const Wide p = Wide{a.W[i]} * b.W[j] + r.W[i + j] + carry;
      r.W[i + j] = static_cast<std::uint64_t>(p);
      carry = static_cast<std::uint64_t>(p >> 64);
    }
  }
  return r;
}

int BitLength(const U256& a) {
  for (int i = 3; i >= 0; --i) {
    if (a.W[i] != 0) return 64 * i + 64 - __builtin_clzll(a.W[i]);
  }
  return 0;
}

U256 ShiftLeft(const U256& a, int bits) {
  U256 r;
  for (int i = 3; i >= 0; --i) {
    const int from = i - bits / 64;
    if (from < 0) continue;
    r.W[i] = a.W[from] << (bits % 64);
    if (bits % 64 != 0 && from > 0) r.W[i] |= a.W[from - 1] >> (64 - bits % 64);
  }
  return r;
}

U256 ShiftRight(const U256& a, int bits) {
  U256 r;
  for (int i = 0; i < 4; ++i) {
    const int from = i + bits / 64;
    if (from > 3) continue;
    r.W[i] = a.W[from] >> (bits % 64);
    if (bits % 64 != 0 && from < 3) r.W[i] |= a.W[from + 1] << (64 - bits % 64);
  }
  return r;
}

// a = q b + r, b not 0 and below 2^255.
void DivMod(const U256& a, const U256& b, U256& q, U256& r) {
  q = U256{};
  r = U256{};
  for (int i = BitLength(a) - 1; i >= 0; --i) {
    r = ShiftLeft(r, 1);
    r.W[0] |= (a.W[i / 64] >> (i % 64)) & 1;
    if (!Less(r, b)) {
      r = Sub(r, b);
      q.W[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
}

U256 Div(const U256& a, const U256& b) {
  U256 q, r;
  DivMod(a, b, q, r);
  return q;
}

U256 Mod(const U256& a, const U256& b) {
  U256 q, r;
  DivMod(a, b, q, r);
  return r;
}

const U256 One = Of(1);

// The x in [0, n) at which (a x + b) mod m is least, for 0 <= a, b < m <= 2^193, n >= 1 and
// a n + m, n m below 2^256. Between two wraps past m the values rise, so the least follows a
// wrap; after the j-th wrap the value is (b - j m) mod a, the same question with modulus a.
// A step a above m / 2 is first turned into the step m - a by reading the x backwards, so
// that the number of wraps at least halves at each level.
U256 ArgMinMod(const U256& n, const U256& m, const U256& a, const U256& b) {
  if (IsZero(a)) return U256{};
  const U256 last = Sub(n, One);
  if (Less(m, Add(a, a))) {
    // (a x + b) mod m = (b - (m - a) x) mod m; with x = last - y it is (c y + start) mod m.
    const U256 c = Sub(m, a);
    const U256 start = Mod(Add(b, Sub(m, Mod(Mul(c, last), m))), m);
    return Sub(last, ArgMinMod(n, m, c, start));
  }
  const U256 wraps = Div(Add(Mul(a, last), b), m);
  if (IsZero(wraps)) return U256{};
  const U256 c = Mod(Sub(a, Mod(m, a)), a);  // -m mod a
  const U256 j = Add(ArgMinMod(wraps, a, c, Mod(Add(b, c), a)), One);
  const U256 value = Mod(Add(b, Mul(c, j)), a);
  if (!Less(value, b)) return U256{};
  // The first x with a x + b >= j m.
  return Div(Add(Sub(Mul(j, m), b), Sub(a, One)), a);
}

// 10^k as Mantissa x 2^Exponent, the mantissa's top bit set, to about 2^-240 of itself.
struct Power {
  U256 Mantissa;
  int Exponent;
};

constexpr int LowestPower = -4940, HighestPower = 4990;

Power TimesTen(const Power& p) {
  // Five limbs of the product, 259 or 260 bits, cut back to the top 256.
  std::uint64_t limbs[5];
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const Wide product = Wide{p.Mantissa.W[i]} * 10 + carry;
    limbs[i] = static_cast<std::uint64_t>(product);
    carry = static_cast<std::uint64_t>(product >> 64);
  }
  limbs[4] = carry;
  const int extra = 64 - __builtin_clzll(carry);
  U256 r;
  for (int i = 0; i < 4; ++i) r.W[i] = (limbs[i] >> extra) | (limbs[i + 1] << (64 - extra));
  return {r, p.Exponent + extra};
}

Power TenthOf(const Power& p) {
  // Five limbs, the mantissa times 2^64, divided by 10 from the top.
  std::uint64_t limbs[5] = {0, p.Mantissa.W[0], p.Mantissa.W[1], p.Mantissa.W[2], p.Mantissa.W[3]};
  std::uint64_t rest = 0;
  for (int i = 4; i >= 0; --i) {
    const Wide part = (Wide{rest} << 64) | limbs[i];
    limbs[i] = static_cast<std::uint64_t>(part / 10);
    rest = static_cast<std::uint64_t>(part % 10);
  }
  const int zeros = __builtin_clzll(limbs[4]);  // the quotient has 316 or 317 bits
  U256 r;
  for (int i = 0; i < 4; ++i) {
    r.W[i] = limbs[i + 1] << zeros;
    if (zeros != 0) r.W[i] |= limbs[i] >> (64 - zeros);
  }
  return {r, p.Exponent - zeros};
}

const std::vector<Power>& Powers() {
  static const std::vector<Power> table = [] {
    std::vector<Power> t(HighestPower - LowestPower + 1);
    auto at = [&t](int k) -> Power& { return t[static_cast<std::size_t>(k - LowestPower)]; };
    U256 one;
    one.W[3] = std::uint64_t{1} << 63;
    at(0) = {one, -255};
    for (int k = 1; k <= HighestPower; ++k) at(k) = TimesTen(at(k - 1));
    for (int k = -1; k >= LowestPower; --k) at(k) = TenthOf(at(k + 1));
    return t;
  }();
  return table;
}

// The fraction of 10^k 2^e as a multiple of 2^-192.
U256 FractionOf(int k, int e) {
  const Power& p = Powers()[static_cast<std::size_t>(k - LowestPower)];
  const int shift = p.Exponent + e + 192;
  U256 f = shift >= 0 ? (shift >= 256 ? U256{} : ShiftLeft(p.Mantissa, shift))
                      : (shift <= -256 ? U256{} : ShiftRight(p.Mantissa, -shift));
  f.W[3] = 0;
  return f;
}

U256 TwoTo192() {
  U256 t;
  t.W[3] = 1;
  return t;
}

long double Ratio(const U256& v) {
  return std::ldexp(static_cast<long double>(v.W[2]), -64) +
         std::ldexp(static_cast<long double>(v.W[1]), -128);
}

// The significands in [first, last] nearest to a tie of m 10^k 2^e, from both sides.
void SearchRange(std::uint64_t first, std::uint64_t last, int k, int e, NearTies& out) {
  const U256 modulus = TwoTo192();
  const U256 a = FractionOf(k, e);
  if (IsZero(a)) return;
  U256 half;
  half.W[2] = std::uint64_t{1} << 63;
  // The fraction of m alpha + 1/2 is b + a x for m = first + x: a tie is where it wraps to 0.
  const U256 b = Mod(Add(Mul(a, Of(first)), half), modulus);
  const U256 n = Add(Of(last - first), One);
  const U256 above = ArgMinMod(n, modulus, a, b);
  const U256 below = ArgMinMod(n, modulus, Mod(Sub(modulus, a), modulus), Mod(Sub(modulus, b), modulus));
  for (const U256& x : {above, below}) {
    const std::uint64_t m = first + x.W[0];
    const U256 v = Mod(Add(Mul(a, x), b), modulus);
    const U256 distance = Less(v, Sub(modulus, v)) ? v : Sub(modulus, v);
    // The fraction is held to 192 bits, so a tie shows as a distance near 2^-192.
    if (BitLength(distance) <= 72) {
      ++out.ExactTies;
    } else {
      out.Nearest = std::min(out.Nearest, Ratio(distance));
    }
    for (std::uint64_t s = m > first ? m - 1 : m; s <= m + 1 && s <= last && s >= first; ++s) {
      out.Values.push_back(static_cast<long double>(s) * std::ldexp(1.0L, e));
      if (s == last) break;
    }
  }
}

// The least significand whose value m 2^e reaches 10^decimal, clamped to [first, last + 1].
long double DecadeStart(int decimal, int e, std::uint64_t first, std::uint64_t last) {
  const long double m = std::exp2(decimal * std::log2(10.0L) - e);
  return std::clamp(std::ceil(m), static_cast<long double>(first), static_cast<long double>(last) + 1);
}

}  // namespace

long double FromBits(int biasedExponent, std::uint64_t significand) {
  long double x = 0;
  const std::uint16_t top = static_cast<std::uint16_t>(biasedExponent);
  std::memcpy(&x, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &top, sizeof top);
  return x;
}

NearTies NearTiesAt(int biasedExponent, int digit) {
  NearTies ties;
  const int e = (biasedExponent == 0 ? 1 : biasedExponent) - 16383 - 63;
  const std::uint64_t first = biasedExponent == 0 ? 1 : std::uint64_t{1} << 63;
  const std::uint64_t last = biasedExponent == 0 ? (std::uint64_t{1} << 63) - 1 : ~std::uint64_t{0};
  const long double log10Two = std::log10(2.0L);
  const int lowest = static_cast<int>(std::floor(std::log10(static_cast<long double>(first)) + e * log10Two));
  const int highest = static_cast<int>(std::floor(std::log10(static_cast<long double>(last)) + e * log10Two));
  // One search for each decade the binade reaches into: there the tie is at 10^(E + 1 - digit).
  for (int decimal = lowest; decimal <= highest; ++decimal) {
    const long double from = DecadeStart(decimal, e, first, last);
    const long double to = DecadeStart(decimal + 1, e, first, last) - 1;
    if (from > to) continue;
    const int k = digit - 1 - decimal;
    if (k < LowestPower || k > HighestPower) continue;
    SearchRange(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to), k, e, ties);
  }
  return ties;
}

std::vector<long double> LimitValues() {
  std::vector<long double> values;
  auto around = [&values](long double x, int steps) {
    long double below = x, above = x;
    values.push_back(x);
    for (int i = 0; i < steps; ++i) {
      below = std::nextafter(below, 0.0L);
      above = std::nextafter(above, LDBL_MAX);
      values.push_back(below);
      values.push_back(above);
    }
  };
  // The switches of the forms: fixed and scientific at 1e36 and 1e6, 1e-6.
  for (long double x : {1e36L, 1e6L, 1e-6L}) around(x, 4);
  around(LDBL_MAX, 4);
  around(LDBL_MIN, 4);
  for (int i = 1; i <= 64; ++i) values.push_back(i * LDBL_TRUE_MIN);
  for (int i = 1; i <= 64; ++i) values.push_back(LDBL_MIN - i * LDBL_TRUE_MIN);
  for (int k = -4950; k <= 4932; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    around(std::strtold(text, nullptr), 1);
  }
  for (int e = LDBL_MIN_EXP - 64; e < LDBL_MAX_EXP; ++e) around(std::ldexp(1.0L, e), 1);
  return values;
}

long double RandomValue(std::mt19937_64& random) {
  const std::uint64_t bits = random();
  const int biased = static_cast<int>(random() % 32767);
  const std::uint64_t top = std::uint64_t{1} << 63;
  const long double x = FromBits(biased, biased == 0 ? bits & ~top : bits | top);
  return (random() & 1) != 0 ? -x : x;
}

std::string Mismatch(long double x) {
  char library[64];
  std::snprintf(library, sizeof library, "%.17Le", x);
  const bool negative = x < 0;  // a negative zero takes no sign
  const char* p = library + (library[0] == '-' ? 1 : 0);
  char digits[18];
  digits[0] = p[0];
  std::memcpy(digits + 1, p + 2, 17);
  const int exponent = std::atoi(p + 20);
  auto scientific = [negative](const char* d, int count, int e) {
    char text[40];
    std::snprintf(text, sizeof text, "%c%c.%.*sE%c%04d", negative ? '-' : ' ', d[0], count - 1, d + 1,
                  e < 0 ? '-' : '+', std::abs(e));
    return std::string(text);
  };
  // All 18 digits through FixedText: in the scientific layout from 1e36 up, otherwise with
  // as many decimals as reach the 18th digit.
  std::string wide;
  std::string got;
  if (std::fabs(x) >= 1e36L) {
    wide = scientific(digits, 18, exponent);
    got = numtext::FixedText(x, 0, 0);
  } else {
    const int places = std::max(0, 17 - exponent);
    const int top = std::max(0, exponent);
    if (negative) wide += '-';
    for (int place = top; place >= -places; --place) {
      const int index = exponent - place;
      wide += index >= 0 && index < 18 ? digits[index] : '0';
      if (place == 0 && places > 0) wide += '.';
    }
    got = numtext::FixedText(x, 0, static_cast<std::int16_t>(places));
  }
  // The scientific text: the 18 digits rounded half up to 15.
  char shown[16];
  std::memcpy(shown, digits, 15);
  int shownExponent = exponent;
  if (digits[15] >= '5') {
    int i = 14;
    for (; i >= 0 && shown[i] == '9'; --i) shown[i] = '0';
    if (i >= 0) {
      ++shown[i];
    } else {
      shown[0] = '1';
      ++shownExponent;
    }
  }
  const std::string expected = scientific(shown, 15, shownExponent);
  const std::string text = numtext::ScientificText(x);
  char roundTrip[64];
  std::snprintf(roundTrip, sizeof roundTrip, "%.16Le", x);
  const std::string written = numtext::RoundTripText(x);
  if (got == wide && text == expected && written == roundTrip) return {};
  char value[64];
  std::snprintf(value, sizeof value, "%La", x);
  return std::string(value) + " (" + library + "): FixedText " + got + " against " + wide +
         ", ScientificText " + text + " against " + expected + ", RoundTripText " + written +
         " against " + roundTrip;
}

}  // namespace numcheck
