// "Write table": the design table file, its ranges, and the settings it refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "support/app.h"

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

class AppTable : public AppTest {};

TEST_F(AppTable, StartValuesGive150LinesAndTheGain) {
  StartHost();
  OpenTableWindow();
  Click(WriteTableButton());
  Click(WriteTableButton());  // a second press replaces the file
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(), Lines({"Table written in the file kvr.klm",
                                           "Table written in the file kvr.klm"}));
  const std::vector<std::string> lines = SplitLines(ReadFile("kvr.klm"));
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
            Lines({"Table not written. Mode 1,2,5: Design not computed: the design has no finite "
                   "value for these inputs."}));
  EXPECT_TRUE(fs::is_empty(Directory));
}

TEST_F(AppTable, FullDiskIsReportedAndTheProgramGoesOn) {
  struct Case {
    const char* maxK;
    const char* log;
  };
  // The short table fails when it is closed, the long one while its lines are written.
  const Case cases[] = {
      {"15", "File /dev/full: close failed, error 28 (No space left on device)"},
      {"60", "File /dev/full: write failed, error 28 (No space left on device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxK);
    StartHost();
    OpenTableWindow();
    TypeInto(TableField(0), c.maxK);
    TypeInto(TableField(3), "/dev/full");
    Click(WriteTableButton());
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(), Lines({c.log}));
  }
}

}  // namespace
