// The headless screen every test of a drawing part runs on: a fresh host with the one policy
// for a scenario that runs out of steps, readers of the video memory, and pictures written for
// a person to look at.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace support {

// Thrown by the quit handler when the steps of a scenario run out while the program still
// waits for input. It ends whatever loop was waiting; GoogleTest reports it as the test's
// failure, and the next test starts afresh.
struct ScenarioRanOut : std::runtime_error {
  ScenarioRanOut() : std::runtime_error("the scenario ran out of steps while the program waited") {}
};

// Installs the headless host with an empty scenario and the run-out policy above.
void StartHost(const headless::Options& options = headless::Options());

using Pixels = std::vector<std::uint8_t>;

Pixels Snap();  // the screen without the software pointer
int DifferingPixels(const Pixels& a, const Pixels& b);
inline int Px(int x, int y) { return headless::Pixel(x, y); }
// Pixels of a colour in a screen rectangle, both corners included.
int CountColour(int x1, int y1, int x2, int y2, int colour);
// A hash of a screen rectangle, to tell whether it came back as it was.
std::uint64_t Checksum(int x1, int y1, int x2, int y2);

// Writes the screen as TEST_SHOTS/name.png, for looking at; what the picture must show is
// asserted beside it.
void Shot(const std::string& name);

}  // namespace support
