// The headless screen of the tests.
#include "support/screen.h"

#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/pc.h"
#include "pointer/pointer.h"

namespace support {

namespace {

// The exception unwinds through the loop that is waiting for input, so control never returns to
// the code that called the handler.
[[noreturn]] void StopScenario() { throw ScenarioRanOut(); }

}  // namespace

void StartHost(const headless::Options& options) {
  headless::Start(options);
  platform::SetQuitHandler(StopScenario);
}

Pixels Snap() {
  // The pointer must be off the screen before the copy. It is shown again only if it was shown at
  // entry, so a snapshot leaves a hidden pointer hidden.
  const bool shown = pointer::PointerShown;
  pointer::HidePointer();
  Pixels p(platform::Video.Pixels, platform::Video.Pixels + sizeof platform::Video.Pixels);
  if (shown) pointer::ShowPointer();
  return p;
}

int DifferingPixels(const Pixels& a, const Pixels& b) {
  int n = 0;
  // Pictures of unequal size are compared over their common length only; the excess is not
  // counted.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += headless::Pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

std::uint64_t Checksum(int x1, int y1, int x2, int y2) {
  std::uint64_t h = 1469598103934665603ULL;
  for (int y = y1; y <= y2; ++y) {
    // Multiplying after each xor makes the order of the pixels count; the unsigned product wraps
    // modulo 2^64.
    for (int x = x1; x <= x2; ++x) h = (h ^ headless::Pixel(x, y)) * 1099511628211ULL;
  }
  return h;
}

void Shot(const std::string& name) {
  EXPECT_TRUE(headless::WritePng(std::string(TEST_SHOTS) + "/" + name + ".png")) << name;
}

}  // namespace support
