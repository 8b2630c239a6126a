// The scrolling log pane: text appended to a ring buffer and shown a page at a time.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

extern std::int16_t PageLimit;  // page turns one LogWrite may make; -1: no limit
extern std::int16_t TabWidth;

std::uint16_t RingNext(const Control& pane, std::uint16_t i);
std::uint16_t RingPrev(const Control& pane, std::uint16_t i);
std::int32_t RingCount(const Control& pane, std::uint16_t from, std::uint16_t to);

void LogWrite(Control& pane, const std::string& text);
// Forgets the kept text and shows the empty page, raising the pane's window as LogWrite does.
void ClearLogPane(Control& pane);
// The kept text, oldest first, byte for byte.
std::string LogPaneText(const Control& pane);
void TurnPage(Control& pane);
// A left press on the pane at (x, y) from its corner: scrolls when it is on the bar.
void ScrollClick(Control& pane, int x, int y);
// Draws the page that starts at the pane's TopIndex, raising its window first when it is not
// on top. Drawing a pane shows its text this way (draw.h, ShowPaneText).
void ShowPage(Control& pane);

// The page limit and tab width as at start; installs ShowPage as the drawing of a pane's text.
void ResetLogPane();

}  // namespace toolkit
