// Korvane's command line: `korvane` alone runs the program in its window; `korvane COMMAND
// ...` runs one command of the table without a window, writes its result to standard output
// with LF line ends and its one error line to standard error.
#pragma once

#include "app/cli/options.h"

namespace app {

// What RunCommandLine answers when there is no argument: the caller runs the window program.
constexpr int RunWindowProgram = -1;

// A command gets the arguments after the program's name: argv[0] is the command's own name.
using CommandProc = int (*)(int argc, char** argv);

// Runs the command that argv names, --help or --version; RunWindowProgram for no arguments.
int RunCommandLine(int argc, char** argv);

int RunWaveformsCommand(int argc, char** argv);
int RunReportCommand(int argc, char** argv);
int RunModesCommand(int argc, char** argv);
int RunNetlistCommand(int argc, char** argv);

}  // namespace app
