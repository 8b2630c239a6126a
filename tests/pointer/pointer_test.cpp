// The pointer on the headless host with the real graphics device: the keyboard pointer's key
// table, the mouse, the key hand-over to the application, and the arrow saved under.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "platform/scancode.h"
#include "pointer/pointer.h"

namespace {

using namespace pointer;

// Drives the pointer without a mouse, where keys move it and press its buttons, and with one,
// where it follows the driver. StartScreen sets up host, graphics and pointer afresh, and tests
// call it again to change the setup. Input goes straight in through the platform's Host calls or
// waits as headless steps that the polls work through. The tests then compare the pointer's
// globals, the key buffer and the pixels on the screen.
void IgnoreQuit() {}

// The order matters: graphics need the host's adapter, and StartPointer takes its background block
// from the heap that the host's start has set up.
void StartScreen(bool mouse) {
  platform::SetQuitHandler(IgnoreQuit);
  headless::Options options;
  options.HasMouse = mouse;
  headless::Start(options);
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  // A failed ASSERT returns from this helper only: StartPointer is skipped, but the calling test
  // carries on.
  ASSERT_EQ(gfx::GraphResult(), gfx::grOk);
  StartPointer();
}

bool KeyInBuffer() {
  platform::KeyStroke key{};
  return platform::BiosKeyAvailable(&key);
}

// Copies the whole frame, so two calls can be compared later. The sizeof works as a pixel count
// because Pixels is an array of single bytes.
std::vector<std::uint8_t> Screen() {
  return {platform::Video.Pixels, platform::Video.Pixels + sizeof platform::Video.Pixels};
}

TEST(Pointer, StartsAtTheCentreWithTheDriverSetUp) {
  StartScreen(true);
  EXPECT_FALSE(NoMouse);
  // The centre is half the largest coordinate, rounded down: 639 / 2 = 319 and 479 / 2 = 239. The
  // driver must be at the same place, or the first poll would move the pointer.
  EXPECT_EQ(PointerX, 319);
  EXPECT_EQ(PointerY, 239);
  EXPECT_EQ(CursorX, 319);
  EXPECT_EQ(CursorY, 239);
  EXPECT_EQ(PointerStep, 8);
  EXPECT_EQ(PointerButtons, 0);
  EXPECT_FALSE(PointerShown);
  platform::MouseState mouse = platform::MouseRead();
  EXPECT_EQ(mouse.X, 319);
  EXPECT_EQ(mouse.Y, 239);
  StartScreen(false);
  EXPECT_TRUE(NoMouse);
}

constexpr std::uint8_t NoShift = 0;
constexpr std::uint8_t LShift = platform::LeftShiftBit;
constexpr std::uint8_t RShift = platform::RightShiftBit;
constexpr std::uint8_t Caps = platform::CapsLockBit;
constexpr std::uint8_t Scroll = platform::ScrollLockBit;

// A key on a pointer at (100, 100), step 8, no button held; what one PollPointer makes of it.
struct KeyCase {
  const char* What;
  std::uint8_t Char = 0, Scan = 0, Flags = NoShift;
  std::int16_t X = 100, Y = 100, Step = 8;
  std::uint16_t Buttons = 0;
  // The Want defaults equal the start values, so a row names only what the key changes. A row with
  // another start must repeat it if it is to stay: "Left by 32" sets Step and WantStep, while
  // "PgDn" starts at 32 and expects the default 8.
  std::int16_t WantX = 100, WantY = 100, WantStep = 8;
  std::uint16_t WantButtons = 0;
  bool WantPending = false;  // the key is the application's, left in the buffer for it
  // Not the same as WantPending: under Scroll Lock the key stays in the buffer but is not marked
  // pending.
  bool WantKeyLeft = false;  // the key is still in the BIOS buffer
};

TEST(Pointer, KeyboardPointerKeyTable) {
  // Arrows move by the step and stop at the edge: 475 + 32 = 507 becomes 479. Enter, Space and Esc
  // stand for bits 1, 2 and 4. With no shift the key's bit replaces the held ones; with Shift or
  // Caps Lock it is flipped among them, so 1 with Space gives 3, and 1 with Enter gives 0. An
  // arrow without either drops the buttons.
  const KeyCase cases[] = {
      {.What = "Left", .Scan = platform::ScanLeft, .WantX = 92},
      {.What = "Right", .Scan = platform::ScanRight, .WantX = 108},
      {.What = "Up", .Scan = platform::ScanUp, .WantY = 92},
      {.What = "Down", .Scan = platform::ScanDown, .WantY = 108},
      {.What = "Left by 32", .Scan = platform::ScanLeft, .Step = 32, .WantX = 68, .WantStep = 32},
      {.What = "keypad 4 with Shift", .Char = '4', .Scan = platform::ScanLeft, .Flags = LShift, .Step = 1, .WantX = 99, .WantStep = 1},
      {.What = "Left at the edge", .Scan = platform::ScanLeft, .X = 3, .WantX = 0},
      {.What = "Right at the edge", .Scan = platform::ScanRight, .X = 636, .WantX = 639},
      {.What = "Down at the edge", .Scan = platform::ScanDown, .Y = 475, .Step = 32, .WantY = 479, .WantStep = 32},
      {.What = "Up at the edge", .Scan = platform::ScanUp, .Y = 0, .WantY = 0},
      {.What = "Home", .Scan = platform::ScanHome, .WantStep = 1},
      {.What = "PgUp", .Scan = platform::ScanPgUp, .WantStep = 32},
      {.What = "PgDn", .Scan = platform::ScanPgDn, .Step = 32},
      {.What = "Enter", .Char = 13, .Scan = platform::ScanEnter, .WantButtons = 1},
      {.What = "Space", .Char = 32, .Scan = platform::ScanSpace, .WantButtons = 2},
      {.What = "Esc", .Char = 27, .Scan = platform::ScanEsc, .WantButtons = 4},
      {.What = "Enter again, no shift", .Char = 13, .Scan = platform::ScanEnter, .Buttons = 1, .WantButtons = 1},
      {.What = "Enter with Shift releases", .Char = 13, .Scan = platform::ScanEnter, .Flags = LShift, .Buttons = 1},
      {.What = "Space with Caps adds", .Char = 32, .Scan = platform::ScanSpace, .Flags = Caps, .Buttons = 1, .WantButtons = 3},
      {.What = "Esc with right Shift", .Char = 27, .Scan = platform::ScanEsc, .Flags = RShift, .Buttons = 2, .WantButtons = 6},
      {.What = "Left keeps held buttons", .Scan = platform::ScanLeft, .Flags = Caps, .Buttons = 1, .WantX = 92, .WantButtons = 1},
      {.What = "Left drops buttons", .Scan = platform::ScanLeft, .Buttons = 1, .WantX = 92},
      {.What = "letter", .Char = 'a', .Scan = platform::ScanA, .WantPending = true, .WantKeyLeft = true},
      {.What = "Ctrl-Left", .Scan = 115, .WantPending = true, .WantKeyLeft = true},
      {.What = "Alt-Left", .Scan = 155, .WantPending = true, .WantKeyLeft = true},
      {.What = "F1", .Scan = platform::ScanF1, .Flags = Caps, .Buttons = 1, .WantButtons = 1, .WantPending = true, .WantKeyLeft = true},
      {.What = "Scroll Lock: Left", .Scan = platform::ScanLeft, .Flags = Scroll, .Buttons = 1, .WantButtons = 1, .WantKeyLeft = true},
      {.What = "Scroll Lock: Enter", .Char = 13, .Scan = platform::ScanEnter, .Flags = Scroll | Caps, .WantKeyLeft = true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh start for every row, since some rows leave their key in the buffer and the next row
    // would read it first.
    StartScreen(false);
    MovePointer(c.X, c.Y);
    // Set after StartScreen, which puts the step back to 8 and the buttons to 0.
    PointerStep = c.Step;
    PointerButtons = c.Buttons;
    platform::HostShiftFlags(c.Flags);
    platform::HostKey(c.Char, c.Scan);
    PollPointer();
    EXPECT_EQ(PointerX, c.WantX);
    EXPECT_EQ(PointerY, c.WantY);
    EXPECT_EQ(CursorX, c.WantX);
    EXPECT_EQ(CursorY, c.WantY);
    EXPECT_EQ(PointerStep, c.WantStep);
    EXPECT_EQ(PointerButtons, c.WantButtons);
    EXPECT_EQ(KeyPending, c.WantPending);
    EXPECT_EQ(KeyInBuffer(), c.WantKeyLeft);
  }
}

TEST(Pointer, EnterWithoutShiftIsAClick) {
  StartScreen(false);
  platform::HostKey(13, 28);
  PollPointer();
  EXPECT_EQ(PointerButtons, 1);
  // With no new key and no shift, this poll lets the button go, so the press lasts for one poll.
  PollPointer();
  EXPECT_EQ(PointerButtons, 0);
}

// Each poll of the keyboard pointer waits for input at most once, so an idle step of the
// scenario is one poll.
TEST(Pointer, KeyboardPointerWaitsOncePerPoll) {
  StartScreen(false);
  MovePointer(100, 100);
  headless::Idle(4);
  headless::KeyName("Right");
  // These four polls use up the four idle steps, and the fifth takes the key: 100 + 8 = 108. A
  // poll that waited twice would reach the key too early and fail the check for 100.
  for (int i = 0; i < 4; ++i) PollPointer();
  EXPECT_EQ(PointerX, 100);
  PollPointer();
  EXPECT_EQ(PointerX, 108);
}

// Polls until the buttons are as wanted, at most a hundred times; returns the polls taken.
int PollUntilButtons(std::uint16_t want) {
  // Returns 0 if the buttons are already right. The limit turns a state that never comes into a
  // failed check instead of an endless loop, so callers test for fewer than 100.
  int polls = 0;
  while (PointerButtons != want && polls < 100) {
    PollPointer();
    ++polls;
  }
  return polls;
}

// With Scroll Lock on the buttons keep their state; a loop waiting for their release goes on
// taking input and ends once the lock is off.
TEST(Pointer, ButtonsHeldUnderScrollLockAreReleasedWhenItGoesOff) {
  StartScreen(false);
  headless::Shift(Caps);
  headless::KeyName("Enter");
  // Scroll Lock must come after Enter, because under the lock Enter is left in the buffer and
  // presses nothing. Caps Lock is what keeps the button held until then.
  headless::Shift(Scroll | Caps);
  headless::Idle(5);
  headless::Shift(NoShift);
  ASSERT_LT(PollUntilButtons(1), 100);
  // The button must last through the five idle steps, hence at least 5 polls, and drop once the
  // flags are cleared.
  int polls = PollUntilButtons(0);
  EXPECT_EQ(PointerButtons, 0);
  EXPECT_GE(polls, 5);
  EXPECT_LT(polls, 100);
}

TEST(Pointer, KeyWaitingHandsOverTheKeyThePointerLeft) {
  StartScreen(false);
  // The pointer has to be shown: while it is hidden, KeyWaiting looks at the buffer itself and the
  // check below would find the key.
  ShowPointer();
  platform::HostKey('x', 45);
  EXPECT_FALSE(KeyWaiting());  // the pointer has not looked at the key yet
  PollPointer();
  ASSERT_TRUE(KeyPending);
  // A yes clears KeyPending but leaves the key in the buffer, where the ReadKey below fetches it.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_FALSE(KeyPending);
  EXPECT_EQ(platform::ReadKey(), 'x');
  PollPointer();
  EXPECT_FALSE(KeyWaiting());

  // A loop that polls without asking makes the next poll discard the key.
  platform::HostKey('y', 21);
  PollPointer();
  ASSERT_TRUE(KeyPending);
  // KeyPending is still set from the last poll, which means nobody asked for the key. This poll
  // throws it away, so it cannot stand in front of later keys.
  PollPointer();
  EXPECT_FALSE(KeyPending);
  EXPECT_FALSE(KeyInBuffer());

  // The pointer's own keys never reach the application.
  platform::HostKey(0, 77);
  PollPointer();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_FALSE(KeyInBuffer());
}

TEST(Pointer, KeyWaitingTestsTheBufferOutsideKeyboardPointerMode) {
  // Three cases in which KeyWaiting goes by the buffer with no poll before it: pointer hidden,
  // Scroll Lock on, mouse present. Asking does not remove the key, so the same one serves the
  // first two.
  StartScreen(false);  // pointer hidden: not keyboard-pointer mode proper
  platform::HostKey(0, 75);
  EXPECT_TRUE(KeyWaiting());
  ShowPointer();
  platform::HostShiftFlags(Scroll);
  EXPECT_TRUE(KeyWaiting());
  // The new start also empties the buffer, so the key from above is gone and the first answer is
  // no.
  StartScreen(true);
  EXPECT_FALSE(KeyWaiting());
  platform::HostKey('a', 30);
  EXPECT_TRUE(KeyWaiting());
}

struct MouseCase {
  const char* What;
  std::uint16_t Buttons;
  std::uint8_t Flags;
  std::uint16_t Want;
};

TEST(Pointer, MousePollFollowsTheDriver) {
  // With Shift or Caps Lock either button counts as 4 instead of its own bit, but no press stays
  // 0. Scroll Lock, which stops the keyboard pointer, changes nothing for the mouse.
  const MouseCase cases[] = {
      {"left", 1, NoShift, 1},
      {"right", 2, NoShift, 2},
      {"left and right", 3, NoShift, 3},
      {"right with Shift", 2, LShift, 4},
      {"left with right Shift", 1, RShift, 4},
      {"left with Caps Lock", 1, Caps, 4},
      {"none with Shift", 0, LShift, 0},
      {"left with Scroll Lock", 1, Scroll, 1},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.What);
    StartScreen(true);
    ShowPointer();
    platform::HostShiftFlags(c.Flags);
    platform::HostPointer(200, 50);
    platform::HostButtons(c.Buttons);
    PollPointer();
    EXPECT_EQ(PointerButtons, c.Want);
    EXPECT_EQ(PointerX, 200);
    EXPECT_EQ(PointerY, 50);
    EXPECT_EQ(CursorX, 200);
    EXPECT_EQ(CursorY, 50);
    EXPECT_TRUE(PointerShown);
  }
}

TEST(Pointer, MovePointerClampsAndSetsTheDriver) {
  StartScreen(true);
  MovePointer(-5, 1000);
  EXPECT_EQ(PointerX, 0);
  EXPECT_EQ(PointerY, 479);
  MovePointer(700, 10);
  EXPECT_EQ(CursorX, 639);
  // The driver has to move along with the pointer; otherwise the next poll would read its old
  // position and jump back there.
  platform::MouseState mouse = platform::MouseRead();
  EXPECT_EQ(mouse.X, 639);
  EXPECT_EQ(mouse.Y, 10);
}

// The arrow is a black shape outlined in white with its tip at the cursor.
TEST(Pointer, ArrowIsDrawnAndTheScreenRestored) {
  StartScreen(false);
  gfx::SetFillStyle(gfx::SolidFill, 3);
  gfx::Bar(0, 0, 639, 479);
  // A viewport that does not contain the arrow, and an unusual colour: the arrow must be drawn in
  // screen coordinates and both settings must be as before afterwards.
  gfx::SetViewPort(10, 10, 50, 50, false);
  gfx::SetColor(5);
  std::vector<std::uint8_t> before = Screen();
  MovePointer(100, 100);
  ShowPointer();
  EXPECT_TRUE(PointerShown);
  EXPECT_EQ(headless::Pixel(100, 100), 15);  // tip
  EXPECT_EQ(headless::Pixel(109, 100), 15);  // corner (9, 0)
  EXPECT_EQ(headless::Pixel(100, 109), 15);  // corner (0, 9)
  EXPECT_EQ(headless::Pixel(102, 102), 0);   // inside
  EXPECT_EQ(headless::Pixel(109, 109), 3);   // outside, in the block
  EXPECT_EQ(headless::Pixel(110, 100), 3);   // right of the block
  gfx::ViewPortType view{};
  gfx::GetViewSettings(view);
  EXPECT_EQ(view.x1, 10);
  EXPECT_EQ(view.x2, 50);
  EXPECT_FALSE(view.Clip);
  EXPECT_EQ(gfx::GetColor(), 5);
  ShowPointer();  // already shown: must not save the arrow as background
  // Moving a shown pointer puts the background back at (100, 100) and saves the new place before
  // drawing there. The whole-screen comparison at the end covers both spots.
  MovePointer(300, 200);
  EXPECT_EQ(headless::Pixel(300, 200), 15);
  HidePointer();
  // The second call must change nothing, as the arrow is already gone.
  HidePointer();
  EXPECT_FALSE(PointerShown);
  EXPECT_TRUE(Screen() == before);
}

TEST(Pointer, ArrowAtTheEdgesIsCutAndRestored) {
  // The block is 10 pixels wide and high, so at x = 635 five columns are left, at 639 one, and at
  // (639, 479) a single pixel. At (0, 0) it fits whole.
  const gfx::PointType corners[] = {{635, 100}, {639, 100}, {100, 475}, {100, 479}, {639, 479}, {0, 0}};
  for (const gfx::PointType& at : corners) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    StartScreen(false);
    for (int y = 0; y < 480; ++y) {
      // The values run from 1 to 7 and differ between neighbours, so a background put back one
      // column or row off shows up. None is 0 or 15, the arrow's own colours.
      for (int x = 0; x < 640; ++x) platform::Video.Pixels[y * 640 + x] = static_cast<std::uint8_t>((x + y) % 7 + 1);
    }
    std::vector<std::uint8_t> before = Screen();
    MovePointer(at.x, at.y);
    ShowPointer();
    EXPECT_EQ(headless::Pixel(at.x, at.y), 15);
    HidePointer();
    EXPECT_TRUE(Screen() == before);
  }
}

TEST(Pointer, BackgroundIsChargedToTheHeap) {
  platform::SetQuitHandler(IgnoreQuit);
  headless::Start();
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  // Measured between InitGraph and StartPointer, which is why StartScreen is not used: only the
  // pointer's own charge may count. The corners are inclusive, so (0, 0) to (9, 9) is a 10 by 10
  // block.
  std::int32_t before = platform::MaxAvail();
  StartPointer();
  EXPECT_EQ(before - platform::MaxAvail(), gfx::ImageSize(0, 0, 9, 9));
}

TEST(Pointer, NoMemoryForTheBackgroundEndsTheProgram) {
  auto startWithTinyHeap = [] {
    headless::Options options;
    // Too little for the background block, so StartPointer has to end the process with code 1.
    // EXPECT_EXIT runs this in a child, so the test program itself goes on.
    options.HeapBudget = 50;
    headless::Start(options);
    std::int16_t driver = gfx::Detect, mode = 0;
    gfx::InitGraph(driver, mode, "");
    StartPointer();
  };
  EXPECT_EXIT(startWithTinyHeap(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
