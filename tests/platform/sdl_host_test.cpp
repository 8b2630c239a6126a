// The SDL host without a real display: the draw rectangle, the scan code table, and the event
// handling on SDL's dummy video driver with events pushed as the desktop would send them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host.h"
#include "platform/pc.h"
#include "platform/sdl_host.h"

namespace {

int Quits = 0;
void CountQuit() { ++Quits; }

// SDL is started once, on its dummy drivers: a window without a screen, sound without a card.
class SdlHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdlhost::Start(sdlhost::AnyDisplay);
  }
  void SetUp() override {
    Quits = 0;
    platform::SetQuitHandler(CountQuit);
    ASSERT_EQ(platform::DetectAdapter(), platform::Vga16);
    platform::SetGraphicsMode();
    platform::Pump();
    while (platform::BiosKeyAvailable(nullptr)) platform::BiosReadKey();
  }
};

struct RectCase {
  int W, H;
  sdlhost::DrawRect Want;
};

TEST_F(SdlHost, DrawRectIsTheLargestIntegerScaleCentred) {
  const RectCase cases[] = {
      {640, 480, {0, 0, 1}},     {1280, 960, {0, 0, 2}},     {1920, 1080, {320, 60, 2}},
      {1279, 959, {319, 239, 1}}, {600, 400, {0, 0, 1}},     {2560, 1440, {320, 0, 3}},
      {3840, 2160, {640, 120, 4}}, {1300, 481, {330, 0, 1}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    sdlhost::DrawRect r = sdlhost::DrawRectFor(c.W, c.H);
    EXPECT_EQ(r.Scale, c.Want.Scale);
    EXPECT_EQ(r.X, c.Want.X);
    EXPECT_EQ(r.Y, c.Want.Y);
  }
  EXPECT_EQ(sdlhost::WindowScaleFor(1920, 1050), 2);
  EXPECT_EQ(sdlhost::WindowScaleFor(800, 600), 1);
  EXPECT_EQ(sdlhost::WindowScaleFor(320, 200), 1);
}

TEST_F(SdlHost, PointerPositionsMapBackThroughTheDrawRect) {
  const sdlhost::DrawRect rects[] = {{0, 0, 1}, {320, 60, 2}, {7, 3, 3}};
  for (const sdlhost::DrawRect& r : rects) {
    for (int y = 0; y < 480; y += 7) {
      for (int x = 0; x < 640; x += 3) {
        int ox = 0, oy = 0, sx = 0, sy = 0;
        sdlhost::ScreenToOutput(r, x, y, &ox, &oy);
        sdlhost::OutputToScreen(r, ox, oy, &sx, &sy);
        ASSERT_EQ(sx, x);
        ASSERT_EQ(sy, y);
        // Every output pixel of the block maps to the same screen pixel.
        sdlhost::OutputToScreen(r, r.X + x * r.Scale + r.Scale - 1, r.Y + y * r.Scale, &sx, &sy);
        ASSERT_EQ(sx, x);
      }
    }
  }
  int x = 0, y = 0;
  sdlhost::OutputToScreen({320, 60, 2}, 0, 0, &x, &y);  // in the margin
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  sdlhost::OutputToScreen({320, 60, 2}, 1919, 1079, &x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  sdlhost::OutputToScreen({320, 60, 2}, 321, 61, &x, &y);
  EXPECT_EQ(x, 0);
  sdlhost::OutputToScreen({320, 60, 2}, 322, 62, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

TEST_F(SdlHost, ScanCodesMapToThePcKeyboard) {
  const struct {
    SDL_Scancode Sdl;
    int Pc;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_1, 2},       {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_Q, 16},      {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},      {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_F1, 59},     {SDL_SCANCODE_F10, 68},    {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_LEFT, 75},   {SDL_SCANCODE_RIGHT, 77},  {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_DOWN, 80},   {SDL_SCANCODE_HOME, 71},   {SDL_SCANCODE_END, 79},
      {SDL_SCANCODE_PAGEUP, 73}, {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82},
      {SDL_SCANCODE_DELETE, 83}, {SDL_SCANCODE_KP_4, 75},   {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_ENTER, 28}, {SDL_SCANCODE_LSHIFT, 0}, {SDL_SCANCODE_CAPSLOCK, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sdlhost::PcScanCode(c.Sdl), c.Pc) << SDL_GetScancodeName(c.Sdl);
  EXPECT_EQ(sdlhost::PcScanCode(-1), 0);
  EXPECT_EQ(sdlhost::PcScanCode(SDL_NUM_SCANCODES), 0);
}

void PushKey(SDL_Scancode code, Uint16 mod, SDL_Keycode sym = SDLK_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

platform::KeyStroke NextKey() {
  platform::KeyStroke key{};
  EXPECT_TRUE(platform::BiosKeyAvailable(&key));
  if (key.Scan || key.Char) platform::BiosReadKey();
  return key;
}

TEST_F(SdlHost, KeysBecomeBiosKeyStrokes) {
  const struct {
    const char* What;
    SDL_Scancode Code;
    Uint16 Mod;
    const char* Text;
    int Char, Scan;
  } cases[] = {
      {"letter", SDL_SCANCODE_A, KMOD_NONE, "a", 'a', 30},
      {"shifted letter", SDL_SCANCODE_A, KMOD_LSHIFT, "A", 'A', 30},
      {"Latin-1 letter", SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xc3\xb6", 0xF6, 39},
      {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, nullptr, 0, 75},
      {"Shift-Left", SDL_SCANCODE_LEFT, KMOD_LSHIFT, nullptr, 0, 75},
      {"Ctrl-Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, nullptr, 0, 115},
      {"Alt-Left", SDL_SCANCODE_LEFT, KMOD_LALT, nullptr, 0, 155},
      {"keypad 4, Num Lock off", SDL_SCANCODE_KP_4, KMOD_NONE, nullptr, 0, 75},
      {"keypad 4, Num Lock on", SDL_SCANCODE_KP_4, KMOD_NUM, "4", '4', 75},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, nullptr, 13, 28},
      {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, nullptr, 27, 1},
      {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, nullptr, 8, 14},
      {"F1", SDL_SCANCODE_F1, KMOD_NONE, nullptr, 0, 59},
      {"Ctrl-R, no text", SDL_SCANCODE_R, KMOD_LCTRL, nullptr, 18, 19},
      {"Ctrl-R, text dropped", SDL_SCANCODE_R, KMOD_LCTRL, "r", 18, 19},
      {"Alt-X", SDL_SCANCODE_X, KMOD_LALT, "x", 0, 45},
      {"AltGr text", SDL_SCANCODE_Q, KMOD_RALT, "@", '@', 16},
      {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, " ", ' ', 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PushKey(c.Code, c.Mod);
    if (c.Text) PushText(c.Text);
    platform::KeyStroke key = NextKey();
    EXPECT_EQ(key.Char, c.Char);
    EXPECT_EQ(key.Scan, c.Scan);
    EXPECT_FALSE(platform::BiosKeyAvailable(nullptr));
  }
}

TEST_F(SdlHost, TextWithoutAKeyLooksUpItsScanCode) {
  PushText("Z\xe2\x82\xac!");  // the euro sign is not Latin-1 and is dropped
  platform::Pump();
  platform::KeyStroke z = platform::BiosReadKey();
  platform::KeyStroke bang = platform::BiosReadKey();
  EXPECT_EQ(z.Char, 'Z');
  EXPECT_EQ(z.Scan, 44);
  EXPECT_EQ(bang.Char, '!');
  EXPECT_EQ(bang.Scan, 2);
  EXPECT_FALSE(platform::BiosKeyAvailable(nullptr));
}

// A dead key comes as a key without text; the letter after it brings the composed text. Under
// AltGr it would be an Alt combination, but the layout gives it no symbol. A dead key and a
// space type the accent itself: the desktop's table gives an apostrophe for the acute and a
// quote for the diaeresis, Latin-1 has both accents. SDL drops the dead key itself where the
// layout was there when it started, and a compose sequence that ends in a space keeps its text.
TEST_F(SdlHost, ADeadKeyTypesNothingOfItsOwn) {
  constexpr SDL_Keycode Unnamed = SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN);
  PushKey(SDL_SCANCODE_LEFTBRACKET, KMOD_NONE);  // the circumflex of a French keyboard
  PushKey(SDL_SCANCODE_E, KMOD_NONE);
  PushText("\xc3\xaa");
  PushKey(SDL_SCANCODE_LEFTBRACKET, KMOD_LSHIFT);  // its diaeresis, then a space
  PushKey(SDL_SCANCODE_SPACE, KMOD_NONE);
  PushText("\xc2\xa8");
  PushKey(SDL_SCANCODE_EQUALS, KMOD_RALT, Unnamed);  // German cedilla
  PushKey(SDL_SCANCODE_C, KMOD_NONE);
  PushText("\xc3\xa7");
  PushKey(SDL_SCANCODE_LEFTBRACKET, KMOD_LSHIFT, Unnamed);
  PushKey(SDL_SCANCODE_SPACE, KMOD_NONE);
  PushText("\"");
  PushKey(SDL_SCANCODE_SPACE, KMOD_NONE);  // after a German acute SDL dropped
  PushText("'");
  PushKey(SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, Unnamed);
  PushKey(SDL_SCANCODE_SPACE, KMOD_NONE);
  PushText("^");
  PushKey(SDL_SCANCODE_APOSTROPHE, KMOD_NONE, '\'');  // the Compose key, an apostrophe, a space
  PushKey(SDL_SCANCODE_SPACE, KMOD_NONE);
  PushText("'");
  PushKey(SDL_SCANCODE_SPACE, KMOD_NONE);
  PushText(" ");
  platform::Pump();
  const struct {
    int Char, Scan;
  } typed[] = {{0xEA, 18}, {0xA8, 57}, {0xE7, 46}, {0xA8, 57}, {0xB4, 57}, {'^', 57}, {'\'', 57}, {' ', 57}};
  for (const auto& want : typed) {
    platform::KeyStroke key = NextKey();
    EXPECT_EQ(key.Char, want.Char);
    EXPECT_EQ(key.Scan, want.Scan);
  }
  EXPECT_FALSE(platform::BiosKeyAvailable(nullptr));
}

TEST_F(SdlHost, WindowIsTheLargestMultipleThatFitsAndHidesTheCursor) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const int scale = sdlhost::WindowScaleFor(usable.w, usable.h);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640 * scale);
  EXPECT_EQ(h, 480 * scale);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(SdlHost, AltEnterTogglesFullscreenAndCloseBoxQuits) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  for (bool fullscreen : {true, false}) {
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    platform::Pump();
    EXPECT_FALSE(platform::BiosKeyAvailable(nullptr));
    EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
              fullscreen);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  platform::Pump();
  EXPECT_EQ(Quits, 1);
}

TEST_F(SdlHost, ShiftFlagsComeFromTheModifierState) {
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_CAPS | KMOD_SCROLL));
  PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  platform::Pump();
  EXPECT_EQ(platform::CurrentShiftFlags(),
            platform::LeftShiftBit | platform::CapsLockBit | platform::ScrollLockBit);
  SDL_SetModState(KMOD_RSHIFT);
  SDL_Event up{};
  up.type = SDL_KEYUP;
  SDL_PushEvent(&up);
  platform::Pump();
  EXPECT_EQ(platform::CurrentShiftFlags(), platform::RightShiftBit);
  SDL_SetModState(KMOD_NONE);
  SDL_PushEvent(&up);
  platform::Pump();
}

// Window positions map to screen pixels through the draw rectangle of the current output.
void PushPointer(Uint32 type, int x, int y, Uint8 button = 0) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(SDL_GetRenderer(window), &ow, &oh);
  int ox = 0, oy = 0;
  sdlhost::ScreenToOutput(sdlhost::DrawRectFor(ow, oh), x, y, &ox, &oy);
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = ox * ww / ow;
    e.motion.y = oy * wh / oh;
  } else {
    e.button.x = ox * ww / ow;
    e.button.y = oy * wh / oh;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

platform::MouseState MouseAfterEvents() {
  platform::MouseState mouse{};
  for (int i = 0; i < 10; ++i) mouse = platform::MouseRead();
  return mouse;
}

TEST_F(SdlHost, ButtonsAndMotionReachTheMouseDriver) {
  ASSERT_NE(platform::MouseReset(), 0);
  PushPointer(SDL_MOUSEMOTION, 123, 45);
  platform::MouseState mouse = MouseAfterEvents();
  EXPECT_EQ(mouse.X, 123);
  EXPECT_EQ(mouse.Y, 45);
  EXPECT_EQ(mouse.Buttons, 0);
  PushPointer(SDL_MOUSEBUTTONDOWN, 639, 479, SDL_BUTTON_LEFT);
  PushPointer(SDL_MOUSEBUTTONDOWN, 639, 479, SDL_BUTTON_MIDDLE);
  mouse = MouseAfterEvents();
  EXPECT_EQ(mouse.X, 639);
  EXPECT_EQ(mouse.Y, 479);
  EXPECT_EQ(mouse.Buttons, 5);
  PushPointer(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_LEFT);
  PushPointer(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT);
  mouse = MouseAfterEvents();
  EXPECT_EQ(mouse.X, 0);
  EXPECT_EQ(mouse.Buttons, 6);
  PushPointer(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_RIGHT);
  PushPointer(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_MIDDLE);
  EXPECT_EQ(MouseAfterEvents().Buttons, 0);
}

// The program's poll reads the keyboard and then the mouse: the press must not be taken and
// overtaken by the release between the two.
TEST_F(SdlHost, AQuickClickIsSeenPressedThenReleased) {
  PushPointer(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT);
  PushPointer(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_LEFT);
  PushPointer(SDL_MOUSEMOTION, 20, 10);
  std::vector<int> seen;
  platform::MouseState mouse{};
  for (int i = 0; i < 10; ++i) {
    platform::KeyPressed();
    mouse = platform::MouseRead();
    if (seen.empty() || seen.back() != mouse.Buttons) seen.push_back(mouse.Buttons);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  EXPECT_EQ(mouse.X, 20);
}

// A beep as short as the toolkit's (10 ms) is shorter than one buffer of the sound card.
TEST_F(SdlHost, ShortToneOnTheDummySoundDeviceIsHarmless) {
  platform::Sound(1000);
  platform::Delay(10);
  platform::NoSound();
  platform::Sound(440);
  platform::NoSound();
  platform::Pump();
  SUCCEED();
}

TEST_F(SdlHost, NoDisplayMeansNoAdapterAndNoSoundIsHarmless) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, without SDL started
  auto startWithoutDevices = [] {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sdlhost::Start();
    platform::Sound(1000);
    platform::Delay(1);
    platform::NoSound();
    platform::Pump();
    std::exit(platform::DetectAdapter() == platform::NoAdapter && platform::MouseReset() == 0 ? 0 : 1);
  };
  EXPECT_EXIT(startWithoutDevices(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
