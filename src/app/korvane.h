// Korvane's main sequence: start-up, the windows, the event loop, the end.
#pragma once

namespace app {

// Runs the program on the installed host; returns the exit code.
int RunKorvane();

}  // namespace app
