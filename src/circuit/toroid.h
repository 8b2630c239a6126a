// The exact capacitance of an isolated toroid from its toroidal harmonics. Lengths in metres,
// capacitances in farads, everything in long double.
#pragma once

#include <cstdint>

namespace circuit {

// The series is summed to this many terms at most; past them (a tube that nearly fills the
// hole) its tail is estimated and the estimate's doubt reported as the error.
constexpr std::uint64_t MostToroidTerms = 2000000;

struct ToroidSeries {
  long double capacitance;  // F
  long double error;        // F, a bound on what the summed terms and the tail leave out
  std::uint64_t terms;      // the terms summed
};

// True for a toroid with a hole through it: the tube diameter above 0 and below half the outer
// diameter. The series below takes only those; a tube of half the outer diameter or more closes
// the hole, and its surface of revolution is the boundary-element solver's (capacitance.h).
bool ToroidHasHole(long double outerDiameter, long double tubeDiameter);

// A toroid of outer diameter d1 and tube diameter d2 far from everything else: with R the
// radius of the tube's centre circle, a the tube's radius, cosh(alpha) = R/a and c = a sinh(alpha),
// C = 8 eps0 c sum over n >= 0 of e_n Q(n-1/2)/P(n-1/2), Legendre functions of half-integer
// degree at cosh(alpha), e_0 = 1 and e_n = 2 after. It takes a toroid that ToroidHasHole accepts.
ToroidSeries ExactToroidCapacitance(long double outerDiameter, long double tubeDiameter);

}  // namespace circuit
