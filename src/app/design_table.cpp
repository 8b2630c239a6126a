// The "Table" window and its design table file ("Write table"): one line per mode triple of the
// range, written while the program still answers what stops it.
#include "app/design_table.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
unsigned TableWorkers = 0;

namespace {

using numtext::NumberText;

constexpr std::int32_t LargestMode = 32767;  // the mode numbers are 16-bit integers

std::string T(long double x) { return NumberText(x); }

// The largest odd number not above n (n >= 1): the last difference the table's loops reach.
std::int32_t LargestOddUpTo(std::int32_t n) { return n % 2 == 1 ? n : n - 1; }

// The range of the table's loops, as the "Table" window gives it.
struct TableRange {
  std::int32_t maxK, maxLk, maxMl;
};

// The triple of a line, counted from 0 in the loop order: k, then l, then m ascending.
circuit::ModeTriple TripleAt(const TableRange& range, std::int64_t line) {
  const std::int64_t perL = (range.maxMl + 1) / 2;
  const std::int64_t perK = perL * ((range.maxLk + 1) / 2);
  const std::int64_t k = 1 + line / perK, l = k + 1 + 2 * (line % perK / perL),
                     m = l + 1 + 2 * (line % perL);
  return {static_cast<std::int16_t>(k), static_cast<std::int16_t>(l),
          static_cast<std::int16_t>(m)};
}

// ---- The lines, computed on every core -------------------------------------------------------
// Workers compute the lines in blocks, each block into a slot of a ring, and the one thread
// that runs the toolkit writes the blocks in order: the file is the same for any number of
// workers. A block takes a few milliseconds, so the writer never waits long between looks at
// the input, and a worker sees a stop within a line.

unsigned TableWorkerCount() {
  const unsigned workers = TableWorkers != 0 ? TableWorkers : std::thread::hardware_concurrency();
  return workers != 0 ? workers : 1;
}

constexpr std::int64_t LinesPerBlock = 2048;
constexpr std::size_t SlotsPerWorker = 3;  // how far the workers may run ahead of the writer

struct LineBlock {
  std::int64_t Number = -1;        // the block the slot holds; -1: none yet
  std::string Text;                // its lines, each ended by CR LF
  std::vector<std::size_t> Ends;   // where each line ends in Text
  bool Refused = false;            // the triple after the last line has no design:
  circuit::ModeTriple RefusedModes{};
  circuit::Refusal Refusal{};      // why
};

struct TableWork {
  TableRange Range;
  circuit::DesignInputs Inputs;
  std::int64_t Lines, Blocks;
  std::vector<LineBlock> Ring;  // block n in slot n % size, once block n - size is written
  std::mutex Lock;              // guards the counters, and the slots' Number
  std::condition_variable BlockDone, SlotFree;
  std::int64_t NextBlock = 0;   // the next block a worker takes
  std::int64_t Written = 0;     // the blocks the writer is done with
  std::atomic<bool> Stopping{false};
};

// Computes the block's lines into its slot, up to a triple without a design or a stop.
void FillBlock(TableWork& work, LineBlock& block, std::int64_t number) {
  block.Text.clear();
  block.Ends.clear();
  block.Refused = false;
  const std::int64_t end = std::min(work.Lines, (number + 1) * LinesPerBlock);
  circuit::DesignValues design{};
  for (std::int64_t line = number * LinesPerBlock; line < end; ++line) {
    if (work.Stopping.load(std::memory_order_relaxed)) return;
    const circuit::ModeTriple modes = TripleAt(work.Range, line);
    if (!circuit::ComputeDesign(modes, work.Inputs, design, block.Refusal)) {
      block.Refused = true;
      block.RefusedModes = modes;
      return;
    }
    block.Text += circuit::DesignTableLine(modes, design);
    block.Text += "\r\n";
    block.Ends.push_back(block.Text.size());
  }
}

// A worker: takes the next block while its slot is free, until the blocks run out or the
// table stops.
void ComputeBlocks(TableWork& work) {
  std::unique_lock<std::mutex> hold(work.Lock);
  for (;;) {
    work.SlotFree.wait(hold, [&work] {
      return work.Stopping || work.NextBlock == work.Blocks ||
             work.NextBlock - work.Written < static_cast<std::int64_t>(work.Ring.size());
    });
    if (work.Stopping || work.NextBlock == work.Blocks) return;
    const std::int64_t number = work.NextBlock++;
    LineBlock& block = work.Ring[static_cast<std::size_t>(number) % work.Ring.size()];
    hold.unlock();
    FillBlock(work, block, number);
    hold.lock();
    block.Number = number;
    work.BlockDone.notify_one();  // only the writer waits for a block
  }
}

// A thread that cannot be started leaves its blocks to the others; with none, the writer
// computes each block itself before it writes it.
std::vector<std::thread> StartWorkers(TableWork& work, unsigned count) {
  std::vector<std::thread> workers;
  try {
    while (workers.size() < count) workers.emplace_back(ComputeBlocks, std::ref(work));
  } catch (const std::system_error&) {
  }
  return workers;
}

void StopWorkers(TableWork& work, std::vector<std::thread>& workers) {
  {
    const std::lock_guard<std::mutex> hold(work.Lock);
    work.Stopping = true;
  }
  work.SlotFree.notify_all();
  for (std::thread& worker : workers) worker.join();
}

const LineBlock& AwaitBlock(TableWork& work, bool computeHere, std::int64_t number) {
  LineBlock& block = work.Ring[static_cast<std::size_t>(number) % work.Ring.size()];
  if (computeHere) {
    FillBlock(work, block, number);
    return block;
  }
  std::unique_lock<std::mutex> hold(work.Lock);
  work.BlockDone.wait(hold, [&block, number] { return block.Number == number; });
  return block;
}

void ReleaseBlock(TableWork& work) {
  {
    const std::lock_guard<std::mutex> hold(work.Lock);
    ++work.Written;
  }
  work.SlotFree.notify_one();
}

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

// Counts the block's lines as steps of the busy loop and writes the lines counted: all of
// them, or those up to a stop. Failed when the write failed or the block ends at a triple
// without a design (then reason says which).
TableEnd WriteBlock(const LineBlock& block, std::string& reason) {
  std::size_t counted = 0;
  bool goOn = true;
  while (goOn && counted < block.Ends.size()) {
    ++counted;
    goOn = toolkit::BusyStep(Run);
  }
  if (counted > 0 && !WriteBytes(FileVar, block.Text.data(), block.Ends[counted - 1])) {
    return TableFailed;
  }
  if (!goOn) return TableStopped;
  if (block.Refused) {
    const circuit::ModeTriple& modes = block.RefusedModes;
    reason = "Mode " + T(modes.k) + "," + T(modes.l) + "," + T(modes.m) + ": " +
             RefusalText(block.Refusal);
    return TableFailed;
  }
  return TableComplete;
}

// Writes the design lines and the gain line into the created FileVar, or the lines up to a
// stop. Failed when a write failed or a triple gave no design (then reason is set, or FileVar
// holds the failure).
TableEnd WriteTableLines(TableWork& work, bool computeHere, std::string& reason) {
  for (std::int64_t number = 0; number < work.Blocks; ++number) {
    const TableEnd end = WriteBlock(AwaitBlock(work, computeHere, number), reason);
    if (end != TableComplete) return end;
    ReleaseBlock(work);
  }
  if (!WriteLine(FileVar, circuit::VoltageGainLine(work.Inputs.C1, work.Inputs.C3))) {
    return TableFailed;
  }
  return TableComplete;
}

// The table leaves DesignRatios and the design's slots of CircuitValues as its last line, or
// the triple it found without a design, made them.
void KeepLastDesign(const TableRange& range, const circuit::DesignInputs& inputs,
                    std::int64_t linesDone, const std::string& reason) {
  circuit::DesignValues design{};
  circuit::Refusal refusal;
  if (linesDone > 0) {
    circuit::ComputeDesignRatios(TripleAt(range, linesDone - 1));
    circuit::ComputeDesignValues(inputs, design, refusal);
  }
  if (!reason.empty()) circuit::ComputeDesignRatios(TripleAt(range, linesDone));
}

// Runs the table in the busy loop, the progress bar and the stops in place while it runs.
TableEnd RunTable(const TableRange& range, const circuit::DesignInputs& inputs,
                  std::int64_t lines, std::string& reason) {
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
  // The work and its threads are this call's own: a program that ends while the table runs
  // (the display lost) ends them with it, and no destructor runs under a working thread.
  TableWork work;
  work.Range = range;
  work.Inputs = inputs;
  work.Lines = lines;
  work.Blocks = (lines + LinesPerBlock - 1) / LinesPerBlock;
  const unsigned count =
      static_cast<unsigned>(std::min<std::int64_t>(TableWorkerCount(), work.Blocks));
  work.Ring.resize(SlotsPerWorker * count);
  std::vector<std::thread> workers = StartWorkers(work, count);
  const TableEnd end = WriteTableLines(work, workers.empty(), reason);
  StopWorkers(work, workers);
  KeepLastDesign(range, inputs, Run.Done, reason);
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
  const TableEnd end = RunTable({maxK, maxLk, maxMl}, inputs, lines, reason);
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
