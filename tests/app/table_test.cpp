// "Write table": the design table file, its ranges, and the settings it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/design_table.h"
#include "circuit/design.h"
#include "circuit/filetext.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "support/app.h"
#include "toolkit/startup.h"

namespace {

using namespace support;
namespace fs = std::filesystem;

const char* const FirstLine =
    "Mode=  1, 2, 3: L1=0.17505 mH L2= 18.083 mH L3= 21.700 mH C1=10000.0 pF C2=  93.9 pF "
    "C3=  44.0 pF k12=0.674 time:    6.14 us";
const char* const GainLine = "Voltage gain:   15.08";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  EXPECT_EQ(from, text.size()) << "text after the last line end";
  return lines;
}

void OpenTableWindow() { ChooseOption(WriteTable); }

// The first lines of a table with the design window's start values, computed line by line as
// the "Design" button computes a design, each with its CR LF; the gain line closes a whole one.
std::string TableComputedHere(int maxK, int maxLk, int maxMl, std::size_t lines) {
  const circuit::DesignInputs inputs = circuit::StartDesignInputs;
  std::string text;
  std::size_t count = 0;
  for (int k = 1; k <= maxK; ++k) {
    for (int l = k + 1; l <= k + maxLk; l += 2) {
      for (int m = l + 1; m <= l + maxMl; m += 2) {
        if (count++ == lines) return text;
        const circuit::ModeTriple modes{static_cast<std::int16_t>(k), static_cast<std::int16_t>(l),
                                        static_cast<std::int16_t>(m)};
        circuit::ComputeDesignRatios(modes);
        circuit::DesignValues design{};
        circuit::Refusal refusal;
        EXPECT_TRUE(circuit::ComputeDesignValues(inputs, design, refusal));
        text += circuit::DesignTableLine(modes, design) + "\r\n";
      }
    }
  }
  if (count == lines) text += circuit::VoltageGainLine(inputs.C1, inputs.C3) + "\r\n";
  return text;
}

// Each test starts with one worker per core.
class AppTable : public AppTest {
 protected:
  void TearDown() override {
    app::TableWorkers = 0;
    AppTest::TearDown();
  }
};

TEST_F(AppTable, StartValuesGive150LinesAndTheGain) {
  StartHost();
  OpenTableWindow();
  Click(WriteTableButton());
  Click(WriteTableButton());  // a second press replaces the file
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const char* const writing = "Writing the table kvr.klm: 150 lines, about 19 kB (an estimate)";
  EXPECT_EQ(LogAfterIntroduction(), Lines({writing, "Table written in the file kvr.klm", writing,
                                           "Table written in the file kvr.klm"}));
  const std::string file = ReadFile("kvr.klm");
  EXPECT_NEAR(static_cast<double>(file.size()), 19000.0, 500.0);  // the estimate, to its figures
  const std::vector<std::string> lines = SplitLines(file);
  ASSERT_EQ(lines.size(), 151u);
  EXPECT_EQ(lines.front(), FirstLine);
  EXPECT_EQ(lines.back(), GainLine);
  EXPECT_EQ(lines[1].substr(0, 15), "Mode=  1, 2, 5:");
  EXPECT_EQ(lines[5].substr(0, 15), "Mode=  1, 4, 5:");
  EXPECT_EQ(lines[149].substr(0, 15), "Mode= 15,18,27:");
}

std::string Kept[3];
void KeepTable0() { Kept[0] = ReadFile("kvr.klm"); }
void KeepTable1() { Kept[1] = ReadFile("kvr.klm"); }
void KeepTable2() { Kept[2] = ReadFile("kvr.klm"); }

TEST_F(AppTable, EvenMaximumDifferencesAddNoLines) {
  StartHost();
  OpenTableWindow();
  Click(WriteTableButton());
  headless::Call(KeepTable0);
  TypeInto(TableField(1), "4");
  Click(WriteTableButton());
  headless::Call(KeepTable1);
  TypeInto(TableField(2), "1");
  Click(WriteTableButton());
  headless::Call(KeepTable2);
  TypeInto(TableField(2), "2");
  Click(WriteTableButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(Kept[1], Kept[0]);
  EXPECT_EQ(ReadFile("kvr.klm"), Kept[2]);
  EXPECT_EQ(SplitLines(Kept[2]).size(), 15u * 2u * 1u + 1u);
}

// The lines are computed on worker threads and written in order by one: the file is the same
// for any number of workers. 301 x 5 x 10 lines: several blocks of lines, the last one short.
std::string WorkersTables[4];
template <int Run>
void KeepWorkersTable() {
  WorkersTables[Run] = ReadFile("kvr.klm");
}
template <unsigned Workers, int Run>
void WriteTableOnWorkers() {
  headless::Call([] { app::TableWorkers = Workers; });
  Click(WriteTableButton());
  // Where the table takes longer than a tenth of a second (a sanitizer's build), its looks at
  // the input take these idle polls, not the step that reads the file.
  headless::Idle(100);
  headless::Call(KeepWorkersTable<Run>);
}

TEST_F(AppTable, TheFileIsTheSameForAnyNumberOfWorkers) {
  StartHost();
  OpenTableWindow();
  TypeInto(TableField(0), "301");
  TypeInto(TableField(1), "9");
  TypeInto(TableField(2), "19");
  WriteTableOnWorkers<1, 0>();
  WriteTableOnWorkers<3, 1>();
  WriteTableOnWorkers<0, 2>();  // one per core
  WriteTableOnWorkers<64, 3>();
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string expected = TableComputedHere(301, 9, 19, 15050);
  for (int run = 0; run < 4; ++run) {
    EXPECT_TRUE(WorkersTables[run] == expected) << "run " << run << ": "
                                                << WorkersTables[run].size() << " bytes";
  }
}

TEST_F(AppTable, SmallestRangeAndScaleByW0) {
  StartHost();
  OpenTableWindow();
  for (int field = 0; field < 3; ++field) TypeInto(TableField(field), "1");
  Click(ChoiceItem(DesignClient, 156, 105, "Use", {"w0", "L3"}, 1));
  Click(WriteTableButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> lines = SplitLines(ReadFile("kvr.klm"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 15), "Mode=  1, 2, 3:");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 17), " time:    2.50 us");
  EXPECT_EQ(lines[1], GainLine);
}

// Settings the table cannot be written for: one log line, and no file.
TEST_F(AppTable, RefusedSettingsWriteNothing) {
  struct Case {
    const char* name;
    void (*steps)();
    const char* log;
  };
  const Case cases[] = {
      {"range beyond 32767",
       [] { TypeInto(TableField(0), "32767"); },
       "Table range too large: the mode numbers would exceed 32767; nothing written."},
      {"sum of the three maxima",
       [] {
         TypeInto(TableField(0), "16000");
         TypeInto(TableField(1), "16000");
         TypeInto(TableField(2), "769");  // 16000 + 15999 + 769
       },
       "Table range too large: the mode numbers would exceed 32767; nothing written."},
      {"empty file name",
       [] {
         Click(TableField(3));
         headless::KeyName("End");
         for (int i = 0; i < 7; ++i) headless::KeyName("Backspace");
         headless::KeyName("Enter");
       },
       "No file name for the table: nothing written."},
      {"C1 of 0", [] { TypeInto(DesignField(60), "0"); },
       "Table not written. Design not computed: C1 must not be 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHost();
    OpenTableWindow();
    c.steps();
    ChooseOption(WriteTable);
    Click(WriteTableButton());
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(), Lines({c.log}));
    EXPECT_TRUE(fs::is_empty(Directory));
  }
}

// Inputs that give finite values for 1, 2, 3 but not for a later triple: L3 is 4E+4930 henries,
// and L2, formed as L3 times 15 for 1, 2, 3 but times 63 for 1, 2, 5, overflows the extended
// range there. The unfinished file is removed.
TEST_F(AppTable, ATripleWithoutFiniteValuesRemovesTheUnfinishedTable) {
  StartHost();
  OpenTableWindow();
  TypeInto(TableField(0), "1");
  TypeInto(TableField(1), "1");
  TypeInto(TableField(2), "3");
  Click(ChoiceItem(DesignClient, 156, 105, "Use", {"w0", "L3"}, 1));
  Click(ChoiceItem(DesignClient, 190, 45, "", {"rad/s", "Hz"}, 1));
  TypeInto(DesignField(45), "1e-10");
  TypeInto(DesignField(75), "6.25e-4912");
  ChooseOption(WriteTable);
  Click(WriteTableButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(),
            Lines({"Writing the table kvr.klm: 2 lines, about 380 bytes (an estimate)",
                   "Table not written. Mode 1,2,5: Design not computed: the design has no finite "
                   "value for these inputs."}));
  EXPECT_TRUE(fs::is_empty(Directory));
}

std::string FirstTable;
void KeepFirstTable() { FirstTable = ReadFile("kvr.klm"); }

// A table that cannot be written to the end leaves the previous table as it was: the short
// table fails when it is closed, the long one while its lines are written.
TEST_F(AppTable, AFailedWriteKeepsThePreviousTableAndTheProgramGoesOn) {
  struct Case {
    const char* maxK;
    const char* writing;
    const char* log;
  };
  const Case cases[] = {
      {"15", "Writing the table kvr.klm: 150 lines, about 19 kB (an estimate)",
       "File kvr.klm: close failed, error 27 (File too large)"},
      {"60", "Writing the table kvr.klm: 600 lines, about 76 kB (an estimate)",
       "File kvr.klm: write failed, error 27 (File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxK);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    StartHost();
    OpenTableWindow();
    TypeInto(TableField(1), "1");
    Click(WriteTableButton());
    headless::Call(KeepFirstTable);
    TypeInto(TableField(0), c.maxK);
    TypeInto(TableField(1), "3");
    headless::Call(LimitFileSize);
    Click(WriteTableButton());
    headless::Call(EndFileSizeLimit);
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(),
              Lines({"Writing the table kvr.klm: 75 lines, about 9.5 kB (an estimate)",
                     "Table written in the file kvr.klm", c.writing, c.log}));
    EXPECT_EQ(ReadFile("kvr.klm"), FirstTable);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

// A FIFO, a device or a directory at the table's name: one line names it, nothing blocks.
TEST_F(AppTable, ANameThatIsNoRegularFileIsRefused) {
  const struct {
    const char* name;
    void (*prepare)();
    const char* log;
  } cases[] = {
      {"FIFO", [] { ASSERT_EQ(mkfifo("kvr.klm", 0644), 0); },
       "File kvr.klm: create refused, not a regular file"},
      {"device", [] { fs::create_symlink("/dev/null", "kvr.klm"); },
       "File kvr.klm: create refused, not a regular file"},
      {"directory", [] { fs::create_directory("kvr.klm"); },
       "File kvr.klm: create failed, error 21 (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("kvr.klm");
    c.prepare();
    StartHost();
    OpenTableWindow();
    Click(WriteTableButton());
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(), Lines({c.log}));
  }
}

// ---- A table stopped while it is written ----------------------------------------------------
// On one worker four million lines take seconds; the input is looked at every tenth of a
// second, so each of the scenario steps below is seen at one look while the table runs, and
// the file stays near a million lines. (On every core the table would end before the last of
// the steps.)
void AskForFourMillionLines() {  // 20000 x 5 x 40 lines
  app::TableWorkers = 1;
  TypeInto(TableField(0), "20000");
  TypeInto(TableField(1), "9");
  TypeInto(TableField(2), "79");
}
const char* const WritingFourMillion =
    "Writing the table kvr.klm: 4000000 lines, about 532 MB (an estimate)";

// The lines of a stopped table: as many complete design lines as its log line says, and no
// gain line.
void ExpectStoppedTable(const std::string& log) {
  const std::string head = Lines({WritingFourMillion, "Table stopped after "});
  ASSERT_EQ(log.rfind(head.substr(0, head.size() - 2), 0), 0u) << log;
  const std::size_t count = std::stoul(log.substr(head.size() - 2));
  EXPECT_EQ(log.substr(head.size() - 2 + std::to_string(count).size()), " lines: kvr.klm\r\n");
  const std::vector<std::string> lines = SplitLines(ReadFile("kvr.klm"));
  EXPECT_EQ(lines.size(), count);
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, 4000000u);
  for (const std::string& line : lines) {
    ASSERT_EQ(line.rfind("Mode=", 0), 0u) << line;
    ASSERT_EQ(line.substr(line.size() - 3), " us") << line;
  }
}

// On every core a table stops as on one worker: after a complete line, the lines before it
// those of the table from its start. The table has billions of lines, so that Esc comes long
// before its end on any machine.
TEST_F(AppTable, OnEveryCoreATableStopsAfterACompleteLine) {
  StartHost();
  OpenTableWindow();
  TypeInto(TableField(0), "1000");  // 1000 x 2001 x 2001 lines
  TypeInto(TableField(1), "4001");
  TypeInto(TableField(2), "4001");
  Click(WriteTableButton());
  headless::KeyName("Esc");
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  const std::string head = Lines({"Writing the table kvr.klm: 4004001000 lines, about 517 GB (an "
                                  "estimate)",
                                  "Table stopped after "});
  ASSERT_EQ(log.rfind(head.substr(0, head.size() - 2), 0), 0u) << log;
  const std::size_t count = std::stoul(log.substr(head.size() - 2));
  EXPECT_EQ(log.substr(head.size() - 2 + std::to_string(count).size()), " lines: kvr.klm\r\n");
  EXPECT_GT(count, 0u);
  EXPECT_TRUE(ReadFile("kvr.klm") == TableComputedHere(1000, 4001, 4001, count)) << count;
}

platform::QuitHandler SeenQuitHandlers[2];
template <int When>
void SeeQuitHandler() {
  SeenQuitHandlers[When] = platform::SetQuitHandler(nullptr);
  platform::SetQuitHandler(SeenQuitHandlers[When]);
}

TEST_F(AppTable, EscStopsATableAtALineAndOtherKeysAreDropped) {
  StartHost();
  OpenTableWindow();
  AskForFourMillionLines();
  headless::Call(SeeQuitHandler<0>);
  Click(WriteTableButton());
  headless::Type("7");  // no field takes it
  headless::KeyName("Esc");
  headless::Call(SeeQuitHandler<1>);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  ExpectStoppedTable(LogAfterIntroduction());
  EXPECT_NE(SeenQuitHandlers[0], nullptr);
  EXPECT_EQ(SeenQuitHandlers[1], SeenQuitHandlers[0]);  // the table's own handler is gone
  EXPECT_EQ(app::MaxKField->Fld.IntValue, 20000);
  EXPECT_EQ(app::MaxMlField->Fld.ValueText, "79");
  EXPECT_EQ(app::TableFileField->Fld.ValueText, "kvr.klm");
}

TEST_F(AppTable, ASecondPressOfWriteTableStopsIt) {
  StartHost();
  OpenTableWindow();
  AskForFourMillionLines();
  Click(WriteTableButton());
  Click(WriteTableButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  ExpectStoppedTable(LogAfterIntroduction());  // and the press started no table of its own
}

// The close box and the signals reach the program as a quit request: the table stops at a
// line, its file is closed, and the program ends as "Exit" ends it.
TEST_F(AppTable, AQuitRequestStopsTheTableAndEndsTheProgram) {
  StartHost();
  OpenTableWindow();
  AskForFourMillionLines();
  Click(WriteTableButton());  // the last step: the quit request comes at the next look
  ASSERT_EQ(RunProgram(), 0);
  ExpectStoppedTable(LogAfterIntroduction());
}

// The bar right of "Write table": a sunken box filled from the left with the share written,
// gone again when the table ends.
constexpr int BarLeft = TableClient.x + 100, BarTop = TableClient.y + 60;
std::vector<int> SeenFilled;
void SeeBar() {
  int filled = 0;
  for (int x = BarLeft + 1; x < BarLeft + 120; ++x) {
    const std::uint8_t pixel = headless::Pixel(x, BarTop + 6);
    if (pixel == toolkit::EditTextColor) {
      EXPECT_EQ(filled, x - BarLeft - 1) << "a gap in the bar at " << x;
      ++filled;
    } else {
      EXPECT_EQ(pixel, toolkit::SunkenColor) << x;
    }
  }
  EXPECT_EQ(headless::Pixel(BarLeft + 50, BarTop), toolkit::DarkColor);  // the sunken edge
  SeenFilled.push_back(filled);
}
bool BarGone = false;
void SeeBarGone() {
  BarGone = true;
  for (int y = BarTop; y <= BarTop + 12; ++y) {
    for (int x = BarLeft; x <= BarLeft + 120; ++x) {
      BarGone = BarGone && headless::Pixel(x, y) == toolkit::FaceColor;
    }
  }
}

TEST_F(AppTable, AProgressBarShowsTheShareWritten) {
  SeenFilled.clear();
  StartHost();
  OpenTableWindow();
  AskForFourMillionLines();
  Click(WriteTableButton());
  headless::Idle(2);
  headless::Call(SeeBar);
  headless::Idle(2);
  headless::Call(SeeBar);
  headless::KeyName("Esc");
  headless::Call(SeeBarGone);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  ASSERT_EQ(SeenFilled.size(), 2u);
  EXPECT_LE(SeenFilled[0], SeenFilled[1]);
  EXPECT_TRUE(BarGone);
  ExpectStoppedTable(LogAfterIntroduction());
}

}  // namespace
