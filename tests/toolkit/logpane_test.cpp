// The log pane: ring indices, wrapping, page turns, paging back, the scrollbar and its clicks.
#include "toolkit/logpane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/menu.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

// The fixture takes the kind's name, so the toolkit's names are brought in one by one.
using toolkit::Control;
using toolkit::DarkColor;
using toolkit::EventX;
using toolkit::EventY;
using toolkit::FaceColor;
using toolkit::LightColor;
using toolkit::LogWrite;
using toolkit::PageLimit;
using toolkit::PanePart;
using toolkit::RingCount;
using toolkit::RingNext;
using toolkit::RingPrev;
using toolkit::ScrollClick;
using toolkit::SunkenColor;
using support::ScreenX;
using support::ScreenY;

// A window holding one pane of the given size (lines are 8 pixels; a pane of height 44 holds
// five lines a page).
struct LogPane : ::testing::Test {
  Control* Win = nullptr;
  Control* Pane = nullptr;

  void MakePane(std::uint16_t bufferSize, int width, int height, bool open = true) {
    support::Begin();
    toolkit::LogBufferSize = bufferSize;
    Win = support::MakeWindow("Log", 20, 20, width + 30, height + 40);
    Pane = toolkit::CreateControl(toolkit::LogPane);
    Pane->X = 4;
    Pane->Y = 4;
    Pane->Pane.FillWidth = 0;
    Pane->Pane.FillHeight = 0;
    Pane->Width = static_cast<std::int16_t>(width);
    Pane->Height = static_cast<std::int16_t>(height);
    if (open) toolkit::OpenWindow(*Win);
  }

  std::string Kept() const {
    std::string s;
    for (std::uint16_t i = Pane->Pane.StartIndex; i != Pane->Pane.EndIndex; i = RingNext(*Pane, i)) {
      s += static_cast<char>(Pane->Pane.Buffer[i]);
    }
    return s;
  }

  // A press on the scrollbar at row y of the pane, as the event loop delivers it.
  void PressBar(int y) { ScrollClick(*Pane, Pane->Width - 5, y); }

  // The thumb's bevel from row `first` to row `last` of the pane, between the bar's sunken
  // track above and below it.
  void ExpectThumb(int first, int last) const {
    const int x = ScreenX(*Pane, Pane->Pane.TextAreaWidth + 8);
    EXPECT_EQ(headless::Pixel(x, ScreenY(*Pane, first - 1)), SunkenColor);
    EXPECT_EQ(headless::Pixel(x, ScreenY(*Pane, first)), LightColor);
    EXPECT_EQ(headless::Pixel(x, ScreenY(*Pane, (first + last) / 2)), FaceColor);
    EXPECT_EQ(headless::Pixel(x, ScreenY(*Pane, last)), DarkColor);
    EXPECT_EQ(headless::Pixel(x, ScreenY(*Pane, last + 1)), SunkenColor);
  }

  // An empty ring: the thumb fills the track, rows 10 to Height - 10.
  void ExpectThumbFillsTheTrack() const {
    const int s = ScreenX(*Pane, Pane->Pane.TextAreaWidth);
    const int top = ScreenY(*Pane, 0);
    EXPECT_EQ(headless::Pixel(s + 5, top + 10), LightColor);
    EXPECT_EQ(headless::Pixel(s + 8, top + 20), FaceColor);
    EXPECT_EQ(headless::Pixel(s + 11, top + Pane->Height - 10), DarkColor);
  }

  // Text pixels in the text column between two rows of the pane (inside the outline).
  int TextPixels(int y1, int y2) const {
    return support::CountColour(ScreenX(*Pane, 1), ScreenY(*Pane, y1),
                                    ScreenX(*Pane, Pane->Pane.TextAreaWidth - 1),
                                    ScreenY(*Pane, y2), Pane->TextColor);
  }
};

// Lines "L01\r\n" .. numbered from 1, five characters each.
std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "L%02d\r\n", i);
    s += line;
  }
  return s;
}

TEST_F(LogPane, RingIndicesWrapUnsigned) {
  Control pane{};
  pane.Pane.BufferSize = 50000;
  EXPECT_EQ(RingNext(pane, 32767), 32768);
  EXPECT_EQ(RingNext(pane, 49999), 50000);
  EXPECT_EQ(RingNext(pane, 50000), 0);
  EXPECT_EQ(RingNext(pane, 65535), 0);
  EXPECT_EQ(RingPrev(pane, 0), 50000);
  EXPECT_EQ(RingPrev(pane, 32768), 32767);
  EXPECT_EQ(RingCount(pane, 0, 50000), 50000);
  EXPECT_EQ(RingCount(pane, 2000, 1999), 50000);
  EXPECT_EQ(RingCount(pane, 40000, 100), 10101);
  EXPECT_EQ(RingCount(pane, 7, 7), 0);
}

// A character wraps when its left edge would lie more than TextAreaWidth - 7 from the pane's
// edge; tabs put the pen on column 40 whatever the font.
TEST_F(LogPane, WrapsAtTheExactColumn) {
  struct Case {
    int TextAreaWidth;
    const char* Text;
    int PenY;
    int PenX;  // -1: after one character, font dependent
  };
  const Case cases[] = {
      {47, "\tA", 0, -1},  // 40 + 7 = 47: still fits
      {46, "\tA", 8, -1},  // one pixel less: wraps
      {46, "\t\r", 0, 3},  // a carriage return never wraps
      {46, "\t\n", 16, 3}, // a line feed does: the wrap, then the feed
      {46, "\t\t", 8, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.TextAreaWidth << " text "
                                    << testing::PrintToString(std::string(c.Text)));
    MakePane(1000, c.TextAreaWidth + 13, 60);
    ASSERT_EQ(Pane->Pane.TextAreaWidth, c.TextAreaWidth);
    LogWrite(*Pane, c.Text);
    EXPECT_EQ(Pane->Pane.PenY, c.PenY);
    if (c.PenX >= 0) {
      EXPECT_EQ(Pane->Pane.PenX, c.PenX);
    } else {
      const int left = c.PenY == 0 ? 40 : 3;
      EXPECT_GT(Pane->Pane.PenX, left);
      EXPECT_GT(support::CountColour(ScreenX(*Pane, left), ScreenY(*Pane, c.PenY),
                                         ScreenX(*Pane, Pane->Pane.PenX), ScreenY(*Pane, c.PenY + 7),
                                         Pane->TextColor),
                0);
    }
    EXPECT_EQ(Pane->Pane.DrawIndex, Pane->Pane.EndIndex);
    EXPECT_EQ(PageLimit, -1);
  }
}

TEST_F(LogPane, PagesTurnWhenFull) {
  struct Case {
    const char* Name;
    std::vector<std::string> Writes;
    std::uint16_t TopIndex;
    int PenY;
  };
  const Case cases[] = {
      {"five lines fill a page", {Lines(1, 5)}, 0, 40},
      {"the sixth starts a page", {Lines(1, 5), Lines(6, 6)}, 25, 8},
      {"one write over three pages", {Lines(1, 12)}, 50, 16},
      {"line by line over three pages",
       {Lines(1, 1), Lines(2, 2), Lines(3, 3), Lines(4, 4), Lines(5, 5), Lines(6, 6), Lines(7, 7),
        Lines(8, 8), Lines(9, 9), Lines(10, 10), Lines(11, 11), Lines(12, 12)},
       50,
       16},
      {"an empty text clears the page", {Lines(1, 3), ""}, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakePane(1000, 200, 44);
    for (const std::string& text : c.Writes) LogWrite(*Pane, text);
    EXPECT_EQ(Pane->Pane.TopIndex, c.TopIndex);
    EXPECT_EQ(Pane->Pane.DrawIndex, Pane->Pane.EndIndex);
    EXPECT_EQ(Pane->Pane.PenY, c.PenY);
    // Nothing of an earlier page is left below the pen.
    EXPECT_EQ(TextPixels(c.PenY + 1, 42), 0);
  }
}

TEST_F(LogPane, RingWrapsPast32767And50000) {
  MakePane(50000, 300, 100);
  std::string written;
  for (int i = 0; i < 1300; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%038d\r\n", i);  // 40 characters a line
    LogWrite(*Pane, line);
    written += line;
    if (i == 819) {
      EXPECT_EQ(Pane->Pane.EndIndex, 32800);
      EXPECT_EQ(Pane->Pane.StartIndex, 0);
    }
  }
  // 52000 characters written: the oldest 2000 are gone and Start follows End one slot ahead.
  EXPECT_EQ(Pane->Pane.EndIndex, 1999);
  EXPECT_EQ(Pane->Pane.StartIndex, 2000);
  EXPECT_EQ(RingCount(*Pane, Pane->Pane.StartIndex, Pane->Pane.EndIndex), 50000);
  EXPECT_EQ(Kept(), written.substr(2000));
  EXPECT_EQ(toolkit::LogPaneText(*Pane), written.substr(2000));  // in two pieces of the ring
  EXPECT_EQ(Pane->Pane.DrawIndex, Pane->Pane.EndIndex);

  // The track (80 rows for 50000 characters) reaches every part of the wrapped ring.
  struct Press {
    int Y;
    std::uint16_t TopIndex;
  };
  const Press presses[] = {
      {10, 2000},   // the oldest line
      {50, 27000},  // half way: 2000 + 25000, a line start
      {70, 39480},  // 2000 + 37500 lies in the line that starts at 39480
      {85, 48840},  // 2000 + 46875 lies in the line that starts at 48840
      {90, 1999},   // the lowest row: the end of the text, past the ring's end
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(testing::Message() << "track row " << p.Y);
    PressBar(p.Y);
    EXPECT_EQ(Pane->Pane.TopIndex, p.TopIndex);
  }
  EXPECT_EQ(Pane->Pane.DrawIndex, Pane->Pane.EndIndex);  // an empty page at the end

  // Line by line back with the up arrow, across the ring's end: the last line starts at ring
  // index 1959, and the line written at 50000 runs on from 0 to 39.
  PressBar(5);
  EXPECT_EQ(Pane->Pane.TopIndex, 1959);
  for (int i = 0; i < 48; ++i) PressBar(5);
  EXPECT_EQ(Pane->Pane.TopIndex, 39);
  PressBar(5);
  EXPECT_EQ(Pane->Pane.TopIndex, 50000);
  PressBar(95);  // the down arrow, forward across the end again
  EXPECT_EQ(Pane->Pane.TopIndex, 39);

  // New text while paged back to a full page: a fresh page at the old end, the oldest line out.
  ASSERT_NE(Pane->Pane.DrawIndex, Pane->Pane.EndIndex);
  LogWrite(*Pane, written.substr(0, 40));
  EXPECT_EQ(Pane->Pane.TopIndex, 1999);
  EXPECT_EQ(Pane->Pane.EndIndex, 2039);
  EXPECT_EQ(Pane->Pane.StartIndex, 2040);
  EXPECT_EQ(Pane->Pane.DrawIndex, 2039);
  EXPECT_EQ(Kept(), written.substr(2040) + written.substr(0, 40));
  EXPECT_EQ(toolkit::LogPaneText(*Pane), written.substr(2040) + written.substr(0, 40));
}

TEST_F(LogPane, NewTextAfterPagingBack) {
  struct Case {
    const char* Name;
    int PressY;                // where the user paged back to
    std::uint16_t PagedTop;    // the page then shown
    std::uint16_t TopIndex;    // after the new line
    int PenY;
  };
  const Case cases[] = {
      // A full page of old text: the new text starts a fresh page at the old end (60).
      {.Name = "paged back to a full page", .PressY = 10, .PagedTop = 0, .TopIndex = 60, .PenY = 8},
      // One line back from the last page: the page reaches the end and the text goes on below.
      {.Name = "paged back to the end", .PressY = 5, .PagedTop = 45, .TopIndex = 45, .PenY = 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakePane(1000, 200, 44);
    LogWrite(*Pane, Lines(1, 12));
    PressBar(c.PressY);
    ASSERT_EQ(Pane->Pane.TopIndex, c.PagedTop);
    LogWrite(*Pane, Lines(13, 13));
    EXPECT_EQ(Pane->Pane.TopIndex, c.TopIndex);
    EXPECT_EQ(Pane->Pane.DrawIndex, 65);
    EXPECT_EQ(Pane->Pane.PenY, c.PenY);
  }
}

// Each case writes its text, then presses the bar at the rows given (a negative row presses
// the text column at that row instead), BarColumn pixels left of the pane's right edge.
TEST_F(LogPane, ScrollClicks) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<int> Rows;
    std::uint16_t TopIndex;
    std::uint16_t DrawIndex;
    int BarColumn = 5;
  };
  const std::string twelve = Lines(1, 12);  // 60 characters; the last page starts at 50
  // 36 characters in lines of 5: on the track of 24 rows, row 13 holds 4.5 and row 23 19.5.
  std::string halves;
  for (int i = 0; i < 7; ++i) halves += "abc\r\n";
  halves += "x";
  const Case cases[] = {
      {.Name = "text column changes nothing", .Text = twelve, .Rows = {-5}, .TopIndex = 50, .DrawIndex = 60},
      {.Name = "up arrow: one line back", .Text = twelve, .Rows = {5}, .TopIndex = 45, .DrawIndex = 60},
      {.Name = "up arrow twice", .Text = twelve, .Rows = {5, 5}, .TopIndex = 40, .DrawIndex = 60},
      {.Name = "track top row: the first page", .Text = twelve, .Rows = {10}, .TopIndex = 0, .DrawIndex = 25},
      {.Name = "up arrow on the first page", .Text = twelve, .Rows = {10, 5}, .TopIndex = 0, .DrawIndex = 25},
      {.Name = "down arrow: one line on", .Text = twelve, .Rows = {10, 40}, .TopIndex = 5, .DrawIndex = 30},
      {.Name = "track middle: the line holding 30 of 60", .Text = twelve, .Rows = {22}, .TopIndex = 30, .DrawIndex = 55},
      {.Name = "track below the middle, same line", .Text = twelve, .Rows = {23}, .TopIndex = 30, .DrawIndex = 55},
      {.Name = "track lowest row: an empty page at the end", .Text = twelve, .Rows = {34}, .TopIndex = 60, .DrawIndex = 60},
      {.Name = "down arrow on a page without line feeds", .Text = "no line end", .Rows = {40}, .TopIndex = 11, .DrawIndex = 11},
      {.Name = "up arrow on a page without line feeds", .Text = "no line end", .Rows = {5}, .TopIndex = 0, .DrawIndex = 11},
      {.Name = "up arrow's lowest row", .Text = twelve, .Rows = {9}, .TopIndex = 45, .DrawIndex = 60},
      {.Name = "down arrow's top row", .Text = twelve, .Rows = {10, 35}, .TopIndex = 5, .DrawIndex = 30},
      {.Name = "the bar's left column", .Text = twelve, .Rows = {5}, .TopIndex = 45, .DrawIndex = 60, .BarColumn = 10},
      {.Name = "track half rounds down to even", .Text = halves, .Rows = {13}, .TopIndex = 0, .DrawIndex = 25},
      {.Name = "track half rounds up to even", .Text = halves, .Rows = {23}, .TopIndex = 20, .DrawIndex = 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakePane(1000, 200, 44);
    LogWrite(*Pane, c.Text);
    for (const int row : c.Rows) {
      if (row < 0) {
        ScrollClick(*Pane, Pane->Width - 11, -row);
      } else {
        ScrollClick(*Pane, Pane->Width - c.BarColumn, row);
      }
    }
    EXPECT_EQ(Pane->Pane.TopIndex, c.TopIndex);
    EXPECT_EQ(Pane->Pane.DrawIndex, c.DrawIndex);
    EXPECT_EQ(PageLimit, -1);
    if (c.TopIndex == c.DrawIndex) {
      EXPECT_EQ(TextPixels(1, 42), 0);  // the page is empty
    }
  }
}

// Writing brings the pane's window to the top, opening it if it was closed; when it cannot
// be brought there the text is lost.
TEST_F(LogPane, WritingBringsTheWindowUp) {
  struct Case {
    const char* Name;
    bool Open;         // the log window was open, under the other window
    bool LittleMemory;
    bool OnTop;
  };
  const Case cases[] = {
      {"closed: opened", false, false, true},
      {"under another window: raised", true, false, true},
      {"closed, no memory to save the screen under it: the text is lost", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakePane(1000, 200, 44, c.Open);
    Control* other = support::MakeWindow("Other", 60, 40, 200, 100);
    toolkit::OpenWindow(*other);
    if (c.LittleMemory) {
      const std::int32_t used = platform::StandardHeapBudget - platform::MaxAvail();
      headless::SetHeapBudget(used + toolkit::MemoryReserve + 100);
    }
    const int beeps = headless::Beeps();
    LogWrite(*Pane, "L01\r\n");
    EXPECT_EQ(toolkit::TopWindow == Win, c.OnTop);
    EXPECT_EQ(Kept(), c.OnTop ? "L01\r\n" : "");
    EXPECT_EQ(TextPixels(1, 7) > 0, c.OnTop);
    EXPECT_EQ(headless::Beeps(), beeps + (c.OnTop ? 0 : 1));
    EXPECT_EQ(PageLimit, -1);
  }
}

// Clearing a wrapped ring paged back under another window: the pane comes up empty, and text
// written after it is drawn as in a pane that never held any.
TEST_F(LogPane, ClearingForgetsTheTextAndStartsAFreshPage) {
  MakePane(1000, 200, 44);
  LogWrite(*Pane, Lines(1, 2));
  const std::uint64_t fresh = support::Checksum(ScreenX(*Pane, 0), ScreenY(*Pane, 0),
                                                ScreenX(*Pane, Pane->Width),
                                                ScreenY(*Pane, Pane->Height));

  MakePane(50, 200, 44);
  LogWrite(*Pane, Lines(1, 12));  // 60 characters in a ring of 51
  PressBar(10);
  ASSERT_NE(Pane->Pane.StartIndex, 0);
  ASSERT_NE(Pane->Pane.TopIndex, Pane->Pane.DrawIndex);
  toolkit::OpenWindow(*support::MakeWindow("Other", 30, 30, 200, 100));
  toolkit::ClearLogPane(*Pane);
  EXPECT_EQ(toolkit::TopWindow, Win);
  EXPECT_EQ(toolkit::LogPaneText(*Pane), "");
  const PanePart& p = Pane->Pane;
  EXPECT_EQ(p.StartIndex, 0);
  EXPECT_EQ(p.TopIndex, 0);
  EXPECT_EQ(p.DrawIndex, 0);
  EXPECT_EQ(p.EndIndex, 0);
  EXPECT_EQ(TextPixels(1, Pane->Height - 1), 0);
  ExpectThumbFillsTheTrack();

  LogWrite(*Pane, Lines(1, 2));
  EXPECT_EQ(toolkit::LogPaneText(*Pane), Lines(1, 2));
  EXPECT_EQ(support::Checksum(ScreenX(*Pane, 0), ScreenY(*Pane, 0), ScreenX(*Pane, Pane->Width),
                              ScreenY(*Pane, Pane->Height)),
            fresh);
}

// A window opened again shows the page the user had paged back to, and new text then goes on
// from the end of the text on a page of its own.
TEST_F(LogPane, ReopenedShowsThePagedBackPage) {
  MakePane(1000, 200, 44);
  LogWrite(*Pane, Lines(1, 12));
  PressBar(10);
  ASSERT_EQ(Pane->Pane.TopIndex, 0);
  ASSERT_EQ(Pane->Pane.DrawIndex, 25);
  const auto page = [this] {
    return support::Checksum(ScreenX(*Pane, 0), ScreenY(*Pane, 0), ScreenX(*Pane, Pane->Width),
                                 ScreenY(*Pane, Pane->Height));
  };
  const std::uint64_t shown = page();
  toolkit::CloseWindow(*Win);
  toolkit::OpenWindow(*Win);
  EXPECT_EQ(page(), shown);
  EXPECT_EQ(Pane->Pane.TopIndex, 0);
  EXPECT_EQ(Pane->Pane.DrawIndex, 25);
  EXPECT_EQ(PageLimit, -1);
  toolkit::CloseWindow(*Win);
  LogWrite(*Pane, Lines(13, 13));  // opens the window, which draws the old page first
  EXPECT_EQ(toolkit::TopWindow, Win);
  EXPECT_EQ(Pane->Pane.TopIndex, 60);
  EXPECT_EQ(Pane->Pane.DrawIndex, 65);
  EXPECT_EQ(Pane->Pane.PenY, 8);
}

TEST_F(LogPane, ThumbShowsThePage) {
  MakePane(1000, 200, 44);
  const int s = ScreenX(*Pane, Pane->Pane.TextAreaWidth);
  const int top = ScreenY(*Pane, 0);
  ExpectThumbFillsTheTrack();

  // 25 of 60 characters from index 30 shown: length 24 * 25 / 60 = 10 at row 10 + 12.
  LogWrite(*Pane, Lines(1, 12));
  PressBar(22);
  ASSERT_EQ(Pane->Pane.TopIndex, 30);
  ASSERT_EQ(Pane->Pane.DrawIndex, 55);
  ExpectThumb(22, 32);

  // Halves go to the even neighbour: 25 of 48 characters from index 15 shown, so the length
  // is 24 * 25 / 48 = 12.5, drawn 12, at row 10 + 24 * 15 / 48 = 17.5, drawn 18.
  MakePane(1000, 200, 44);
  std::string text;
  for (int i = 0; i < 9; ++i) text += "abc\r\n";
  LogWrite(*Pane, text + "xyz");
  PressBar(18);
  ASSERT_EQ(Pane->Pane.TopIndex, 15);
  ASSERT_EQ(Pane->Pane.DrawIndex, 40);
  ExpectThumb(18, 30);

  // An empty page at the end of the text has no thumb: the whole track is cleared.
  LogWrite(*Pane, "\r\n");
  PressBar(34);
  ASSERT_EQ(Pane->Pane.TopIndex, Pane->Pane.EndIndex);
  EXPECT_EQ(support::CountColour(s + 5, top + 10, s + 11, top + 34, SunkenColor), 7 * 25);
}

// The event loop sends presses on the bar to the pane and then runs its Action.
Control* LoopPane = nullptr;
int PaneActions = 0;
std::vector<std::uint16_t> TopsSeen;
void CountPaneAction(Control&) { ++PaneActions; }
void NoteTop() { TopsSeen.push_back(LoopPane->Pane.TopIndex); }

TEST_F(LogPane, EventLoopPagesTheLog) {
  MakePane(1000, 200, 44);
  LoopPane = Pane;
  PaneActions = 0;
  TopsSeen.clear();
  Pane->Action = CountPaneAction;
  LogWrite(*Pane, Lines(1, 12));
  const int barX = ScreenX(*Pane, Pane->Width - 5);
  headless::Click(barX, ScreenY(*Pane, 5));  // up arrow
  headless::Call(NoteTop);
  headless::Click(barX, ScreenY(*Pane, 10));  // track top
  headless::Call(NoteTop);
  headless::Click(ScreenX(*Pane, 20), ScreenY(*Pane, 20));  // text column
  headless::Call(NoteTop);
  support::EndLoop();
  toolkit::RunEventLoop(*Win);
  EXPECT_EQ(TopsSeen, (std::vector<std::uint16_t>{45, 0, 0}));
  EXPECT_EQ(PaneActions, 3);
}

// Long lines, some wrapping, over several pages: the last page, twelve lines back, and the page
// at the middle of the track, each with its thumb where the page lies in the text.
TEST_F(LogPane, PicturesOfSeveralPages) {
  MakePane(50000, 400, 150);
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    text += "Line " + std::to_string(i) + ":\tthe quick brown fox jumps over the lazy dog";
    if (i % 7 == 0) text += " and this line is long enough to wrap at the right edge of the pane";
    text += "\r\n";
  }
  const PanePart& p = Pane->Pane;
  // The first row of the thumb: the bar's sunken track lies above it.
  const auto thumbTop = [this] {
    const int x = ScreenX(*Pane, Pane->Pane.TextAreaWidth + 8);
    int row = 10;
    while (row < Pane->Height - 10 && headless::Pixel(x, ScreenY(*Pane, row)) == SunkenColor) ++row;
    return row;
  };
  const auto lineEndsBetween = [&text](std::size_t from, std::size_t to) {
    return std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                      text.begin() + static_cast<std::ptrdiff_t>(to), '\n');
  };

  LogWrite(*Pane, text);
  support::Shot("log_last_page");
  EXPECT_EQ(Kept(), text);
  EXPECT_EQ(p.DrawIndex, p.EndIndex);
  ASSERT_GT(p.TopIndex, 0);
  EXPECT_EQ(text[p.TopIndex - 1], '\n');  // the page starts at a line
  EXPECT_GT(TextPixels(0, 7), 0);
  const int lastTop = thumbTop();
  EXPECT_GT(lastTop, 75);  // the last page is the text's last part
  EXPECT_NE(headless::Pixel(ScreenX(*Pane, p.TextAreaWidth + 8), ScreenY(*Pane, Pane->Height - 11)),
            SunkenColor);  // and its thumb reaches the track's end

  const std::uint16_t last = p.TopIndex;
  for (int i = 0; i < 12; ++i) PressBar(5);
  support::Shot("log_paged_back");
  EXPECT_EQ(lineEndsBetween(p.TopIndex, last), 12);
  EXPECT_EQ(text[p.TopIndex - 1], '\n');
  EXPECT_GT(TextPixels(0, 7), 0);
  EXPECT_LT(thumbTop(), lastTop);

  // Row 80 of the track from row 10 to 140: the line holding 70 / 130 of the text.
  PressBar(80);
  support::Shot("log_track_middle");
  const std::size_t share = text.size() * 70 / 130;
  EXPECT_LE(p.TopIndex, share);
  EXPECT_EQ(lineEndsBetween(p.TopIndex, share), 0);
  EXPECT_NEAR(thumbTop(), 80, 1);
  EXPECT_GT(TextPixels(0, 7), 0);
}

// The bar after a write draws only the rows whose thumb part changed; the screen must be the one
// a fresh drawing of the window gives, over many writes, page turns and presses. Comparisons
// are made where the page on screen is the page a drawing starts from: after writes at the
// end of the text, after a press, and after a page turn that follows a press.
TEST_F(LogPane, BarDrawnInPartsEqualsBarDrawnWhole) {
  MakePane(3000, 200, 100);
  std::mt19937 random(9);
  auto screen = [] {
    return std::vector<std::uint8_t>(platform::Video.Pixels, platform::Video.Pixels + 640 * 480);
  };
  auto expectWholeDrawing = [&](int step) {
    const std::vector<std::uint8_t> drawn = screen();
    toolkit::DrawControl(*Win);
    ASSERT_TRUE(drawn == screen()) << "step " << step;
  };
  for (int step = 0; step < 400; ++step) {
    if (random() % 6 == 0) {
      PressBar(std::uniform_int_distribution<int>(0, Pane->Height - 1)(random));
      expectWholeDrawing(step);
      // Text written now lands on the paged-back page until the next page turn.
      const std::uint16_t top = Pane->Pane.TopIndex;
      while (Pane->Pane.TopIndex == top || Pane->Pane.PenY != 0) LogWrite(*Pane, "x");
    } else {
      const int writes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < writes; ++i) {
        std::string text(random() % 50, static_cast<char>('a' + random() % 26));
        if (random() % 2 == 0) text += "\r\n";
        LogWrite(*Pane, text);
      }
    }
    expectWholeDrawing(step);
  }
}

}  // namespace
