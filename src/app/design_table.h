// The "Table" window: the range of mode triples and the file of the design table, which "Write
// table" writes with the design window's scale inputs.
#pragma once

#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* TableWindow;  // "Table"
extern Control* MaxKField;
extern Control* MaxLkField;
extern Control* MaxMlField;
extern Control* TableFileField;
extern Control* WriteTableButton;

// The threads that compute the lines of a table, which one thread then writes in order: 0 (the
// start value) for one per core of the machine. The tests and the benchmarks set it.
extern unsigned TableWorkers;

void BuildTableWindow(Control& optionsMenu);

// The Action of "Write table".
void WriteTableAction(Control& button);

}  // namespace app
