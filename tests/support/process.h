// The built program run as a child process, without a shell: its arguments as they are, its
// standard output and standard error collected through pipes while it runs (or its standard
// output into a file), and how it ended.
#pragma once

#include <string>
#include <vector>

namespace support {

struct ProcessOptions {
  std::string Directory{};   // the child's working directory; empty: the test's
  std::string StdoutFile{};  // standard output into this file; empty: collected through a pipe
  // Bytes of standard output read before the pipe is closed, as a reader that stops early
  // does; negative: all of it.
  long StdoutLimit = -1;
  void (*InChild)() = nullptr;  // run in the child just before the program starts
};

struct ProcessRun {
  int Status;  // the exit status; -1 when the program did not exit by itself
  int Signal;  // the signal that ended it, or 0
  std::string Out, Err;
};

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const ProcessOptions& options = ProcessOptions());

}  // namespace support
