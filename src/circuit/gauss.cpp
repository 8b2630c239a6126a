// Gauss-Legendre rules on [0, 1].
#include "circuit/gauss.h"

#include <cmath>
#include <cstddef>

#include "circuit/units.h"

namespace circuit {

GaussRule GaussLegendreRule(int size) {
  GaussRule rule{size, {}, {}};
  for (int i = 0; i < size; ++i) {
    long double x = std::cos(Pi * (i + 0.75L) / (size + 0.5L));
    long double derivative = 1;
    // Quadratic convergence from the first guess's 1e-3; the last steps are below the rounding.
    for (int step = 0; step < 10; ++step) {
      long double p0 = 1, p1 = x;
      for (int k = 2; k <= size; ++k) {
        const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      derivative = size * (x * p1 - p0) / (x * x - 1);
      const long double dx = p1 / derivative;
      x -= dx;
      if (std::fabs(dx) <= 1e-19L) break;
    }
    rule.node[static_cast<std::size_t>(i)] = (1 - x) / 2;
    rule.weight[static_cast<std::size_t>(i)] = 1 / ((1 - x * x) * derivative * derivative);
  }
  return rule;
}

}  // namespace circuit
