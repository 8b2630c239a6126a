// The "Table" window and its design table file ("Write table"): one line per mode triple of the
// range, written while the program still answers what stops it.
#include "app/design_table.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/design_window.h"
#include "app/io/textfile.h"
#include "app/messages.h"
#include "app/records.h"
#include "app/words/refusal_text.h"
#include "circuit/design.h"
#include "circuit/filetext.h"
#include "numtext/numtext.h"
#include "toolkit/busy.h"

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
// A table may run to billions of lines. It is written in a busy loop, one step a line, which
// takes only what stops the table: Esc, a second press of "Write table", the desktop window's
// close box or a signal (the last two then end the program).

// The clock is read every so many lines: seldom enough to cost the table almost nothing.
constexpr std::int32_t LinesPerClockReading = 64;

// The progress bar in the "Table" window's client area, right of "Write table".
constexpr std::int16_t BarX = 100, BarY = 60, BarWidth = 120, BarHeight = 12;

toolkit::BusyLoop Run;

std::int64_t TableLineCount(std::int32_t maxK, std::int32_t maxLk, std::int32_t maxMl) {
  return std::int64_t{maxK} * ((maxLk + 1) / 2) * ((maxMl + 1) / 2);
}

// About how large the file will be: the lines are as wide as the first and the last on
// average (wider numbers widen the line), and the gain line closes it.
long double EstimatedTableBytes(std::int64_t lines, const circuit::ModeTriple& last,
                                const circuit::DesignInputs& inputs) {
  circuit::DesignValues design{};
  circuit::Refusal refusal;
  circuit::ComputeDesignRatios({1, 2, 3});
  if (!circuit::ComputeDesignValues(inputs, design, refusal)) return 0;
  const std::size_t first = circuit::DesignTableLine({1, 2, 3}, design).size() + 2;
  std::size_t width = first;
  circuit::ComputeDesignRatios(last);
  if (circuit::ComputeDesignValues(inputs, design, refusal)) {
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
        circuit::Refusal refusal;
        if (!circuit::ComputeDesignValues(inputs, design, refusal)) {
          reason = "Mode " + T(k) + "," + T(l) + "," + T(m) + ": " + RefusalText(refusal);
          return TableFailed;
        }
        if (!WriteLine(FileVar, circuit::DesignTableLine(modes, design))) return TableFailed;
        if (!toolkit::BusyStep(Run)) return TableStopped;
      }
    }
  }
  if (!WriteLine(FileVar, circuit::VoltageGainLine(inputs.C1, inputs.C3))) return TableFailed;
  return TableComplete;
}

// Runs the table in the busy loop, the progress bar and the stops in place while it runs.
TableEnd RunTable(std::int32_t maxK, std::int32_t maxLk, std::int32_t maxMl,
                  const circuit::DesignInputs& inputs, std::int64_t lines, std::string& reason) {
  Run = toolkit::BusyLoop{};
  Run.Window = TableWindow;
  Run.StopButton = WriteTableButton;
  Run.BarX = BarX;
  Run.BarY = BarY;
  Run.BarWidth = BarWidth;
  Run.BarHeight = BarHeight;
  Run.Total = lines;
  Run.StepsPerLook = LinesPerClockReading;
  toolkit::StartBusy(Run);
  const TableEnd end = WriteTableLines(maxK, maxLk, maxMl, inputs, reason);
  toolkit::EndBusy(Run);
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
  circuit::ComputeDesignRatios({1, 2, 3});
  circuit::Refusal refusal;
  if (!circuit::ComputeDesignValues(inputs, design, refusal)) {
    LogLine("Table not written. " + RefusalText(refusal) + ".");
    return;
  }

  if (!CreateFile(FileVar, name)) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  LogLine("Writing the table " + name + ": " + std::to_string(lines) + " lines, about " +
          SizeText(bytes) + " (an estimate)");
  std::string reason;
  const TableEnd end = RunTable(maxK, maxLk, maxMl, inputs, lines, reason);
  if (end == TableFailed && FileVar.Error == 0) {
    // A table must not hold a line of values out of range: the unfinished file goes.
    DiscardFile(FileVar);
    LogLine("Table not written. " + reason + ".");
  } else if (end == TableFailed || !CloseFile(FileVar)) {
    LogLine(FileErrorText(FileVar));
  } else if (end == TableStopped) {
    LogLine("Table stopped after " + std::to_string(Run.Done) + " lines: " + name);
  } else {
    LogLine("Table written in the file " + name);
  }
  toolkit::FinishBusy(Run);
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
