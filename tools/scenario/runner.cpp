// The scenario runner: file in, headless host, program, exit code out.
#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/headless.h"
#include "platform/host.h"

namespace scenario {

namespace {

// Failures recorded by the host outrank the program's own code, screenshots first: with one failed
// screenshot and two failed checks the result is 3, not 4.
int Outcome(int programCode) {
  if (headless::FailedScreenshots() > 0) return ScreenshotNotWritten;
  if (headless::FailedChecks() > 0) return CheckFailed;
  return programCode;
}

// As the quit handler this ends the process itself, so program() does not return to RunScenario on
// this path. The 0 still goes through Outcome, so a failed check turns it into 4.
void EndOfScenario() {
  std::fflush(stdout);
  std::exit(Outcome(0));
}

}  // namespace

int RunScenario(const std::string& path, int (*program)()) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "korvane-scenario: cannot read %s\n", path.c_str());
    return ScenarioNotUnderstood;
  }
  std::stringstream text;
  text << in.rdbuf();
  headless::Options options;
  std::string error = headless::ScenarioOptions(text.str(), &options);
  // Start needs the parsed options, so the same text is read again for its steps only once the
  // host is up.
  if (error.empty()) {
    headless::Start(options);
    error = headless::Script(text.str());
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return ScenarioNotUnderstood;
  }
  platform::SetQuitHandler(EndOfScenario);
  platform::CatchQuitSignals();
  int code = program();
  // Reached only when program() returns by itself. The message leaves the exit code as it is.
  if (!headless::Finished()) {
    std::fprintf(stderr, "korvane-scenario: the program ended before the scenario did\n");
  }
  return Outcome(code);
}

}  // namespace scenario
