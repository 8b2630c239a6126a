// The words of sweeps and tolerance runs, for the Sweep window and the command line alike: why
// a plan cannot run, and the CSV of the points and of the runs.
#pragma once

#include <string>

#include "circuit/sweep.h"

namespace app {

// The sentence of a plan's fault, naming the axis's parameter where it needs one (a span
// refused is the circuit's refusal, in its words).
std::string SweepFaultText(const circuit::SweepPlan& plan, circuit::SweepFault fault, int axis,
                           const circuit::Refusal& refusal);

// The CSV of a sweep: the swept parameters by name, each holding its value (not a factor),
// then efficiency, time_of_largest_vc3, largest_vc3, f1, f2, f3 (empty for a mode that does not
// oscillate), the ratings a builder sizes parts from (the RMS current empty without a break
// rate), the quench time (empty without a quench),
// the energy lost in each resistance and the arc by the end of the span and the balance's error
// there, and error: empty, or why the point was refused or that a result is beyond the range
// of a double (every other result column then empty).
// Numbers in 17 significant digits, SI units; no line end.
std::string SweepCsvHeader(const circuit::SweepPlan& plan);
std::string SweepCsvRow(const circuit::SweepPlan& plan, const circuit::SweepPoint& point);

// The CSV of a tolerance run's point k: run, the ten parts' values, efficiency, largest_vc3,
// error; run is "nominal", "low-NAME" or "high-NAME" for the nominal circuit and the swings,
// which come first, and then the run's number, from 0.
std::string ToleranceCsvHeader();
std::string ToleranceCsvRow(std::size_t k, const circuit::SweepPoint& point);

}  // namespace app
