// The "Sweep" window: how the transfer of the circuit in the parameter window changes with one
// or two of its values, drawn as curves or as a map, and what a set of parts within their
// tolerance does to it, drawn as a histogram; "Save sweep" writes the points as CSV.
#pragma once

#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* SweepWindow;     // "Sweep"
extern Control* SweepNameField;  // the parameter swept: R1 ... k12, Vp, Va, Cs, Rs
extern Control* SweepFromField;
extern Control* SweepToField;
extern Control* SweepPointsField;
extern Control* SweepName2Field;  // a second parameter, for a grid; empty: none
extern Control* SweepFrom2Field;
extern Control* SweepTo2Field;
extern Control* SweepPoints2Field;
extern Control* SweepValuesChoice;  // one-of: absolute, factors
extern Control* SweepStepsChoice;   // one-of: even, log
extern Control* SpreadChoice;       // one-of: uniform, normal
extern Control* ToleranceField;     // "Tolerance %"
extern Control* RunsField;
extern Control* SweepButton;
extern Control* ToleranceButton;
extern Control* SaveSweepButton;
extern Control* SweepCanvas;

// The threads that compute the points: 0 (the start value) for one per core. The tests and
// the benchmarks set it.
extern unsigned SweepWorkers;

// Makes the records; the window starts with nothing swept.
void BuildSweepWindow(Control& optionsMenu);

// "Sweep" in "Options": opens the window on top, or raises it.
void OpenSweepWindow();

}  // namespace app
