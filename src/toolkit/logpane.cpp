// The scrolling log pane: text appended to a ring buffer and shown a page at a time, with a
// scrollbar that pages back by lines or jumps by proportion.
#include "toolkit/logpane.h"

#include <algorithm>
#include <cmath>

#include "gfx/graph.h"
#include "toolkit/draw.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"
#include "toolkit/windows.h"

namespace toolkit {

std::int16_t PageLimit = -1;
std::int16_t TabWidth = 40;

namespace {

constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t Tab = 9;
constexpr std::int16_t LineHeight = 8;
constexpr std::int16_t LeftMargin = 3;
constexpr std::uint16_t LogFontSize = 4;

// Page turns made by the LogWrite now running; compared with PageLimit.
std::int16_t PageTurns = 0;

// a * b / c in floating point, rounded to the nearest integer with halves to even (the
// default rounding mode).
int ScaledRound(std::int32_t a, std::int32_t b, std::int32_t c) {
  const long double q = static_cast<long double>(a) * static_cast<long double>(b) /
                        static_cast<long double>(c);
  return static_cast<int>(std::lrint(q));
}

bool PaneOnTop(Control& pane) {
  if (pane.Owner == nullptr) return false;
  if (pane.Owner != TopWindow) OpenWindow(*pane.Owner);
  return pane.Owner == TopWindow;
}

// Drops the oldest character when storing has made the ring full.
void DropOldest(Control& pane) {
  PanePart& p = pane.Pane;
  if (p.TopIndex == p.StartIndex) p.TopIndex = RingNext(pane, p.TopIndex);
  if (p.DrawIndex == p.StartIndex) p.DrawIndex = RingNext(pane, p.DrawIndex);
  p.StartIndex = RingNext(pane, p.StartIndex);
}

void StoreText(Control& pane, const std::string& text) {
  PanePart& p = pane.Pane;
  for (const char ch : text) {
    p.Buffer[p.EndIndex] = static_cast<std::uint8_t>(ch);
    p.EndIndex = RingNext(pane, p.EndIndex);
    if (p.EndIndex == p.StartIndex) DropOldest(pane);
  }
}

// Draws the characters from DrawIndex to EndIndex, turning pages as PageLimit allows.
void DrawPending(Control& pane) {
  PanePart& p = pane.Pane;
  gfx::SetTextStyle(gfx::SmallFont, gfx::HorizDir, LogFontSize);
  while (p.DrawIndex != p.EndIndex) {
    const std::uint8_t c = p.Buffer[p.DrawIndex];
    if (p.PenX + 7 > p.TextAreaWidth && c != CarriageReturn) {
      p.PenX = LeftMargin;
      p.PenY = WrapToInt16(p.PenY + LineHeight);
    }
    if (p.PenY + 12 > pane.Height) {
      if (PageTurns == PageLimit) break;  // c stays undrawn at DrawIndex
      TurnPage(pane);
    }
    if (c == CarriageReturn) {
      p.PenX = LeftMargin;
    } else if (c == LineFeed) {
      p.PenY = WrapToInt16(p.PenY + LineHeight);
    } else if (c == Tab) {
      p.PenX = WrapToInt16((p.PenX / TabWidth + 1) * TabWidth);
    } else {
      gfx::MoveTo(WrapToInt16(pane.X + p.PenX), WrapToInt16(pane.Y + p.PenY));
      gfx::OutText(std::string(1, static_cast<char>(c)));
      p.PenX = WrapToInt16(gfx::GetX() - pane.X);
    }
    p.DrawIndex = RingNext(pane, p.DrawIndex);
  }
}

// The thumb as last drawn: the pane, where it stood, and the thumb's top row and length.
struct DrawnThumb {
  const Control* Pane = nullptr;
  std::int16_t OwnerX, OwnerY, X, Y, Height, TextAreaWidth;
  int Top, Length;
};
DrawnThumb Drawn;

// What a row of the bar shows: the track, or the thumb's top edge, middle or bottom edge.
enum class BarRow { Track, ThumbTop, ThumbMiddle, ThumbBottom };

BarRow BarRowAt(int y, int top, int length) {
  if (length <= 0 || y < top || y > top + length) return BarRow::Track;
  if (y == top + length) return BarRow::ThumbBottom;
  return y == top ? BarRow::ThumbTop : BarRow::ThumbMiddle;
}

// One row of the bar in the pixels the whole bar's drawing gives it: the thumb's light left
// and top edges, its face, and its dark right and bottom edges drawn over them.
void DrawBarRow(std::int16_t s, int y, BarRow row) {
  const std::int16_t r = WrapToInt16(y);
  switch (row) {
    case BarRow::Track:
      SetAreaFill(SunkenColor);
      gfx::Bar(WrapToInt16(s + 5), r, WrapToInt16(s + 11), r);
      return;
    case BarRow::ThumbBottom:
      gfx::SetColor(DarkColor);
      gfx::Line(WrapToInt16(s + 5), r, WrapToInt16(s + 11), r);
      return;
    case BarRow::ThumbTop:
      gfx::SetColor(LightColor);
      gfx::Line(WrapToInt16(s + 5), r, WrapToInt16(s + 10), r);
      break;
    case BarRow::ThumbMiddle:
      gfx::SetColor(LightColor);
      gfx::Line(WrapToInt16(s + 5), r, WrapToInt16(s + 5), r);
      SetAreaFill(FaceColor);
      gfx::Bar(WrapToInt16(s + 6), r, WrapToInt16(s + 10), r);
      break;
  }
  gfx::SetColor(DarkColor);
  gfx::Line(WrapToInt16(s + 11), r, WrapToInt16(s + 11), r);
}

// The thumb shows which share of the kept text is on the page. The bar is drawn whole when
// the pane is drawn or paged, or stands elsewhere than at the last drawing; after a write only
// the rows whose thumb part changed are drawn again.
void DrawThumb(Control& pane) {
  const PanePart& p = pane.Pane;
  const std::int16_t s = WrapToInt16(pane.X + p.TextAreaWidth);
  const int track = pane.Height - 20;
  const std::int32_t total = RingCount(pane, p.StartIndex, p.EndIndex);
  int length = track;
  int top = pane.Y + 10;
  if (total != 0) {
    length = ScaledRound(track, RingCount(pane, p.TopIndex, p.DrawIndex), total);
    top = pane.Y + 10 + ScaledRound(track, RingCount(pane, p.StartIndex, p.TopIndex), total);
  }
  const int bottom = pane.Y + pane.Height - 10;
  const DrawnThumb now{&pane, pane.Owner->X, pane.Owner->Y, pane.X, pane.Y, pane.Height,
                       p.TextAreaWidth, top, length};
  const bool samePlace = Drawn.Pane == now.Pane && Drawn.OwnerX == now.OwnerX &&
                         Drawn.OwnerY == now.OwnerY && Drawn.X == now.X && Drawn.Y == now.Y &&
                         Drawn.Height == now.Height && Drawn.TextAreaWidth == now.TextAreaWidth;
  // When both roundings go up the thumb's bottom edge lies one row below the track; that row
  // is left to the whole drawing.
  if (PageLimit != -1 || !samePlace || track <= 0 || top + length > bottom) {
    SetAreaFill(SunkenColor);
    gfx::Bar(WrapToInt16(s + 5), WrapToInt16(pane.Y + 10), WrapToInt16(s + 11), WrapToInt16(top));
    gfx::Bar(WrapToInt16(s + 5), WrapToInt16(top + length), WrapToInt16(s + 11), WrapToInt16(bottom));
    if (length > 0) DrawBevel(WrapToInt16(s + 5), WrapToInt16(top), 6, WrapToInt16(length), false, true);
  } else {
    const int first = std::min(top, Drawn.Top);
    const int last = std::min(std::max(top + length, Drawn.Top + Drawn.Length), bottom);
    for (int y = first; y <= last; ++y) {
      const BarRow row = BarRowAt(y, top, length);
      if (row != BarRowAt(y, Drawn.Top, Drawn.Length)) DrawBarRow(s, y, row);
    }
    // The drawing state the whole bar's drawing leaves.
    SetAreaFill(length > 0 ? FaceColor : SunkenColor);
    if (length > 0) {
      gfx::SetColor(DarkColor);
      gfx::MoveTo(WrapToInt16(s + 5), WrapToInt16(top + length));
    }
  }
  Drawn = now;
}

// Moves TopIndex back over up to `lines` line feeds and then to the start of that line.
void BackToLineStart(Control& pane, int lines) {
  PanePart& p = pane.Pane;
  if (p.TopIndex == p.StartIndex) return;
  int passed = 0;
  do {
    p.TopIndex = RingPrev(pane, p.TopIndex);
    if (p.Buffer[p.TopIndex] == LineFeed) ++passed;
  } while (p.TopIndex != p.StartIndex && passed < lines);
  if (p.TopIndex != p.StartIndex) p.TopIndex = RingNext(pane, p.TopIndex);
}

}  // namespace

std::uint16_t RingNext(const Control& pane, std::uint16_t i) {
  return i >= pane.Pane.BufferSize ? std::uint16_t{0} : static_cast<std::uint16_t>(i + 1);
}

std::uint16_t RingPrev(const Control& pane, std::uint16_t i) {
  return i == 0 ? pane.Pane.BufferSize : static_cast<std::uint16_t>(i - 1);
}

std::int32_t RingCount(const Control& pane, std::uint16_t from, std::uint16_t to) {
  const std::int32_t slots = std::int32_t{pane.Pane.BufferSize} + 1;
  return (std::int32_t{to} - std::int32_t{from} + slots) % slots;
}

void TurnPage(Control& pane) {
  PanePart& p = pane.Pane;
  gfx::Bar3D(pane.X, pane.Y, WrapToInt16(pane.X + p.TextAreaWidth),
             WrapToInt16(pane.Y + pane.Height), 0, false);
  p.PenX = LeftMargin;
  p.PenY = 0;
  p.TopIndex = p.DrawIndex;
  ++PageTurns;
}

void LogWrite(Control& pane, const std::string& text) {
  if (PaneOnTop(pane)) {
    PanePart& p = pane.Pane;
    UseClientArea(*TopWindow);
    gfx::SetFillStyle(gfx::SolidFill, pane.FillColor);
    gfx::SetColor(pane.TextColor);
    PageTurns = 0;
    // Text kept but not drawn because the user paged back is skipped on screen.
    if (PageLimit == -1) p.DrawIndex = p.EndIndex;
    StoreText(pane, text);
    if (p.DrawIndex == p.EndIndex) {
      TurnPage(pane);
    } else {
      DrawPending(pane);
    }
    gfx::SetTextStyle(gfx::DefaultFont, gfx::HorizDir, 1);
    DrawThumb(pane);
    UseTopClientView();
  }
  PageLimit = -1;
}

void ClearLogPane(Control& pane) {
  PanePart& p = pane.Pane;
  p.StartIndex = 0;
  p.TopIndex = 0;
  p.DrawIndex = 0;
  p.EndIndex = 0;
  LogWrite(pane, std::string());
}

// The kept text runs from StartIndex up to EndIndex around the ring: at most two pieces.
std::string LogPaneText(const Control& pane) {
  const PanePart& p = pane.Pane;
  const char* ring = reinterpret_cast<const char*>(p.Buffer);
  if (p.StartIndex <= p.EndIndex) return std::string(ring + p.StartIndex, ring + p.EndIndex);
  const std::size_t slots = std::size_t{p.BufferSize} + 1;
  return std::string(ring + p.StartIndex, ring + slots) + std::string(ring, ring + p.EndIndex);
}

void ScrollClick(Control& pane, int x, int y) {
  PanePart& p = pane.Pane;
  if (x <= pane.Width - 11) return;  // the text column: the page stays
  if (y > pane.Height - 10) {
    // Down arrow: the page starts after the first line end on it.
    bool passed = false;
    while (p.TopIndex != p.DrawIndex && !passed) {
      if (p.Buffer[p.TopIndex] == LineFeed) passed = true;
      p.TopIndex = RingNext(pane, p.TopIndex);
    }
  } else if (y >= 10) {
    // Track: the start of the line that holds the pressed share of the text.
    const int track = pane.Height - 20;
    if (track <= 0) return;  // a pane this low has no track
    const std::int32_t total = RingCount(pane, p.StartIndex, p.EndIndex);
    const std::int32_t t = ScaledRound(y - 10, total, track);
    const std::int32_t slots = std::int32_t{p.BufferSize} + 1;
    p.TopIndex = static_cast<std::uint16_t>((p.StartIndex + t) % slots);
    BackToLineStart(pane, 1);
  } else {
    BackToLineStart(pane, 2);  // up arrow: one line back
  }
  ShowPage(pane);
}

void ShowPage(Control& pane) {
  pane.Pane.DrawIndex = pane.Pane.TopIndex;
  pane.Pane.PenY = pane.Height;
  PageLimit = 1;
  LogWrite(pane, std::string());
}

void ResetLogPane() {
  PageLimit = -1;
  TabWidth = 40;
  PageTurns = 0;
  ShowPaneText = ShowPage;
}

}  // namespace toolkit
