// The complete elliptic integrals by the arithmetic-geometric mean.
#include "circuit/elliptic.h"

#include <cmath>

#include "circuit/units.h"

namespace circuit {

// c_(n+1) = c_n^2 / (4 a_(n+1)) keeps every c_n to full precision.
AgmSeries ArithmeticGeometricMean(long double kSquared, long double kComplement) {
  long double a = 1.0L;
  long double b = kComplement;
  long double c = std::sqrt(kSquared);
  long double power = 1.0L;
  long double sum = 0.0L;
  // c falls quadratically: once it is below 1e-11 of a, the next term is below 1e-22 of the sum
  // and a agrees with the mean to 1e-22.
  do {
    const long double next = (a + b) / 2.0L;
    c = c * c / (4.0L * next);
    b = std::sqrt(a * b);
    a = next;
    power *= 2.0L;
    sum += power * c * c;
  } while (c > 1e-11L * a);
  return {a, sum};
}

CompleteElliptic EllipticIntegrals(long double kSquared, long double kComplement) {
  const AgmSeries agm = ArithmeticGeometricMean(kSquared, kComplement);
  const long double K = Pi / (2.0L * agm.mean);
  // K - E = K (sum over n >= 0 of 2^(n-1) c_n^2), c_0 = k: every term positive.
  const long double kMinusE = K * (kSquared + agm.sum) / 2.0L;
  return {K, K - kMinusE, kMinusE};
}

}  // namespace circuit
