// The isolated toroid by toroidal harmonics, summed as a series of positive terms of P alone.
#include "circuit/toroid.h"

#include <cmath>
#include <limits>

#include "circuit/elliptic.h"
#include "circuit/units.h"

namespace circuit {

namespace {

// P(-1/2) and P(1/2) at cosh(eta), eta > 0, from the complete elliptic integrals:
// P(-1/2) = (2/pi) sech(eta/2) K(tanh(eta/2)) and
// P(1/2) = (2/pi) e^(eta/2) E(k), k'= e^-eta. E comes from Legendre's relation
// E = (pi/2 + K (K' - E')) / K', every part of which is a sum of positive terms: no digit is
// lost however thin or fat the tube.
struct FirstTwo {
  long double minusHalf, half;
};

FirstTwo FirstLegendre(long double eta) {
  const long double halfCosh = std::cosh(eta / 2.0L);
  const long double t = std::tanh(eta / 2.0L);
  const long double pMinusHalf =
      2.0L * EllipticIntegrals(t * t, 1.0L / halfCosh).K / (Pi * halfCosh);
  const long double kc = std::exp(-eta);            // k'
  const long double k2 = -std::expm1(-2.0L * eta);  // k^2
  const long double K = EllipticIntegrals(k2, kc).K;
  const CompleteElliptic complement = EllipticIntegrals(kc * kc, std::sqrt(k2));
  const long double E = (Pi / 2.0L + K * complement.KMinusE) / complement.K;
  return {pMinusHalf, 2.0L / Pi * std::exp(eta / 2.0L) * E};
}

}  // namespace

bool ToroidHasHole(long double outerDiameter, long double tubeDiameter) {
  return tubeDiameter > 0 && 2.0L * tubeDiameter < outerDiameter &&
         std::isfinite(outerDiameter);
}

// The Casoratian P(n+1/2) Q(n-1/2) - P(n-1/2) Q(n+1/2) = 1/(n+1/2) turns each Q/P into the
// tail sum of 1/((m+1/2) P(m-1/2) P(m+1/2)) over m >= n, and so the series into
// C = 16 eps0 c sum over m >= 0 of 1/(P(m-1/2) P(m+1/2)): positive terms, P by its forward
// recurrence (n+1/2) P(n+1/2) = 2n x P(n-1/2) - (n-1/2) P(n-3/2), stable since P grows.
// The terms fall as m e^(-2 m eta); the sum stops once a term is below 1e-21 of it, or at
// MostToroidTerms, where the tail of m q^m, q = e^(-2 eta), is added.
ToroidSeries ExactToroidCapacitance(long double outerDiameter, long double tubeDiameter) {
  const long double a = tubeDiameter / 2.0L;
  const long double R = (outerDiameter - tubeDiameter) / 2.0L;
  const long double gap = (outerDiameter - 2.0L * tubeDiameter) / 2.0L;  // R - a
  const long double c = std::sqrt(gap * (R + a));
  const long double eta = std::asinh(c / a);
  const long double x = R / a;
  const FirstTwo first = FirstLegendre(eta);
  long double before = first.minusHalf;
  long double now = first.half;
  long double sum = 1.0L / (before * now);
  long double last = sum, previous = sum;
  std::uint64_t m = 1;
  for (; m < MostToroidTerms; ++m) {
    const long double n = static_cast<long double>(m);
    const long double next = (2.0L * n * x * now - (n - 0.5L) * before) / (n + 0.5L);
    before = now;
    now = next;
    previous = last;
    last = 1.0L / (before * now);
    sum += last;
    if (last < 1e-21L * sum) break;
  }
  const long double eps = std::numeric_limits<long double>::epsilon();
  long double error = static_cast<long double>(m + 10) * eps * sum;
  const long double q = std::exp(-2.0L * eta);
  const long double n = static_cast<long double>(m);
  const long double tail = last * (q / (1.0L - q) + q / (n * (1.0L - q) * (1.0L - q)));
  if (m >= MostToroidTerms) {
    const long double ratio = last / previous;
    const long double geometric = last * ratio / (1.0L - ratio);
    sum += tail;
    error += std::fabs(tail - geometric);
  } else {
    error += tail;
  }
  const long double scale = 16.0L * Epsilon0 * c;
  return {scale * sum, scale * error, m};
}

}  // namespace circuit
