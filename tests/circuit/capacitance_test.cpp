// Capacitances against references computed another way: the toroid's series against the
// toroidal functions' integrals and the published table, the solver against the exact sphere,
// the sphere over a plane and the two spheres by their image series, the toroid's series, and
// the winding's hats against one band at one potential; Peek's law against hand-worked values.
#include "circuit/capacitance.h"
#include "circuit/toroid.h"
#include "circuit/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace circuit;

constexpr long double Eps0 = 8.8541878128e-12L;

long double Relative(long double actual, long double expected) {
  return std::fabs(actual / expected - 1);
}

// The trapezoid rule over a period, exponentially convergent for these analytic integrands:
// (1/pi) integral over [0, pi] of f, f even and 2 pi periodic.
template <typename F>
long double PeriodicMean(F f, int points) {
  long double sum = (f(0.0L) + f(Pi)) / 2;
  for (int i = 1; i < points; ++i) sum += f(Pi * i / points);
  return sum / points;
}

// C = 8 eps0 c sum e_n Q(n-1/2)/P(n-1/2) at cosh(alpha) = R/a, each function by its integral:
// Laplace's P(n-1/2) = (1/pi) int (cosh a + sinh a cos t)^(n-1/2) dt and
// Q(n-1/2) = int cos(n t) / sqrt(2 (cosh a - cos t)) dt, both over [0, pi].
long double ToroidByQuadrature(long double outer, long double tube) {
  const long double a = tube / 2, R = (outer - tube) / 2;
  const long double x = R / a, s = std::sqrt(x * x - 1), c = a * s;
  long double sum = 0;
  for (int n = 0; n < 60; ++n) {
    const long double p = PeriodicMean(
        [&](long double t) { return std::pow(x + s * std::cos(t), n - 0.5L); }, 4000);
    const long double q = Pi * PeriodicMean(
        [&](long double t) { return std::cos(n * t) / std::sqrt(2 * (x - std::cos(t))); }, 4000);
    const long double term = (n == 0 ? 1 : 2) * q / p;
    sum += term;
    if (std::fabs(term) < 1e-20L * sum) break;
  }
  return 8 * Eps0 * c * sum;
}

CapacitanceModel Alone(Conductor body, bool floor = false) {
  CapacitanceModel model;
  model.floor = floor;
  model.conductors.push_back(body);
  return model;
}

long double SolvedAlone(Conductor body, bool floor = false) {
  const CapacitanceModel model = Alone(body, floor);
  EXPECT_TRUE(CheckCapacitanceModel(model));
  const CapacitanceSolution solution = SolveCapacitance(model);
  EXPECT_TRUE(solution.converged) << solution.change;
  return solution.matrix[0];
}

// ---- The exact toroid ------------------------------------------------------------------------

TEST(ToroidSeries, MeetsTheIntegralsOfItsFunctionsAndThePublishedTable) {
  struct Case {
    long double outer, tube, published;  // m, m, pF to the table's digits
  };
  const Case cases[] = {{.outer = 0.610L, .tube = 0.152L, .published = 26.2165L},
                        {.outer = 1.0L, .tube = 0.1L, .published = 37.0707L},
                        {.outer = 1.0L, .tube = 0.4L, .published = 46.5295L},
                        {.outer = 0.610L, .tube = 0.250L, .published = 28.5L}};
  for (const Case& c : cases) {
    const ToroidSeries series = ExactToroidCapacitance(c.outer, c.tube);
    EXPECT_LT(Relative(series.capacitance, ToroidByQuadrature(c.outer, c.tube)), 1e-15L)
        << c.outer << " x " << c.tube;
    EXPECT_LT(series.error, 1e-16L * series.capacitance);
    const long double digits = c.published == 28.5L ? 0.05L : 0.00005L;
    EXPECT_NEAR(static_cast<double>(series.capacitance / Picofarad),
                static_cast<double>(c.published), static_cast<double>(digits));
  }
}

// As the tube nearly fills the hole the terms fall as e^(-2 n alpha), alpha -> 0: the series
// runs long, then past its bound, and the tail it estimates must still meet the solver's surface
// of a toroid without a hole at the limit.
TEST(ToroidSeries, NearlyClosedHoleKeepsAnHonestError) {
  const ToroidSeries slow = ExactToroidCapacitance(1.0L, 0.4999L);
  EXPECT_GT(slow.terms, 100u);
  EXPECT_LT(slow.terms, MostToroidTerms);
  for (const long double gap : {1e-12L, 1e-14L}) {
    const ToroidSeries bound = ExactToroidCapacitance(1.0L, 0.5L - gap);
    EXPECT_EQ(bound.terms, MostToroidTerms);
    const long double solved = FreeToroidCapacitance(1.0L, 0.5L - gap);
    EXPECT_LT(std::fabs(bound.capacitance - solved), bound.error + 1e-4L * solved) << gap;
    EXPECT_LT(Relative(solved, FreeToroidCapacitance(1.0L, 0.5L)), 1e-4L) << gap;
    EXPECT_LT(slow.capacitance, solved);
  }
  EXPECT_FALSE(ToroidHasHole(1.0L, 0.5L));
  EXPECT_TRUE(ToroidHasHole(1.0L, 0.4999L));
}

// ---- The solver on closed bodies -------------------------------------------------------------

TEST(CapacitanceSolver, IsolatedBodiesMeetTheirExactValues) {
  EXPECT_LT(Relative(SolvedAlone({SphereConductor, 0.1L, 0, 0, 0}), 4 * Pi * Eps0 * 0.1L), 1e-6L);
  for (const auto& [outer, tube] : {std::pair{0.610L, 0.152L}, std::pair{1.0L, 0.1L},
                                    std::pair{1.0L, 0.4L}, std::pair{1.0L, 0.49L}}) {
    const long double exact = ExactToroidCapacitance(outer, tube).capacitance;
    const long double solved = SolvedAlone({ToroidConductor, (outer - tube) / 2, tube / 2, 0, 0});
    EXPECT_LT(Relative(solved, exact), 1e-4L) << outer << " x " << tube;
  }
  // A toroid without a hole shrinks to the sphere of its outer diameter.
  EXPECT_LT(Relative(FreeToroidCapacitance(1.0L, 0.99999L), 4 * Pi * Eps0 * 0.5L), 1e-4L);
}

// C = 4 pi eps0 a sinh(alpha) sum over n >= 1 of 1/sinh(n alpha), cosh(alpha) = h/a.
TEST(CapacitanceSolver, SphereOverTheFloorMeetsItsImageSeries) {
  const long double a = 0.1L;
  for (const long double ratio : {1.01L, 1.1L, 2.0L, 10.0L, 100.0L}) {
    const long double alpha = std::acosh(ratio);
    long double sum = 0;
    for (int n = 1; n < 100000; ++n) {
      const long double term = 1 / std::sinh(n * alpha);
      sum += term;
      if (term < 1e-21L * sum) break;
    }
    const long double series = 4 * Pi * Eps0 * a * std::sinh(alpha) * sum;
    EXPECT_LT(Relative(SolvedAlone({SphereConductor, a, 0, ratio * a, 0}, true), series), 1e-4L)
        << "h/a " << ratio;
  }
}

// Two equal spheres of radius a, centres 2 a cosh(mu) apart (Smythe's bispherical series):
// C11 = 4 pi eps0 a sinh(mu) sum 1/sinh((2n-1) mu), C12 = -4 pi eps0 a sinh(mu) sum 1/sinh(2n mu).
TEST(CapacitanceSolver, TwoSpheresMeetTheirCoefficientSeries) {
  const long double a = 0.05L;
  for (const long double cosh : {1.05L, 1.5L, 4.0L}) {
    const long double mu = std::acosh(cosh);
    long double odd = 0, even = 0;
    for (int n = 1; n < 100000; ++n) {
      odd += 1 / std::sinh((2 * n - 1) * mu);
      even += 1 / std::sinh(2 * n * mu);
      if (1 / std::sinh((2 * n - 1) * mu) < 1e-21L * odd) break;
    }
    const long double unit = 4 * Pi * Eps0 * a * std::sinh(mu);
    CapacitanceModel model;
    model.floor = false;
    model.conductors = {{SphereConductor, a, 0, -a * cosh, 0},
                        {SphereConductor, a, 0, a * cosh, 0}};
    ASSERT_TRUE(CheckCapacitanceModel(model));
    const CapacitanceSolution solution = SolveCapacitance(model);
    ASSERT_TRUE(solution.converged);
    EXPECT_LT(Relative(CapacitanceEntry(solution, 0, 0), unit * odd), 1e-4L) << cosh;
    EXPECT_LT(Relative(CapacitanceEntry(solution, 1, 1), unit * odd), 1e-4L) << cosh;
    EXPECT_LT(Relative(CapacitanceEntry(solution, 0, 1), -unit * even), 1e-4L) << cosh;
    EXPECT_EQ(CapacitanceEntry(solution, 0, 1), CapacitanceEntry(solution, 1, 0));
  }
}

// ---- The winding and its top load --------------------------------------------------------------

// A resonator of 0.762 m by 0.261 m in sections, its base at the given height over the floor,
// a 610 x 152 toroid 0.15 m above its top.
CapacitanceModel Resonator(int sections, long double base = 0) {
  CapacitanceModel model;
  model.winding.radius = 0.1305L;
  for (int i = 0; i <= sections; ++i) model.winding.nodes.push_back(base + 0.762L * i / sections);
  model.conductors.push_back({ToroidConductor, 0.229L, 0.076L, base + 0.912L, 0});
  return model;
}

TEST(CapacitanceSolver, WindingOnTheFloorConvergesToMaxwellsMatrix) {
  const CapacitanceModel model = Resonator(10);
  ASSERT_TRUE(CheckCapacitanceModel(model));
  const CapacitanceSolution solution = SolveCapacitance(model);
  ASSERT_TRUE(solution.converged);
  EXPECT_LT(solution.change, CapacitanceTolerance);
  EXPECT_LE(solution.panels.size(), MostCapacitancePanels);
  ASSERT_EQ(solution.firstNode, 1u);  // the bottom node stands on the floor
  ASSERT_EQ(solution.bodies, 11u);
  // Positive diagonal, negative couplings, every row's sum a capacitance to the floor above 0.
  for (std::size_t i = 0; i < solution.bodies; ++i) {
    long double row = 0;
    for (std::size_t j = 0; j < solution.bodies; ++j) {
      row += CapacitanceEntry(solution, i, j);
      if (i != j) {
        EXPECT_LT(CapacitanceEntry(solution, i, j), 0) << i << " " << j;
      }
    }
    EXPECT_GT(row, 0) << i;
  }
  // On its coil and over the floor, the toroid holds more than in free space.
  EXPECT_GT(CapacitanceEntry(solution, 10, 10), ExactToroidCapacitance(0.610L, 0.152L).capacitance);
}

// The progress's visits, with the panel count of each, and the visit that says stop (0: none).
std::vector<std::size_t> Visits;
std::size_t StopAtVisit = 0;

bool RecordVisit(std::size_t panels, long double /*share*/) {
  Visits.push_back(panels);
  return Visits.size() != StopAtVisit;
}

// A large solve answers a stop within a block of rows of its assembly or of columns of its LU:
// each solve visits the progress at least once a block of each, and a stop in the first solve
// ends the refinement at once, with no solution.
TEST(CapacitanceSolver, EverySolveStopsWithinABlockOfItsWork) {
  const CapacitanceModel model = Resonator(40);
  Visits.clear();
  StopAtVisit = 0;
  SolveCapacitance(model, RecordVisit);
  const std::size_t first = Visits.front();
  EXPECT_GE(static_cast<std::size_t>(std::count(Visits.begin(), Visits.end(), first)),
            2 * first / 64);
  Visits.clear();
  StopAtVisit = 3;
  const CapacitanceSolution stopped = SolveCapacitance(model, RecordVisit);
  EXPECT_EQ(Visits.size(), 3u);
  EXPECT_EQ(Visits.back(), first);
  EXPECT_FALSE(stopped.converged);
  EXPECT_TRUE(stopped.matrix.empty());
}

// The winding wholly at 1 V is one band at 1 V: the charges of all its hats, and the toroid's,
// must be that band's and the toroid's, though the band is meshed without the nodes.
TEST(CapacitanceSolver, WindingsHatsAddUpToOneBand) {
  const CapacitanceModel model = Resonator(8, 0.05L);
  const CapacitanceSolution hats = SolveCapacitance(model);
  ASSERT_TRUE(hats.converged);
  ASSERT_EQ(hats.firstNode, 0u);
  CapacitanceModel band = model;
  band.winding = {};
  band.conductors.insert(band.conductors.begin(), {BandConductor, 0.1305L, 0, 0.05L, 0.812L});
  ASSERT_TRUE(CheckCapacitanceModel(band));
  const CapacitanceSolution whole = SolveCapacitance(band);
  ASSERT_TRUE(whole.converged);
  long double winding = 0, toroid = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    for (std::size_t j = 0; j < 9; ++j) winding += CapacitanceEntry(hats, i, j);
    toroid += CapacitanceEntry(hats, 9, i);
  }
  EXPECT_LT(Relative(winding, CapacitanceEntry(whole, 0, 0)), 1e-4L);
  EXPECT_LT(Relative(toroid, CapacitanceEntry(whole, 1, 0)), 1e-4L);
  EXPECT_LT(Relative(CapacitanceEntry(hats, 9, 9), CapacitanceEntry(whole, 1, 1)), 1e-4L);
}

// ---- Surface field and breakout ------------------------------------------------------------

TEST(SurfaceField, SphereIsUniformAtOneOverItsRadius) {
  const CapacitanceSolution solution = SolveCapacitance(Alone({SphereConductor, 0.1L, 0, 0, 0}));
  for (std::size_t p = 0; p < solution.panels.size(); ++p)
    EXPECT_LT(Relative(solution.fieldPerVolt[p], 10.0L), 1e-4L) << p;
  const SurfaceField largest = LargestField(solution, 0, {1.0L});
  EXPECT_LT(Relative(largest.field, 10.0L), 1e-4L);
  EXPECT_EQ(largest.curvature, 0.1L);
  // 27.2 (1 + 0.54 / sqrt(10)) kV/cm over 10 V/m per volt.
  EXPECT_LT(Relative(BreakoutVoltage(PeekSphere, largest, Air{}), 318447.534e0L), 1e-4L);
}

TEST(SurfaceField, ToroidBreaksOutFirstOnItsOuterEquator) {
  const CapacitanceSolution solution = SolveCapacitance(Alone({ToroidConductor, 0.229L, 0.076L,
                                                               1.0L, 0}, true));
  const SurfaceField largest = LargestField(solution, 0, {1.0L});
  EXPECT_NEAR(static_cast<double>(largest.r), 0.305, 0.01);
  EXPECT_NEAR(static_cast<double>(largest.z), 1.0, 0.02);
  EXPECT_EQ(largest.curvature, 0.076L);
}

// Values worked by hand from E = E0 delta (1 + K / sqrt(delta r)), r in cm.
TEST(Peek, OnsetFieldsMeetHandWorkedValues) {
  struct Case {
    PeekSurface kind;
    long double radius, pressure, temperature, kilovoltsPerCm;
  };
  const Case cases[] = {
      {.kind = PeekCylinder, .radius = 0.076L, .pressure = 101325, .temperature = 293.15L,
       .kilovoltsPerCm = 33.27552526924671L},
      {.kind = PeekSphere, .radius = 0.1L, .pressure = 101325, .temperature = 293.15L,
       .kilovoltsPerCm = 31.844753427255313L},
      {.kind = PeekCylinder, .radius = 0.076L, .pressure = 80000, .temperature = 300,
       .kilovoltsPerCm = 26.02240461879675L},
      {.kind = PeekSphere, .radius = 0.1L, .pressure = 80000, .temperature = 300,
       .kilovoltsPerCm = 25.064845314558927L},
  };
  for (const Case& c : cases) {
    const Air air{c.pressure, c.temperature};
    EXPECT_LT(Relative(PeekOnsetField(c.kind, c.radius, air), c.kilovoltsPerCm * 1e5L), 1e-14L)
        << c.radius << " " << c.pressure;
  }
  EXPECT_LT(Relative(RelativeAirDensity({80000, 300}), 0.7715108150341311L), 1e-14L);
}

// ---- The direct method ----------------------------------------------------------------------

// The blocked LU multiplied back: L U must be the rows of A in the pivots' order, on an order
// that is no multiple of the block and a matrix that needs its pivots; and the solutions of two
// right-hand sides side by side must give them back.
TEST(DenseLu, FactorsMultiplyBackAndSolutionsSolve) {
  const std::size_t n = 150;
  std::vector<double> a(n * n);
  std::uint32_t seed = 7;
  for (double& x : a) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<double>(seed) / 4294967296.0 - 0.5;
  }
  std::vector<double> lu = a;
  std::vector<std::size_t> pivot;
  FactorDense(lu, n, pivot);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (std::size_t k = 0; k < n; ++k) std::swap(order[k], order[pivot[k]]);
  long double worst = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      long double product = 0;
      for (std::size_t k = 0; k <= std::min(i, j); ++k)
        product += (k == i ? 1.0L : lu[i * n + k]) * lu[k * n + j];
      worst = std::max(worst, std::fabs(product - a[order[i] * n + j]));
    }
  EXPECT_LT(worst, 1e-12L);
  std::vector<double> x(n * 2), b(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    b[i * 2] = 1;
    b[i * 2 + 1] = static_cast<double>(i);
  }
  x = b;
  SolveDense(lu, n, pivot, x, 2);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < n; ++i) {
      long double row = 0;
      for (std::size_t j = 0; j < n; ++j)
        row += static_cast<long double>(a[i * n + j]) * x[j * 2 + c];
      EXPECT_NEAR(static_cast<double>(row), b[i * 2 + c], 1e-9) << i << " " << c;
    }
}

// ---- What the solver refuses ---------------------------------------------------------------

TEST(CapacitanceModelCheck, RefusesBodiesThatCannotStandThere) {
  struct Case {
    const char* what;
    CapacitanceModel model;
  };
  CapacitanceModel crossing = Resonator(4);
  crossing.conductors[0].radius = 0.15L;  // the toroid's tube through the winding's top
  crossing.conductors[0].low = 0.76L;
  CapacitanceModel falling = Resonator(4);
  falling.winding.nodes[2] = falling.winding.nodes[1];
  CapacitanceModel below = Resonator(4);
  below.winding.nodes[0] = -0.01L;
  const Case cases[] = {
      {"a sphere on the floor", Alone({SphereConductor, 0.1L, 0, 0.1L, 0}, true)},
      {"a toroid through the floor", Alone({ToroidConductor, 0.2L, 0.1L, 0.05L, 0}, true)},
      {"a band from the floor", Alone({BandConductor, 0.1L, 0, 0, 1}, true)},
      {"a band upside down", Alone({BandConductor, 0.1L, 0, 1, 0.5L})},
      {"a sphere without a radius", Alone({SphereConductor, 0, 0, 1, 0})},
      {"a radius not a number", Alone({SphereConductor, std::nanl(""), 0, 1, 0})},
      {"a toroid through its winding", crossing},
      {"nodes that do not rise", falling},
      {"a winding below the floor", below},
      {"nothing", CapacitanceModel{}},
  };
  for (const Case& c : cases) EXPECT_FALSE(CheckCapacitanceModel(c.model)) << c.what;
  EXPECT_TRUE(CheckCapacitanceModel(Resonator(4)));
}

}  // namespace
