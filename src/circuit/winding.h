// The resonator as a distributed winding: its turns cut into sections whose inductance matrix
// comes from the filaments' mutual inductances and whose capacitance matrix, with the top load's,
// from the boundary-element solve over the floor; the natural modes of that line, bare and with
// its top load, its first mode's voltage and current along the winding, the lumped L and C that
// stand for it in the circuit, and the top voltage at which the top load breaks into corona.
// Lengths in metres (heights above the floor), frequencies in hertz.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/capacitance.h"
#include "circuit/coil.h"
#include "circuit/refusal.h"

namespace circuit {

// Doubling the sections changes the first frequency by less than this once they are enough.
constexpr long double SectionTolerance = 1e-4L;
// The sections the search solves first (compared with half as many), then doubles up to the
// most; never more than the turns.
constexpr int StartSections = 32;
constexpr int MostSections = 128;
// The turns the inductance matrix sums over, one filament each; above it the matrix would take
// more than about a second.
constexpr long double MostWindingTurns = 100000;

enum TopLoadShape : std::uint8_t { NoTopLoad = 0, SphereTopLoad = 1, ToroidTopLoad = 2 };

// A top load about the winding's axis: a sphere of diameter size, or a toroid of outer diameter
// size and tube diameter tube; its centre height above the winding's top.
struct TopLoad {
  TopLoadShape shape = NoTopLoad;
  long double size = 0, tube = 0;
  long double height = 0;
};

// The resonator standing base above the floor, its bottom grounded. Frequency is that of its
// turns' inductance and of the wire's AC resistance; 0 takes the loaded coil's own first
// frequency. Sections 0 chooses them by doubling; any other count is taken as it is.
struct Resonator {
  HelicalCoil coil;
  long double base = 0;
  TopLoad top;
  long double frequency = 0;
  int sections = 0;
  Air air;
};

// The top load's centre height above the floor and the conductor it is for the solver.
Conductor TopLoadConductor(const Resonator& resonator);

// False, with a reason, for a coil or top load that CheckHelicalCoil, CheckSphere or CheckToroid
// refuses, a winding of more than MostWindingTurns, sections outside 1 to the turns, or a top
// load that meets the winding or the floor.
bool CheckResonator(const Resonator& resonator, Refusal& refusal);

// The inductance matrix of sections, row by row: the filaments (one a turn, each carrying
// N / round(N) turns) from boundaries[i] to boundaries[i + 1] make section i; the turn's own
// inductance at the frequency.
std::vector<long double> SectionInductances(const HelicalCoil& coil,
                                            const std::vector<int>& boundaries,
                                            long double frequency);

// The natural modes of a line grounded at its foot: L the sections' inductances, C the node
// capacitances (node k the top of section k), both symmetric positive definite. The lowest
// three frequencies (fewer for fewer sections), rising; the first mode's node voltages.
struct LineModes {
  std::vector<long double> frequencies;  // Hz
  std::vector<long double> voltages;     // of the first mode, nodes 1..n, the top 1
};
LineModes LineNaturalModes(const std::vector<long double>& inductance,
                           const std::vector<long double>& capacitance, int n);

// The eigenvalues (falling) and eigenvectors (columns, row by row) of a small symmetric n x n
// matrix, by cyclic Jacobi rotations.
void SymmetricEigen(std::vector<long double> a, int n, std::vector<long double>& values,
                    std::vector<long double>& vectors);

struct ResonatorModes {
  int sections = 0;
  bool converged = false;       // the last doubling changed f1 by < SectionTolerance (or fixed)
  long double change = 0;       // that change, relative
  long double frequency = 0;    // of the turns' inductance and the AC resistance
  long double bare[3] = {};     // the first three frequencies, Hz (0 where fewer)
  long double loaded[3] = {};   // with the top load (the bare ones when there is none)
  // The first loaded mode along the winding, bottom to top: node heights, voltages over the top
  // voltage, and the current (A per V of top voltage) of the sections on either side, averaged.
  std::vector<long double> heights, voltage, current;
  long double l3Effective = 0;  // H: with c3Effective, the first frequency
  long double c3Effective = 0;  // F: the stored energy at a top voltage V is c3Effective V^2 / 2
  long double topOverFloor = 0;          // the top load alone over the floor, F
  long double breakoutVoltage = 0;       // V, 0 without a top load
  std::size_t panels = 0;                // of the finest loaded solve
  bool capacitancesConverged = false;    // every solve's panels halved to CapacitanceTolerance
};

// The modes of a resonator that CheckResonator accepted; progress as SolveCapacitance's. False
// when progress stopped a solve.
bool ResonatorNaturalModes(const Resonator& resonator, ResonatorModes& modes,
                           CapacitanceProgress progress = nullptr);

}  // namespace circuit
