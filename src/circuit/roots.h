// The scaled circuit of one parameter set, the roots of polynomials with real coefficients and
// the natural frequencies of the circuit.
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

// A root p of D(s) in rad/s and its estimated relative error.
struct CircuitRoot {
  long double Re, Im, RelativeError;
};

struct CircuitRoots {
  int Count;
  CircuitRoot Root[6];  // increasing |Im|, then Re: real roots first, then pairs, upper first
};

// The six roots of D(s), the natural frequencies of the circuit, with the error bound of each
// (from its residual, the rounding of D there and the derivative of D). Exactly imaginary for
// a lossless circuit, and for a lossless mode whose decay is within its error bound; real
// roots exactly real. Refuses (RootsRefused) the parameters that the transforms refuse.
bool FindCircuitRoots(const CircuitParameters& p, CircuitRoots& roots, Refusal& refusal);

}  // namespace circuit
