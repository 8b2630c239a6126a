// Runs a program on the headless host under a scenario file.
#pragma once

#include <string>

namespace scenario {

// Exit codes of the runner's own failures; any other code is the program's.
constexpr int ScenarioNotUnderstood = 2;
constexpr int ScreenshotNotWritten = 3;
constexpr int CheckFailed = 4;  // a "beeps" step found another count

// Reads the scenario at path (options, then steps), starts the headless host with it and runs
// the program. When the steps run out the program is asked to quit and the run ends with code
// 0, as when the window's close box is used.
int RunScenario(const std::string& path, int (*program)());

}  // namespace scenario
