// The scaled circuit of one parameter set, the roots of polynomials with real coefficients and
// the natural frequencies of the circuit.
#pragma once

#include <complex>
#include <string>

#include "circuit/eigen.h"
#include "circuit/gap.h"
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

// At most seven: the six of the circuit and the streamer's.
struct CircuitRoots {
  int Count;
  CircuitRoot Root[7];  // increasing |Im|, then Re: real roots first, then pairs, upper first
};

// The six roots of D(s), the natural frequencies of the circuit, with the error bound of each
// (from its residual, the rounding of D there and the derivative of D). Exactly imaginary for
// a lossless circuit, and for a lossless mode whose decay is within its error bound; real
// roots exactly real. Refuses (RootsRefused) the parameters that the transforms refuse.
bool FindCircuitRoots(const CircuitParameters& p, CircuitRoots& roots, Refusal& refusal);

// The roots of the circuit with the gap conducting (the arc voltage does not move them) and the
// streamer load: without it (StreamerC 0) exactly those above; with it the seven eigenvalues
// of the circuit's state matrix, in the same order and with the same conventions. Refuses
// (RootsRefused) also what CheckGapAndStreamer refuses.
bool FindCircuitRoots(const CircuitParameters& p, const GapAndStreamer& g, CircuitRoots& roots,
                      Refusal& refusal);

// The roots of the circuit after the quench, the primary open (Il1 = 0): the secondary L2-R2-C2
// and the resonator L3-R3-C3, with the streamer load five, else four; refused as above.
bool FindOpenPrimaryRoots(const CircuitParameters& p, const GapAndStreamer& g,
                          CircuitRoots& roots, Refusal& refusal);

// The state matrix in physical units of x = (Il1, Il2, Il3, Vc1, Vc2, Vc3, Vcs), x' = A·x,
// row-major, from the loop equations
//   L1·Il1' - M·Il2' = Vc1 - R1·Il1        C1·Vc1' = -Il1
//   L2·Il2' - M·Il1' = -R2·Il2 - Vc2       C2·Vc2' = Il2 - Il3
//   L3·Il3' = Vc2 - Vc3 - R3·Il3           C3·Vc3' = Il3 - (Vc3 - Vcs)/Rs
//                                          Cs·Vcs' = (Vc3 - Vcs)/Rs
// with M = k12·√(L1·L2). Without the streamer (StreamerC 0) Vcs is left out; with the primary
// open (Il1 = 0, Vc1 frozen) Il1 and Vc1 are, and L2·Il2' = -R2·Il2 - Vc2. For parameters that
// FindCircuitRoots accepts.
struct StateMatrix {
  int Order;
  long double At[MaxEigenOrder * MaxEigenOrder];
};
StateMatrix CircuitStateMatrix(const CircuitParameters& p, const GapAndStreamer& g,
                               bool primaryOpen);

// The eigenvalues of a state matrix as roots in rad/s, in the order and with the conventions of
// FindCircuitRoots; refused (RootsUnsettled) when the iteration does not settle.
bool FindStateMatrixRoots(const StateMatrix& s, CircuitRoots& roots, Refusal& refusal);

}  // namespace circuit
