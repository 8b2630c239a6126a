// The log commands: clearing with a time stamp, saving the kept text, and LogLine's limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "app/messages.h"
#include "support/app.h"

namespace {

using namespace support;
namespace fs = std::filesystem;

// Tests the message log through scripted sessions: after StartHost a test queues clicks, menu
// choices and headless::Call steps, ending with Exit, and RunProgram then plays them in order.
// What has to be seen midway, such as a file that a later save replaces, is copied by a Call step
// into a variable outside the test and compared once the run is over.
class AppMessages : public AppTest {};

TEST_F(AppMessages, ClearLeavesOnlyTheTimeStamp) {
  headless::Options options;
  // Year, month, day, hour, minute, second; the expected stamp puts the day first and leaves the
  // hour unpadded.
  options.Clock = {2026, 12, 23, 0, 10, 59};
  StartHost(options);
  Click(DesignButton());
  ChooseMessages(ClearMessages);
  ChooseMessages(ClearMessages);  // an empty log clears the same way
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogText(), "Korvane - 23/12/2026 0:10:59\r\n");
  const toolkit::PanePart& pane = app::MessageLog->Pane;
  EXPECT_EQ(pane.StartIndex, 0);
  EXPECT_EQ(pane.TopIndex, 0);
}

std::string FirstSave;
void KeepFirstSave() { FirstSave = ReadFile("kvr.msg"); }
std::string LogBeforeSave;
void KeepLog() { LogBeforeSave = LogText(); }

TEST_F(AppMessages, SaveWritesTheKeptTextByteForByte) {
  StartHost();
  headless::Call(KeepLog);
  ChooseMessages(SaveMessages);
  headless::Call(KeepFirstSave);
  ChooseMessages(SaveMessages);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string saved = "Messages saved in file kvr.msg\r\n";
  EXPECT_EQ(FirstSave, LogBeforeSave);
  // A save logs its confirmation after writing, so no file holds its own: the second file has one,
  // the log two.
  EXPECT_EQ(ReadFile("kvr.msg"), LogBeforeSave + saved);
  EXPECT_EQ(LogText(), LogBeforeSave + saved + saved);
}

TEST_F(AppMessages, SaveOfAFullRingHoldsTheLast50000Characters) {
  StartHost();
  // Enough text to overfill the ring; the check for exactly 50000 characters fails if it no longer
  // is.
  for (int i = 0; i < 70; ++i) Click(DesignButton());
  headless::Call(KeepLog);
  ChooseMessages(SaveMessages);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  ASSERT_EQ(LogBeforeSave.size(), 50000u);
  EXPECT_EQ(ReadFile("kvr.msg"), LogBeforeSave);
  // The ring has wrapped: the kept text is written in two pieces.
  EXPECT_EQ(app::MessageLog->Pane.StartIndex, app::MessageLog->Pane.EndIndex + 1);
}

std::string SavedLog;
void KeepSavedLog() { SavedLog = ReadFile("kvr.msg"); }

// The second save fails part way: the log file keeps the text of the first.
TEST_F(AppMessages, FailedSaveIsLoggedAndKeepsThePreviousFile) {
  StartHost();
  ChooseMessages(SaveMessages);
  headless::Call(KeepSavedLog);
  // Set only after the first save, which must succeed, and lifted again before the session ends.
  headless::Call(LimitFileSize);
  ChooseMessages(SaveMessages);
  headless::Call(EndFileSizeLimit);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(),
            Lines({"Messages saved in file kvr.msg",
                   "File kvr.msg: close failed, error 27 (File too large)"}));
  // The log has grown since the first save, so a first file above the limit means the second save
  // had to hit it.
  EXPECT_GT(SavedLog.size(), static_cast<std::size_t>(FileSizeLimitBytes));
  EXPECT_EQ(ReadFile("kvr.msg"), SavedLog);
}

TEST_F(AppMessages, AFifoIsRefusedWithoutBlocking) {
  // A plain open of a FIFO for writing waits for a reader, and with none here the run would hang.
  ASSERT_EQ(mkfifo("kvr.msg", 0644), 0);
  StartHost();
  ChooseMessages(SaveMessages);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(), Lines({"File kvr.msg: create refused, not a regular file"}));
  EXPECT_EQ(fs::status("kvr.msg").type(), fs::file_type::fifo);
}

// The limit counts the line end: 253 + 2 fits in 255, 254 loses the "\n", 255 loses both
// characters, and 300 is cut to 255, so the last two lines run together.
void LogLongLines() {
  app::LogLine(std::string(253, 'a'));
  app::LogLine(std::string(254, 'b'));
  app::LogLine(std::string(255, 'c'));
  app::LogLine(std::string(300, 'd'));
}

TEST_F(AppMessages, LogLineCutsTheJoinedTextTo255) {
  StartHost();
  headless::Call(LogLongLines);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(), std::string(253, 'a') + "\r\n" + std::string(254, 'b') +
                                        "\r" + std::string(255, 'c') + std::string(255, 'd'));
}

}  // namespace
