// Korvane on the headless screen of the tests.
#include "support/app.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/korvane.h"
#include "app/messages.h"

namespace support {

namespace {

// Turns window-relative places into screen pixels and feeds them to the headless screen as presses
// and keys, by mouse directly or by keyboard through KeyPointer. What the program reports is read
// back from its message log: LogText unrolls the buffer, and the other log readers cut that text
// into a tail and lines. AppTest surrounds this with a working directory per test, and its
// TearDown also lifts the file size limit.
Point Offset(Point origin, int dx, int dy) { return {origin.x + dx, origin.y + dy}; }

}  // namespace

// Rows are 15 pixels apart and the extra 4 puts the point inside the row: field 10 lies at y = 15
// * 10 + 4 = 154 of the client area.
Point ParameterField(int index) { return Offset(ParameterClient, 180, 15 * index + 4); }
Point SaveButton() { return Offset(ParameterClient, 10, 199); }
Point DesignField(int y) { return Offset(DesignClient, 60, y + 4); }
Point DesignButton() { return Offset(DesignClient, 10, 124); }
Point TableField(int index) { return Offset(TableClient, 150, 15 * index + 4); }
Point WriteTableButton() { return Offset(TableClient, 10, 64); }

Point ChoiceItem(Point client, int x, int y, const std::string& label,
                 std::initializer_list<const char*> items, int item) {
  // Items follow the label from left to right, each taking its text width plus 5. With x = 10, a
  // 40-pixel label and items of 20 and 30 pixels, item 2 starts at 54 + 25 = 79 and its middle is
  // 79 + 35 / 2 = 96.
  int left = x + toolkit::TextPixels(label) + 4;
  int number = 1;
  for (const char* text : items) {
    const int width = toolkit::TextPixels(text) + 5;
    if (number == item) return Offset(client, left + width / 2, y + 5);
    left += width;
    ++number;
  }
  return Offset(client, left, y + 5);
}

void Click(Point at) { headless::Click(at.x, at.y); }

void ChooseFromMenu(Point at, int item) {
  headless::Click(at.x, at.y, headless::Right);
  headless::Click(at.x + 8, at.y + toolkit::CharCell * item + 10);
}

void ChooseOption(OptionsItem item, Point at) { ChooseFromMenu(at, item); }
void ChooseMessages(MessagesItem item) { ChooseFromMenu({450, 200}, item); }

void TypeInto(Point field, const std::string& text) {
  Click(field);
  headless::Type(text);
  headless::KeyName("Enter");
}

int RunProgram() {
  try {
    return app::RunKorvane();
  } catch (const ScenarioRanOut& ended) {
    ADD_FAILURE() << ended.what();
    return -1;
  }
}

std::string LogText() {
  const toolkit::PanePart& pane = app::MessageLog->Pane;
  std::string text;
  // The buffer is a ring with valid indices 0 to BufferSize inclusive, and equal start and end
  // mean an empty log. With BufferSize 4, start 3 and end 1, the slots read are 3, 4 and 0.
  for (std::uint16_t i = pane.StartIndex; i != pane.EndIndex;
       i = i < pane.BufferSize ? static_cast<std::uint16_t>(i + 1) : 0) {
    text += static_cast<char>(pane.Buffer[i]);
  }
  return text;
}

std::string LogAfterIntroduction() {
  const std::string text = LogText();
  const std::string lastIntroductionLine = "values for a specified range of modes.\r\n";
  const std::size_t at = text.find(lastIntroductionLine);
  if (at == std::string::npos) return text;
  return text.substr(at + lastIntroductionLine.size());
}

std::vector<std::string> LogLinesAfterIntroduction() {
  std::vector<std::string> lines;
  const std::string log = LogAfterIntroduction();
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    // Without a closing CR LF, end is npos and substr takes the rest as the last line. A closing
    // CR LF adds no empty line after it, but an empty line in between is kept.
    lines.push_back(log.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

long double NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << label << " in " << text;
    return NAN;
  }
  return std::strtold(text.c_str() + at + label.size(), nullptr);
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

void LimitFileSize() {
  std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is lowered, since an unprivileged process can raise it again up to the
  // untouched hard limit.
  limit.rlim_cur = FileSizeLimitBytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

void EndFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
}

void AppTest::SetUp() {
  // Saved before the assertion, because TearDown runs even when SetUp fails and needs a directory
  // to return to.
  Previous = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-app-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  Directory = pattern;
  std::filesystem::current_path(Directory);
}

void AppTest::TearDown() {
  EndFileSizeLimit();
  // The working directory belongs to the whole process, so it is restored before the directory is
  // removed.
  std::filesystem::current_path(Previous);
  std::error_code ignored;
  std::filesystem::remove_all(Directory, ignored);
}

// The position is kept by counting, not read back from the screen, so x_ and y_ hold only while
// all pointer movement goes through this object.
void KeyPointer::MoveTo(Point to) {
  Along(to.x - x_, "Right", "Left");
  Along(to.y - y_, "Down", "Up");
  x_ = to.x;
  y_ = to.y;
}

void KeyPointer::Click(Point at) {
  MoveTo(at);
  headless::KeyName("Enter");
}

void KeyPointer::RightClick(Point at) {
  MoveTo(at);
  headless::KeyName("Space");
}

void KeyPointer::Along(int distance, const char* forward, const char* back) {
  const char* key = distance >= 0 ? forward : back;
  int left = distance >= 0 ? distance : -distance;
  // Largest steps first: 45 pixels take one step of 32, one of 8 and five of 1. The chosen step
  // size outlasts the call, so its key is sent only when the size changes.
  for (const auto& [size, name] : {std::pair{32, "PgUp"}, {8, "PgDn"}, {1, "Home"}}) {
    if (left < size) continue;
    if (step_ != size) headless::KeyName(name);
    step_ = size;
    for (; left >= size; left -= size) headless::KeyName(key);
  }
}

}  // namespace support
