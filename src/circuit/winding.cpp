// The resonator as a line of coupled sections: Maxwell's filament sums for the inductance, the
// boundary-element solve for the capacitance, and the generalised symmetric-definite problem of
// the two by Lanczos in the capacitance's inner product.
#include "circuit/winding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "circuit/units.h"
#include "circuit/wire.h"

namespace circuit {

namespace {

using Matrix = std::vector<long double>;  // n x n, row by row

std::size_t At(int i, int j, int n) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
}

int FilamentCount(const HelicalCoil& coil) {
  return std::max(1, static_cast<int>(std::lround(coil.turns)));
}

// The section boundaries of n sections over count filaments, as even as whole filaments allow;
// those of n / 2 are every other one of them.
std::vector<int> Boundaries(int count, int n) {
  std::vector<int> b(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const long long scaled = static_cast<long long>(k) * count;
    b[static_cast<std::size_t>(k)] = static_cast<int>((2 * scaled + n) / (2LL * n));
  }
  return b;
}

}  // namespace

Conductor TopLoadConductor(const Resonator& resonator) {
  const TopLoad& top = resonator.top;
  const long double centre = resonator.base + WindingLength(resonator.coil) + top.height;
  if (top.shape == SphereTopLoad) return {SphereConductor, top.size / 2, 0, centre, 0};
  return {ToroidConductor, (top.size - top.tube) / 2, top.tube / 2, centre, 0};
}

namespace {

CapacitanceModel ModelOf(const Resonator& resonator, const std::vector<long double>& nodes,
                         bool withTop) {
  CapacitanceModel model;
  model.winding.radius = CoilDiameter(resonator.coil) / 2;
  model.winding.nodes = nodes;
  if (withTop && resonator.top.shape != NoTopLoad) {
    model.conductors.push_back(TopLoadConductor(resonator));
  }
  return model;
}

}  // namespace

bool CheckResonator(const Resonator& resonator, Refusal& refusal) {
  if (!CheckHelicalCoil(resonator.coil, refusal)) return false;
  if (std::round(resonator.coil.turns) > MostWindingTurns) {
    refusal = Refuse(CoilRefused, WindingTooManyTurns, MostWindingTurns);
    return false;
  }
  const int count = FilamentCount(resonator.coil);
  if (resonator.sections < 0 || resonator.sections > count) {
    refusal = Refuse(CoilRefused, SectionsOutOfRange, count);
    return false;
  }
  if (!std::isfinite(resonator.base) || resonator.base < 0 ||
      !(resonator.frequency >= 0 && std::isfinite(resonator.frequency))) {
    refusal = Refuse(CoilRefused, ResonatorPlacement);
    return false;
  }
  const TopLoad& top = resonator.top;
  if (top.shape == SphereTopLoad && !CheckSphere(top.size, refusal)) return false;
  if (top.shape == ToroidTopLoad && !CheckToroid(top.size, top.tube, refusal)) return false;
  if (top.shape != NoTopLoad && !std::isfinite(top.height)) {
    refusal = Refuse(CoilRefused, ResonatorPlacement);
    return false;
  }
  const long double bottom = resonator.base;
  const CapacitanceModel model =
      ModelOf(resonator, {bottom, bottom + WindingLength(resonator.coil)}, true);
  if (!CheckCapacitanceModel(model)) {
    refusal = Refuse(CoilRefused, TopLoadMeetsWinding);
    return false;
  }
  return true;
}

// M(k) of filaments k pitches apart, the filament's own at k = 0; section pair (i, j) sums it
// over their filaments, each row of section i by a difference of running sums over k.
std::vector<long double> SectionInductances(const HelicalCoil& coil,
                                            const std::vector<int>& boundaries,
                                            long double frequency) {
  const int count = FilamentCount(coil);
  const long double weight = coil.turns / static_cast<long double>(count);
  const long double r = CoilDiameter(coil) / 2;
  const long double pitch = WindingLength(coil) / static_cast<long double>(count);
  // running[t] = sum of M(|d|) for d from -(count - 1) to t - count.
  std::vector<long double> mutual(static_cast<std::size_t>(count));
  mutual[0] = TurnSelfInductanceAt(r, coil.wireDiameter / 2, frequency);
  for (int k = 1; k < count; ++k) {
    mutual[static_cast<std::size_t>(k)] = FilamentMutual(r, r, pitch * static_cast<long double>(k));
  }
  std::vector<long double> running(2 * static_cast<std::size_t>(count), 0.0L);
  for (int t = 1; t < 2 * count; ++t) {
    const int d = t - count;
    running[static_cast<std::size_t>(t)] =
        running[static_cast<std::size_t>(t - 1)] + mutual[static_cast<std::size_t>(std::abs(d))];
  }
  // Sum over q in [c, e) of M(|p - q|) = running[p - c + count] - running[p - e + count].
  const int n = static_cast<int>(boundaries.size()) - 1;
  Matrix l(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0L);
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      const int c = boundaries[static_cast<std::size_t>(j)];
      const int e = boundaries[static_cast<std::size_t>(j) + 1];
      long double sum = 0;
      for (int p = boundaries[static_cast<std::size_t>(i)];
           p < boundaries[static_cast<std::size_t>(i) + 1]; ++p) {
        sum += running[static_cast<std::size_t>(p - c + count)] -
               running[static_cast<std::size_t>(p - e + count)];
      }
      l[At(i, j, n)] = l[At(j, i, n)] = weight * weight * sum;
    }
  }
  return l;
}

// Cyclic Jacobi with Rutishauser's threshold: rotations zero the off-diagonal entries in turn
// until they are below the rounding of the diagonal.
void SymmetricEigen(std::vector<long double> a, int n, std::vector<long double>& values,
                    std::vector<long double>& vectors) {
  vectors.assign(a.size(), 0.0L);
  for (int i = 0; i < n; ++i) vectors[At(i, i, n)] = 1;
  for (int sweep = 0; sweep < 100; ++sweep) {
    long double off = 0, diagonal = 0;
    for (int i = 0; i < n; ++i) {
      diagonal += a[At(i, i, n)] * a[At(i, i, n)];
      for (int j = i + 1; j < n; ++j) off += a[At(i, j, n)] * a[At(i, j, n)];
    }
    if (off <= 1e-40L * diagonal) break;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const long double apq = a[At(p, q, n)];
        if (apq == 0) continue;
        const long double theta = (a[At(q, q, n)] - a[At(p, p, n)]) / (2 * apq);
        const long double t = (theta >= 0 ? 1 : -1) /
                              (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const long double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < n; ++k) {
          const long double akp = a[At(k, p, n)], akq = a[At(k, q, n)];
          a[At(k, p, n)] = c * akp - s * akq;
          a[At(k, q, n)] = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const long double apk = a[At(p, k, n)], aqk = a[At(q, k, n)];
          a[At(p, k, n)] = c * apk - s * aqk;
          a[At(q, k, n)] = s * apk + c * aqk;
        }
        for (int k = 0; k < n; ++k) {
          const long double vkp = vectors[At(k, p, n)], vkq = vectors[At(k, q, n)];
          vectors[At(k, p, n)] = c * vkp - s * vkq;
          vectors[At(k, q, n)] = s * vkp + c * vkq;
        }
      }
    }
  }
  // Falling order, the vectors' columns with them.
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.end(),
            [&](int x, int y) { return a[At(x, x, n)] > a[At(y, y, n)]; });
  values.resize(static_cast<std::size_t>(n));
  Matrix sorted(vectors.size());
  for (int c = 0; c < n; ++c) {
    const int from = order[static_cast<std::size_t>(c)];
    values[static_cast<std::size_t>(c)] = a[At(from, from, n)];
    for (int k = 0; k < n; ++k) sorted[At(k, c, n)] = vectors[At(k, from, n)];
  }
  vectors = sorted;
}

namespace {

// K = D^T C D: K_ij the sum of C_ab over a >= i and b >= j, by running sums from the top.
Matrix SectionCapacitance(const Matrix& c, int n) {
  Matrix k(c.size(), 0.0L);
  for (int i = n - 1; i >= 0; --i) {
    for (int j = n - 1; j >= 0; --j) {
      long double s = c[At(i, j, n)];
      if (i + 1 < n) s += k[At(i + 1, j, n)];
      if (j + 1 < n) s += k[At(i, j + 1, n)];
      if (i + 1 < n && j + 1 < n) s -= k[At(i + 1, j + 1, n)];
      k[At(i, j, n)] = s;
    }
  }
  return k;
}

void Multiply(const Matrix& m, const std::vector<long double>& x, std::vector<long double>& y,
              int n) {
  for (int i = 0; i < n; ++i) {
    long double s = 0;
    for (int j = 0; j < n; ++j) s += m[At(i, j, n)] * x[static_cast<std::size_t>(j)];
    y[static_cast<std::size_t>(i)] = s;
  }
}

long double Dot(const std::vector<long double>& x, const std::vector<long double>& y) {
  long double s = 0;
  for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * y[i];
  return s;
}

// The modes wanted: the lowest three frequencies, their residuals within this share of the
// first's mu, looked at every so many steps.
constexpr int WantedModes = 3;
constexpr long double RitzTolerance = 1e-17L;
constexpr int ReviewEvery = 3;

}  // namespace

// With u the sections' voltages, v = D u the nodes' (D lower triangular of ones) and
// K = D^T C D, the modes solve u = omega^2 L K u. M = L K is self-adjoint in the inner product
// x^T K y, so Lanczos in that product, fully reorthogonalised, finds its largest mu = 1/omega^2
// (the lowest modes, which stand well apart: mu falls as 1/(2k - 1)^2) from a few products
// with K and L, without factoring either; the small tridiagonal problem by Jacobi.
LineModes LineNaturalModes(const std::vector<long double>& inductance,
                           const std::vector<long double>& capacitance, int n) {
  const Matrix k = SectionCapacitance(capacitance, n);
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<std::vector<long double>> q, kq;  // the basis and K times it
  std::vector<long double> alpha, beta;
  std::vector<long double> w(size, 1.0L), kw(size);  // start: every section alike
  Multiply(k, w, kw, n);
  long double norm = std::sqrt(Dot(w, kw));
  std::vector<long double> values, vectors;
  int m = 0;
  for (;;) {
    for (std::size_t i = 0; i < size; ++i) {
      w[i] /= norm;
      kw[i] /= norm;
    }
    q.push_back(w);
    kq.push_back(kw);
    ++m;
    Multiply(inductance, kq.back(), w, n);
    alpha.push_back(Dot(w, kq.back()));
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < m; ++i) {
        const long double h = Dot(w, kq[static_cast<std::size_t>(i)]);
        for (std::size_t r = 0; r < size; ++r) w[r] -= h * q[static_cast<std::size_t>(i)][r];
      }
    }
    Multiply(k, w, kw, n);
    norm = std::sqrt(std::max(0.0L, Dot(w, kw)));
    // The tridiagonal T of the basis so far and its eigenpairs.
    std::vector<long double> t(static_cast<std::size_t>(m * m), 0.0L);
    for (int i = 0; i < m; ++i) {
      t[At(i, i, m)] = alpha[static_cast<std::size_t>(i)];
      if (i + 1 < m) t[At(i, i + 1, m)] = t[At(i + 1, i, m)] = beta[static_cast<std::size_t>(i)];
    }
    const bool exhausted = m == n || !(norm > 1e-30L * std::sqrt(Dot(kq.back(), q.back())));
    if (exhausted || (m >= WantedModes && m % ReviewEvery == 0)) {
      SymmetricEigen(t, m, values, vectors);
      // The residual of Ritz pair i is norm times the last entry of its vector.
      bool settled = true;
      for (int i = 0; i < std::min(m, WantedModes); ++i) {
        const long double residual = norm * std::fabs(vectors[At(m - 1, i, m)]);
        if (!(residual <= RitzTolerance * values.front())) settled = false;
      }
      if (exhausted || settled) break;
    }
    beta.push_back(norm);
  }
  LineModes modes;
  for (int i = 0; i < std::min(m, WantedModes); ++i) {
    modes.frequencies.push_back(1 / (2 * Pi * std::sqrt(values[static_cast<std::size_t>(i)])));
  }
  // The first Ritz vector's section voltages, summed up the line.
  modes.voltages.assign(size, 0.0L);
  long double node = 0;
  for (std::size_t r = 0; r < size; ++r) {
    long double u = 0;
    for (int i = 0; i < m; ++i) u += q[static_cast<std::size_t>(i)][r] * vectors[At(i, 0, m)];
    node += u;
    modes.voltages[r] = node;
  }
  const long double top = modes.voltages.back();
  for (long double& v : modes.voltages) v /= top;
  return modes;
}

namespace {

// A solve stopped by its progress function is the end of the whole computation.
CapacitanceProgress Outer = nullptr;
bool Stopped = false;

bool Watch(std::size_t panels, long double share) {
  if (Outer != nullptr && !Outer(panels, share)) Stopped = true;
  return !Stopped;
}

// The nodes' capacitance matrix, nodes 1..n of the winding (node 0 is grounded), with the top
// load, when there is one, joined to node n.
Matrix NodeCapacitance(const CapacitanceSolution& s, int n) {
  // Body b is node firstNode + b for b below the nodes' count, then the top load.
  const int nodeBodies = n + 1 - static_cast<int>(s.firstNode);
  auto nodeOf = [&](std::size_t body) {
    const int b = static_cast<int>(body);
    return b < nodeBodies ? b + static_cast<int>(s.firstNode) : n;
  };
  Matrix c(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0L);
  for (std::size_t i = 0; i < s.bodies; ++i) {
    for (std::size_t j = 0; j < s.bodies; ++j) {
      const int a = nodeOf(i), b = nodeOf(j);
      if (a == 0 || b == 0) continue;
      c[At(a - 1, b - 1, n)] += CapacitanceEntry(s, i, j);
    }
  }
  return c;
}

// Fine node m (1..fine) as a mix of the coarse nodes on either side, linear in height: the
// coarse line's potential is then the fine one's exactly. Row m - 1 of a fine x coarse matrix.
Matrix Interpolation(const std::vector<long double>& z, int fine, int coarse) {
  const int step = fine / coarse;
  Matrix p(static_cast<std::size_t>(fine) * static_cast<std::size_t>(coarse), 0.0L);
  for (int m = 1; m <= fine; ++m) {
    const int k = (m + step - 1) / step;  // the coarse section holding fine node m
    const long double low = z[static_cast<std::size_t>((k - 1) * step)];
    const long double high = z[static_cast<std::size_t>(k * step)];
    const long double t = (z[static_cast<std::size_t>(m)] - low) / (high - low);
    p[static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(coarse) +
      static_cast<std::size_t>(k - 1)] = t;
    if (k > 1) {
      p[static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(coarse) +
        static_cast<std::size_t>(k - 2)] = 1 - t;
    }
  }
  return p;
}

Matrix Restrict(const Matrix& c, const Matrix& p, int fine, int coarse) {
  Matrix cp(static_cast<std::size_t>(fine) * static_cast<std::size_t>(coarse), 0.0L);
  for (int i = 0; i < fine; ++i) {
    for (int k = 0; k < fine; ++k) {
      const long double cik = c[At(i, k, fine)];
      if (cik == 0) continue;
      for (int j = 0; j < coarse; ++j) {
        cp[static_cast<std::size_t>(i) * static_cast<std::size_t>(coarse) +
           static_cast<std::size_t>(j)] +=
            cik * p[static_cast<std::size_t>(k) * static_cast<std::size_t>(coarse) +
                    static_cast<std::size_t>(j)];
      }
    }
  }
  Matrix r(static_cast<std::size_t>(coarse) * static_cast<std::size_t>(coarse), 0.0L);
  for (int i = 0; i < coarse; ++i) {
    for (int j = 0; j < coarse; ++j) {
      long double s = 0;
      for (int k = 0; k < fine; ++k) {
        s += p[static_cast<std::size_t>(k) * static_cast<std::size_t>(coarse) +
               static_cast<std::size_t>(i)] *
             cp[static_cast<std::size_t>(k) * static_cast<std::size_t>(coarse) +
                static_cast<std::size_t>(j)];
      }
      r[At(i, j, coarse)] = s;
    }
  }
  return r;
}

struct Level {
  int n;
  std::vector<int> boundaries;
  Matrix loaded, bare, interpolation;
};

void FirstThree(const LineModes& m, long double (&f)[3]) {
  for (std::size_t i = 0; i < 3; ++i) f[i] = i < m.frequencies.size() ? m.frequencies[i] : 0;
}

// One solve of the winding cut at its finest sections, with and without the top load, and the
// levels restricted from it: that count, and half of it when the search compares the two.
struct Solved {
  int finest = 0;
  std::vector<long double> z;  // the fine nodes' heights
  CapacitanceSolution loaded, bare;
  std::vector<Level> levels;   // coarse to fine
};

bool SolveAt(const Resonator& resonator, int finest, bool withHalf, Solved& solved) {
  const HelicalCoil& coil = resonator.coil;
  const int count = FilamentCount(coil);
  const long double pitch = WindingLength(coil) / static_cast<long double>(count);
  solved.finest = finest;
  solved.z.clear();
  for (const int b : Boundaries(count, finest)) {
    solved.z.push_back(resonator.base + pitch * static_cast<long double>(b));
  }
  solved.loaded = SolveCapacitance(ModelOf(resonator, solved.z, true), Watch);
  if (Stopped) return false;
  if (resonator.top.shape != NoTopLoad) {
    solved.bare = SolveCapacitance(ModelOf(resonator, solved.z, false), Watch);
    if (Stopped) return false;
  } else {
    solved.bare = solved.loaded;
  }
  const Matrix fineLoaded = NodeCapacitance(solved.loaded, finest);
  const Matrix fineBare = NodeCapacitance(solved.bare, finest);
  solved.levels.clear();
  for (const int n : withHalf ? std::vector<int>{finest / 2, finest} : std::vector<int>{finest}) {
    Level level{n, Boundaries(count, n), {}, {}, Interpolation(solved.z, finest, n)};
    level.loaded = Restrict(fineLoaded, level.interpolation, finest, n);
    level.bare = Restrict(fineBare, level.interpolation, finest, n);
    solved.levels.push_back(level);
  }
  return true;
}

// The first frequency that the search watches: the loaded coil's, the bare one's without a top
// load (the same matrices then).
long double FirstFrequency(const HelicalCoil& coil, const Level& level, long double frequency) {
  return LineNaturalModes(SectionInductances(coil, level.boundaries, frequency), level.loaded,
                          level.n)
      .frequencies.front();
}

}  // namespace

// Sections given are solved as they are. Otherwise the winding is solved at StartSections and
// compared with half of them (exactly the same solve restricted), then at twice as many, until
// the change is below SectionTolerance or the sections reach MostSections or the turns.
bool ResonatorNaturalModes(const Resonator& resonator, ResonatorModes& modes,
                           CapacitanceProgress progress) {
  Outer = progress;
  Stopped = false;
  const HelicalCoil& coil = resonator.coil;
  const int count = FilamentCount(coil);
  const bool fixed = resonator.sections != 0;
  const bool hasTop = resonator.top.shape != NoTopLoad;
  // The sections are chosen at the given frequency, or at 0 Hz.
  long double frequency = resonator.frequency;
  Solved solved;
  modes.converged = fixed;
  modes.change = 0;
  if (fixed) {
    if (!SolveAt(resonator, resonator.sections, false, solved)) return false;
  } else {
    int finest = std::min(count, StartSections);
    if (finest > 1 && finest % 2 != 0) --finest;  // half of it must be whole
    for (;;) {
      if (!SolveAt(resonator, finest, finest >= 2, solved)) return false;
      if (finest < 2) break;
      const long double half = FirstFrequency(coil, solved.levels.front(), frequency);
      const long double whole = FirstFrequency(coil, solved.levels.back(), frequency);
      modes.change = std::fabs(half / whole - 1);
      modes.converged = modes.change < SectionTolerance;
      if (modes.converged || finest * 2 > std::min(count, MostSections)) break;
      finest *= 2;
    }
  }
  const Level* chosen = &solved.levels.back();
  const int finest = solved.finest;
  const std::vector<long double>& z = solved.z;
  const CapacitanceSolution& loaded = solved.loaded;
  modes.panels = loaded.panels.size();
  modes.capacitancesConverged = loaded.converged && solved.bare.converged;
  if (hasTop) {
    CapacitanceModel alone;
    alone.conductors.push_back(TopLoadConductor(resonator));
    const CapacitanceSolution top = SolveCapacitance(alone, Watch);
    if (Stopped) return false;
    modes.topOverFloor = CapacitanceEntry(top, 0, 0);
    modes.capacitancesConverged = modes.capacitancesConverged && top.converged;
  }
  // Not given, the frequency is the loaded first one: once from 0 Hz, once more from there (the
  // turns' internal inductance moves it by some 1e-4, the second time by some 1e-8).
  if (frequency == 0) {
    frequency = FirstFrequency(coil, *chosen, FirstFrequency(coil, *chosen, 0));
  }
  modes.frequency = frequency;
  modes.sections = chosen->n;
  const int n = chosen->n;
  const Matrix l = SectionInductances(coil, chosen->boundaries, frequency);
  const LineModes first = LineNaturalModes(l, chosen->loaded, n);
  FirstThree(first, modes.loaded);
  FirstThree(LineNaturalModes(l, chosen->bare, n), modes.bare);

  // The first mode along the winding, its charges C v and the sections' currents from them.
  const long double omega = 2 * Pi * modes.loaded[0];
  std::vector<long double> charge(static_cast<std::size_t>(n), 0.0L);
  long double energy = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      charge[static_cast<std::size_t>(i)] +=
          chosen->loaded[At(i, j, n)] * first.voltages[static_cast<std::size_t>(j)];
    }
    energy += first.voltages[static_cast<std::size_t>(i)] * charge[static_cast<std::size_t>(i)];
  }
  std::vector<long double> section(static_cast<std::size_t>(n) + 2, 0.0L);  // 1..n
  for (int i = n; i >= 1; --i) {
    section[static_cast<std::size_t>(i)] =
        section[static_cast<std::size_t>(i) + 1] + omega * charge[static_cast<std::size_t>(i - 1)];
  }
  modes.heights.clear();
  modes.voltage.clear();
  modes.current.clear();
  for (int k = 0; k <= n; ++k) {
    modes.heights.push_back(z[static_cast<std::size_t>(k * (finest / n))]);
    modes.voltage.push_back(k == 0 ? 0 : first.voltages[static_cast<std::size_t>(k - 1)]);
    const long double below = section[static_cast<std::size_t>(std::max(k, 1))];
    const long double above = section[static_cast<std::size_t>(std::min(k + 1, n))];
    modes.current.push_back((below + above) / 2);
  }
  modes.c3Effective = energy;
  modes.l3Effective = 1 / (omega * omega * energy);

  if (hasTop) {
    // The fine nodes' potentials in the first mode, the floor's node at 0, the top load at 1 V.
    std::vector<long double> potentials;
    for (std::size_t node = loaded.firstNode; node <= static_cast<std::size_t>(finest); ++node) {
      long double v = 0;
      for (int j = 0; node > 0 && j < n; ++j) {
        v += chosen->interpolation[(node - 1) * static_cast<std::size_t>(n) +
                                   static_cast<std::size_t>(j)] *
             first.voltages[static_cast<std::size_t>(j)];
      }
      potentials.push_back(v);
    }
    potentials.push_back(1);
    const SurfaceField field = LargestField(loaded, 0, potentials);
    modes.breakoutVoltage = BreakoutVoltage(
        resonator.top.shape == SphereTopLoad ? PeekSphere : PeekCylinder, field, resonator.air);
  }
  return true;
}

}  // namespace circuit
