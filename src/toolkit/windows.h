// The ring of open windows and the saved backgrounds under them, kept in strips of 60 rows.
#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"

namespace toolkit {

constexpr std::int16_t StripHeight = 60;
constexpr std::int32_t MemoryReserve = 2000;

// The saved image of a rectangle of w + 1 columns and h + 1 rows.
struct StripSet {
  std::int16_t FullStrips;       // n = h div StripHeight
  std::uint16_t StripBytes;      // image size of w + 1 columns by StripHeight rows
  std::uint16_t LastStripBytes;  // image size of w + 1 columns by (h mod StripHeight) + 1 rows
  void** Strips;                 // n + 1 image blocks, numbered 0..n
};

extern bool MemoryOk;
extern bool NeedSaveUnder;
extern bool ExitRequested;
// Set before StartGraphics to keep the screen as InitGraph left it: every window then saves
// what is under it, desktop or not.
extern bool PreserveDesktop;

// Memory, save-under and exit flags as at start; the ring itself is emptied by ResetFrame.
void ResetWindows();

void OpenWindow(Control& w);
void RaiseWindow(Control& w);
void CloseWindow(Control& w);
// Draws an open window again from its records where it stands, whatever lies above it: the
// windows that overlap it from above are lifted off (top first) and laid back (bottom first),
// so their saved backgrounds take the new picture and uncover it when they close or move. The
// ring, the stacking and the other windows' pixels stay as they were. With too little memory
// for the lifts it beeps and changes nothing (MemoryOk tells); a closed window is left alone.
void RedrawInPlace(Control& w);
// Opens a closed window; raises an open one and draws it again. Unlike a close and a reopen it
// never sets ExitRequested nor runs the window's Action.
void RedrawOnTop(Control& w);
void SaveUnder(Control& w);
void RestoreUnder(Control& w, bool release);
void SwapWithScreen(Control& w, bool grab, bool reuse);

std::int32_t StripSetSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
StripSet* NewStripSet(std::int16_t width, std::int16_t height);
void FreeStripSet(StripSet* set);
void GrabStrips(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, StripSet& set);
void PutStrips(std::int16_t x, std::int16_t y, const StripSet& set, std::int16_t mode);
void CopyStrips(const StripSet& source, StripSet& target);
StripSet* GrabWindowArea(const Control& w);  // a new set of the screen in w's rectangle

void ClampToScreen(std::int16_t& x, std::int16_t& y, std::int16_t& w, std::int16_t& h,
                   std::int16_t minWidth, std::int16_t minHeight);
bool Overlaps(const Control& c, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h);
bool OverlapsBelow(const Control& w, std::int16_t x, std::int16_t y, std::int16_t width,
                   std::int16_t height);

void MemoryBeep();

}  // namespace toolkit
