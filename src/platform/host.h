// The narrow interface between the emulated PC services (pc.h) and the outside world. A host
// delivers raw input into the services and shows the video memory; the SDL host and the
// headless host implement it, and a program links one of them.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/pc_types.h"

namespace platform {

// The wait of a poll that ends only with the next event.
constexpr int WaitUntilEvent = std::numeric_limits<int>::max();

// A callback left null is done without (Now then reads the system clock).
struct Host {
  Adapter Display = NoAdapter;  // what DetectAdapter reports
  bool HasMouse = false;        // whether MouseReset finds a driver
  // Delivers pending events through the Host* functions below; waits up to waitMs for one
  // when none is pending (0: do not wait; WaitUntilEvent: no time limit).
  void (*PollEvents)(int waitMs) = nullptr;
  // Shows Video (pixels and palette); called by Pump when Video.Dirty is set.
  void (*Present)() = nullptr;
  // The program moved the pointer: the host's own pointer follows.
  void (*WarpPointer)(int x, int y) = nullptr;
  void (*StartTone)(int hz) = nullptr;
  void (*StopTone)() = nullptr;
  void (*Sleep)(int ms) = nullptr;
  DateTime (*Clock)() = nullptr;
  // Called when graphics mode starts or ends, e.g. to open or blank the window.
  void (*ModeChanged)() = nullptr;
  // Ends a wait of PollEvents early, so that a quit signal is taken at once. It is called from
  // a signal handler and must be async-signal-safe (post a semaphore, write to a pipe). A host
  // whose PollEvents never waits long leaves it null.
  void (*WakeFromSignal)() = nullptr;
  // The whole number of the display's pixels that a screen pixel takes now (the window's
  // scale); null: 1, as for the headless host.
  int (*Scale)() = nullptr;
};

// Installs the host; must come before any service is used.
void InstallHost(const Host& host);
// The installed host, which the services call; before InstallHost one without display, mouse
// or callbacks. Only InstallHost sets it, since it starts the services afresh too.
extern Host TheHost;

// ---- Input the host delivers ----------------------------------------------------------------
void HostKey(std::uint8_t character, std::uint8_t scan);  // a key went down (typed)
void HostShiftFlags(std::uint8_t flags);                 // ShiftBits now held / locked
void HostPointer(int x, int y);                           // absolute position, screen pixels
void HostButtons(std::uint16_t buttons);                  // bit 0 left, 1 right, 2 middle
// The user asked to end the program (the window's close box): the quit handler runs.
void HostQuit();

// What HostQuit does; by default it ends the program with exit code 0. Returns the handler
// set before, so that a part of the program can set its own for a while.
using QuitHandler = void (*)();
QuitHandler SetQuitHandler(QuitHandler handler);

// From now on SIGTERM, SIGINT and SIGHUP ask the program to end as the close box does (those
// of them not ignored when the program started, as nohup ignores SIGHUP). The
// signal handler only notes the signal and wakes the host; the next Pump then calls HostQuit.
// So the quit handler runs at a poll, never in the middle of other work, and cannot tell a
// signal from the close box: a handler that stops a long task at a safe point and ends the
// program there does so for both. The SDL host and the scenario runner call it at start.
void CatchQuitSignals();

}  // namespace platform
