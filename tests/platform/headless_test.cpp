// The headless host: the delivery of scenario steps, the end of a scenario, PNG output.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

// Queues input steps, either by direct calls or as a scenario text, then polls the platform
// functions as a program would and checks what comes back. Quits and CallsSeen are shared counters
// raised by the two handlers, so SetUp zeroes them and installs the quit handler before it starts
// the host. The tests that drive steps queue them first and then poll until Finished or KeyPressed
// tells them to stop.
int Quits = 0;
void CountQuit() { ++Quits; }

int CallsSeen = 0;
void CountCall() { ++CallsSeen; }

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    Quits = 0;
    CallsSeen = 0;
    platform::SetQuitHandler(CountQuit);
    headless::Start();
  }
};

// A polling loop like the program's: a key test, then the mouse.
struct Seen {
  int Keys = 0;
  // -1 is no screen column, so it cannot pass for a mouse reading.
  int X = -1;
  int Passes = 0;
};

// Takes at most one key per pass, so two waiting keys need two passes. ReadKey is called only
// after KeyPressed has returned true.
void PollOnce(Seen& seen) {
  ++seen.Passes;
  if (platform::KeyPressed()) {
    platform::ReadKey();
    ++seen.Keys;
  }
  seen.X = platform::MouseRead().X;
}

TEST_F(Headless, EveryStepIsSeenByAWholePassBeforeTheNext) {
  platform::MouseReset();
  headless::Move(10, 10);
  headless::Move(20, 10);
  headless::Key('x', 45);
  headless::Move(30, 10);
  Seen seen;
  std::vector<int> xs;
  while (!headless::Finished()) {
    PollOnce(seen);
    xs.push_back(seen.X);
  }
  // One more pass after Finished turns true gives the last move a reading even if the loop ended
  // without one.
  PollOnce(seen);
  xs.push_back(seen.X);
  EXPECT_EQ(seen.Keys, 1);
  // Each position appears in some pass: no move was overtaken by the next one.
  for (int x : {10, 20, 30}) EXPECT_NE(std::find(xs.begin(), xs.end(), x), xs.end()) << x;
}

TEST_F(Headless, PollsThatTakeInputDoNotWait) {
  headless::Key('a', 30);
  headless::Key('b', 48);
  // The key test delivers 'a'; the next pump takes nothing new and must not deliver 'b'.
  while (!platform::KeyPressed()) {
  }
  platform::Pump();
  EXPECT_EQ(platform::ReadKey(), 'a');
  EXPECT_FALSE(headless::Finished());
}

TEST_F(Headless, QuitHandlerRunsOnceWhenTheStepsRunOut) {
  headless::Call(CountCall);
  headless::Idle(3);
  // Fifty pumps are far more than the call and the idle of 3 need; a handler that ran at every
  // pump after the end would push Quits above 1.
  for (int i = 0; i < 50; ++i) platform::Pump();
  EXPECT_EQ(CallsSeen, 1);
  EXPECT_EQ(Quits, 1);
  EXPECT_TRUE(headless::Finished());
}

TEST_F(Headless, IdleHoldsBackTheNextStep) {
  headless::Idle(5);
  headless::Key('z', 44);
  int polls = 0;
  while (!platform::KeyPressed()) ++polls;
  // Only a lower bound: the key must not come before five empty tests, but more are allowed.
  EXPECT_GE(polls, 5);
}

TEST_F(Headless, AProgramPollingOnAfterTheEndIsStopped) {
  // The death test runs its statement in a child process, so this test process survives. The
  // doubled backslashes reach the pattern as single ones and make the parentheses literal.
  EXPECT_DEATH(
      {
        headless::Type("q");
        platform::ReadKey();
        platform::ReadKey();  // no second key will ever come
      },
      "last step: Type\\('q'\\)");
}

TEST_F(Headless, DefaultQuitEndsTheProgramWithCodeZero) {
  EXPECT_EXIT(
      {
        platform::SetQuitHandler(nullptr);
        for (;;) platform::Pump();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Headless, ScriptAppendsStepsAndNamesTheFaultyLine) {
  EXPECT_EQ(headless::Script("# a comment\n\nclick 5 6 right\nkey Enter\nkey 0 59\ntype hi\n"
                             "shift caps lshift\nidle 2\nbuttons left middle\n"),
            "");
  platform::MouseReset();
  std::vector<std::uint16_t> buttons;
  std::string typed;
  while (!headless::Finished()) {
    while (platform::KeyPressed()) typed += static_cast<char>(platform::ReadKey());
    buttons.push_back(platform::MouseRead().Buttons);
  }
  // The step "key 0 59" is read as two bytes, 0 and then 59, which is ';'. The explicit length 5
  // is needed because the string would otherwise end at the zero byte.
  EXPECT_EQ(typed, std::string("\r\0;hi", 5));
  EXPECT_EQ(platform::BiosShiftFlags(), platform::CapsLockBit | platform::LeftShiftBit);
  // The right button is down only for part of the scenario, so any pass may show it; the final
  // buttons step still holds when the mouse is read after the end.
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), headless::Right), buttons.end());
  EXPECT_EQ(platform::MouseRead().Buttons, headless::Left | headless::Middle);

  struct Bad {
    const char* Text;
    const char* Message;
  };
  const Bad bad[] = {
      {"move 1\n", "line 1: not a step: move 1"},
      {"key Enter\nkey Hyper\n", "line 2: not a step: key Hyper"},
      {"click 1 2 none\n", "line 1: not a step: click 1 2 none"},
      {"key 256 1\n", "line 1: not a step: key 256 1"},
      {"idle\n", "line 1: not a step: idle"},
      {"type\n", "line 1: not a step: type"},
      {"idle 1\nnomouse\n", "line 2: options come before the steps: nomouse"},
      {"heap lots\n", "line 1: not an option: heap lots"},
  };
  headless::Start();
  for (const Bad& b : bad) EXPECT_EQ(headless::Script(b.Text), b.Message) << b.Text;
  EXPECT_TRUE(headless::Finished());  // nothing of a faulty scenario was appended
}

TEST_F(Headless, ScenarioOptionsAreReadFromTheHead) {
  headless::Options options;
  EXPECT_EQ(headless::ScenarioOptions("nomouse\nadapter two\nheap 5000\nclock 2001-02-03 04:05:06\n"
                                      "move 1 2\n",
                                      &options),
            "");
  EXPECT_FALSE(options.HasMouse);
  EXPECT_EQ(options.Display, platform::TwoColour);
  EXPECT_EQ(options.HeapBudget, 5000);
  EXPECT_EQ(options.Clock.Year, 2001);
  EXPECT_EQ(options.Clock.Second, 6);
  // Month 13 is refused, and the heap budget read by the earlier call must survive the failure.
  EXPECT_EQ(headless::ScenarioOptions("clock 2001-13-03 04:05:06\n", &options),
            "line 1: not an option: clock 2001-13-03 04:05:06");
  EXPECT_EQ(options.HeapBudget, 5000);
}

TEST_F(Headless, TypedLatin1FromUtf8Text) {
  ASSERT_EQ(headless::Script("type \xc3\xa9t\xc3\xa9\n"), "");
  std::string typed;
  // Finished can turn true while typed keys still wait, so the loop also goes on until KeyPressed
  // is false.
  while (!headless::Finished() || platform::KeyPressed()) {
    if (platform::KeyPressed()) typed += static_cast<char>(platform::ReadKey());
  }
  EXPECT_EQ(typed, "\xe9t\xe9");
}

TEST_F(Headless, ScreenshotWritesTheVideoMemoryInItsPalette) {
  platform::SetGraphicsMode();
  // Pixels are stored row by row, 640 to a row: 5 * 640 + 7 is x 7, y 5, and 479 * 640 + 639 is
  // the last pixel.
  platform::Video.Pixels[5 * 640 + 7] = 14;
  platform::Video.Pixels[479 * 640 + 639] = 1;
  EXPECT_EQ(headless::Pixel(7, 5), 14);
  EXPECT_EQ(headless::Pixel(-1, 5), 0);
  // The process id keeps test runs at the same time from sharing one file.
  std::string path = ::testing::TempDir() + "headless_" + std::to_string(getpid()) + ".png";
  headless::Screenshot(path);
  headless::Screenshot("/nonexistent-dir/x.png");
  while (!headless::Finished()) platform::Pump();
  EXPECT_EQ(headless::FailedScreenshots(), 1);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // The format must be set between the two read calls: the first fills in the width and height,
  // and PNG_IMAGE_SIZE needs those and the format to size the buffer.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  auto at = [&](int x, int y, int c) { return rgb[static_cast<std::size_t>((y * 640 + x) * 3 + c)]; };
  EXPECT_EQ(at(7, 5, 0), 255);
  EXPECT_EQ(at(7, 5, 1), 255);
  EXPECT_EQ(at(7, 5, 2), 85);
  EXPECT_EQ(at(639, 479, 2), 170);
  EXPECT_EQ(at(0, 0, 0), 0);
  std::remove(path.c_str());
}

}  // namespace
