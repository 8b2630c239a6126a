// The "Table" window and its design table file ("Write table"): one line per mode triple of the
// range, written while the program still answers what stops it.
#include "app/design_table.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/design_window.h"
#include "app/messages.h"
#include "app/records.h"
#include "app/textfile.h"
#include "circuit/design.h"
#include "circuit/filetext.h"
#include "gfx/graph.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "numtext/numtext.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace app {

Control* TableWindow;
Control* MaxKField;
Control* MaxLkField;
Control* MaxMlField;
Control* TableFileField;
Control* WriteTableButton;

namespace {

using numtext::NumberText;

constexpr std::int32_t LargestMode = 32767;  // the mode numbers are 16-bit integers

std::string T(long double x) { return NumberText(x); }

// The largest odd number not above n (n >= 1): the last difference the table's loops reach.
std::int32_t LargestOddUpTo(std::int32_t n) { return n % 2 == 1 ? n : n - 1; }

// ---- A table in progress ---------------------------------------------------------------------
// A table may run to billions of lines. While it is written the program looks at its input now
// and then, and takes only what stops the table: Esc, a second press of "Write table", the
// desktop window's close box or a signal (the last two then end the program). Every other key
// is dropped, so every line comes from the same inputs.

using Clock = std::chrono::steady_clock;

// The clock is read every so many lines, the input looked at every so long: often enough for
// Esc to answer at once, seldom enough to cost the table almost nothing.
constexpr std::int64_t LinesPerClockReading = 64;
constexpr Clock::duration LookInterval = std::chrono::milliseconds(100);

constexpr std::uint8_t EscKey = 27;

// The progress bar in the "Table" window's client area, right of "Write table".
constexpr std::int16_t BarX = 100, BarY = 60, BarWidth = 120, BarHeight = 12;

struct TableRun {
  std::int64_t Total;     // design lines of the whole table
  std::int64_t Written;   // design lines written so far
  int BarFilled;          // pixels of the bar shown filled; -1: the bar is not drawn yet
  std::uint16_t Buttons;  // the mouse buttons at the previous look
  bool Stop;              // the table ends at the next line boundary
  bool Pressed;           // stopped by a press of "Write table", whose release is still to come
  bool Quit;              // the program ends after the table
  Clock::time_point NextLook;
};

TableRun Run;

void QuitAfterTable() {
  Run.Stop = true;
  Run.Quit = true;
}

bool Overlap(const Control& w, int x1, int y1, int x2, int y2) {
  return w.X <= x2 && x1 <= w.X + w.Width && w.Y <= y2 && y1 <= w.Y + w.Height;
}

// The bar's screen rectangle is free of the open windows above the table window.
bool BarVisible() {
  if (!TableWindow->Win.IsOpen) return false;
  const int x1 = TableWindow->X + 5 + BarX, y1 = TableWindow->Y + 22 + BarY;
  for (const Control* w = toolkit::TopWindow; w != TableWindow; w = w->Win.Below) {
    if (w->Win.IsOpen && Overlap(*w, x1, y1, x1 + BarWidth, y1 + BarHeight)) return false;
  }
  return true;
}

void DrawProgress() {
  const int inside = BarWidth - 1;
  const int filled = static_cast<int>(static_cast<long double>(inside) *
                                      static_cast<long double>(Run.Written) /
                                      static_cast<long double>(Run.Total));
  if (filled == Run.BarFilled || !BarVisible()) return;
  gfx::ViewPortType view;
  gfx::GetViewSettings(view);
  toolkit::UseClientArea(*TableWindow);
  if (Run.BarFilled < 0) toolkit::DrawBevel(BarX, BarY, BarWidth, BarHeight, true, true);
  if (filled > 0) {
    toolkit::SetAreaFill(toolkit::EditTextColor);
    gfx::Bar(BarX + 1, BarY + 1, static_cast<std::int16_t>(BarX + filled), BarY + BarHeight - 1);
  }
  gfx::SetViewPort(view.x1, view.y1, view.x2, view.y2, view.Clip);
  Run.BarFilled = filled;
}

// The bar goes when the table ends: the window is as it was before.
void ClearProgress() {
  if (Run.BarFilled < 0 || !BarVisible()) return;
  gfx::ViewPortType view;
  gfx::GetViewSettings(view);
  toolkit::UseClientArea(*TableWindow);
  toolkit::SetAreaFill(toolkit::FaceColor);
  gfx::Bar(BarX, BarY, BarX + BarWidth, BarY + BarHeight);
  gfx::SetViewPort(view.x1, view.y1, view.x2, view.y2, view.Clip);
}

// The topmost open window at a screen point is the table window, and the point lies on its
// "Write table" button.
bool OnWriteTableButton(int x, int y) {
  const Control* top = toolkit::TopWindow;
  while (!(top->Win.IsOpen && Overlap(*top, x, y, x, y))) {
    top = top->Win.Below;
    if (top == toolkit::TopWindow) return false;
  }
  const Control& b = *WriteTableButton;
  const int left = TableWindow->X + 5 + b.X, upper = TableWindow->Y + 22 + b.Y;
  return top == TableWindow && left <= x && x <= left + b.Width && upper <= y &&
         y <= upper + b.Height;
}

void LookAtInput() {
  DrawProgress();
  pointer::ShowPointer();
  platform::PumpBriefly();
  platform::KeyStroke key{};
  while (platform::TakeBufferedKey(&key)) {
    if (key.Char == EscKey) Run.Stop = true;
  }
  if (!pointer::NoMouse) {
    const platform::MouseState mouse = platform::CurrentMouse();
    if (mouse.X != pointer::CursorX || mouse.Y != pointer::CursorY) {
      pointer::MovePointer(mouse.X, mouse.Y);
    }
    if ((mouse.Buttons & 1) != 0 && (Run.Buttons & 1) == 0 && OnWriteTableButton(mouse.X, mouse.Y)) {
      Run.Stop = true;
      Run.Pressed = true;
    }
    Run.Buttons = mouse.Buttons;
  }
  pointer::HidePointer();
  Run.NextLook = Clock::now() + LookInterval;
}

// Counts a written line; false when the table is to stop here.
bool GoOnAfterLine() {
  ++Run.Written;
  if (Run.Written % LinesPerClockReading != 0 || Clock::now() < Run.NextLook) return true;
  LookAtInput();
  return !Run.Stop;
}

std::int64_t TableLineCount(std::int32_t maxK, std::int32_t maxLk, std::int32_t maxMl) {
  return std::int64_t{maxK} * ((maxLk + 1) / 2) * ((maxMl + 1) / 2);
}

// About how large the file will be: the lines are as wide as the first and the last on
// average (wider numbers widen the line), and the gain line closes it.
long double EstimatedTableBytes(std::int64_t lines, const circuit::ModeTriple& last,
                                const circuit::DesignInputs& inputs) {
  circuit::DesignValues design{};
  std::string reason;
  circuit::ComputeDesignRatios({1, 2, 3});
  if (!circuit::ComputeDesignValues(inputs, design, reason)) return 0;
  const std::size_t first = circuit::DesignTableLine({1, 2, 3}, design).size() + 2;
  std::size_t width = first;
  circuit::ComputeDesignRatios(last);
  if (circuit::ComputeDesignValues(inputs, design, reason)) {
    width = (first + circuit::DesignTableLine(last, design).size() + 2) / 2;
  }
  const std::size_t gain = circuit::VoltageGainLine(inputs.C1, inputs.C3).size() + 2;
  return static_cast<long double>(lines) * static_cast<long double>(width) +
         static_cast<long double>(gain);
}

// "850 bytes", "19 kB", "2.3 GB": three figures at most, in powers of 1000.
std::string SizeText(long double bytes) {
  const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int unit = 0;
  while (bytes >= 999.5L && unit < 6) {
    bytes /= 1000.0L;
    ++unit;
  }
  char text[32];
  const double shown = static_cast<double>(bytes);
  std::snprintf(text, sizeof text, unit > 0 && shown < 9.95 ? "%.1f %s" : "%.0f %s", shown,
                units[unit]);
  return text;
}

enum TableEnd : std::uint8_t { TableComplete, TableStopped, TableFailed };

// Writes the design lines and the gain line into the created FileVar, or the lines up to a
// stop. Failed when a write failed or a triple gave no design (then reason is set, or FileVar
// holds the failure).
TableEnd WriteTableLines(std::int32_t maxK, std::int32_t maxLk, std::int32_t maxMl,
                         const circuit::DesignInputs& inputs, std::string& reason) {
  circuit::DesignValues design{};
  for (std::int32_t k = 1; k <= maxK; ++k) {
    for (std::int32_t l = k + 1; l <= k + maxLk; l += 2) {
      for (std::int32_t m = l + 1; m <= l + maxMl; m += 2) {
        const circuit::ModeTriple modes{static_cast<std::int16_t>(k), static_cast<std::int16_t>(l),
                                        static_cast<std::int16_t>(m)};
        circuit::ComputeDesignRatios(modes);
        if (!circuit::ComputeDesignValues(inputs, design, reason)) {
          reason = "Mode " + T(k) + "," + T(l) + "," + T(m) + ": " + reason;
          return TableFailed;
        }
        if (!WriteLine(FileVar, circuit::DesignTableLine(modes, design))) return TableFailed;
        if (!GoOnAfterLine()) return TableStopped;
      }
    }
  }
  if (!WriteLine(FileVar, circuit::VoltageGainLine(inputs.C1, inputs.C3))) return TableFailed;
  return TableComplete;
}

// Runs the table with the stopping quit handler in place; the handler before it comes back.
TableEnd RunTable(std::int32_t maxK, std::int32_t maxLk, std::int32_t maxMl,
                  const circuit::DesignInputs& inputs, std::int64_t lines, std::string& reason) {
  Run = TableRun{};
  Run.Total = lines;
  Run.BarFilled = -1;
  Run.Buttons = platform::CurrentMouse().Buttons;
  Run.NextLook = Clock::now() + LookInterval;
  const platform::QuitHandler previous = platform::SetQuitHandler(QuitAfterTable);
  const TableEnd end = WriteTableLines(maxK, maxLk, maxMl, inputs, reason);
  platform::SetQuitHandler(previous);
  ClearProgress();
  return end;
}

}  // namespace

void WriteTableAction(Control& /*button*/) {
  const std::string name = TableFileField->Fld.ValueText;
  if (name.empty()) {
    LogLine("No file name for the table: nothing written.");
    return;
  }
  const std::int32_t maxK = MaxKField->Fld.IntValue;
  const std::int32_t maxLk = MaxLkField->Fld.IntValue;
  const std::int32_t maxMl = MaxMlField->Fld.IntValue;
  if (maxK + maxLk > LargestMode || maxK + LargestOddUpTo(maxLk) + maxMl > LargestMode) {
    LogLine("Table range too large: the mode numbers would exceed 32767; nothing written.");
    return;
  }
  // The inputs are the same for every line: refused inputs are found before the file exists.
  const circuit::DesignInputs inputs = ReadDesignInputs();
  const std::int64_t lines = TableLineCount(maxK, maxLk, maxMl);
  const std::int32_t lastL = maxK + LargestOddUpTo(maxLk);
  const circuit::ModeTriple last{static_cast<std::int16_t>(maxK), static_cast<std::int16_t>(lastL),
                                 static_cast<std::int16_t>(lastL + LargestOddUpTo(maxMl))};
  const long double bytes = EstimatedTableBytes(lines, last, inputs);
  circuit::DesignValues design{};
  std::string reason;
  circuit::ComputeDesignRatios({1, 2, 3});
  if (!circuit::ComputeDesignValues(inputs, design, reason)) {
    LogLine("Table not written. " + reason + ".");
    return;
  }

  if (!CreateFile(FileVar, name)) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  LogLine("Writing the table " + name + ": " + std::to_string(lines) + " lines, about " +
          SizeText(bytes) + " (an estimate)");
  const TableEnd end = RunTable(maxK, maxLk, maxMl, inputs, lines, reason);
  if (end == TableFailed && FileVar.Error == 0) {
    // A table must not hold a line of values out of range: the unfinished file goes.
    DiscardFile(FileVar);
    LogLine("Table not written. " + reason + ".");
  } else if (end == TableFailed || !CloseFile(FileVar)) {
    LogLine(FileErrorText(FileVar));
  } else if (end == TableStopped) {
    LogLine("Table stopped after " + std::to_string(Run.Written) + " lines: " + name);
  } else {
    LogLine("Table written in the file " + name);
  }
  if (Run.Pressed) toolkit::WaitButtonsUp();
  if (Run.Quit) toolkit::ExitRequested = true;
}

void BuildTableWindow(Control& optionsMenu) {
  TableWindow = NewWindow("Table", 59, 114, 236, 103, optionsMenu);
  MaxKField = NewIntegerField("Maximum k  ", 0, 15);
  MaxLkField = NewIntegerField("Maximum l-k", 15, 3);
  MaxMlField = NewIntegerField("Maximum m-l", 30, 9);
  TableFileField = NewTextField("File name  ", 45, "kvr.klm");
  WriteTableButton = NewButton("Write table", 0, 60, WriteTableAction);
}

}  // namespace app
