// The PC the program believes it runs on: BIOS keyboard, mouse driver, speaker, heap budget,
// clock, environment, text console and video memory. Everything is fed by one Host (host.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc_types.h"

namespace platform {

// ---- Video memory -------------------------------------------------------------------------
struct Rgb {
  std::uint8_t R, G, B;
};

// 640 x 480 palette indices, row by row. Dirty is set by every drawing write and cleared by
// the host when it has presented the frame.
struct VideoMemory {
  static constexpr int Width = 640;
  static constexpr int Height = 480;
  // A row's columns in 64 blocks of this many, one bit of WrittenBlocks each.
  static constexpr int BlockWidth = Width / 64;
  std::uint8_t Pixels[Width * Height];
  Rgb Palette[16];
  int Colours;  // 16, 4 or 2 while a graphics mode is set; 0 in text mode
  bool Dirty;
  // Rows WrittenFrom up to WrittenTo were written since the host last presented (it clears
  // them with Dirty), so that it looks at those alone. Dirty set without them named (none of
  // them, as when a test writes pixels itself) means any row may have changed.
  int WrittenFrom, WrittenTo;
  // Of each of those rows the blocks written, bit b for columns b * BlockWidth onwards, so that
  // the host looks at those columns alone; 0 in every other row.
  std::uint64_t WrittenBlocks[Height];
};

extern VideoMemory Video;

// Rows from up to to are among those written: the frame is dirty.
inline void TakeInWrittenRows(int from, int to) {
  Video.Dirty = true;
  if (Video.WrittenFrom >= Video.WrittenTo) {
    Video.WrittenFrom = from;
    Video.WrittenTo = to;
    return;
  }
  if (from < Video.WrittenFrom) Video.WrittenFrom = from;
  if (to > Video.WrittenTo) Video.WrittenTo = to;
}

// A drawing write to columns left up to right, both included, of row y (on the screen).
inline void MarkColumnsWritten(int y, int left, int right) {
  TakeInWrittenRows(y, y + 1);
  const int first = left / VideoMemory::BlockWidth, last = right / VideoMemory::BlockWidth;
  Video.WrittenBlocks[y] |= (~std::uint64_t{0} << first) & (~std::uint64_t{0} >> (63 - last));
}

// A drawing write to the whole of rows from up to to.
void MarkRowsWritten(int from, int to);
// The host has presented what was written: no row is named any more.
void ForgetWrites();

Adapter DetectAdapter();
// Sets a graphics mode of the adapter with this many colours (16, 4 or 2; 0 for as many as
// the adapter shows): clears the pixels and loads the mode's standard palette.
void SetGraphicsMode(int colours = 0);
// Back to the text console (the window, if any, shows an empty screen).
void SetTextMode();

// ---- Keyboard (BIOS interrupt 16h) ----------------------------------------------------------
struct KeyStroke {
  std::uint8_t Char;  // character code; 0 for an extended key
  std::uint8_t Scan;  // scan code
};

enum ShiftBits : std::uint8_t {
  RightShiftBit = 0x01,
  LeftShiftBit = 0x02,
  ScrollLockBit = 0x10,
  CapsLockBit = 0x40,
};

// Function 1: is a key waiting? Fills *key with it (not removed) when there is one.
bool BiosKeyAvailable(KeyStroke* key);
// Function 0: waits for a key and removes it from the buffer.
KeyStroke BiosReadKey();
// Function 2: the shift flags (ShiftBits).
std::uint8_t BiosShiftFlags();
// The shift flags as the last pump left them, for a reader that has just pumped (read the
// mouse) and must not take in more input within the same poll.
std::uint8_t CurrentShiftFlags();

// The language runtime's key read: a character code, or 0 and then the scan code on the next
// call for an extended key. Blocks until a key is there.
std::uint8_t ReadKey();
// Whether ReadKey would return at once (a key in the buffer or a scan code still owed).
bool KeyPressed();

// ---- Mouse driver (interrupt 33h) -----------------------------------------------------------
// Function 0: returns AX, 0 when no driver is installed (and then the button count is 0).
std::int16_t MouseReset();
struct MouseState {
  std::uint16_t Buttons;  // bit 0 left, bit 1 right, bit 2 middle
  std::int16_t X, Y;
};
MouseState MouseRead();                                   // function 3
void MouseSetPosition(std::int16_t x, std::int16_t y);    // function 4
void MouseSetRangeX(std::int16_t min, std::int16_t max);  // function 7
void MouseSetRangeY(std::int16_t min, std::int16_t max);  // function 8
void MouseSetMickeys(std::int16_t h, std::int16_t v);     // function 15, mickeys per 8 pixels

// ---- Speaker and timing ---------------------------------------------------------------------
void Sound(int hz);
void NoSound();
void Delay(int ms);

// ---- Heap budget ----------------------------------------------------------------------------
// Blocks charged against a byte budget, like the real-mode heap the program was made for.
// MaxAvail is the largest block that can still be allocated.
constexpr std::int32_t StandardHeapBudget = 8 * 1024 * 1024;  // the budget at start
std::int32_t MaxAvail();
void* HeapAlloc(std::int32_t bytes);  // nullptr when the budget is exceeded
void HeapFree(void* block, std::int32_t bytes);
void SetHeapBudget(std::int32_t bytes);  // total budget; the hosts set it at start
// A new budget with nothing charged against it (blocks still held are no longer counted).
void ResetHeap(std::int32_t budget);

// ---- Clock, environment, console ------------------------------------------------------------
DateTime Now();
DateTime SystemClock();  // the local date and time of the machine, for the hosts
std::string GetEnv(const std::string& name);  // empty when not set
void WriteLine(const std::string& text);       // one line to standard output

// ---- The pump -------------------------------------------------------------------------------
// Takes pending host events into the keyboard and mouse state, runs the quit handler for a
// quit signal received since the last call (CatchQuitSignals, host.h), and presents the video
// memory when it is dirty. When nothing changed since the previous call it waits for the next
// host event, so that an idle polling loop sleeps. Every input read above calls it (the blocking
// key reads only while the buffer is empty), except CurrentShiftFlags.
void Pump();

// A long computation's look at its input, now and then: takes what the host has pending,
// waiting at most a millisecond when nothing is, and presents the frame when it is dirty. The
// reads after it use the state it left and never pump or wait again.
void PumpBriefly();
bool TakeBufferedKey(KeyStroke* key);  // removes the next key of the buffer, if there is one
MouseState CurrentMouse();

}  // namespace platform
