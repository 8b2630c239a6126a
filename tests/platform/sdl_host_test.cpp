// The SDL host without a real display: the draw rectangle, the scan code table, and the event
// handling on SDL's dummy video driver with events pushed as the desktop would send them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "gfx/graph.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "platform/sdl_host.h"

namespace {

int Quits = 0;
void CountQuit() { ++Quits; }

// An idle pump sleeps until the next event; the dummy driver sends none of its own, so a test
// that only wants what is queued taken pushes an event of no meaning first.
void Wake() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

// Pumps until every queued event is taken.
void PumpQueued() {
  Wake();
  while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) platform::Pump();
}

// Whether a key is waiting after the events queued so far.
bool KeyQueued() {
  Wake();
  return platform::BiosKeyAvailable(nullptr);
}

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
    PumpQueued();
    while (KeyQueued()) platform::BiosReadKey();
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
  Wake();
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
  EXPECT_FALSE(KeyQueued());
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
    PumpQueued();
    EXPECT_FALSE(KeyQueued());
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
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  const int ow = surface->w, oh = surface->h;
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
  platform::MouseState mouse = platform::MouseRead();
  while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) mouse = platform::MouseRead();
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
  while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    platform::KeyPressed();
    mouse = platform::MouseRead();
    if (seen.empty() || seen.back() != mouse.Buttons) seen.push_back(mouse.Buttons);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  EXPECT_EQ(mouse.X, 20);
}

// The colour of a window surface pixel, as 0xRRGGBB.
Uint32 SurfaceColour(const SDL_Surface* surface, int x, int y) {
  Uint32 pixel = 0;
  std::memcpy(&pixel, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return Uint32(r) << 16 | Uint32(g) << 8 | b;
}

// Shows the screen as soon as the display refresh allows.
void PresentNow() {
  platform::Video.Dirty = true;
  while (platform::Video.Dirty) {
    Wake();
    platform::Pump();
  }
}

constexpr Uint32 Black = 0x000000, Blue = 0x0000AA, Green = 0x00AA00, Red = 0xAA0000,
                 Yellow = 0xFFFF55;

// At 1400 x 1000 the screen is drawn at scale 2 from (60, 20), the rest black.
TEST_F(SdlHost, TheScreenIsScaledIntoTheWindowSurfaceCentredOnBlack) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  int oldW = 0, oldH = 0;
  SDL_GetWindowSize(window, &oldW, &oldH);
  SDL_SetWindowSize(window, 1400, 1000);
  PumpQueued();
  platform::Video.Pixels[0] = 14;
  platform::Video.Pixels[639] = 1;
  platform::Video.Pixels[479 * 640 + 639] = 4;
  PresentNow();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_EQ(surface->w, 1400);
  ASSERT_EQ(surface->h, 1000);
  ASSERT_EQ(surface->format->BytesPerPixel, 4);
  const struct {
    int X, Y;
    Uint32 Colour;
  } pixels[] = {
      {60, 20, Yellow},   {61, 21, Yellow},  {62, 20, Black},   {60, 22, Black},  {59, 20, Black},
      {60, 19, Black},    {1338, 20, Blue},  {1339, 21, Blue},  {1340, 20, Black}, {1338, 978, Red},
      {1339, 979, Red},   {1339, 980, Black}, {0, 0, Black},    {1399, 999, Black},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(SurfaceColour(surface, p.X, p.Y), p.Colour) << p.X << ", " << p.Y;
  }

  // Only rows that changed are drawn again: a mark in another row stays.
  Uint32* mark = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + 620 * surface->pitch) + 700;
  *mark = SDL_MapRGB(surface->format, 0, 0, 0xAA);
  platform::Video.Pixels[100 * 640 + 5] = 2;
  PresentNow();
  EXPECT_EQ(SurfaceColour(surface, 70, 220), Green);
  EXPECT_EQ(SurfaceColour(surface, 71, 221), Green);
  EXPECT_EQ(SurfaceColour(surface, 700, 620), Blue);
  // A new palette draws every row.
  platform::Video.Palette[1] = {0, 0, 0xAB};
  PresentNow();
  EXPECT_EQ(SurfaceColour(surface, 700, 620), Black);
  EXPECT_EQ(SurfaceColour(surface, 1338, 20), 0x0000ABu);
  // A drawing write that names its rows is looked for there.
  platform::Video.Pixels[300 * 640 + 320] = 14;
  platform::MarkRowsWritten(300, 301);
  PresentNow();
  EXPECT_EQ(SurfaceColour(surface, 700, 620), Yellow);
  EXPECT_EQ(SurfaceColour(surface, 701, 621), Yellow);

  // The pointer maps back through the same rectangle; the border belongs to the edge pixels.
  ASSERT_NE(platform::MouseReset(), 0);
  const struct {
    int X, Y, ScreenX, ScreenY;
  } moves[] = {{60 + 246 + 1, 20 + 90, 123, 45}, {10, 5, 0, 0}, {1399, 999, 639, 479}, {62, 21, 1, 0}};
  for (const auto& m : moves) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = m.X;
    e.motion.y = m.Y;
    SDL_PushEvent(&e);
    platform::MouseState mouse = MouseAfterEvents();
    EXPECT_EQ(mouse.X, m.ScreenX) << m.X << ", " << m.Y;
    EXPECT_EQ(mouse.Y, m.ScreenY) << m.X << ", " << m.Y;
  }
  SDL_SetWindowSize(window, oldW, oldH);
  PumpQueued();
}

// Every pixel of the surface: the screen's pixel scaled through the draw rectangle, black
// around it; the first that differs is named.
::testing::AssertionResult SurfaceShowsTheScreen(const SDL_Surface* surface) {
  const sdlhost::DrawRect r = sdlhost::DrawRectFor(surface->w, surface->h);
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      int sx = x - r.X, sy = y - r.Y;
      Uint32 want = Black;
      if (sx >= 0 && sy >= 0 && sx < 640 * r.Scale && sy < 480 * r.Scale) {
        const platform::Rgb c = platform::Video.Palette[platform::Video.Pixels[sy / r.Scale * 640 + sx / r.Scale]];
        want = Uint32(c.R) << 16 | Uint32(c.G) << 8 | c.B;
      }
      if (SurfaceColour(surface, x, y) != want) {
        return ::testing::AssertionFailure() << "surface pixel " << x << ", " << y;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Shows what the drawing writes named, as soon as the display refresh allows.
void PresentWritten() {
  while (platform::Video.Dirty) {
    Wake();
    platform::Pump();
  }
}

void Outline(int x, int y, int w, int h) {
  gfx::Rectangle(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + w),
                 static_cast<std::int16_t>(y + h));
}

// A window's outline dragged and resized in XOR over a busy picture, as the toolkit draws it,
// partly off the screen, with frames that change more places than the host keeps bands for:
// after every frame the surface shows exactly the screen.
TEST_F(SdlHost, ADraggedOutlineIsPresentedExactly) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  int oldW = 0, oldH = 0;
  SDL_GetWindowSize(window, &oldW, &oldH);
  SDL_SetWindowSize(window, 1400, 1000);
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  ASSERT_EQ(gfx::GraphResult(), gfx::grOk);
  gfx::SetFillStyle(gfx::XHatchFill, 3);
  gfx::Bar(0, 0, 639, 479);
  gfx::SetFillStyle(gfx::SolidFill, 7);
  gfx::Bar(40, 30, 300, 200);
  PresentNow();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_EQ(surface->w, 1400);
  ASSERT_TRUE(SurfaceShowsTheScreen(surface));

  gfx::SetWriteMode(gfx::XORPut);
  gfx::SetColor(7);
  int x = 40, y = 30, w = 260, h = 170;
  Outline(x, y, w, h);
  const struct {
    int Dx, Dy, Dw, Dh;
  } steps[] = {{3, 1, 0, 0},  {17, 5, 0, 0},  {-2, 9, 0, 0},   {40, -20, 0, 0}, {0, 0, 11, 6},
               {-7, -3, 7, 3}, {200, 150, 0, 0}, {150, 120, 0, 0}, {-600, -400, 0, 0}, {30, 2, -90, -60}};
  unsigned seed = 7;
  for (const auto& step : steps) {
    Outline(x, y, w, h);
    x += step.Dx;
    y += step.Dy;
    w += step.Dw;
    h += step.Dh;
    Outline(x, y, w, h);
    PresentWritten();
    ASSERT_TRUE(SurfaceShowsTheScreen(surface)) << x << ", " << y << ", " << w << " x " << h;
    // A scatter of points, far more places than bands.
    for (int i = 0; i < 300; ++i) {
      seed = seed * 1103515245u + 12345u;
      gfx::PutPixel(static_cast<std::int16_t>(seed >> 8 & 511), static_cast<std::int16_t>(seed >> 20 & 255), 14);
    }
    PresentWritten();
    ASSERT_TRUE(SurfaceShowsTheScreen(surface));
  }
  gfx::RestoreCrtMode();
  SDL_SetWindowSize(window, oldW, oldH);
  PumpQueued();
}

// A beep as short as the toolkit's (10 ms) is shorter than one buffer of the sound card. Once
// it has played out the sound system is given back, and the end of the tone wakes the idle
// wait to do so: the loop ends only then.
TEST_F(SdlHost, ShortTonesPlayOutAndGiveTheSoundSystemBack) {
  platform::Sound(1000);
  platform::Delay(10);
  platform::NoSound();
  platform::Sound(440);
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  platform::NoSound();
  while (SDL_WasInit(SDL_INIT_AUDIO) != 0) platform::Pump();
  platform::Sound(880);  // and starts again for the next tone
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  platform::NoSound();
  while (SDL_WasInit(SDL_INIT_AUDIO) != 0) platform::Pump();
}

// The idle pump sleeps until an event comes, also one another thread pushes (as a signal
// handler does), and returns only after it.
TEST_F(SdlHost, AnIdlePumpSleepsUntilAnyEvent) {
  PresentNow();  // no frame waits for the display
  PushKey(SDL_SCANCODE_A, KMOD_NONE);
  PushText("a");
  platform::BiosReadKey();  // a pump that takes input: the next one does not wait
  platform::Pump();         // takes nothing: the next one waits
  std::atomic<bool> pushed = false;
  std::thread other([&] {
    SDL_Delay(100);
    pushed = true;
    SDL_Event e{};
    e.type = SDL_RegisterEvents(1);
    SDL_PushEvent(&e);
  });
  platform::Pump();
  EXPECT_TRUE(pushed);
  other.join();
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
