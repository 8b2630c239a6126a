// The axisymmetric boundary-element solve: ring panels of uniform charge on the generatrices,
// collocation at their midpoints, the floor by images, a dense LU of its own.
#include "circuit/capacitance.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "circuit/coil.h"
#include "circuit/gauss.h"
#include "circuit/toroid.h"
#include "circuit/units.h"

namespace circuit {

namespace {

// ---- Gauss-Legendre rules on [0, 1] ---------------------------------------------------------

using Rule = GaussRule;

const Rule& Gauss2() { static const Rule r = GaussLegendreRule(2); return r; }
const Rule& Gauss3() { static const Rule r = GaussLegendreRule(3); return r; }
const Rule& Gauss6() { static const Rule r = GaussLegendreRule(6); return r; }
const Rule& Gauss8() { static const Rule r = GaussLegendreRule(8); return r; }

// ---- Generatrices ----------------------------------------------------------------------------

// A straight piece from (r0, z0) to (r1, z1), or an arc of radius rho about (rc, zc) from the
// angle theta0, in the meridian half-plane. s is the arc length from the piece's start.
struct Piece {
  bool arc;
  long double r0, z0, r1, z1;
  long double rc, zc, rho, theta0;
  long double length;
};

struct Point {
  long double r, z;
};

Point At(const Piece& piece, long double s) {
  if (!piece.arc) {
    const long double t = s / piece.length;
    return {piece.r0 + t * (piece.r1 - piece.r0), piece.z0 + t * (piece.z1 - piece.z0)};
  }
  const long double theta = piece.theta0 + s / piece.rho;
  return {std::max(0.0L, piece.rc + piece.rho * std::cos(theta)),
          piece.zc + piece.rho * std::sin(theta)};
}

Piece Line(long double r0, long double z0, long double r1, long double z1) {
  return {false, r0, z0, r1, z1, 0, 0, 0, 0, std::hypot(r1 - r0, z1 - z0)};
}

Piece Arc(long double rc, long double zc, long double rho, long double from, long double to) {
  return {true, 0, 0, 0, 0, rc, zc, rho, from, rho * (to - from)};
}

// A surface: its pieces end to end, closed when the last ends where the first starts.
struct Surface {
  int index;  // conductor, or WindingSurface
  std::vector<Piece> pieces;
  bool closed;
  bool openEnds;  // the ends are free edges, where the charge grows without bound
  long double scale;  // the largest panel at the coarsest level
};

Surface SurfaceOf(const Conductor& body, int index) {
  Surface surface{index, {}, false, false, 0};
  switch (body.shape) {
    case SphereConductor:
      surface.pieces.push_back(Arc(0, body.low, body.radius, -Pi / 2, Pi / 2));
      break;
    case ToroidConductor:
      if (body.tube < body.radius) {
        surface.pieces.push_back(Arc(body.radius, body.low, body.tube, -Pi, Pi));
        surface.closed = true;
      } else {  // no hole: the tube's circle off the axis
        const long double limit = std::acos(-body.radius / body.tube);
        surface.pieces.push_back(Arc(body.radius, body.low, body.tube, -limit, limit));
      }
      break;
    case BandConductor:
      surface.pieces.push_back(Line(body.radius, body.low, body.radius, body.high));
      surface.openEnds = true;
      break;
  }
  long double length = 0;
  for (const Piece& piece : surface.pieces) length += piece.length;
  surface.scale = std::min(length / 8, body.shape == BandConductor ? body.radius : length);
  return surface;
}

Surface WindingOf(const WindingSheet& sheet) {
  Surface surface{WindingSurface, {}, false, true, 0};
  for (std::size_t i = 1; i < sheet.nodes.size(); ++i)
    surface.pieces.push_back(Line(sheet.radius, sheet.nodes[i - 1], sheet.radius, sheet.nodes[i]));
  const long double length = sheet.nodes.back() - sheet.nodes.front();
  surface.scale = std::min(length / 8, sheet.radius);
  return surface;
}

long double LengthOf(const Surface& surface) {
  long double length = 0;
  for (const Piece& piece : surface.pieces) length += piece.length;
  return length;
}

// The point at arc length s along the whole surface.
Point SurfacePoint(const Surface& surface, long double s) {
  for (const Piece& piece : surface.pieces) {
    if (s <= piece.length) return At(piece, s);
    s -= piece.length;
  }
  const Piece& last = surface.pieces.back();
  return At(last, last.length);
}

// ---- Panels ----------------------------------------------------------------------------------

// A place the panels grade toward: s along its surface, and how far off the trouble lies
// (0 at a free edge; half the gap to another surface or to the floor).
struct Crowding {
  long double s, gap;
};

struct Panel {
  const Piece* piece;
  long double s0, s1;   // along the piece
  int surface;
  std::size_t node;     // the winding's piece: the node below it
  Point mid;
  long double area;
  std::uint8_t edge;    // 1: s0 is a free edge, 2: s1 is
  std::array<Point, 5> far;  // the two-point rule's nodes, then the three-point rule's
};

constexpr int Samples = 400;

std::vector<Point> Sampled(const Surface& surface) {
  std::vector<Point> points;
  const long double length = LengthOf(surface);
  for (int i = 0; i <= Samples; ++i) points.push_back(SurfacePoint(surface, length * i / Samples));
  return points;
}

// The places of one surface that the panels crowd toward: its free edges, and the point
// nearest each other surface and the floor.
std::vector<Crowding> CrowdingOf(const Surface& surface, const std::vector<Surface>& all,
                                 bool floor) {
  const long double length = LengthOf(surface);
  std::vector<Crowding> places;
  if (surface.openEnds) {
    places.push_back({0, 0});
    places.push_back({length, 0});
  }
  const std::vector<Point> mine = Sampled(surface);
  for (const Surface& other : all) {
    if (&other == &surface) continue;
    const std::vector<Point> theirs = Sampled(other);
    long double best = std::numeric_limits<long double>::infinity();
    int at = 0;
    for (int i = 0; i <= Samples; ++i)
      for (const Point& p : theirs) {
        const long double d = std::hypot(mine[static_cast<std::size_t>(i)].r - p.r,
                                         mine[static_cast<std::size_t>(i)].z - p.z);
        if (d < best) best = d, at = i;
      }
    places.push_back({length * at / Samples, best / 2});
  }
  if (floor && !surface.openEnds) {
    int at = 0;
    for (int i = 0; i <= Samples; ++i)
      if (mine[static_cast<std::size_t>(i)].z < mine[static_cast<std::size_t>(at)].z) at = i;
    places.push_back({length * at / Samples, mine[static_cast<std::size_t>(at)].z});
  }
  return places;
}

// The panel length at s on a surface at the level's fraction: no longer than the surface's
// scale or half its radius of curvature, and no longer than half the distance to the nearest
// crowding place (plus a floor that shrinks as the square of the fraction at a free edge).
long double PanelLength(const Surface& surface, const std::vector<Crowding>& places,
                        long double length, long double s, long double fraction,
                        long double curvature) {
  long double size = surface.scale;
  if (curvature > 0) size = std::min(size, curvature / 2);
  for (const Crowding& place : places) {
    long double d = std::fabs(s - place.s);
    if (surface.closed) d = std::min(d, length - d);
    size = std::min(size, (d + place.gap) / 2 + fraction * surface.scale / 16);
  }
  return fraction * size;
}

Panel MakePanel(const Piece& piece, long double s0, long double s1, int surface, std::size_t node,
                std::uint8_t edge) {
  Panel panel{&piece, s0, s1, surface, node, At(piece, (s0 + s1) / 2), 0, edge, {}};
  for (std::size_t g = 0; g < 2; ++g) panel.far[g] = At(piece, s0 + Gauss2().node[g] * (s1 - s0));
  for (std::size_t g = 0; g < 3; ++g)
    panel.far[2 + g] = At(piece, s0 + Gauss3().node[g] * (s1 - s0));
  const Rule& rule = Gauss8();
  for (int g = 0; g < rule.size; ++g)
    panel.area += rule.weight[static_cast<std::size_t>(g)] * 2 * Pi *
                  At(piece, s0 + rule.node[static_cast<std::size_t>(g)] * (s1 - s0)).r;
  panel.area *= s1 - s0;
  return panel;
}

// The coarsest panels of a surface, at least three on each piece (a winding's hats converge
// slowest, and three panels to a hat reach the tolerance soonest): the sizes of PanelLength at
// half the surface's scale, stretched to end on the piece's end.
void MeshSurface(const Surface& surface, const std::vector<Crowding>& places,
                 std::vector<Panel>& panels) {
  constexpr long double Fraction = 0.5L;
  const long double length = LengthOf(surface);
  long double start = 0;
  for (std::size_t node = 0; node < surface.pieces.size(); ++node) {
    const Piece& piece = surface.pieces[node];
    const long double curvature = piece.arc ? piece.rho : 0;
    std::vector<long double> ends{0};
    while (ends.back() < piece.length) {
      const long double s = ends.back();
      const long double step = PanelLength(surface, places, length, start + s, Fraction, curvature);
      ends.push_back(s + PanelLength(surface, places, length, start + s + step / 2, Fraction,
                                     curvature));
    }
    if (ends.size() < 4) ends = {0, ends.back() / 3, 2 * ends.back() / 3, ends.back()};
    const long double stretch = piece.length / ends.back();
    for (long double& end : ends) end *= stretch;
    ends.back() = piece.length;
    for (std::size_t i = 1; i < ends.size(); ++i) {
      std::uint8_t edge = 0;
      if (surface.openEnds && node == 0 && i == 1) edge = 1;
      if (surface.openEnds && node + 1 == surface.pieces.size() && i + 1 == ends.size()) edge = 2;
      panels.push_back(MakePanel(piece, ends[i - 1], ends[i], surface.index, node, edge));
    }
    start += piece.length;
  }
}

// Each coarse panel cut into 2^level: evenly, but as the square toward a free edge, where the
// charge grows as the inverse square root of the distance, so that every halving of the
// panels takes the same fraction off the error and the limit can be extrapolated.
std::vector<Panel> Refined(const std::vector<Panel>& coarse, int level) {
  constexpr long double Grading = 2;
  const std::size_t parts = std::size_t{1} << level;
  std::vector<Panel> panels;
  panels.reserve(coarse.size() * parts);
  for (const Panel& base : coarse) {
    const long double h = base.s1 - base.s0;
    auto cut = [&](std::size_t j) {
      const long double t = static_cast<long double>(j) / static_cast<long double>(parts);
      if (base.edge == 1) return base.s0 + h * std::pow(t, Grading);
      if (base.edge == 2) return base.s1 - h * std::pow(1 - t, Grading);
      return base.s0 + h * t;
    };
    for (std::size_t j = 0; j < parts; ++j) {
      std::uint8_t edge = 0;
      if (base.edge == 1 && j == 0) edge = 1;
      if (base.edge == 2 && j + 1 == parts) edge = 2;
      panels.push_back(MakePanel(*base.piece, j == 0 ? base.s0 : cut(j),
                                 j + 1 == parts ? base.s1 : cut(j + 1), base.surface, base.node,
                                 edge));
    }
  }
  return panels;
}

// ---- The ring kernel ----------------------------------------------------------------------

// K(k) / (pi rho+) in double, the same for two rings either way round, for panels far enough
// apart that their entry is one smooth product: the matrix keeps its entries in double, and the
// mean of 1 and k' in double falls to the last place in as many steps as in extended precision,
// at a fraction of the cost.
double FarShared(double r, double z, double rr, double zz) {
  const double dz = z - zz;
  const double plus = std::sqrt((r + rr) * (r + rr) + dz * dz);
  double a = 1, b = std::sqrt((r - rr) * (r - rr) + dz * dz) / plus;
  while (a - b > 1e-8 * a) {  // the next step squares the gap: below 1e-16
    const double next = (a + b) / 2;
    b = std::sqrt(a * b);
    a = next;
  }
  return 1 / ((a + b) * plus);  // K / (pi plus), K = pi / (2 mean), the mean (a + b) / 2
}

// The potential at (r, z), per unit of sigma/eps0, of a ring of radius rr at height zz and unit
// width: rr K(k) / (pi rho+), rho+^2 = (r + rr)^2 + (z - zz)^2, k^2 = 4 r rr / rho+^2.
long double RingKernel(long double r, long double z, long double rr, long double zz) {
  const long double dz = z - zz;
  const long double plus2 = (r + rr) * (r + rr) + dz * dz;
  const long double minus2 = (r - rr) * (r - rr) + dz * dz;
  const long double plus = std::sqrt(plus2);
  const CompleteElliptic e = EllipticIntegrals(4 * r * rr / plus2, std::sqrt(minus2) / plus);
  return rr * e.K / (Pi * plus);
}

// RingKernel with the far panels' double mean.
long double FarKernel(long double r, long double z, long double rr, long double zz) {
  return rr * FarShared(static_cast<double>(r), static_cast<double>(z), static_cast<double>(rr),
                        static_cast<double>(zz));
}

// The two- or three-point rule over a panel, at the nodes it keeps.
long double FarSum(const Rule& rule, const Panel& panel, std::size_t first, Point p,
                   long double mirror) {
  long double sum = 0;
  for (std::size_t g = 0; g < static_cast<std::size_t>(rule.size); ++g) {
    const Point q = panel.far[first + g];
    sum += rule.weight[g] * FarKernel(p.r, p.z, q.r, mirror * q.z);
  }
  return sum * (panel.s1 - panel.s0);
}

long double RuleSum(const Rule& rule, const Piece& piece, long double s0, long double s1,
                    Point p, long double mirror) {
  long double sum = 0;
  for (int g = 0; g < rule.size; ++g) {
    const Point q = At(piece, s0 + rule.node[static_cast<std::size_t>(g)] * (s1 - s0));
    sum += rule.weight[static_cast<std::size_t>(g)] * RingKernel(p.r, p.z, q.r, mirror * q.z);
  }
  return sum * (s1 - s0);
}

// The kernel over a stretch of a piece away from p: split until each part is no longer than
// half its distance from p, then six points each.
long double NearSum(const Piece& piece, long double s0, long double s1, Point p, long double mirror,
                    int depth) {
  const Point q = At(piece, (s0 + s1) / 2);
  const long double d = std::hypot(p.r - q.r, p.z - mirror * q.z);
  if ((s1 - s0) <= d / 2 || depth > 60)
    return RuleSum(Gauss6(), piece, s0, s1, p, mirror);
  const long double half = (s0 + s1) / 2;
  return NearSum(piece, s0, half, p, mirror, depth + 1) +
         NearSum(piece, half, s1, p, mirror, depth + 1);
}

long double PanelSum(const Panel& panel, Point p, long double mirror) {
  const long double h = panel.s1 - panel.s0;
  const long double dr = p.r - panel.mid.r, dz = p.z - mirror * panel.mid.z;
  const long double d = std::sqrt(dr * dr + dz * dz);
  // The midpoint's error is h^2/(24 d^2) of the entry, the two-point rule's (h/d)^4/180.
  if (h < d / 200) return h * FarKernel(p.r, p.z, panel.mid.r, mirror * panel.mid.z);
  if (h < d / 25) return FarSum(Gauss2(), panel, 0, p, mirror);
  if (h < d / 8) return FarSum(Gauss3(), panel, 2, p, mirror);
  return NearSum(*panel.piece, panel.s0, panel.s1, p, mirror, 0);
}

// A panel at its own midpoint c. Near c, K = ln(4 rho+ / d) + O(k'^2 ln k'), d the chord from c,
// and g = rr / (pi rho+) tends to 1/(2 pi): g K + ln|s - c| / (2 pi) is smooth enough for Gauss's
// rule on each side of c, and the log it takes away is integrated in closed form.
long double SelfSum(const Panel& panel) {
  const Piece& piece = *panel.piece;
  const long double c = (panel.s0 + panel.s1) / 2;
  const Point p = panel.mid;
  const long double gc = 1 / (2 * Pi);
  long double sum = 0;
  const Rule& rule = Gauss8();
  for (const auto& [a, b] : {std::pair{panel.s0, c}, std::pair{c, panel.s1}}) {
    for (int g = 0; g < rule.size; ++g) {
      const long double s = a + rule.node[static_cast<std::size_t>(g)] * (b - a);
      const Point q = At(piece, s);
      sum += rule.weight[static_cast<std::size_t>(g)] * (b - a) *
             (RingKernel(p.r, p.z, q.r, q.z) + gc * std::log(std::fabs(s - c)));
    }
  }
  const long double up = panel.s1 - c, down = c - panel.s0;
  const long double logIntegral = up * (std::log(up) - 1) + down * (std::log(down) - 1);
  return sum - gc * logIntegral;
}

// ---- The dense solve ---------------------------------------------------------------------

// row -= factor * top over count entries; the rows never overlap, which lets the loop vectorise.
void SubtractMultiple(double* __restrict row, const double* __restrict top, double factor,
                      std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) row[j] -= factor * top[j];
}

// row -= the sum of factors[m] * (the m-th of four rows from top, stride apart): one load and
// one store of row for four products.
void SubtractFour(double* __restrict row, const double* __restrict top, std::size_t stride,
                  const double* __restrict factors, std::size_t count) {
  const double f0 = factors[0], f1 = factors[1], f2 = factors[2], f3 = factors[3];
  const double* __restrict u0 = top;
  const double* __restrict u1 = top + stride;
  const double* __restrict u2 = top + 2 * stride;
  const double* __restrict u3 = top + 3 * stride;
  for (std::size_t j = 0; j < count; ++j)
    row[j] -= f0 * u0[j] + f1 * u1[j] + f2 * u2[j] + f3 * u3[j];
}

// The LU's block of columns, and its tile of columns: the block's rows of U over a tile fit the
// second-level cache.
constexpr std::size_t Block = 64;
constexpr std::size_t Tile = 512;

// Runs work(first, stride) on every core for items first, first + stride, ... of count, each
// worker taking least items at least; the workers write only their own items.
template <typename Work>
void OnEveryCore(std::size_t count, std::size_t least, Work work) {
  const std::size_t workers =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, count / least + 1);
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w, workers);
  work(0, workers);
  for (std::thread& thread : threads) thread.join();
}

// Columns k0 to k1 of the rows from k0 down, factored one column at a time; each pivot's swap
// takes whole rows.
void FactorPanel(std::vector<double>& a, std::size_t n, std::size_t k0, std::size_t k1,
                 std::vector<std::size_t>& pivot) {
  for (std::size_t k = k0; k < k1; ++k) {
    std::size_t best = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[best * n + k])) best = i;
    pivot[k] = best;
    if (best != k)
      std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(k * n),
                       a.begin() + static_cast<std::ptrdiff_t>(k * n + n),
                       a.begin() + static_cast<std::ptrdiff_t>(best * n));
    const double inverse = 1 / a[k * n + k];
    for (std::size_t i = k + 1; i < n; ++i) {
      const double factor = a[i * n + k] * inverse;
      a[i * n + k] = factor;
      SubtractMultiple(&a[i * n + k + 1], &a[k * n + k + 1], factor, k1 - k - 1);
    }
  }
}

}  // namespace

// Right-looking and blocked: a panel of Block columns is factored, the block's rows of U solved,
// and then each row below takes the block's Block updates, a tile of columns at a time, while
// it sits in the first-level cache and the block's rows of U over the tile in the second, so
// that the matrix is streamed from memory once a block rather than once a column.
// The share of the work done before block k0 is that of the products, 1 - ((n - k0) / n)^3.
bool FactorDense(std::vector<double>& a, std::size_t n, std::vector<std::size_t>& pivot,
                 DenseStopPoint stop) {
  pivot.resize(n);
  for (std::size_t k0 = 0; k0 < n; k0 += Block) {
    const long double left = static_cast<long double>(n - k0) / static_cast<long double>(n);
    if (k0 > 0 && stop != nullptr && !stop(1 - left * left * left)) return false;
    const std::size_t k1 = std::min(n, k0 + Block);
    FactorPanel(a, n, k0, k1, pivot);
    for (std::size_t k = k0; k < k1; ++k)
      for (std::size_t i = k + 1; i < k1; ++i)
        SubtractMultiple(&a[i * n + k1], &a[k * n + k1], a[i * n + k], n - k1);
    OnEveryCore(n - k1, 64, [&a, n, k0, k1](std::size_t first, std::size_t stride) {
      for (std::size_t j0 = k1; j0 < n; j0 += Tile) {
        const std::size_t width = std::min(Tile, n - j0);
        for (std::size_t i = k1 + first; i < n; i += stride) {
          std::size_t k = k0;
          for (; k + 4 <= k1; k += 4)
            SubtractFour(&a[i * n + j0], &a[k * n + j0], n, &a[i * n + k], width);
          for (; k < k1; ++k) SubtractMultiple(&a[i * n + j0], &a[k * n + j0], a[i * n + k], width);
        }
      }
    });
  }
  return true;
}

// The rows of a triangular solve between the calling thread's stop points.
constexpr std::size_t SolveRowsPerStop = 64;

// x holds the right-hand sides side by side, n rows of columns. Each core takes a run of them
// and solves it a row at a time over the run, so that the LU is read once a core rather than
// once a right-hand side; the calling thread's stop point stops them all at their next row.
bool SolveDense(const std::vector<double>& lu, std::size_t n, const std::vector<std::size_t>& pivot,
                std::vector<double>& x, std::size_t columns, DenseStopPoint stop) {
  const auto rowAt = [&x, columns](std::size_t i) {
    return x.begin() + static_cast<std::ptrdiff_t>(i * columns);
  };
  for (std::size_t k = 0; k < n; ++k)
    if (pivot[k] != k) std::swap_ranges(rowAt(k), rowAt(k + 1), rowAt(pivot[k]));
  std::atomic<bool> halted{false};
  OnEveryCore(columns, 1, [&](std::size_t first, std::size_t stride) {
    const std::size_t run = (columns + stride - 1) / stride;  // the calling thread's is full
    const std::size_t c0 = std::min(columns, first * run);
    const std::size_t width = std::min(columns, c0 + run) - c0;
    if (width == 0) return;
    const auto row = [&x, columns, c0](std::size_t i) { return &x[i * columns + c0]; };
    const auto halt = [&](std::size_t done) {
      if (first == 0 && done > 0 && done % SolveRowsPerStop == 0 && stop != nullptr &&
          !stop(static_cast<long double>(done) / static_cast<long double>(2 * n))) {
        halted = true;
      }
      return halted.load();
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (halt(i)) return;
      for (std::size_t j = 0; j < i; ++j) SubtractMultiple(row(i), row(j), lu[i * n + j], width);
    }
    for (std::size_t i = n; i-- > 0;) {
      if (halt(2 * n - 1 - i)) return;
      for (std::size_t j = i + 1; j < n; ++j) SubtractMultiple(row(i), row(j), lu[i * n + j], width);
      double* const xi = row(i);
      for (std::size_t c = 0; c < width; ++c) xi[c] /= lu[i * n + i];
    }
  });
  return !halted;
}

namespace {


// ---- The matrix ----------------------------------------------------------------------------

// The collocation matrix: row i the potentials at panel i's midpoint of each panel's unit
// sigma/eps0, less their images' under a floor. Its rows are shared out between the cores, each
// worker writing only its own rows: the kernel's evaluations cost more than the LU below some
// thousands of panels.
// Each of two panels no longer than 1/200 of the distance between their midpoints is a point to
// the other (the midpoint rule's error is h^2/(24 d^2) of the entry), and so is its image, which
// lies farther: the pair's two entries share one kernel.
bool FarApart(const Panel& one, const Panel& two) {
  const long double longer = std::max(one.s1 - one.s0, two.s1 - two.s0);
  const long double dr = one.mid.r - two.mid.r, dz = one.mid.z - two.mid.z;
  return 200 * longer < std::sqrt(dr * dr + dz * dz);
}

// The rows between the calling thread's stop points in the assembly.
constexpr std::size_t RowsPerStop = 8;

void AssembleRows(const std::vector<Panel>& panels, bool floor, std::vector<double>& a,
                  std::size_t first, std::size_t stride, DenseStopPoint stop,
                  std::atomic<bool>& halted) {
  const std::size_t n = panels.size();
  for (std::size_t i = first; i < n; i += stride) {
    if (first == 0 && i > 0 && i % (RowsPerStop * stride) == 0 && stop != nullptr &&
        !stop(static_cast<long double>(i) / static_cast<long double>(n))) {
      halted = true;
    }
    if (halted) return;
    const Panel& at = panels[i];
    for (std::size_t j = 0; j < n; ++j) {
      const Panel& from = panels[j];
      if (i != j && FarApart(at, from)) {
        if (j < i) continue;  // the worker of row j writes both
        const double r = static_cast<double>(at.mid.r), z = static_cast<double>(at.mid.z);
        const double rr = static_cast<double>(from.mid.r), zz = static_cast<double>(from.mid.z);
        long double shared = FarShared(r, z, rr, zz);
        if (floor) shared -= FarShared(r, z, rr, -zz);
        a[i * n + j] = static_cast<double>((from.s1 - from.s0) * from.mid.r * shared);
        a[j * n + i] = static_cast<double>((at.s1 - at.s0) * at.mid.r * shared);
        continue;
      }
      long double value = i == j ? SelfSum(from) : PanelSum(from, at.mid, 1);
      if (floor) value -= PanelSum(from, at.mid, -1);
      a[i * n + j] = static_cast<double>(value);
    }
  }
}

// False when the stop point stopped it, every worker at its next row.
bool Assemble(const std::vector<Panel>& panels, bool floor, std::vector<double>& a,
              DenseStopPoint stop) {
  std::atomic<bool> halted{false};
  OnEveryCore(panels.size(), 64, [&](std::size_t first, std::size_t stride) {
    AssembleRows(panels, floor, a, first, stride, stop, halted);
  });
  return !halted;
}

// ---- One solve at one level -----------------------------------------------------------------

struct Layout {
  std::vector<Surface> surfaces;
  std::size_t firstNode, nodes, bodies;
  std::vector<Panel> coarse;  // on the surfaces' pieces: a layout is never copied
};

Layout LayoutOf(const CapacitanceModel& model) {
  Layout layout;
  if (!model.winding.nodes.empty()) layout.surfaces.push_back(WindingOf(model.winding));
  for (std::size_t i = 0; i < model.conductors.size(); ++i)
    layout.surfaces.push_back(SurfaceOf(model.conductors[i], static_cast<int>(i)));
  for (const Surface& surface : layout.surfaces)
    MeshSurface(surface, CrowdingOf(surface, layout.surfaces, model.floor), layout.coarse);
  layout.nodes = model.winding.nodes.size();
  layout.firstNode = model.floor && layout.nodes > 0 && model.winding.nodes[0] <= 0 ? 1 : 0;
  layout.bodies = layout.nodes - layout.firstNode + model.conductors.size();
  return layout;
}

// The potential that body b's unit excitation puts on a point of the panel (its weight).
long double Weight(const Layout& layout, const CapacitanceModel& model, const Panel& panel,
                   std::size_t body) {
  const std::size_t freeNodes = layout.nodes - layout.firstNode;
  if (panel.surface != WindingSurface)
    return body >= freeNodes && body - freeNodes == static_cast<std::size_t>(panel.surface) ? 1 : 0;
  if (body >= freeNodes) return 0;
  const std::size_t node = body + layout.firstNode;
  const std::vector<long double>& z = model.winding.nodes;
  const long double t = (panel.mid.z - z[panel.node]) / (z[panel.node + 1] - z[panel.node]);
  if (panel.node == node) return 1 - t;
  if (panel.node + 1 == node) return t;
  return 0;
}

// The solve in progress, for its stop points: the progress function, the panels, and the stage
// of the work, its start and width in the solve's share (the assembly's kernels, the LU's
// products and the right-hand sides, as they take on a few cores).
CapacitanceProgress Progress = nullptr;
std::size_t SolvePanels = 0;
long double StageStart = 0, StageWidth = 0;

bool StageStopPoint(long double share) {
  return Progress == nullptr || Progress(SolvePanels, StageStart + StageWidth * share);
}

DenseStopPoint Stage(long double start, long double width) {
  StageStart = start;
  StageWidth = width;
  return StageStopPoint;
}

// False when the progress function stopped it.
bool SolveAtLevel(const CapacitanceModel& model, const Layout& layout, int level,
                  CapacitanceSolution& solution) {
  const std::vector<Panel> panels = Refined(layout.coarse, level);
  const std::size_t n = panels.size();
  SolvePanels = n;
  std::vector<double> a(n * n);
  if (!Assemble(panels, model.floor, a, Stage(0, 0.3L))) return false;
  std::vector<std::size_t> pivot;
  if (!FactorDense(a, n, pivot, Stage(0.3L, 0.6L))) return false;
  const std::size_t bodies = layout.bodies;
  solution.bodies = bodies;
  solution.firstNode = layout.firstNode;
  solution.matrix.assign(bodies * bodies, 0);
  std::vector<double> x(n * bodies);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t b = 0; b < bodies; ++b)
      x[i * bodies + b] = static_cast<double>(Weight(layout, model, panels[i], b));
  if (!SolveDense(a, n, pivot, x, bodies, Stage(0.9L, 0.1L))) return false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < bodies; ++c) {
      const long double charge = Epsilon0 * Weight(layout, model, panels[i], c) * panels[i].area;
      if (charge == 0) continue;
      for (std::size_t b = 0; b < bodies; ++b)
        solution.matrix[c * bodies + b] += charge * x[i * bodies + b];
    }
  solution.fieldPerVolt.assign(x.begin(), x.end());
  for (std::size_t i = 0; i < bodies; ++i)
    for (std::size_t j = 0; j < i; ++j) {
      long double& lower = solution.matrix[i * bodies + j];
      long double& upper = solution.matrix[j * bodies + i];
      lower = upper = (lower + upper) / 2;
    }
  for (const Panel& panel : panels)
    solution.panels.push_back({panel.surface, panel.mid.r, panel.mid.z, panel.area,
                               panel.piece->arc ? panel.piece->rho : 0});
  return true;
}


// ---- Checks ---------------------------------------------------------------------------------

bool Positive(long double x) { return std::isfinite(x) && x > 0; }

bool SegmentsCross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) {
    return (q.r - p.r) * (r.z - p.z) - (q.z - p.z) * (r.r - p.r);
  };
  const long double d1 = side(c, d, a), d2 = side(c, d, b);
  const long double d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
         ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

bool SurfacesMeet(const Surface& one, const Surface& two) {
  const std::vector<Point> p = Sampled(one), q = Sampled(two);
  for (std::size_t i = 1; i < p.size(); ++i)
    for (std::size_t j = 1; j < q.size(); ++j)
      if (SegmentsCross(p[i - 1], p[i], q[j - 1], q[j])) return true;
  return false;
}

bool ConductorFits(const Conductor& body, bool floor) {
  if (!Positive(body.radius) || !std::isfinite(body.low)) return false;
  switch (body.shape) {
    case SphereConductor: return !floor || body.low - body.radius > 0;
    case ToroidConductor:
      return Positive(body.tube) && (!floor || body.low - body.tube > 0);
    case BandConductor:
      return std::isfinite(body.high) && body.high > body.low && (!floor || body.low > 0);
  }
  return false;
}

}  // namespace

bool CheckCapacitanceModel(const CapacitanceModel& model) {
  const std::vector<long double>& nodes = model.winding.nodes;
  if (!nodes.empty()) {
    if (nodes.size() < 2 || !Positive(model.winding.radius)) return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (!std::isfinite(nodes[i]) || (i > 0 && !(nodes[i] > nodes[i - 1]))) return false;
    if (model.floor && nodes[0] < 0) return false;
  }
  if (nodes.empty() && model.conductors.empty()) return false;
  for (const Conductor& body : model.conductors)
    if (!ConductorFits(body, model.floor)) return false;
  const Layout layout = LayoutOf(model);
  for (std::size_t i = 0; i < layout.surfaces.size(); ++i)
    for (std::size_t j = i + 1; j < layout.surfaces.size(); ++j)
      if (SurfacesMeet(layout.surfaces[i], layout.surfaces[j])) return false;
  return true;
}

namespace {

// Richardson's limit of three solves, each with the panels of the one before halved. Each
// entry's changes fall by a steady ratio (some 3.6 for the winding's hats, whose charge has a
// log singularity at every node; far more on the smooth closed bodies), so the limit is the
// last value plus its last change over the ratio less one. An entry whose changes are lost in
// rounding or do not fall steadily keeps its last value.
std::vector<long double> Extrapolated(const std::vector<long double>& first,
                                      const std::vector<long double>& second,
                                      const std::vector<long double>& third) {
  std::vector<long double> limit = third;
  for (std::size_t i = 0; i < limit.size(); ++i) {
    const long double before = second[i] - first[i], last = third[i] - second[i];
    if (std::fabs(last) < 1e-12L * std::fabs(third[i])) continue;
    const long double ratio = before / last;
    if (ratio > 2 && ratio < 16) limit[i] += last / (ratio - 1);
  }
  return limit;
}

long double LargestChange(const std::vector<long double>& was, const std::vector<long double>& now,
                          std::size_t bodies) {
  long double change = 0;
  for (std::size_t i = 0; i < bodies; ++i)
    change = std::max(change, std::fabs(now[i * bodies + i] - was[i * bodies + i]) /
                                  std::fabs(now[i * bodies + i]));
  return change;
}

}  // namespace

// From the coarse panels, halved until the matrix's diagonal, extrapolated
// from the last three solves, moves by less than the tolerance.
CapacitanceSolution SolveCapacitance(const CapacitanceModel& model, CapacitanceProgress progress) {
  const Layout layout = LayoutOf(model);
  std::vector<std::vector<long double>> solved;  // the raw matrices, coarsest first
  std::vector<long double> estimate;
  CapacitanceSolution best;
  Progress = progress;
  for (int level = 0;; ++level) {
    const std::size_t count = layout.coarse.size() << level;
    if (count > MostCapacitancePanels || (progress && !progress(count, 0))) break;
    CapacitanceSolution next;
    if (!SolveAtLevel(model, layout, level, next)) break;
    solved.push_back(next.matrix);
    const std::size_t k = solved.size();
    if (k >= 3) next.matrix = Extrapolated(solved[k - 3], solved[k - 2], solved[k - 1]);
    if (k >= 2) {
      next.change = LargestChange(estimate, next.matrix, next.bodies);
      next.converged = next.change < CapacitanceTolerance;
    }
    estimate = next.matrix;
    best = std::move(next);
    if (best.converged) break;
  }
  return best;
}

long double CapacitanceEntry(const CapacitanceSolution& solution, std::size_t i, std::size_t j) {
  return solution.matrix[i * solution.bodies + j];
}

// The series past its bound of terms (a hole narrower than some 1e-11 of the diameter) leaves
// more doubt than the solver's 1e-4.
long double FreeToroidCapacitance(long double outerDiameter, long double tubeDiameter) {
  if (ToroidHasHole(outerDiameter, tubeDiameter)) {
    const ToroidSeries series = ExactToroidCapacitance(outerDiameter, tubeDiameter);
    if (series.error < 1e-5L * series.capacitance) return series.capacitance;
  }
  CapacitanceModel model;
  model.floor = false;
  model.conductors.push_back(
      {ToroidConductor, (outerDiameter - tubeDiameter) / 2, tubeDiameter / 2, 0, 0});
  return SolveCapacitance(model).matrix[0];
}

SurfaceField LargestField(const CapacitanceSolution& solution, int surface,
                          const std::vector<long double>& potentials) {
  SurfaceField largest{0, 0, 0, 0};
  for (std::size_t p = 0; p < solution.panels.size(); ++p) {
    const ChargePanel& panel = solution.panels[p];
    if (panel.surface != surface) continue;
    long double field = 0;
    for (std::size_t b = 0; b < solution.bodies; ++b)
      field += potentials[b] * solution.fieldPerVolt[p * solution.bodies + b];
    if (std::fabs(field) > largest.field)
      largest = {std::fabs(field), panel.r, panel.z, panel.curvature};
  }
  return largest;
}

long double RelativeAirDensity(const Air& air) {
  return air.pressure / 101325.0L * (293.15L / air.temperature);
}

// Peek: E = E0 delta (1 + K / sqrt(delta r)), r in cm, E in kV/cm; E0 = 30, K = 0.301 for a
// smooth cylinder, E0 = 27.2, K = 0.54 for a sphere.
long double PeekOnsetField(PeekSurface kind, long double radius, const Air& air) {
  const long double delta = RelativeAirDensity(air);
  const bool sphere = kind == PeekSphere;
  const long double e0 = sphere ? 27.2L : 30.0L;
  const long double k = sphere ? 0.54L : 0.301L;
  const long double centimetres = radius * 100;
  return e0 * delta * (1 + k / std::sqrt(delta * centimetres)) * 1e5L;  // kV/cm to V/m
}

long double BreakoutVoltage(PeekSurface kind, const SurfaceField& perVolt, const Air& air) {
  return PeekOnsetField(kind, perVolt.curvature, air) / perVolt.field;
}

}  // namespace circuit
