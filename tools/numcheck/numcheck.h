// Values that are hard for number text, and the check of the text forms against the C
// library's exact conversion (printf "%.17Le", correctly rounded, ties to even).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace numcheck {

// The extended real with this biased exponent (0 for subnormals) and significand.
long double FromBits(int biasedExponent, std::uint64_t significand);

// For one biased exponent (0: the subnormals), the significands whose values lie nearest to a
// decimal tie at the given significant digit (18, 17 or 15), from above and from below, with their
// neighbours. Nearest is the least distance to a tie beyond 2^-120, in units of the last kept
// digit; ExactTies counts the values nearer than that, which lie on a tie or next to it.
struct NearTies {
  std::vector<long double> Values;
  long double Nearest = 1;
  int ExactTies = 0;
};
NearTies NearTiesAt(int biasedExponent, int digit);

// Powers of ten and two with their neighbours, the limits of each form, and the subnormals.
std::vector<long double> LimitValues();

// A value with a random significand and a random exponent over the whole range, either sign.
long double RandomValue(std::mt19937_64& random);

// Empty when ScientificText and the 18-digit window of FixedText agree with the C library's
// digits for x, and RoundTripText with its "%.16Le"; else the texts that differ.
std::string Mismatch(long double x);

}  // namespace numcheck
