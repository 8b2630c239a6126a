// Korvane on the headless screen: the screen places of the windows and controls as a user finds
// them, pointer and key steps, a temporary working directory per test, and readers of the log
// and of written files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/headless.h"
#include "support/files.h"
#include "support/screen.h"
#include "toolkit/geometry.h"

namespace support {

struct Point {
  int x, y;
};

// Client-area origins of the windows at their start places.
constexpr Point ParameterClient{0 + toolkit::WindowBorder, 0 + toolkit::ClientTop};
constexpr Point MessagesClient{351 + toolkit::WindowBorder, 0 + toolkit::ClientTop};
constexpr Point DesignClient{30 + toolkit::WindowBorder, 290 + toolkit::ClientTop};
constexpr Point TableClient{59 + toolkit::WindowBorder, 114 + toolkit::ClientTop};

// Title bars: a right press there opens "Options", a third-button press closes the window.
constexpr Point ParameterTitle{175, 10};
constexpr Point MessagesTitle{495, 10};
constexpr Point DesignTitle{174, 298};
constexpr Point TableTitle{177, 122};

// The items of "Options", numbered by the application's own table of them, and of "Messages:".
enum OptionsItem {
  Parameters = app::OptionsItemNumber("Parameters"),
  Design = app::OptionsItemNumber("Design"),
  LoadSavedValues = app::OptionsItemNumber("Load saved values"),
  WriteTable = app::OptionsItemNumber("Write table"),
  Waveforms = app::OptionsItemNumber("Waveforms"),
  Modes = app::OptionsItemNumber("Modes"),
  Coil = app::OptionsItemNumber("Coil"),
  Sweep = app::OptionsItemNumber("Sweep"),
  Exit = app::OptionsItemNumber("Exit"),
};
enum MessagesItem { ClearMessages = 1, SaveMessages = 2 };

// Parameter fields in window order: 0 R1 ... 9 k12, 10 Vp, 11 title, 12 Ki.
Point ParameterField(int index);
Point SaveButton();
// Design window: fields by their Y (0 k, 15 l, 31 m, 45 w0, 60 C1, 75 C3, 90 L3).
Point DesignField(int y);
Point DesignButton();
Point TableField(int index);  // 0 Maximum k, 1 Maximum l-k, 2 Maximum m-l, 3 File name
Point WriteTableButton();
// The middle of item `item` (1-based) of a Choice at (x, y) of a client area.
Point ChoiceItem(Point client, int x, int y, const std::string& label,
                 std::initializer_list<const char*> items, int item);

// Right press at `at`, then a left press on the item of the menu that opens there.
void ChooseFromMenu(Point at, int item);
void ChooseOption(OptionsItem item, Point at = ParameterTitle);
void ChooseMessages(MessagesItem item);
void Click(Point at);
// Selects a field and types a new value, ended by Enter.
void TypeInto(Point field, const std::string& text);

// Runs the program on a host started with StartHost; a scenario that runs out before the
// program ends fails the test.
int RunProgram();

// The kept text of the message log.
std::string LogText();
// The log text written since the introduction, and the same as lines without their CR LF.
std::string LogAfterIntroduction();
std::vector<std::string> LogLinesAfterIntroduction();
// The number that follows the first label in text; a missing label fails the test (NaN).
long double NumberAfter(const std::string& text, const std::string& label);
std::string Lines(std::initializer_list<const char*> lines);  // each followed by CR LF

// Between LimitFileSize and EndFileSizeLimit (scenario steps), writes beyond this many bytes of
// a file fail with error 27 ("File too large"), as they would on a full disk.
constexpr long FileSizeLimitBytes = 260;
void LimitFileSize();
void EndFileSizeLimit();

// Each test runs in a temporary directory of its own.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path Directory;

 private:
  std::filesystem::path Previous;
};

// Without a mouse the arrow keys move the pointer (PgUp, PgDn and Home choose 32, 8 or 1 pixels
// a step), Enter clicks the left button and Space the right one; the pointer starts in the
// middle of the screen.
class KeyPointer {
 public:
  void MoveTo(Point to);
  void Click(Point at);
  void RightClick(Point at);

 private:
  void Along(int distance, const char* forward, const char* back);
  int x_ = 319, y_ = 239;
  int step_ = 8;
};

}  // namespace support
