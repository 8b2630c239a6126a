// The parameter window, "Tesla magnifier circuit parameters": the circuit's parameters as the
// user types them, "Save" (the values file, the value list, the transform files) and "Load saved
// values". The windows above read and write the parameters only through the functions here and
// hear of a change through ParametersChanged, so that this window calls none of them.
#pragma once

#include <string>

#include "circuit/values.h"
#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* ParameterWindow;  // "Tesla magnifier circuit parameters"
extern Control* R1Field;
extern Control* L1Field;
extern Control* C1Field;
extern Control* R2Field;
extern Control* L2Field;
extern Control* C2Field;
extern Control* R3Field;
extern Control* L3Field;
extern Control* C3Field;
extern Control* K12Field;
extern Control* VpField;
extern Control* FileTitleField;
extern Control* KiField;
extern Control* SaveButton;

void BuildParameterWindow(Control& optionsMenu);

// Reads the parameters: the circuit's, R1 to Vp, and the title the files are named after.
circuit::CircuitParameters WindowParameters();
std::string FileTitle();

// Writes the parameters, and the title with the second form; then the window comes on top,
// drawn from its Fields, and ParametersChanged is called. Every change from outside the window
// (an "Update", the Coil window's "Use") comes through here.
void WriteParameters(const circuit::CircuitParameters& parameters);
void WriteParameters(const circuit::CircuitParameters& parameters, const std::string& title);

// The change hook, called after every change of the parameters: an edit of one of the
// circuit's Fields, "Load saved values", a WriteParameters. A window that shows what the
// parameters give installs its function here (the Waveforms window does). The installed
// function must do no work while the parameters are the ones it last showed. Until one is
// installed the hook does nothing.
using ParameterChangeHook = void (*)();
extern ParameterChangeHook ParametersChanged;

// The saved-geometry hooks, given the file title: "Save" calls GeometrySaved once the values
// file is written, "Load saved values" GeometryLoaded once it is read. The Coil window installs
// its own; until then they do nothing.
using GeometryFileHook = void (*)(const std::string& title);
extern GeometryFileHook GeometrySaved;
extern GeometryFileHook GeometryLoaded;

// The top voltage (V) at which the top load breaks into corona, of the resonator the Coil
// window computed last; 0 when none has given one. The Waveforms report says whether the
// largest |Vc3| exceeds it.
extern long double TopLoadBreakout;

// "Load saved values": the values file named after the title into the Fields R1 to k12.
void LoadSavedValues();

}  // namespace app
