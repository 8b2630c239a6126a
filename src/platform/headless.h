// The headless host: the same program with no display. Input comes from a scenario of steps,
// the video memory can be written as a PNG, and the clock and heap budget are fixed.
//
// Steps are delivered one at a time, each when the program waits for input (a poll that finds
// nothing changed since the previous poll), so every step is seen by at least one full poll
// of the program before the next arrives. When the steps run out the quit handler runs once;
// a program that keeps polling long after that is stopped with a message naming the last step
// (a test never hangs).
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/pc.h"

namespace headless {

struct Options {
  platform::Adapter Display = platform::Vga16;
  bool HasMouse = true;
  std::int32_t HeapBudget = platform::StandardHeapBudget;
  platform::DateTime Clock = {1998, 3, 6, 9, 5, 0};
};

// Installs the headless host with an empty scenario; may be called again to start afresh
// (tests do so between cases).
void Start(const Options& options = Options());

// ---- Scenario steps, appended in order ------------------------------------------------------
enum Button : std::uint16_t { Left = 1, Right = 2, Middle = 4 };

void Move(int x, int y);                  // the pointer goes to (x, y)
void Buttons(std::uint16_t buttons);      // the buttons now held (Left | Right ...), 0 = none
void Click(int x, int y, Button b = Left); // Move, Buttons(b), Buttons(0)
void Key(std::uint8_t character, std::uint8_t scan);  // one key stroke
void Type(const std::string& text);       // one key stroke per character (scan codes looked up)
void KeyName(const std::string& name);    // "Enter", "Esc", "Left", "Home", "F1", "Ctrl-R" ...
void Shift(std::uint8_t flags);           // the shift flags from now on (platform::ShiftBits)
void Call(void (*step)());                // runs code of the test at this point of the scenario
void Screenshot(const std::string& path); // writes the video memory as a PNG
void Idle(int polls);                     // lets the program poll this often with no input
// Checks that the program started this many tones (beeps) since the previous such check, or
// since Start; a wrong count is reported on standard error and counted by FailedChecks.
void ExpectBeeps(int tones);

// Appends the steps of a scenario text (the format of tools/scenario; one step per line).
// Returns an empty text, or a message naming the first line that is not understood. Option
// lines at the head of the text are skipped here: ScenarioOptions reads them.
std::string Script(const std::string& text);
// Reads the option lines at the head of a scenario text (no mouse, adapter, heap budget, clock)
// into *options, which keeps its values for the options not given. Returns an empty text or a
// message naming the line.
std::string ScenarioOptions(const std::string& text, Options* options);

// ---- Inspection -----------------------------------------------------------------------------
bool Finished();            // every step has been delivered
std::uint8_t Pixel(int x, int y);  // palette index in video memory
bool WritePng(const std::string& path);
int Beeps();                // tones started since Start
int FailedScreenshots();    // Screenshot steps whose file could not be written
int FailedChecks();         // ExpectBeeps steps that found another count
void SetClock(const platform::DateTime& when);
void SetHeapBudget(std::int32_t bytes);

}  // namespace headless
