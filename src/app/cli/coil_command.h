// The command line "korvane coil": the coil geometry of the "Coil" window, for scripts.
#pragma once

namespace app {

// argv[0] is the command's own name ("coil"), the options follow. Results go to standard
// output as name=value lines; a wrong option or geometry is one line on standard error and
// exit code 2, with nothing on standard output.
int RunCoilCommand(int argc, char** argv);

}  // namespace app
