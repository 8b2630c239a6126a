// Long work run a step at a time while the program still answers what stops it: the input is
// looked at now and then, a progress bar in a window shows the share done, and the work stops
// on Esc, a press on a named button, the desktop window's close box or a quit signal (the last
// two then end the program). Every other key is dropped, so every step sees the same inputs.
#pragma once

#include <chrono>
#include <cstdint>

#include "toolkit/control.h"

namespace toolkit {

struct BusyLoop {
  // Set by the caller before StartBusy.
  Control* Window;              // the window that shows the bar and holds the button
  Control* StopButton;          // a press on it stops the work; none: only the other stops
  std::int16_t BarX, BarY;      // the bar's corner in Window's client area
  std::int16_t BarWidth, BarHeight;
  std::int64_t Total;           // steps of the whole work, above 0
  std::int32_t StepsPerLook;    // the clock is read every so many steps, above 0
  // The loop's own.
  std::int64_t Done;            // steps counted so far
  int BarFilled;                // pixels of the bar shown filled; -1: the bar is not drawn yet
  std::uint16_t Buttons;        // the mouse buttons at the previous look
  std::uint8_t Escaped;         // Esc was pressed
  std::uint8_t Pressed;         // StopButton was pressed; its release is still to come
  std::uint8_t Closed;          // the close box or a quit signal: the program is to end
  std::chrono::steady_clock::time_point NextLook;
};

// The input is looked at no more often than this, often enough for Esc to answer at once.
constexpr std::chrono::milliseconds BusyLookInterval{100};

// Begins the work: no step done, no bar drawn, and the close box and the quit signals stop the
// work instead of ending the program at once, until EndBusy.
void StartBusy(BusyLoop& loop);
// Counts a step done; false when the work is to stop here.
bool BusyStep(BusyLoop& loop);
// The quit handler from before StartBusy comes back and the bar goes: the window is as it was.
void EndBusy(BusyLoop& loop);
// After the work is reported: waits for the release of a press on the button, and asks the
// event loop to end when the close box or a signal stopped the work.
void FinishBusy(const BusyLoop& loop);

void ResetBusy();  // no work running

}  // namespace toolkit
