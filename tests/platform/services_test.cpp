// The PC services as the program sees them, fed through the headless host.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/pc.h"

namespace {

// Feeds keys, mouse moves, clock and signals in at the host's end and checks what comes out of the
// platform calls the program uses. The fixture starts a fresh headless host before each of its
// tests; steps queued there are carried out as the services poll, so some tests pump until the
// script is finished. The pump test installs a host of its own that logs waits and presents. Quits
// and Log are globals, so each is reset before it is used.
int Quits = 0;
void CountQuit() { ++Quits; }

class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    Quits = 0;
    platform::SetQuitHandler(CountQuit);
    headless::Start();
  }
};

// Left has no character, so ReadKey spreads it over two calls: 0, then scan code 75. The 'a'
// behind it must not slip in between the two halves.
TEST_F(Platform, ReadKeyGivesZeroThenScanCodeForExtendedKeys) {
  headless::KeyName("Left");
  headless::Type("a");
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_TRUE(platform::KeyPressed());  // the scan code is still owed
  EXPECT_EQ(platform::ReadKey(), 75);
  EXPECT_EQ(platform::ReadKey(), 'a');
  EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(Platform, BiosKeyTestLeavesTheKeyInTheBuffer) {
  headless::Key(13, 28);
  platform::KeyStroke key{};
  // Nothing but the key test runs in this loop, so the test itself has to bring the queued key in.
  while (!platform::BiosKeyAvailable(&key)) {
  }
  EXPECT_EQ(key.Char, 13);
  EXPECT_EQ(key.Scan, 28);
  // The second look must still find the key; only the read takes it out. Null is accepted where
  // just the answer matters.
  ASSERT_TRUE(platform::BiosKeyAvailable(&key));
  platform::KeyStroke read = platform::BiosReadKey();
  EXPECT_EQ(read.Char, 13);
  EXPECT_EQ(read.Scan, 28);
  EXPECT_FALSE(platform::BiosKeyAvailable(nullptr));
}

TEST_F(Platform, FullKeyBufferDropsFurtherKeys) {
  // Twenty keys, 'a' to 't', arrive with no read between them. Fifteen fit, so 'a' to 'o' come
  // back in order and the newest five are lost, not the oldest.
  for (int i = 0; i < 20; ++i) platform::HostKey(static_cast<std::uint8_t>('a' + i), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(platform::BiosReadKey().Char, 'a' + i);
  EXPECT_FALSE(platform::BiosKeyAvailable(nullptr));
}

TEST_F(Platform, ShiftFlagsFollowTheHost) {
  headless::Shift(platform::LeftShiftBit | platform::CapsLockBit);
  while (!headless::Finished()) platform::Pump();
  EXPECT_EQ(platform::BiosShiftFlags(), platform::LeftShiftBit | platform::CapsLockBit);
}

TEST_F(Platform, NoMouseDriverAnswersZero) {
  headless::Options options;
  options.HasMouse = false;
  headless::Start(options);
  EXPECT_EQ(platform::MouseReset(), 0);
}

TEST_F(Platform, MousePositionIsClampedToTheRanges) {
  ASSERT_NE(platform::MouseReset(), 0);
  platform::MouseSetRangeX(10, 100);
  platform::MouseSetRangeY(20, 200);
  // Both coordinates lie outside the ranges: 5 is raised to 10 and 300 lowered to 200. The two
  // button bits, 1 and 2, read as 3.
  headless::Move(5, 300);
  headless::Buttons(headless::Left | headless::Right);
  while (!headless::Finished()) platform::Pump();
  platform::MouseState state = platform::MouseRead();
  EXPECT_EQ(state.X, 10);
  EXPECT_EQ(state.Y, 200);
  EXPECT_EQ(state.Buttons, 3);
  // Each axis is clamped by itself: 50 is within 10 to 100 and stays, while 1000 becomes 200.
  platform::MouseSetPosition(50, 1000);
  state = platform::MouseRead();
  EXPECT_EQ(state.X, 50);
  EXPECT_EQ(state.Y, 200);
}

TEST_F(Platform, HeapBudgetChargesBlocks) {
  platform::ResetHeap(10000);
  EXPECT_EQ(platform::MaxAvail(), 10000);
  void* a = platform::HeapAlloc(6000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platform::MaxAvail(), 4000);
  // One byte more than the 4000 left must fail, and the failure must not be charged: the exact
  // 4000 asked for next still fits.
  EXPECT_EQ(platform::HeapAlloc(4001), nullptr);
  EXPECT_EQ(platform::HeapAlloc(0), nullptr);
  void* b = platform::HeapAlloc(4000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(platform::MaxAvail(), 0);
  platform::HeapFree(a, 6000);
  platform::HeapFree(b, 4000);
  EXPECT_EQ(platform::MaxAvail(), 10000);
}

TEST_F(Platform, ClockAndBeepComeFromTheHost) {
  headless::SetClock({1998, 3, 6, 9, 5, 0});
  platform::DateTime now = platform::Now();
  EXPECT_EQ(now.Year, 1998);
  EXPECT_EQ(now.Day, 6);
  EXPECT_EQ(now.Minute, 5);
  platform::Sound(1000);
  platform::Delay(10);
  platform::NoSound();
  EXPECT_EQ(headless::Beeps(), 1);
}

// A quit signal runs the quit handler at the next poll, as the close box does, never inside
// the signal handler; a signal ignored when the program started stays ignored.
TEST_F(Platform, QuitSignalsRunTheQuitHandlerAtTheNextPoll) {
  // Runs in the child process of EXPECT_EXIT, so the signal settings and the count do not reach
  // other tests. The exit code names the step that failed: 1, the handler ran inside the signal;
  // 2, the next poll did not run it exactly once; 3, a later poll ran it again; 4, the ignored
  // SIGHUP was counted.
  auto signalsThenPolls = [] {
    headless::Idle(1000);  // the steps do not run out meanwhile
    // This has to come before CatchQuitSignals, which must find SIGHUP already ignored and leave
    // it so.
    std::signal(SIGHUP, SIG_IGN);
    platform::CatchQuitSignals();
    int seen = 0;
    for (int signal : {SIGTERM, SIGINT}) {
      std::raise(signal);
      if (Quits != seen) std::exit(1);
      platform::Pump();
      if (Quits != ++seen) std::exit(2);
      platform::Pump();
      if (Quits != seen) std::exit(3);
    }
    std::raise(SIGHUP);
    platform::Pump();
    std::exit(Quits == seen ? 0 : 4);
  };
  EXPECT_EXIT(signalsThenPolls(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Platform, GraphicsModeLoadsThePaletteOfTheAdapter) {
  platform::SetGraphicsMode();
  EXPECT_EQ(platform::Video.Colours, 16);
  EXPECT_EQ(platform::Video.Palette[14].R, 255);
  EXPECT_EQ(platform::Video.Palette[14].B, 85);
  headless::Options options;
  options.Display = platform::TwoColour;
  // The adapter comes from the host's options, so another one needs a new start and the mode set
  // again. Text mode is told by a colour count of 0.
  headless::Start(options);
  platform::SetGraphicsMode();
  EXPECT_EQ(platform::Video.Colours, 2);
  platform::SetTextMode();
  EXPECT_EQ(platform::Video.Colours, 0);
}

// A host that records what the pump asks of it and delivers a key when told to.
struct PumpLog {
  std::vector<int> Waits;
  int Presents = 0;
  bool KeyNext = false;
};
PumpLog Log;

void RecordPoll(int waitMs) {
  Log.Waits.push_back(waitMs);
  // The key arrives during the poll, and the flag is cleared after it so that one request gives
  // one key.
  if (Log.KeyNext) platform::HostKey('k', 37);
  Log.KeyNext = false;
}
void RecordPresent() {
  ++Log.Presents;
  // The host clears the flag once the frame is out; the next pump then has nothing to show.
  platform::Video.Dirty = false;
}

TEST(Pump, PresentsWhenDirtyAndWaitsOnlyWhenNothingCame) {
  Log = PumpLog{};
  platform::Host host{};
  host.Display = platform::Vga16;
  host.PollEvents = RecordPoll;
  host.Present = RecordPresent;
  platform::InstallHost(host);
  platform::Pump();
  EXPECT_EQ(Log.Presents, 0);  // nothing drawn, nothing shown
  platform::Video.Dirty = true;
  platform::Pump();
  EXPECT_EQ(Log.Presents, 1);
  Log.KeyNext = true;
  platform::Pump();  // takes the key: the next pump must not wait
  platform::Pump();
  platform::Pump();
  // Five pumps, one poll each. Entry 2 still waits, because its key arrives only during that poll;
  // entry 3 is 0, because the pump before it took a key; entry 4 waits again.
  ASSERT_EQ(Log.Waits.size(), 5u);
  EXPECT_EQ(Log.Waits[0], platform::WaitUntilEvent);  // idle: no time limit
  EXPECT_GT(Log.Waits[2], 0);
  EXPECT_EQ(Log.Waits[3], 0);
  EXPECT_GT(Log.Waits[4], 0);
  // A blocking read pumps until the key is there; a delay shows the frame first.
  Log.Waits.clear();
  EXPECT_EQ(platform::BiosReadKey().Char, 'k');
  EXPECT_TRUE(Log.Waits.empty());  // already in the buffer
  Log.KeyNext = true;
  // The buffer is empty now, so the read has to poll, and a single poll brings the key.
  EXPECT_EQ(platform::BiosReadKey().Char, 'k');
  EXPECT_EQ(Log.Waits.size(), 1u);
  platform::Video.Dirty = true;
  platform::Delay(0);
  EXPECT_EQ(Log.Presents, 2);
}

struct KeyCase {
  const char* Name;
  int Char, Scan;
};

TEST_F(Platform, KeysNamesGiveTheBiosKeyStrokes) {
  // Keys without a character have Char 0 and are told apart by Scan. A letter's name gives the
  // small letter, "Q" as 'q', and Ctrl gives its place in the alphabet: R is the 18th, so 18. F12
  // does not continue the run from F1 at 59 to F10 at 68.
  const KeyCase cases[] = {
      {"Enter", 13, 28},   {"esc", 27, 1},        {"Space", 32, 57},     {"Backspace", 8, 14},
      {"Tab", 9, 15},      {"Shift-Tab", 0, 15},  {"Left", 0, 75},       {"Right", 0, 77},
      {"Up", 0, 72},       {"Down", 0, 80},       {"Home", 0, 71},       {"End", 0, 79},
      {"PgUp", 0, 73},     {"PgDn", 0, 81},       {"Ins", 0, 82},        {"Del", 0, 83},
      {"F1", 0, 59},       {"F10", 0, 68},        {"F12", 0, 134},       {"Shift-F1", 0, 84},
      {"Ctrl-R", 18, 19},  {"Ctrl-Left", 0, 115}, {"Ctrl-Right", 0, 116}, {"Alt-Left", 0, 155},
      {"Alt-X", 0, 45},    {"Ctrl-Enter", 10, 28}, {"a", 'a', 30},        {"Q", 'q', 16},
  };
  for (const KeyCase& c : cases) {
    platform::KeyStroke key{};
    ASSERT_TRUE(platform::KeyStrokeForName(c.Name, &key)) << c.Name;
    EXPECT_EQ(key.Char, c.Char) << c.Name;
    EXPECT_EQ(key.Scan, c.Scan) << c.Name;
  }
  platform::KeyStroke key{};
  EXPECT_FALSE(platform::KeyStrokeForName("Hyper", &key));
  EXPECT_FALSE(platform::KeyStrokeForName("Ctrl-", &key));
}

TEST_F(Platform, KeysCharactersGiveTheirKeys) {
  const KeyCase cases[] = {
      {"a", 'a', 30}, {"A", 'A', 30}, {"1", '1', 2}, {"!", '!', 2},  {" ", ' ', 57},
      {".", '.', 52}, {"-", '-', 12}, {"_", '_', 12}, {"\r", 13, 28}, {"\xe9", 0xE9, 0},
  };
  for (const KeyCase& c : cases) {
    // Here case is kept, unlike in key names: 'A' stays 'A'. The cast keeps 0xE9 at 233 where
    // plain char is signed; its Scan is 0.
    platform::KeyStroke key = platform::KeyStrokeForChar(static_cast<std::uint8_t>(c.Name[0]));
    EXPECT_EQ(key.Char, c.Char) << c.Name;
    EXPECT_EQ(key.Scan, c.Scan) << c.Name;
  }
}

}  // namespace
