// Shared set-up of the interaction tests: a fresh headless screen with graphics started, and
// small helpers for windows, screen checks and ending an event loop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "pointer/pointer.h"
#include "toolkit/control.h"
#include "toolkit/geometry.h"
#include "toolkit/menu.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace interaction {

// A scenario that runs out while the program still waits for input is a failed test, not a
// quiet exit.
inline void AbortOnQuit() {
  std::fprintf(stderr, "the scenario ended while the program still waited for input\n");
  std::abort();
}

inline void StartScreen(const headless::Options& options = headless::Options()) {
  headless::Start(options);
  platform::SetQuitHandler(AbortOnQuit);
  toolkit::TopWindow = nullptr;
  toolkit::BuildWindow = nullptr;
  toolkit::RootMenu = nullptr;
  toolkit::ChosenMenu = nullptr;
  toolkit::ExitRequested = false;
  toolkit::StartGraphics(gfx::Detect, 0);
}

// Records live until the program ends; those of earlier cases stay reachable from here (with
// their children, items and buffers) when the next case starts afresh.
inline std::vector<toolkit::Control*>& KeptRecords = *new std::vector<toolkit::Control*>;
inline void Keep(toolkit::Control* record) { KeptRecords.push_back(record); }

inline toolkit::Control* MakeWindow(int x, int y, int width, int height,
                                    const std::string& title = "Test") {
  toolkit::Control* w = toolkit::CreateControl(toolkit::Window);
  Keep(w);
  w->X = static_cast<std::int16_t>(x);
  w->Y = static_cast<std::int16_t>(y);
  w->Width = static_cast<std::int16_t>(width);
  w->Height = static_cast<std::int16_t>(height);
  w->Text = title;
  return w;
}

// Screen position of a point given in a child's own coordinates.
inline int ScreenX(const toolkit::Control& c, int x) {
  return toolkit::ClientToScreen(*c.Owner, c.X + x, 0).x;
}
inline int ScreenY(const toolkit::Control& c, int y) {
  return toolkit::ClientToScreen(*c.Owner, 0, c.Y + y).y;
}

inline int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += headless::Pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

inline std::uint64_t Checksum(int x1, int y1, int x2, int y2) {
  std::uint64_t h = 1469598103934665603ULL;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) h = (h ^ headless::Pixel(x, y)) * 1099511628211ULL;
  }
  return h;
}

inline std::string OutputPath(const std::string& name) {
  return std::string(INTERACTION_OUTPUT_DIR) + "/" + name;
}

inline void RequestExit() { toolkit::ExitRequested = true; }

// Ends the event loop: the flag, then one more event for the loop to finish on (a key that
// the keyboard pointer leaves alone, and that reaches a NoAction callback).
inline void EndLoop() {
  headless::Call(RequestExit);
  headless::Type("x");
}

}  // namespace interaction
