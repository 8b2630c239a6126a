// Coil geometry: current sheets with Nagaoka's coefficient, filament sums by Maxwell's formula,
// Medhurst's self-capacitance and the sphere's capacitance.
#include "circuit/coil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "circuit/design.h"
#include "circuit/elliptic.h"
#include "circuit/units.h"

namespace circuit {

namespace {

struct Filament {
  long double r, z, weight;
};

std::vector<Filament> PrimaryFilaments(const Primary& primary) {
  const int n = static_cast<int>(std::lround(primary.turns));
  std::vector<Filament> turns(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const long double step = primary.spacing * static_cast<long double>(i);
    const long double r = primary.innerDiameter / 2.0L;
    turns[static_cast<std::size_t>(i)] =
        primary.shape == FlatSpiral ? Filament{r + step, 0.0L, 1.0L} : Filament{r, step, 1.0L};
  }
  return turns;
}

// The secondary as round(N) filaments evenly over its winding, each carrying N / round(N) turns
// (one a turn for a whole number of turns).
struct SheetFilaments {
  long double radius, spacing, weight;
  int count;
  long double Z(int j) const { return (static_cast<long double>(j) + 0.5L) * spacing; }
};

SheetFilaments SecondaryFilaments(const HelicalCoil& coil) {
  const int count = std::max(1, static_cast<int>(std::lround(coil.turns)));
  const long double n = static_cast<long double>(count);
  return {CoilDiameter(coil) / 2.0L, WindingLength(coil) / n, coil.turns / n, count};
}

// Medhurst's factor H (pF per cm of diameter) against length / diameter, Wireless Engineer
// 1947, for coils on solid polystyrene rods.
struct MedhurstPoint {
  long double ratio, factor;
};
constexpr MedhurstPoint MedhurstTable[] = {
    {0.10L, 0.96L}, {0.15L, 0.79L}, {0.20L, 0.70L}, {0.25L, 0.64L}, {0.30L, 0.60L},
    {0.35L, 0.57L}, {0.40L, 0.54L}, {0.45L, 0.52L}, {0.50L, 0.50L}, {0.60L, 0.48L},
    {0.70L, 0.47L}, {0.80L, 0.46L}, {0.90L, 0.46L}, {1.0L, 0.46L},  {1.5L, 0.47L},
    {2.0L, 0.50L},  {2.5L, 0.56L},  {3.0L, 0.61L},  {3.5L, 0.67L},  {4.0L, 0.72L},
    {4.5L, 0.77L},  {5.0L, 0.81L},  {6.0L, 0.92L},  {7.0L, 1.01L},  {8.0L, 1.12L},
    {9.0L, 1.22L},  {10.0L, 1.32L}, {15.0L, 1.86L}, {20.0L, 2.36L}, {25.0L, 2.9L},
    {30.0L, 3.4L},  {40.0L, 4.6L},  {50.0L, 5.8L},
};

bool Finite(std::initializer_list<long double> values) {
  return std::all_of(values.begin(), values.end(), [](long double v) { return std::isfinite(v); });
}

// False, with the refusal, when a diameter is below SmallestLength or any length is above
// LargestLength.
bool InScale(std::initializer_list<long double> diameters,
             std::initializer_list<long double> others, Refusal& refusal) {
  const auto large = [](long double v) { return std::fabs(v) > LargestLength; };
  if (std::any_of(diameters.begin(), diameters.end(),
                  [&](long double v) { return v < SmallestLength || large(v); }) ||
      std::any_of(others.begin(), others.end(), large)) {
    refusal = Refuse(CoilRefused, LengthsOutOfScale);
    return false;
  }
  return true;
}

// Rosa's B of a whole number of turns: (2/N) sum of (N - k) ln(d_k / g_k) over the turn pairs k
// apart, d_k their distance and g_k the geometric mean distance of two sheet strips, in pitches.
long double RosaBWhole(int n) {
  long double sum = 0.0L;
  for (int k = 1; k < n; ++k) {
    const long double x = static_cast<long double>(k);
    const long double below = k > 1 ? (x - 1) * (x - 1) * std::log(x - 1) : 0.0L;
    const long double lnG =
        ((x + 1) * (x + 1) * std::log(x + 1) + below - 2 * x * x * std::log(x)) / 2.0L - 1.5L;
    sum += static_cast<long double>(n - k) * (std::log(x) - lnG);
  }
  return 2.0L * sum / static_cast<long double>(n);
}

// The part of Rosa's inductance that the coil's geometry fixes, for a real number of turns.
long double HelicalAt(long double diameter, long double wireDiameter, long double turns,
                      long double pitch) {
  const long double length = turns * pitch;
  const long double a = diameter / 2.0L;
  const long double A = 1.25L - std::log(2.0L * pitch / wireDiameter);
  return SheetInductance(diameter, length, turns) - Mu0 * a * turns * (A + RosaB(turns));
}

}  // namespace

// M = mu0 sqrt(ab) [(2/k - k) K - (2/k) E], k^2 = 4ab / ((a+b)^2 + d^2). The bracket is
// K (sum of 2^n c_n^2) / k, all terms positive, so distant loops keep their digits too.
long double FilamentMutual(long double a, long double b, long double d) {
  const long double s = (a + b) * (a + b) + d * d;
  const long double kSquared = 4.0L * a * b / s;
  const long double kComplement = std::sqrt(((a - b) * (a - b) + d * d) / s);
  const AgmSeries agm = ArithmeticGeometricMean(kSquared, kComplement);
  return Mu0 * Pi * std::sqrt(s) * agm.sum / (4.0L * agm.mean);
}

long double TurnSelfInductance(long double r, long double rho) {
  return Mu0 * r * (std::log(8.0L * r / rho) - 1.75L);
}

// K_N = 4 / (3 pi k') [ (k'^2/k^2)(K - E) + E - k ], with k^2 = D^2 / (D^2 + l^2) and
// k' = l / sqrt(D^2 + l^2).
// Towards a flat sheet E - k cancels: the rounding grows as (D/l)^2 units of the last place,
// some 1e-15 relative at l/D = 0.01, 1e-13 at 0.001.
long double NagaokaCoefficient(long double diameter, long double length) {
  const long double hypot = std::sqrt(diameter * diameter + length * length);
  const long double k = diameter / hypot;
  const long double kc = length / hypot;
  const CompleteElliptic e = EllipticIntegrals(k * k, kc);
  const long double ratio = length / diameter;  // k' / k
  return 4.0L / (3.0L * Pi * kc) * (ratio * ratio * e.KMinusE + e.E - k);
}

long double SheetInductance(long double diameter, long double length, long double turns) {
  const long double area = Pi * diameter * diameter / 4.0L;
  return Mu0 * turns * turns * area / length * NagaokaCoefficient(diameter, length);
}

// For N of 8 and more the asymptotic series of the whole-turn sum, which it meets to 1e-13;
// below, the whole-turn sums at the neighbouring whole numbers, joined linearly.
long double RosaB(long double turns) {
  if (turns <= 1.0L) return 0.0L;
  if (turns < 8.0L) {
    const int low = static_cast<int>(std::floor(turns));
    const long double t = turns - static_cast<long double>(low);
    return (1 - t) * RosaBWhole(low) + (t > 0 ? t * RosaBWhole(low + 1) : 0.0L);
  }
  constexpr long double LimitB = 0.337877066409345483560659472811235L;  // ln(2 pi) - 3/2
  constexpr long double FirstOrder = 0.330842287400901858427839320485561L;
  const long double n = turns;
  const long double n2 = n * n;
  const long double series =
      (-1.0L / 120 + (1.0L / 504 + (-1.0L / 720 + (1.0L / 528 - 691.0L / 163800 / n2) / n2) / n2) /
                         n2) /
      (n2 * n);
  return LimitB - std::log(n) / (6 * n) - FirstOrder / n + series;
}

long double WindingLength(const HelicalCoil& coil) {
  return coil.length > 0 ? coil.length : coil.turns * coil.wireDiameter;
}

long double CoilDiameter(const HelicalCoil& coil) { return coil.formDiameter + coil.wireDiameter; }

bool CheckHelicalCoil(const HelicalCoil& coil, Refusal& refusal) {
  if (!Finite({coil.formDiameter, coil.wireDiameter, coil.turns, coil.length}) ||
      coil.formDiameter <= 0 || coil.wireDiameter <= 0) {
    refusal = Refuse(CoilRefused, CoilWithoutDiameters);
    return false;
  }
  if (!InScale({coil.formDiameter, coil.wireDiameter}, {coil.length}, refusal)) return false;
  if (coil.turns < 1) {
    refusal = Refuse(CoilRefused, CoilWithoutTurns);
    return false;
  }
  if (coil.turns > MostTurns) {
    refusal = Refuse(CoilRefused, CoilTooManyTurns);
    return false;
  }
  if (coil.length < 0 || (coil.length > 0 && coil.length < coil.turns * coil.wireDiameter)) {
    refusal = Refuse(CoilRefused, TurnsDoNotFit, coil.turns * coil.wireDiameter);
    return false;
  }
  const long double ratio = WindingLength(coil) / CoilDiameter(coil);
  if (!(ratio >= ShortestSheet)) {
    refusal = Refuse(CoilRefused, WindingTooShort, ratio);
    return false;
  }
  return true;
}

long double HelicalInductance(const HelicalCoil& coil) {
  return HelicalAt(CoilDiameter(coil), coil.wireDiameter, coil.turns,
                   WindingLength(coil) / coil.turns);
}

bool TurnsForInductance(const HelicalCoil& coil, long double wanted, long double& turns,
                        Refusal& refusal) {
  // One turn spread over the coil's diameter: the form and the wire alone.
  const HelicalCoil one{coil.formDiameter, coil.wireDiameter, 1,
                        coil.formDiameter + coil.wireDiameter};
  if (!CheckHelicalCoil(one, refusal)) return false;
  if (!std::isfinite(wanted) || wanted <= 0 || !std::isfinite(coil.length) || coil.length < 0) {
    refusal = Refuse(CoilRefused, WantedInductanceNotPositive);
    return false;
  }
  const long double diameter = CoilDiameter(coil);
  const long double d = coil.wireDiameter;
  const bool close = coil.length == 0;
  auto inductance = [&](long double n) {
    return HelicalAt(diameter, d, n, close ? d : coil.length / n);
  };
  if (!close && coil.length < d) {
    refusal = Refuse(CoilRefused, NoTurnFits);
    return false;
  }
  // Close wound, fine wire needs some turns before the winding is long enough for the sheet
  // formula; spread over a length, the length alone decides.
  const HelicalCoil least{coil.formDiameter, d,
                          close ? std::max(1.0L, ShortestSheet * diameter / d * (1 + 1e-15L)) : 1,
                          coil.length};
  if (!CheckHelicalCoil(least, refusal)) return false;
  long double low = least.turns;
  if (inductance(low) > wanted) {
    refusal = low == 1 ? Refuse(CoilRefused, OneTurnTooMuch)
                       : Refuse(CoilRefused, FewestTurnsTooMuch, low);
    return false;
  }
  long double high = close ? 2.0L * low : coil.length / d;
  if (close) {
    while (inductance(high) < wanted) {
      low = high;
      high *= 2;
      if (high > MostWantedTurns) {
        refusal = Refuse(CoilRefused, WantedTurnsTooMany);
        return false;
      }
    }
  } else if (inductance(high) < wanted) {
    refusal = Refuse(CoilRefused, WantedTurnsDoNotFit, high);
    return false;
  }
  // The inductance rises with the turns: halve the bracket down to the last bits.
  for (int i = 0; i < 200 && high - low > 4 * std::numeric_limits<long double>::epsilon() * high;
       ++i) {
    const long double mid = (low + high) / 2;
    (inductance(mid) < wanted ? low : high) = mid;
  }
  turns = (low + high) / 2;
  return true;
}

// Medhurst's own values at his tabulated ratios (to their two or three digits); between them,
// linear in the logarithm of the ratio below 1 and in the ratio itself from 1 up, which keeps the
// interpolation within 1 % of a smooth curve of the table's shape. His coils stood on polystyrene
// away from other conductors: a form of another material, or a ground plane or primary nearby,
// changes a real coil's self-capacitance by more than that.
bool MedhurstCapacitance(const HelicalCoil& coil, long double& capacitance, Refusal& refusal) {
  if (!CheckHelicalCoil(coil, refusal)) return false;
  const long double diameter = CoilDiameter(coil);
  const long double ratio = WindingLength(coil) / diameter;
  const MedhurstPoint* first = std::begin(MedhurstTable);
  const MedhurstPoint* last = std::end(MedhurstTable) - 1;
  // Lengths converted from millimetres put a table end a few units of the last place off.
  constexpr long double Rounding = 1e-12L;
  if (ratio < first->ratio * (1 - Rounding) || ratio > last->ratio * (1 + Rounding)) {
    refusal = Refuse(CoilRefused, OutsideMedhurst, ratio);
    return false;
  }
  const long double x = std::clamp(ratio, first->ratio, last->ratio);
  const MedhurstPoint* upper = std::lower_bound(
      first, last, x, [](const MedhurstPoint& p, long double r) { return p.ratio < r; });
  long double factor = upper->factor;
  if (upper != first && upper->ratio != x) {
    const MedhurstPoint* lower = upper - 1;
    const long double t =
        lower->ratio < 1 ? std::log(x / lower->ratio) / std::log(upper->ratio / lower->ratio)
                         : (x - lower->ratio) / (upper->ratio - lower->ratio);
    factor = lower->factor + t * (upper->factor - lower->factor);
  }
  capacitance = factor * (diameter * 100.0L) * Picofarad;
  return true;
}

bool CheckPrimary(const Primary& primary, Refusal& refusal) {
  if (!Finite({primary.innerDiameter, primary.wireDiameter, primary.turns, primary.spacing,
               primary.height}) ||
      primary.innerDiameter <= 0 || primary.wireDiameter <= 0) {
    refusal = Refuse(CoilRefused, PrimaryWithoutDiameters);
    return false;
  }
  if (!InScale({primary.innerDiameter, primary.wireDiameter}, {primary.spacing, primary.height},
               refusal)) {
    return false;
  }
  if (primary.turns < 1 || primary.turns > MostPrimaryTurns ||
      primary.turns != std::floor(primary.turns)) {
    refusal = Refuse(CoilRefused, PrimaryTurnsNotWhole);
    return false;
  }
  if (primary.turns > 1 && primary.spacing < primary.wireDiameter) {
    refusal = Refuse(CoilRefused, PrimaryTurnsOverlap);
    return false;
  }
  if (primary.wireDiameter >= primary.innerDiameter) {
    refusal = Refuse(CoilRefused, PrimaryWireTooThick);
    return false;
  }
  return true;
}

long double PrimaryInductance(const Primary& primary) {
  const std::vector<Filament> turns = PrimaryFilaments(primary);
  const long double rho = primary.wireDiameter / 2.0L;
  long double self = 0.0L;
  long double mutual = 0.0L;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    self += TurnSelfInductance(turns[i].r, rho);
    for (std::size_t j = i + 1; j < turns.size(); ++j) {
      mutual += FilamentMutual(turns[i].r, turns[j].r, turns[j].z - turns[i].z);
    }
  }
  return self + 2.0L * mutual;
}

long double PrimaryRise(const Primary& primary) {
  return primary.shape == HelicalPrimary ? (primary.turns - 1) * primary.spacing : 0.0L;
}

bool CheckCoupling(const Primary& primary, const HelicalCoil& secondary, Refusal& refusal) {
  if (!CheckPrimary(primary, refusal) || !CheckHelicalCoil(secondary, refusal)) return false;
  // A pair costs about 0.1 us and the height search takes some twenty sums' worth.
  if (primary.turns * std::round(secondary.turns) > MostCouplingPairs) {
    refusal = Refuse(CoilRefused, CouplingTooManyPairs);
    return false;
  }
  const long double rho = primary.wireDiameter / 2.0L;
  const long double inner = primary.innerDiameter / 2.0L - rho;
  const long double outer = primary.shape == FlatSpiral
                                ? primary.innerDiameter / 2.0L + rho +
                                      (primary.turns - 1) * primary.spacing
                                : primary.innerDiameter / 2.0L + rho;
  const long double a = CoilDiameter(secondary) / 2.0L;
  const long double ws = secondary.wireDiameter / 2.0L;
  if (inner <= a + ws && outer >= a - ws) {
    refusal = Refuse(CoilRefused, PrimaryReachesSecondary);
    return false;
  }
  return true;
}

long double MutualInductance(const Primary& primary, const HelicalCoil& secondary) {
  const std::vector<Filament> turns = PrimaryFilaments(primary);
  const SheetFilaments sheet = SecondaryFilaments(secondary);
  long double sum = 0.0L;
  for (const Filament& p : turns) {
    const long double z = primary.height + p.z;
    for (int j = 0; j < sheet.count; ++j) sum += FilamentMutual(p.r, sheet.radius, z - sheet.Z(j));
  }
  return sheet.weight * sum;
}

long double CouplingCoefficient(const Primary& primary, const HelicalCoil& secondary) {
  return MutualInductance(primary, secondary) /
         std::sqrt(PrimaryInductance(primary) * HelicalInductance(secondary));
}

namespace {

// The lattice of heights the search first scans, one secondary pitch apart, from well below the
// secondary up to the centred position. Its counts are long double: a tall primary over a fine
// secondary has more heights than an int holds.
struct SearchLattice {
  long double lowest, span, step, steps, filaments;
};

SearchLattice LatticeOf(const Primary& primary, const HelicalCoil& secondary) {
  const SheetFilaments sheet = SecondaryFilaments(secondary);
  const long double rise = PrimaryRise(primary);
  const long double length = WindingLength(secondary);
  const long double centred = (length - rise) / 2.0L;
  return {centred - (length + rise), length + rise, sheet.spacing,
          std::ceil((length + rise) / sheet.spacing), static_cast<long double>(sheet.count)};
}

// The full sums beside the scan, which MostSearchPairs counts with it (a filament pair takes
// some 0.1 us, so that the whole stays within about a second and the lattice's rows within some
// 32 MB): the reach below the range, the lowest crossing's refinement and the largest value.
constexpr int ReachSums = 20;
constexpr int RefineSums = 40;
constexpr long double SearchSums = ReachSums + RefineSums + 2;

// k12 against height, evaluated by the full filament sum at any height.
struct CouplingCurve {
  Primary primary;
  const HelicalCoil& secondary;
  long double scale;  // 1 / sqrt(L1 L2)
  long double At(long double height) {
    primary.height = height;
    return MutualInductance(primary, secondary) * scale;
  }
};

// The crossing of k12 = wanted inside [low, high], where k12 - wanted changes sign, by the
// Illinois form of regula falsi.
long double RefineCrossing(CouplingCurve& curve, long double wanted, long double low,
                           long double fLow, long double high, long double fHigh) {
  int side = 0;
  for (int i = 0; i < RefineSums; ++i) {
    if (fLow == 0) return low;
    if (fHigh == 0) return high;
    const long double x = (low * fHigh - high * fLow) / (fHigh - fLow);
    if (!(x > low && x < high) || high - low <= 1e-12L) break;
    const long double f = curve.At(x) - wanted;
    if ((f < 0) == (fLow < 0)) {
      low = x;
      fLow = f;
      if (side == -1) fHigh /= 2;
      side = -1;
    } else {
      high = x;
      fHigh = f;
      if (side == 1) fLow /= 2;
      side = 1;
    }
    if (std::fabs(f) <= 1e-16L * wanted) return x;
  }
  return std::fabs(fLow) < std::fabs(fHigh) ? low : high;
}

}  // namespace

bool CheckHeightSearch(const Primary& primary, const HelicalCoil& secondary,
                       Refusal& refusal) {
  if (!CheckCoupling(primary, secondary, refusal)) return false;
  const SearchLattice lattice = LatticeOf(primary, secondary);
  const long double heights = lattice.steps + lattice.filaments + 1;
  const long double pairs = primary.turns * (heights + lattice.filaments * SearchSums);
  if (!(heights <= MostSearchHeights)) {
    refusal = Refuse(CoilRefused, SearchTooManyHeights, std::round(heights));
    return false;
  }
  if (!(pairs <= MostSearchPairs)) {
    refusal = Refuse(CoilRefused, SearchTooManyPairs, std::round(pairs));
    return false;
  }
  return true;
}

// k12 is first found at every secondary pitch over the range: with the heights on the lattice of
// the secondary's filaments, each primary turn meets the same axial distances again and again,
// so one row of mutual inductances per primary turn and its running sums give every height.
// The lowest crossing and the largest value are then refined with the full sum.
HeightSearch FindHeightForCoupling(const Primary& primary, const HelicalCoil& secondary,
                                   long double wanted) {
  CouplingCurve curve{primary, secondary,
                      1.0L / std::sqrt(PrimaryInductance(primary) * HelicalInductance(secondary))};
  const SheetFilaments sheet = SecondaryFilaments(secondary);
  const SearchLattice lattice = LatticeOf(primary, secondary);
  const long double lowest = lattice.lowest;
  const long double step = lattice.step;
  const int steps = static_cast<int>(lattice.steps);
  const int n = sheet.count;

  std::vector<long double> k12(static_cast<std::size_t>(steps + 1), 0.0L);
  std::vector<long double> running(static_cast<std::size_t>(steps + n + 1));
  for (const Filament& p : PrimaryFilaments(primary)) {
    // running[q + n] - running[q] is the sum over the n filaments for lattice height q.
    running[0] = 0.0L;
    for (int q = -(n - 1); q <= steps; ++q) {
      const long double d = lowest + p.z - step / 2.0L + static_cast<long double>(q) * step;
      running[static_cast<std::size_t>(q + n)] =
          running[static_cast<std::size_t>(q + n - 1)] + FilamentMutual(p.r, sheet.radius, d);
    }
    for (int k = 0; k <= steps; ++k) {
      k12[static_cast<std::size_t>(k)] +=
          running[static_cast<std::size_t>(k + n)] - running[static_cast<std::size_t>(k)];
    }
  }
  for (long double& k : k12) k *= sheet.weight * curve.scale;
  auto heightAt = [&](int k) { return lowest + static_cast<long double>(k) * step; };

  HeightSearch result{{}, 0.0L, 0.0L};
  if (k12[0] >= wanted) {
    // Below the range k12 only falls towards 0, far down as the cube of the distance: a small
    // wanted value lies further down, about where that law puts it.
    long double high = heightAt(0);
    long double fHigh = k12[0] - wanted;
    long double reach = lattice.span;
    for (int i = 0; i < ReachSums; ++i) {
      const long double low = heightAt(0) - reach;
      const long double fLow = curve.At(low) - wanted;
      if (fLow <= 0) {
        result.heights.push_back(RefineCrossing(curve, wanted, low, fLow, high, fHigh));
        break;
      }
      high = low;
      fHigh = fLow;
      reach *= std::max(2.0L, std::cbrt((fLow + wanted) / wanted));
    }
  } else {
    for (int k = 0; k < steps; ++k) {
      const long double f0 = k12[static_cast<std::size_t>(k)] - wanted;
      const long double f1 = k12[static_cast<std::size_t>(k + 1)] - wanted;
      if (f0 < 0 && f1 >= 0) {
        result.heights.push_back(
            RefineCrossing(curve, wanted, heightAt(k), f0, heightAt(k + 1), f1));
        break;
      }
    }
  }

  // The largest value: the vertex of the parabola through the lattice's best point and its
  // neighbours, evaluated by the full sum.
  const auto top = std::max_element(k12.begin(), k12.end());
  const int k = static_cast<int>(top - k12.begin());
  long double height = heightAt(k);
  if (k > 0 && k < steps) {
    const long double y0 = k12[static_cast<std::size_t>(k - 1)];
    const long double y1 = *top;
    const long double y2 = k12[static_cast<std::size_t>(k + 1)];
    const long double bend = y0 - 2 * y1 + y2;
    if (bend < 0) height += step * (y0 - y2) / (2 * bend);
  }
  result.bestHeight = height;
  result.best = std::max(curve.At(height), *top);
  if (result.best == *top) result.bestHeight = heightAt(k);
  return result;
}

bool CheckSphere(long double diameter, Refusal& refusal) {
  if (diameter > 0) return true;
  refusal = Refuse(CoilRefused, SphereWithoutDiameter);
  return false;
}

bool CheckToroid(long double outerDiameter, long double tubeDiameter, Refusal& refusal) {
  if (tubeDiameter > 0 && tubeDiameter < outerDiameter) return true;
  refusal = Refuse(CoilRefused, ToroidTubeOutOfRange);
  return false;
}

long double SphereCapacitance(long double diameter) {
  return 4.0L * Pi * Epsilon0 * diameter / 2.0L;
}

}  // namespace circuit
