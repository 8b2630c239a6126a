// The "Coil" window: the geometry of the primary, the secondary, the resonator and the top
// load, one part shown at a time. "Compute" reports what the shown part gives, "Use" writes it
// into the parameters.
#pragma once

#include <cstdint>

#include "toolkit/control.h"

namespace app {

using toolkit::Control;

// The window keeps the geometry of all four parts; the Fields show the chosen one's.
extern Control* CoilWindow;  // "Coil"
extern Control* CoilPartChoice;
extern Control* CoilSizeField;
extern Control* CoilWireField;
extern Control* CoilTurnsField;
extern Control* CoilLengthField;
extern Control* CoilHeightField;
extern Control* CoilPrimaryShapeChoice;
extern Control* CoilTopLoadShapeChoice;
extern Control* CoilComputeButton;
extern Control* CoilUseButton;
extern Control* CoilUnitChoice;  // "Units": mm or in, of every length Field
extern Control* CoilGaugeField;  // "AWG": a gauge typed here fills the wire diameter
extern Control* CoilFrequencyField;  // "f  Hz": of the AC resistance; 0 the circuit's lowest mode
// The "Distributed" result block: the resonator with its top load over the floor.
extern Control* CoilDistributedLines[4];

// The items of CoilPartChoice.
constexpr std::int16_t CoilPrimary = 1;
constexpr std::int16_t CoilSecondary = 2;
constexpr std::int16_t CoilResonator = 3;
constexpr std::int16_t CoilTopLoad = 4;

// Makes the records and gives every part its start geometry, the primary's shown; installs the
// parameter window's saved-geometry hooks, so that "Save" writes TITLE.coil and "Load saved
// values" reads it.
void BuildCoilWindow(Control& optionsMenu);

}  // namespace app
