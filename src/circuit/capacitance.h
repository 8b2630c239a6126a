// Capacitances of conductors in place: an axisymmetric boundary-element solve of surfaces of
// revolution about one axis (a winding's sheet, spheres, toroids, cylindrical bands) over an
// optional grounded floor, and the corona onset of a top load's surface by Peek's law.
// Lengths in metres (heights above the floor along the axis), capacitances in farads, fields in
// volts per metre, everything in long double.
//
// Each surface is cut into ring panels of uniform surface charge, graded toward edges, toward
// the points nearest another surface or the floor, and toward the axis. The potential of a
// ring by the complete elliptic integral K; the panel's own singularity integrated in closed
// form; the floor by images. The panels' charges are found by collocation at their midpoints
// (one dense LU with partial pivoting), every panel halved, and each entry extrapolated from the
// last three solves (Richardson), until no body's self-capacitance moves by more than
// CapacitanceTolerance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace circuit {

// ---- The model ------------------------------------------------------------------------------

enum ConductorShape : std::uint8_t {
  SphereConductor = 1,  // radius; centre at height low
  ToroidConductor = 2,  // radius of the tube's centre circle, tube radius; centre at height low.
                        // A tube radius of radius or more closes the hole: the surface is then
                        // the part of the tube's circle off the axis.
  BandConductor = 3,    // an open thin cylinder of radius from height low to height high
};

// A conductor at one potential.
struct Conductor {
  ConductorShape shape;
  long double radius;
  long double tube;  // toroid only
  long double low;
  long double high;  // band only
};

// A single-layer winding as a thin open cylindrical sheet of the coil's radius, its potential
// running linearly in height from each node to the next: nodes rising, the first the winding's
// bottom and the last its top. Each node above the floor is one body of the solve (the body's
// potential profile is the hat of that node); a node at height 0 stands on the floor and is
// held at 0 V. No nodes: no winding.
struct WindingSheet {
  long double radius = 0;
  std::vector<long double> nodes;
};

struct CapacitanceModel {
  WindingSheet winding;
  std::vector<Conductor> conductors;
  bool floor = true;  // a grounded plane at height 0; without it free space
};

// ---- The solution ---------------------------------------------------------------------------

constexpr long double CapacitanceTolerance = 1e-4L;  // relative, per halving of the panel size
// The most panels of a solve: 180 MB of matrix, and an LU of some 4e10 products, seconds on a
// few cores. A winding of 80 sections under a toroid needs some 4300.
constexpr std::size_t MostCapacitancePanels = 4800;

constexpr int WindingSurface = -1;

struct ChargePanel {
  int surface;             // the conductor's index, or WindingSurface
  long double r, z;        // the collocation point: the panel's midpoint on the surface
  long double area;        // of the ring panel, m^2
  long double curvature;   // radius of curvature of the generatrix there, m; 0 for a straight one
};

// The bodies are the winding's nodes above the floor, bottom to top, then the conductors in
// their order.
struct CapacitanceSolution {
  bool converged = false;   // the last halving changed every self-capacitance by < tolerance
  long double change = 0;   // the largest relative change of a self-capacitance at the last halving
  std::size_t bodies = 0;
  // The winding's first node that is a body: 1 when the winding stands on the floor.
  std::size_t firstNode = 0;
  // Maxwell's capacitance matrix, bodies x bodies row by row, extrapolated from the last three
// solves and made symmetric: charge of body i
  // with body j at 1 V and the others at 0 V. For a winding node the charge is the sheet's charge
  // weighted by that node's hat, so that the stored energy is V^T C V / 2 for any node voltages.
  std::vector<long double> matrix;
  std::vector<ChargePanel> panels;  // of the finest solve: the count to report
  // The surface field sigma/eps0 on each panel with each body at 1 V in turn, panels x bodies
  // row by row (panel p, body b at p * bodies + b). On a closed surface it is the field just
  // outside; on the thin winding sheet the sum of its two sides' fields.
  std::vector<long double> fieldPerVolt;
};

// True when every size is finite and above 0, the winding's nodes rise from height 0 or more,
// every conductor lies wholly above the floor (when there is one), and no two surfaces meet
// (a top load sitting on the winding's end is refused: keep a gap).
bool CheckCapacitanceModel(const CapacitanceModel& model);

// Called on the calling thread before each solve (share 0) and then at its stop points, every
// few rows of its assembly and of its triangular solves and every block of columns of its LU
// (share the part of that solve's work done, below 1), with the panel count of the solve; false
// stops the refinement there (the solution is then the last finished one, not converged).
using CapacitanceProgress = bool (*)(std::size_t panels, long double share);

// Refines from a coarse mesh until converged or until the next mesh would exceed
// MostCapacitancePanels. It takes a model that CheckCapacitanceModel accepts.
CapacitanceSolution SolveCapacitance(const CapacitanceModel& model,
                                     CapacitanceProgress progress = nullptr);

long double CapacitanceEntry(const CapacitanceSolution& solution, std::size_t i, std::size_t j);

// The capacitance of a toroid of outer diameter d1 and tube diameter d2 in free space: the
// series of toroid.h when it has a hole, else the solver's.
long double FreeToroidCapacitance(long double outerDiameter, long double tubeDiameter);

// The solve's direct method: LU with partial pivoting of the n x n row-major matrix in place,
// the row swaps in pivot, and the solution from it of columns right-hand sides side by side in
// x (n rows of columns). In double: the
// collocation matrix's condition (some 1e4 at the finest meshes) leaves the charges good to
// 1e-12, far inside the 1e-4 that the panels give, and double rows vectorise where extended
// ones take a load and a store of ten bytes for every product. The work is shared between the
// cores. A stop point, when given, is called on the calling thread between blocks of columns of
// the LU and every few rows of the triangular solves, with the share of the work done; false
// stops the work there and the function returns false, its result unfinished.
using DenseStopPoint = bool (*)(long double share);
bool FactorDense(std::vector<double>& a, std::size_t n, std::vector<std::size_t>& pivot,
                 DenseStopPoint stop = nullptr);
bool SolveDense(const std::vector<double>& lu, std::size_t n, const std::vector<std::size_t>& pivot,
                std::vector<double>& x, std::size_t columns, DenseStopPoint stop = nullptr);

// ---- Surface field and breakout -------------------------------------------------------------

// The largest |field| on one surface with the bodies at the given potentials (one per body, in
// the solution's order), where it is and the generatrix's radius of curvature there.
struct SurfaceField {
  long double field;      // V/m at those potentials (per volt of top voltage when it is 1 V)
  long double r, z;
  long double curvature;  // m
};
SurfaceField LargestField(const CapacitanceSolution& solution, int surface,
                          const std::vector<long double>& potentials);

struct Air {
  long double pressure = 101325.0L;    // Pa
  long double temperature = 293.15L;   // K
};

enum PeekSurface : std::uint8_t {
  PeekCylinder = 1,  // a smooth cylinder: a toroid's tube
  PeekSphere = 2,
};

// The air's density relative to 101.325 kPa and 20 degrees C.
long double RelativeAirDensity(const Air& air);
// Peek's corona onset field (peak), V/m, of a surface of radius of curvature radius (m).
long double PeekOnsetField(PeekSurface kind, long double radius, const Air& air);
// The top voltage at which the surface breaks into corona: Peek's field at the largest field's
// radius of curvature over the largest field per volt of top voltage.
long double BreakoutVoltage(PeekSurface kind, const SurfaceField& perVolt, const Air& air);

}  // namespace circuit
