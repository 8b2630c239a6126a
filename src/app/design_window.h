// The "Optimum design" window: the modes and the scale inputs of a lossless design, "Design",
// which reports it in the message log, and "Update", which writes it into the parameters.
#pragma once

#include "circuit/design.h"
#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* DesignWindow;  // "Optimum design"
extern Control* KField;
extern Control* LField;
extern Control* MField;
extern Control* W0Field;
extern Control* DesignC1Field;
extern Control* DesignC3Field;
extern Control* DesignL3Field;
extern Control* DesignButton;
extern Control* TeslaCaseChoice;
extern Control* FrequencyUnitChoice;
extern Control* UpdateChoice;
extern Control* LossyChoice;
extern Control* UseChoice;

void BuildDesignWindow(Control& optionsMenu);

// The scale inputs of the window, as the design and the table read them.
circuit::DesignInputs ReadDesignInputs();

}  // namespace app
