// Korvane's command line: `korvane` alone runs the program in its window; `korvane COMMAND
// ...` runs one command of the table without a window, writes its result to standard output
// with LF line ends and its one error line to standard error.
#pragma once

#include <string>
#include <vector>

namespace app {

// What RunCommandLine answers when there is no argument: the caller runs the window program.
constexpr int RunWindowProgram = -1;

// Exit codes of the commands.
constexpr int CommandOk = 0;
constexpr int CommandFailed = 2;  // a bad file, option or circuit: one line on stderr

// A command gets the arguments after the program's name: argv[0] is the command's own name.
using CommandProc = int (*)(int argc, char** argv);

// Runs the command that argv names, --help or --version; RunWindowProgram for no arguments.
int RunCommandLine(int argc, char** argv);

// The one error line of a command: "korvane COMMAND: MESSAGE"; CommandFailed.
int RefuseCommand(const char* command, const std::string& message);

// Writes text to standard output; after a failed write nothing more is written and
// FinishCommand reports the failure.
bool WriteOutput(const std::string& text);

// The end of every command, --help and --version: standard output is flushed and checked.
// A failed write gives the one line of its reason and CommandFailed; otherwise the notes go
// to standard error and status is returned.
int FinishCommand(const char* command, int status, const std::vector<std::string>& notes);

// A number a command is given, as an option or in a values file, is 0 or a double of
// normal size, so that what is written from it reads back in any program that reads
// doubles. False with the reason, which begins with what.
bool CheckGivenNumber(const std::string& what, long double value, std::string& error);

// A result is written only within the largest double: a reader takes a larger one as
// infinity. False with the reason, which begins with what.
bool CheckResultNumber(const std::string& what, long double value, std::string& error);

int RunWaveformsCommand(int argc, char** argv);
int RunModesCommand(int argc, char** argv);
int RunNetlistCommand(int argc, char** argv);

}  // namespace app
