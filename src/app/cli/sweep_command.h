// The command lines "korvane sweep" and "korvane tolerance": how the transfer changes with one
// or two parameters, and what a set of parts within their tolerance does to it.
#pragma once

namespace app {

// argv[0] is the command's own name, the options follow. sweep writes CSV (a header, one row a
// point); tolerance writes its summary as name=value lines and with --runs-csv every run into
// a file. A wrong option, file or plan is one line on standard error and exit code 2, with
// nothing on standard output.
int RunSweepCommand(int argc, char** argv);
int RunToleranceCommand(int argc, char** argv);

}  // namespace app
