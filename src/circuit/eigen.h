// The eigenvalues of a small real matrix, each with a bound on its error: the natural
// frequencies of a circuit given by its state matrix.
#pragma once

#include <complex>

namespace circuit {

constexpr int MaxEigenOrder = 8;

struct Eigenvalue {
  std::complex<long double> Value;
  long double RelativeError;  // from the residual of its eigenvector and its condition
};

// The n eigenvalues of the row-major n x n matrix a (1 <= n <= MaxEigenOrder), by balancing, a
// reduction to Hessenberg form and the shifted QR iteration, each refined on the balanced
// matrix with its left and right eigenvectors. The error bound is the condition of the value
// (|x|·|y| / |yᴴx|) times its residual and the rounding of the matrix. Values within their
// bound of the real axis are made real and the others exact conjugate pairs. False for a
// matrix that is not finite or an iteration that does not settle.
bool MatrixEigenvalues(const long double* a, int n, Eigenvalue* values);

}  // namespace circuit
