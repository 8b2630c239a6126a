// The scaled circuit of one parameter set and the roots of polynomials with real coefficients.
#pragma once

#include <complex>
#include <string>

#include "circuit/transforms.h"
#include "circuit/values.h"

namespace circuit {

// The transforms of one parameter set, computed without touching the working block.
struct ScaledCircuit {
  CircuitBlock Scaled;  // L and C times h, with h, M, W and Kw
  TransformBlock Table;
};

// refused as the transforms refuse them.
bool ScaleCircuit(const CircuitParameters& p, ScaledCircuit& circuit, Refusal& refusal);

struct PolynomialRoot {
  std::complex<long double> Value;
  long double RelativeError;  // estimated from the residual, its rounding and the derivative
};

// The degree roots of c[0] + c[1]·x + ... + c[degree]·x^degree (c[degree] not 0, c[0] not 0,
// degree at most 6) by the Aberth-Ehrlich simultaneous iteration. Roots within rounding of the
// real axis are made real and the others exact conjugate pairs. False when the iteration does
// not settle.
bool PolynomialRoots(const long double* c, int degree, PolynomialRoot* roots);

}  // namespace circuit
