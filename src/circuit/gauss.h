// Gauss-Legendre quadrature on [0, 1], which the capacitance solve's panels and the gap's loss
// integrals share.
#pragma once

#include <array>

namespace circuit {

constexpr int MostGaussNodes = 8;

// The rule of `size` nodes (1 to MostGaussNodes), nodes increasing, with their weights.
struct GaussRule {
  int size;
  std::array<long double, MostGaussNodes> node, weight;
};

// The roots of the Legendre polynomial by Newton's method from Chebyshev's guesses, to the
// last place of long double.
GaussRule GaussLegendreRule(int size);

}  // namespace circuit
