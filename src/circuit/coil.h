// Coil geometry: the inductances, self-capacitance, top-load capacitance and coupling that the
// wound parts of a magnifier have, from their dimensions. Lengths in metres, results in henries
// and farads; everything in long double.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/elliptic.h"
#include "circuit/refusal.h"
#include "circuit/units.h"

namespace circuit {


// Lengths, in metres, and turns whose squares, products and ratios stay inside the range of
// long double, so that every formula here gives a finite number.
constexpr long double SmallestLength = 1e-93L;  // 1e-90 mm, of a diameter
constexpr long double LargestLength = 1e87L;    // 1e90 mm, of any length
constexpr long double MostTurns = 1e90L;
// The bounds of the searches and sums, which keep each within about a second.
constexpr long double MostWantedTurns = 1e8L;     // the turns search for a wanted inductance
constexpr long double MostPrimaryTurns = 1000;
constexpr long double MostCouplingPairs = 4e6L;   // pairs of turns of one coupling sum
constexpr long double MostSearchHeights = 1e6L;   // heights of the height search
constexpr long double MostSearchPairs = 8e6L;     // pairs of turns of the height search
// Medhurst's measurements span length/diameter from this to that.
constexpr long double MedhurstShortest = 0.1L;
constexpr long double MedhurstLongest = 50;

// ---- Filaments ---------------------------------------------------------

// Mutual inductance of two coaxial circular filaments of radii a and b whose planes are d apart
// (Maxwell's formula). Filaments that coincide have none: the caller keeps them apart.
long double FilamentMutual(long double a, long double b, long double d);

// Self-inductance of one circular turn of radius r (to the wire's centre) of round wire of radius
// rho, the current spread evenly over the wire's section; rho much smaller than r.
long double TurnSelfInductance(long double r, long double rho);

// ---- Single-layer helical coil ---------------------------------------------------------------

// Nagaoka's coefficient of a current sheet of diameter D and length l: the ratio of its
// inductance to that of the same sheet with no end effects.
long double NagaokaCoefficient(long double diameter, long double length);

// Inductance of a cylindrical current sheet of N turns.
long double SheetInductance(long double diameter, long double length, long double turns);

// Rosa's correction B for the mutual inductances of N round turns against N sheet strips.
long double RosaB(long double turns);

// A single-layer helical coil. The winding length 0 means close wound: turns times the wire's
// diameter. The coil's diameter is taken to the wire's centre: form diameter plus wire diameter.
struct HelicalCoil {
  long double formDiameter;
  long double wireDiameter;
  long double turns;
  long double length;
};

// The shortest winding, as length over the coil's diameter, that the current-sheet formula
// takes: towards a flat sheet its closed form loses digits as (diameter / length)^2 units of
// the last place, some 5e-12 relative here.
constexpr long double ShortestSheet = 1e-4L;

long double WindingLength(const HelicalCoil& coil);
long double CoilDiameter(const HelicalCoil& coil);
// False, with a reason, for a coil that cannot be wound (turns that overlap, no form, ...) or
// that is shorter than ShortestSheet.
bool CheckHelicalCoil(const HelicalCoil& coil, Refusal& refusal);
// The current sheet with Rosa's round-wire corrections A (wire diameter against pitch) and B.
long double HelicalInductance(const HelicalCoil& coil);
// The turns that give the wanted inductance on the coil's form with its wire: close wound when
// the coil's length is 0, else spread over that length. The coil's turns are not read.
bool TurnsForInductance(const HelicalCoil& coil, long double wanted, long double& turns,
                        Refusal& refusal);

// Self-capacitance of a single-layer coil by Medhurst's measurements: his factor H of the
// length-to-diameter ratio times the diameter, from his table. False outside his measured range
// of length/diameter 0.1 to 50.
bool MedhurstCapacitance(const HelicalCoil& coil, long double& capacitance, Refusal& refusal);

// ---- Primary ------------------------------------------------------------------------------------

enum PrimaryShape : std::uint8_t { FlatSpiral = 1, HelicalPrimary = 2 };

// A primary of a few whole turns, each modelled as a circular filament. The turns are spacing
// apart, centre to centre: outwards for a flat spiral, upwards for a helix. Height is that of
// the lowest turn above the bottom of the secondary's winding.
struct Primary {
  PrimaryShape shape;
  long double innerDiameter;  // of the innermost (or only) turn, to the wire's centre
  long double wireDiameter;
  long double turns;
  long double spacing;
  long double height;
};

bool CheckPrimary(const Primary& primary, Refusal& refusal);
long double PrimaryInductance(const Primary& primary);
// The primary's extent along the axis: 0 for a flat spiral.
long double PrimaryRise(const Primary& primary);

// ---- Coupling -----------------------------------------------------------------------------------

// False when the two windings would cross each other's radius at some height.
bool CheckCoupling(const Primary& primary, const HelicalCoil& secondary, Refusal& refusal);
// Mutual inductance and k12 of the primary at its height and the secondary, coaxial, by the sum
// over all pairs of filaments (one per secondary turn). These and the search below take a pair
// that CheckCoupling accepted.
long double MutualInductance(const Primary& primary, const HelicalCoil& secondary);
long double CouplingCoefficient(const Primary& primary, const HelicalCoil& secondary);

// False when the height search below would take more than about a second or more memory than
// its bound: a primary far taller than the secondary's pitch, or too many pairs of turns.
bool CheckHeightSearch(const Primary& primary, const HelicalCoil& secondary, Refusal& refusal);

// The lowest height of the primary that gives a wanted k12, searched from the position centred
// on the secondary down to well below the secondary's bottom (k12 is symmetric about the
// centred position); a k12 that rises and falls as a helix's turns pass the secondary is met
// again higher up. When no height gives it, heights is empty; best is the largest k12 in that
// range and bestHeight where it is. It takes a pair that CheckHeightSearch accepted.
struct HeightSearch {
  std::vector<long double> heights;  // the lowest, or none
  long double best;
  long double bestHeight;
};
HeightSearch FindHeightForCoupling(const Primary& primary, const HelicalCoil& secondary,
                                   long double wanted);

// ---- Top load ----------------------------------------------------------------------------------

// False, with a reason, for a sphere without a diameter above 0, and for a toroid whose tube
// diameter is not above 0 and below its outer diameter.
bool CheckSphere(long double diameter, Refusal& refusal);
bool CheckToroid(long double outerDiameter, long double tubeDiameter, Refusal& refusal);

// An isolated sphere: 4 pi epsilon0 r. An isolated toroid's is FreeToroidCapacitance
// (capacitance.h), by its toroidal harmonics.
long double SphereCapacitance(long double diameter);

}  // namespace circuit
