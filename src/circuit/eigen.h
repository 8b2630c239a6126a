// The eigenvalues of a small real matrix, each with a bound on its error: the natural
// frequencies of a circuit given by its state matrix.
#pragma once

#include <complex>

namespace circuit {

constexpr int MaxEigenOrder = 8;

struct Eigenvalue {
  std::complex<long double> Value;
  long double RelativeError;  // from its residual and its rounding, seen by its left vector
};

// The n eigenvalues of the row-major n x n matrix a (1 <= n <= MaxEigenOrder), by balancing, a
// reduction to Hessenberg form and the shifted QR iteration, each refined on the balanced
// matrix with its left and right eigenvectors y and x. The error bound is the first-order one,
// |yᴴr| / |yᴴx| with r = B·x - λ·x, and the rounding of r and of B's entries seen through |y|:
// large for a nearly defective value, where yᴴx is small, and for a slow mode not set by the
// largest entry of the matrix. Values within their bound of the real axis are made real and
// the others exact conjugate pairs. False for a matrix that is not finite or an iteration that
// does not settle.
bool MatrixEigenvalues(const long double* a, int n, Eigenvalue* values);

}  // namespace circuit
