// The complete elliptic integrals by the arithmetic-geometric mean, which the filaments' mutual
// inductance, the ring charges of the capacitance solve and the toroidal harmonics share.
#pragma once

namespace circuit {

// The arithmetic-geometric mean of 1 and k' with the sum over n >= 1 of 2^n c_n^2 of its
// half differences c_n (c_0 = k, given as k squared), each kept to full precision however
// close the two means get.
struct AgmSeries {
  long double mean;
  long double sum;
};
AgmSeries ArithmeticGeometricMean(long double kSquared, long double kComplement);

// The complete elliptic integrals of the first and second kind of modulus k, given k squared
// and the complementary modulus k' = sqrt(1 - k^2) separately so that neither end of the range
// loses digits. KMinusE is K - E, formed without cancellation.
struct CompleteElliptic {
  long double K, E, KMinusE;
};
CompleteElliptic EllipticIntegrals(long double kSquared, long double kComplement);

}  // namespace circuit
