// The SDL2 host: window, scaling, input mapping, lazy presentation and the beep.
#include "platform/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/pc.h"

namespace sdlhost {

namespace {

using platform::VideoMemory;

constexpr int AudioRate = 44100;
constexpr int ToneAmplitude = 4000;
// Without video no event can come, so a wait for one is only a pause of this length.
constexpr int PauseWithoutVideoMs = 50;
// Changed rows are handed to the window system in at most this many bands.
constexpr int MaxBands = 8;

constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> BuildScanTable() {
  std::array<std::uint8_t, SDL_NUM_SCANCODES> t{};
  using namespace platform;
  constexpr std::uint8_t Letters[26] = {ScanA, ScanB, ScanC, ScanD, ScanE, ScanF, ScanG, ScanH, ScanI,
                                        ScanJ, ScanK, ScanL, ScanM, ScanN, ScanO, ScanP, ScanQ, ScanR,
                                        ScanS, ScanT, ScanU, ScanV, ScanW, ScanX, ScanY, ScanZ};
  for (int i = 0; i < 26; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_A + i)] = Letters[i];
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_1 + i)] = static_cast<std::uint8_t>(Scan1 + i);
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_F1 + i)] = static_cast<std::uint8_t>(ScanF1 + i);
  t[SDL_SCANCODE_F11] = ScanF11;
  t[SDL_SCANCODE_F12] = ScanF12;
  t[SDL_SCANCODE_RETURN] = ScanEnter;
  t[SDL_SCANCODE_ESCAPE] = ScanEsc;
  t[SDL_SCANCODE_BACKSPACE] = ScanBackspace;
  t[SDL_SCANCODE_TAB] = ScanTab;
  t[SDL_SCANCODE_SPACE] = ScanSpace;
  t[SDL_SCANCODE_MINUS] = ScanMinus;
  t[SDL_SCANCODE_EQUALS] = ScanEquals;
  t[SDL_SCANCODE_LEFTBRACKET] = ScanLeftBracket;
  t[SDL_SCANCODE_RIGHTBRACKET] = ScanRightBracket;
  t[SDL_SCANCODE_BACKSLASH] = ScanBackslash;
  t[SDL_SCANCODE_NONUSHASH] = ScanBackslash;
  t[SDL_SCANCODE_SEMICOLON] = ScanSemicolon;
  t[SDL_SCANCODE_APOSTROPHE] = ScanApostrophe;
  t[SDL_SCANCODE_GRAVE] = ScanGrave;
  t[SDL_SCANCODE_COMMA] = ScanComma;
  t[SDL_SCANCODE_PERIOD] = ScanPeriod;
  t[SDL_SCANCODE_SLASH] = ScanSlash;
  t[SDL_SCANCODE_NONUSBACKSLASH] = ScanExtraBackslash;
  t[SDL_SCANCODE_INSERT] = ScanIns;
  t[SDL_SCANCODE_HOME] = ScanHome;
  t[SDL_SCANCODE_PAGEUP] = ScanPgUp;
  t[SDL_SCANCODE_DELETE] = ScanDel;
  t[SDL_SCANCODE_END] = ScanEnd;
  t[SDL_SCANCODE_PAGEDOWN] = ScanPgDn;
  t[SDL_SCANCODE_RIGHT] = ScanRight;
  t[SDL_SCANCODE_LEFT] = ScanLeft;
  t[SDL_SCANCODE_DOWN] = ScanDown;
  t[SDL_SCANCODE_UP] = ScanUp;
  t[SDL_SCANCODE_KP_DIVIDE] = ScanSlash;
  t[SDL_SCANCODE_KP_MULTIPLY] = ScanPadStar;
  t[SDL_SCANCODE_KP_MINUS] = ScanPadMinus;
  t[SDL_SCANCODE_KP_PLUS] = ScanPadPlus;
  t[SDL_SCANCODE_KP_ENTER] = ScanEnter;
  constexpr std::uint8_t Keypad[10] = {ScanEnd,   ScanDown, ScanPgDn, ScanLeft, ScanPad5,
                                       ScanRight, ScanHome, ScanUp,   ScanPgUp, ScanIns};  // 1..9, 0
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_KP_1 + i)] = Keypad[i];
  t[SDL_SCANCODE_KP_PERIOD] = ScanDel;
  return t;
}

constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> ScanTable = BuildScanTable();

// A key that went down and may still be followed by the text it types.
struct PendingKey {
  bool Waiting;
  std::uint8_t Scan;
  platform::KeyModifier Modifier;
  bool Unnamed;  // the layout gives the key no symbol SDL knows, as for a dead key
  bool AfterNamedTaken;  // the key before it was taken by the input method though SDL names it
};

// Rows First..Last of the screen, of which columns Left..Right changed.
struct Band {
  int First, Last, Left, Right;
};

struct SdlState {
  SDL_Window* Window;
  bool VideoUp;      // SDL's video started; without it there is no input to wait for
  int StartScale;
  Uint64 RefreshMs;
  Uint64 LastPresent;
  bool NeedsPresent;  // the window lost its contents (exposed, resized)
  bool Fullscreen;
  bool Borderless;    // fullscreen as a borderless window at the display's bounds
  SDL_Rect Windowed;  // where the borderless window came from
  bool SkipText;      // the key just delivered was a Ctrl or Alt combination; drop its text
  PendingKey Pending;
  bool NamedKeyTaken;  // the last key was taken by the input method though SDL names it
  std::uint8_t ShiftFlags;
  int PointerX, PointerY;  // where the platform last heard the pointer is
  std::uint16_t Buttons;
  // What the window surface holds, to draw only the rows that changed.
  std::uint8_t Shown[VideoMemory::Width * VideoMemory::Height];
  platform::Rgb ShownPalette[16];
  bool ShownValid;
  // The surface last drawn into; another one (resized, made anew) holds nothing of ours.
  SDL_Surface* Surface;
  int SurfaceW, SurfaceH;
  // The speaker; touched by the audio thread under the device lock. Sound starts only for a
  // tone and is given back as soon as the tone has played out, so that a silent program keeps
  // no sound thread awake.
  bool AudioFailed;   // the sound system does not start: the program stays silent
  SDL_AudioDeviceID Audio;
  Uint32 ToneEndEvent;  // the audio thread's word that a stopped tone has played out
  bool PlayedOut;
  int ToneHz;
  bool ToneOn;
  Uint64 ToneStart;
  long TonePlayed;    // samples of the current tone played so far
  long ToneOwed;      // samples still to play after the tone was stopped
  double Phase;
};

SdlState S;

// The surface's pixel of the screen's 16 colours: 1 to 4 bytes, as the display has them.
struct Pixel24 {
  std::uint8_t Bytes[3];
};

template <typename Pixel>
Pixel PixelOf(Uint32 value) {
  Pixel p;
  std::memcpy(&p, &value, sizeof p);  // little-endian: the low bytes are the pixel's
  return p;
}

// Writes the band's columns of its rows into the surface, each screen pixel as a block of
// scale x scale.
template <typename Pixel>
void ScaleBand(SDL_Surface* surface, const DrawRect& r, const Band& b, const Uint32* values) {
  Pixel colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = PixelOf<Pixel>(values[i]);
  const auto bytes = static_cast<std::size_t>((b.Right - b.Left + 1) * r.Scale) * sizeof(Pixel);
  for (int y = b.First; y <= b.Last; ++y) {
    std::uint8_t* row = static_cast<std::uint8_t*>(surface->pixels) + (r.Y + y * r.Scale) * surface->pitch +
                        static_cast<std::size_t>(r.X + b.Left * r.Scale) * sizeof(Pixel);
    Pixel* out = reinterpret_cast<Pixel*>(row);
    const std::uint8_t* in = platform::Video.Pixels + y * VideoMemory::Width;
    for (int x = b.Left; x <= b.Right; ++x) out = std::fill_n(out, r.Scale, colours[in[x] & 15]);
    for (int i = 1; i < r.Scale; ++i) std::memcpy(row + i * surface->pitch, row, bytes);
  }
}

void DrawBand(SDL_Surface* surface, const DrawRect& r, const Band& b) {
  Uint32 values[16];
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb& c = platform::Video.Palette[i];
    values[i] = SDL_MapRGB(surface->format, c.R, c.G, c.B);
  }
  switch (surface->format->BytesPerPixel) {
    case 1: ScaleBand<std::uint8_t>(surface, r, b, values); break;
    case 2: ScaleBand<std::uint16_t>(surface, r, b, values); break;
    case 3: ScaleBand<Pixel24>(surface, r, b, values); break;
    default: ScaleBand<std::uint32_t>(surface, r, b, values); break;
  }
}

// The rows that differ from what the surface shows, as bands of neighbouring rows with the
// columns that changed in them (the last band takes in the rest when there are too many);
// the whole screen when the surface shows nothing valid. Only rows written since the last
// frame are looked at, when the writes named them.
int ChangedBands(Band* bands) {
  constexpr int W = VideoMemory::Width;
  if (!S.ShownValid || std::memcmp(S.ShownPalette, platform::Video.Palette, sizeof S.ShownPalette) != 0) {
    bands[0] = {0, VideoMemory::Height - 1, 0, W - 1};
    return 1;
  }
  int from = 0, to = VideoMemory::Height;
  if (platform::Video.WrittenFrom < platform::Video.WrittenTo) {
    from = std::max(0, platform::Video.WrittenFrom);
    to = std::min(VideoMemory::Height, platform::Video.WrittenTo);
  }
  int count = 0;
  for (int y = from; y < to; ++y) {
    const std::uint8_t* now = platform::Video.Pixels + y * W;
    const std::uint8_t* shown = S.Shown + y * W;
    if (std::memcmp(now, shown, W) == 0) continue;
    int left = 0, right = W - 1;
    while (now[left] == shown[left]) ++left;
    while (now[right] == shown[right]) --right;
    Band* last = count > 0 ? &bands[count - 1] : nullptr;
    if (!last || (last->Last != y - 1 && count < MaxBands)) {
      bands[count++] = {y, y, left, right};
      continue;
    }
    last->Last = y;
    last->Left = std::min(last->Left, left);
    last->Right = std::max(last->Right, right);
  }
  return count;
}

// The part of the band that lies in the surface (at scale 1 a small window shows only the
// top-left of the screen); false when none does.
bool ClipBand(const SDL_Surface* surface, const DrawRect& r, Band* b) {
  b->Right = std::min(b->Right, (surface->w - r.X) / r.Scale - 1);
  b->Last = std::min(b->Last, (surface->h - r.Y) / r.Scale - 1);
  return b->Left <= b->Right && b->First <= b->Last;
}

// Draws what changed into the window surface and hands the window system only those rows;
// the whole window, black borders included, when the surface is new or the window lost its
// contents.
void ShowFrame() {
  bool lost = S.NeedsPresent;
  S.LastPresent = SDL_GetTicks64();
  S.NeedsPresent = false;
  // Without a surface (the window system refused one) the frame waits for the window's next
  // event, and the next surface is drawn whole.
  SDL_Surface* surface = SDL_GetWindowSurface(S.Window);
  if (!surface) {
    S.ShownValid = false;
    return;
  }
  bool fresh = surface != S.Surface || surface->w != S.SurfaceW || surface->h != S.SurfaceH;
  if (fresh) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    S.Surface = surface;
    S.SurfaceW = surface->w;
    S.SurfaceH = surface->h;
    S.ShownValid = false;
  }
  SDL_Rect rects[MaxBands];
  int count = 0;
  if (platform::Video.Colours > 0) {
    DrawRect r = DrawRectFor(surface->w, surface->h);
    Band bands[MaxBands];
    int changed = ChangedBands(bands);
    for (int i = 0; i < changed; ++i) {
      const Band& b = bands[i];
      std::memcpy(S.Shown + b.First * VideoMemory::Width, platform::Video.Pixels + b.First * VideoMemory::Width,
                  static_cast<std::size_t>((b.Last - b.First + 1) * VideoMemory::Width));
      Band visible = b;
      if (!ClipBand(surface, r, &visible)) continue;
      DrawBand(surface, r, visible);
      rects[count++] = {r.X + visible.Left * r.Scale, r.Y + visible.First * r.Scale,
                        (visible.Right - visible.Left + 1) * r.Scale, (visible.Last - visible.First + 1) * r.Scale};
    }
    std::memcpy(S.ShownPalette, platform::Video.Palette, sizeof S.ShownPalette);
    S.ShownValid = true;
  } else if (S.ShownValid) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    S.ShownValid = false;
    fresh = true;
  }
  if (fresh || lost) SDL_UpdateWindowSurface(S.Window);
  else if (count > 0) SDL_UpdateWindowSurfaceRects(S.Window, rects, count);
}

// Frames are shown at most once per display refresh; a new window's first one at once.
Uint64 MsUntilNextFrame() {
  if (!S.Surface) return 0;
  Uint64 since = SDL_GetTicks64() - S.LastPresent;
  return since >= S.RefreshMs ? 0 : S.RefreshMs - since;
}

// A frame that has to wait stays dirty for the next poll.
void Present() {
  if (!S.Window) {
    platform::Video.Dirty = false;
    return;
  }
  if (MsUntilNextFrame() > 0) return;
  platform::Video.Dirty = false;
  ShowFrame();
  platform::Video.WrittenFrom = platform::Video.WrittenTo = 0;
}

// The window's size in pixels, which pointer positions in points are scaled to.
void OutputSize(int* w, int* h) {
  SDL_Surface* surface = SDL_GetWindowSurface(S.Window);
  *w = surface ? surface->w : 0;
  *h = surface ? surface->h : 0;
}

void TakeShiftFlags() {
  SDL_Keymod mod = SDL_GetModState();
  std::uint8_t flags = 0;
  if (mod & KMOD_RSHIFT) flags |= platform::RightShiftBit;
  if (mod & KMOD_LSHIFT) flags |= platform::LeftShiftBit;
  if (mod & KMOD_CAPS) flags |= platform::CapsLockBit;
  if (mod & KMOD_SCROLL) flags |= platform::ScrollLockBit;
  if (flags != S.ShiftFlags) {
    S.ShiftFlags = flags;
    platform::HostShiftFlags(flags);
  }
}

void DeliverStroke(std::uint8_t scan, platform::KeyModifier modifier) {
  platform::KeyStroke key{};
  if (platform::KeyStrokeOf(scan, modifier, &key)) platform::HostKey(key.Char, key.Scan);
}

// A key that typed no text is delivered as the keyboard table gives it, unless the table makes
// it a character or the layout gives it no symbol: such a key was taken by the input method (a
// dead key, also one under AltGr, or the start of a compose sequence), and what it makes comes
// as the text of a later key.
void ResolvePending() {
  if (!S.Pending.Waiting) return;
  S.Pending.Waiting = false;
  platform::KeyStroke key{};
  bool stroke = !S.Pending.Unnamed && platform::KeyStrokeOf(S.Pending.Scan, S.Pending.Modifier, &key);
  if (stroke && (key.Char < ' ' || key.Char == 0x7F)) {
    platform::HostKey(key.Char, key.Scan);
    return;
  }
  S.NamedKeyTaken = !S.Pending.Unnamed;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The one window a 32-bit property of the X window holds.
bool XWindowProperty(Display* display, Window window, Atom property, Window* value) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                  &after, &data) == Success &&
               data && type == XA_WINDOW && format == 32 && count == 1;
  if (found) *value = reinterpret_cast<const Window*>(data)[0];  // 32-bit items come as longs
  if (data) XFree(data);
  return found;
}

bool XAtomListed(Display* display, Window window, Atom list, Atom atom) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  if (XGetWindowProperty(display, window, list, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success && data && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    listed = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  if (data) XFree(data);
  return listed;
}

// Whether a window manager runs on the X display that takes a fullscreen request: one that
// names its own window on the root window and lists the fullscreen state. SDL's desktop
// fullscreen on X only asks the window manager; without one the window keeps its place and
// size while SDL believes it covers the display. Other video drivers take it themselves.
bool WindowManagerTakesFullscreen() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(S.Window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  Window root = DefaultRootWindow(display), manager = 0, self = 0;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // A window manager that has gone leaves the name of a window that no longer exists.
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  bool takes = XWindowProperty(display, root, check, &manager) && XWindowProperty(display, manager, check, &self) &&
               self == manager &&
               XAtomListed(display, root, XInternAtom(display, "_NET_SUPPORTED", False),
                           XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  XSync(display, False);
  XSetErrorHandler(previous);
  return takes;
}

// Without a window manager to make it fullscreen the window is made borderless and placed at
// the display's bounds itself, and put back where it was after.
void EnterBorderless() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(S.Window), &bounds) != 0) {
    S.Fullscreen = false;
    return;
  }
  SDL_GetWindowPosition(S.Window, &S.Windowed.x, &S.Windowed.y);
  SDL_GetWindowSize(S.Window, &S.Windowed.w, &S.Windowed.h);
  SDL_SetWindowBordered(S.Window, SDL_FALSE);
  SDL_SetWindowPosition(S.Window, bounds.x, bounds.y);
  SDL_SetWindowSize(S.Window, bounds.w, bounds.h);
  SDL_RaiseWindow(S.Window);
  S.Borderless = true;
}

void LeaveBorderless() {
  SDL_SetWindowBordered(S.Window, SDL_TRUE);
  SDL_SetWindowSize(S.Window, S.Windowed.w, S.Windowed.h);
  SDL_SetWindowPosition(S.Window, S.Windowed.x, S.Windowed.y);
  S.Borderless = false;
}

void ToggleFullscreen() {
  S.Fullscreen = !S.Fullscreen;
  if (S.Fullscreen && !WindowManagerTakesFullscreen()) EnterBorderless();
  else if (!S.Fullscreen && S.Borderless) LeaveBorderless();
  else SDL_SetWindowFullscreen(S.Window, S.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  S.NeedsPresent = true;
}

void KeyDown(const SDL_KeyboardEvent& e) {
  TakeShiftFlags();
  bool afterNamedTaken = S.NamedKeyTaken;
  S.NamedKeyTaken = false;
  SDL_Keymod mod = static_cast<SDL_Keymod>(e.keysym.mod);
  SDL_Scancode code = e.keysym.scancode;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
    if (!e.repeat) ToggleFullscreen();
    return;
  }
  std::uint8_t scan = PcScanCode(code);
  if (scan == 0) return;
  if (mod & (KMOD_CTRL | KMOD_LALT)) {
    // Ctrl and the left Alt make combinations of their own; the right Alt may be AltGr.
    DeliverStroke(scan, (mod & KMOD_CTRL) ? platform::CtrlKey : platform::AltKey);
    S.SkipText = true;
    return;
  }
  platform::KeyModifier modifier = (mod & KMOD_RALT) ? platform::AltKey
                                   : (mod & KMOD_SHIFT) ? platform::ShiftKey
                                                        : platform::PlainKey;
  S.Pending = {true, scan, modifier, e.keysym.sym == SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN),
               afterNamedTaken};
  S.SkipText = false;
}

// A space that types an apostrophe or a quote ends a dead key's sequence (SDL may have dropped
// the dead key itself), unless the key before it was one SDL names, as in a compose sequence.
// The desktop's table gives these ASCII stand-ins for the acute and the diaeresis; the
// accents themselves are Latin-1 characters.
std::uint8_t AccentOfDeadKey(std::uint8_t character) {
  bool deadKeyAndSpace = S.Pending.Waiting && S.Pending.Scan == ScanTable[SDL_SCANCODE_SPACE] &&
                         !S.Pending.AfterNamedTaken;
  if (!deadKeyAndSpace) return character;
  return character == '\'' ? 0xB4 : character == '"' ? 0xA8 : character;
}

// Text input is UTF-8; characters beyond Latin-1 have no key stroke.
void TextInput(const char* text) {
  if (S.SkipText) {
    S.SkipText = false;
    S.Pending.Waiting = false;
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned code = *p++;
    int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
    if (extra) code &= 0x3Fu >> extra;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) code = code << 6 | (*p++ & 0x3Fu);
    if (code > 0xFF) continue;
    std::uint8_t character = AccentOfDeadKey(static_cast<std::uint8_t>(code));
    std::uint8_t scan = S.Pending.Waiting ? S.Pending.Scan : platform::KeyStrokeForChar(character).Scan;
    S.Pending.Waiting = false;
    platform::HostKey(character, scan);
  }
  S.Pending.Waiting = false;
}

void PointerAt(int outputX, int outputY) {
  // Window coordinates are in points; the window may have more pixels.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(S.Window, &ww, &wh);
  OutputSize(&ow, &oh);
  if (ww > 0 && wh > 0) {
    outputX = outputX * ow / ww;
    outputY = outputY * oh / wh;
  }
  int x = 0, y = 0;
  OutputToScreen(DrawRectFor(ow, oh), outputX, outputY, &x, &y);
  if (x == S.PointerX && y == S.PointerY) return;
  S.PointerX = x;
  S.PointerY = y;
  platform::HostPointer(x, y);
}

void ButtonChanged(const SDL_MouseButtonEvent& e) {
  std::uint16_t bit = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_RIGHT ? 2
                      : e.button == SDL_BUTTON_MIDDLE ? 4 : 0;
  if (bit == 0) return;
  S.Buttons = static_cast<std::uint16_t>(e.state == SDL_PRESSED ? S.Buttons | bit : S.Buttons & ~bit);
  platform::HostButtons(S.Buttons);
}

void Handle(const SDL_Event& e) {
  if (e.type == S.ToneEndEvent) return;  // only wakes the wait; may come between a key and its text
  if (e.type != SDL_TEXTINPUT) ResolvePending();
  switch (e.type) {
    case SDL_QUIT: platform::HostQuit(); break;
    case SDL_KEYDOWN: KeyDown(e.key); break;
    case SDL_KEYUP: TakeShiftFlags(); break;
    case SDL_TEXTINPUT: TextInput(e.text.text); break;
    case SDL_MOUSEMOTION: PointerAt(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      PointerAt(e.button.x, e.button.y);
      ButtonChanged(e.button);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        S.NeedsPresent = true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) TakeShiftFlags();
      break;
    default: break;
  }
}

// A whole buffer of silence after a stopped tone means its end has gone to the sound card: the
// device may close, and the host's wait is woken to close it.
void AudioCallback(void*, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<Sint16*>(stream);
  int count = bytes / 2;
  bool silent = true;
  for (int i = 0; i < count; ++i) {
    bool sounding = S.ToneHz > 0 && (S.ToneOn || S.ToneOwed > 0);
    if (!sounding) {
      out[i] = 0;
      continue;
    }
    silent = false;
    S.Phase += static_cast<double>(S.ToneHz) / AudioRate;
    if (S.Phase >= 1.0) S.Phase -= 1.0;
    out[i] = static_cast<Sint16>(S.Phase < 0.5 ? ToneAmplitude : -ToneAmplitude);
    if (S.ToneOn) ++S.TonePlayed;
    else --S.ToneOwed;
  }
  if (!silent || S.ToneOn || S.PlayedOut) return;
  S.PlayedOut = true;
  if (S.ToneEndEvent == static_cast<Uint32>(-1)) return;  // no event type left: the next poll closes it
  SDL_Event end{};
  end.type = S.ToneEndEvent;
  SDL_PushEvent(&end);
}

// The sound system starts with the first tone; one that cannot start is not tried again.
bool OpenAudioDevice() {
  if (S.Audio) return true;
  if (S.AudioFailed) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    S.AudioFailed = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 256;
  want.callback = AudioCallback;
  S.Audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!S.Audio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(S.Audio, 0);
  return true;
}

void StartTone(int hz) {
  if (!OpenAudioDevice()) return;
  SDL_LockAudioDevice(S.Audio);
  S.ToneHz = hz;
  S.ToneOn = true;
  S.ToneStart = SDL_GetTicks64();
  S.TonePlayed = 0;
  S.ToneOwed = 0;
  S.PlayedOut = false;
  SDL_UnlockAudioDevice(S.Audio);
}

// The sound system is given back whole: some drivers keep a thread that looks for new sound
// cards for as long as it runs.
void CloseAudioWhenSilent() {
  if (!S.Audio) return;
  SDL_LockAudioDevice(S.Audio);
  bool playedOut = S.PlayedOut;
  SDL_UnlockAudioDevice(S.Audio);
  if (!playedOut) return;
  SDL_CloseAudioDevice(S.Audio);
  S.Audio = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A short tone may end before the sound card asked for any of it: what it still owes of its
// length is played after the stop.
void StopTone() {
  if (!S.Audio) return;
  SDL_LockAudioDevice(S.Audio);
  if (S.ToneOn) {
    long lasted = static_cast<long>((SDL_GetTicks64() - S.ToneStart) * AudioRate / 1000);
    S.ToneOwed = std::max(0L, lasted - S.TonePlayed);
    S.ToneOn = false;
  }
  SDL_UnlockAudioDevice(S.Audio);
}

bool IsButtonEvent(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

// A change of the buttons is taken only by a waiting poll, and ends its batch: a program reads
// the keyboard and the mouse with several polls in a row, and must see every state of a quick
// click. The events after it stay queued for the next poll.
// An idle wait sleeps in SDL until any event comes, one pushed by another thread included (the
// end of a tone), with no timeout unless a frame waits for the next display refresh.
void PollEvents(int waitMs) {
  CloseAudioWhenSilent();
  if (!S.VideoUp) {
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(std::min(waitMs, PauseWithoutVideoMs)));
    return;
  }
  bool waiting = waitMs > 0;
  if (platform::Video.Dirty || S.NeedsPresent) {
    waitMs = std::min(waitMs, static_cast<int>(MsUntilNextFrame()));
  }
  if (waitMs == platform::WaitUntilEvent) SDL_WaitEvent(nullptr);
  else if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    bool button = IsButtonEvent(e);
    if (button && !waiting) break;
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    Handle(e);
    if (button) break;
  }
  ResolvePending();
  CloseAudioWhenSilent();
  if (S.NeedsPresent) Present();
}

void WarpPointer(int x, int y) {
  // The program following the host's own pointer is no move of the program's.
  if (!S.Window || (x == S.PointerX && y == S.PointerY)) return;
  if (!(SDL_GetWindowFlags(S.Window) & SDL_WINDOW_MOUSE_FOCUS)) return;
  int ox = 0, oy = 0, ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(S.Window, &ww, &wh);
  OutputSize(&ow, &oh);
  ScreenToOutput(DrawRectFor(ow, oh), x, y, &ox, &oy);
  if (ow > 0 && oh > 0) {
    ox = ox * ww / ow;
    oy = oy * wh / oh;
  }
  S.PointerX = x;
  S.PointerY = y;
  SDL_WarpMouseInWindow(S.Window, ox, oy);
}

// Input typed meanwhile stays queued and is taken by the next poll.
void Sleep(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

void OpenWindow() {
  // On X the window surface is an image in memory shared with the server. Left to itself SDL
  // would build the surface on a renderer, which costs a GL context, and on a machine without
  // a GPU driver Mesa's software rasteriser redrawing the whole window at every frame.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  }
  int w = VideoMemory::Width * S.StartScale, h = VideoMemory::Height * S.StartScale;
  S.Window = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!S.Window) return;
  if (!SDL_GetWindowSurface(S.Window)) {
    std::fprintf(stderr, "korvane: cannot draw into the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(S.Window);
    S.Window = nullptr;
    return;
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(S.Window), &mode) == 0 && mode.refresh_rate > 0) {
    S.RefreshMs = static_cast<Uint64>(1000 / mode.refresh_rate);
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  S.Surface = nullptr;
  S.NeedsPresent = true;
}

void ModeChanged() {
  if (platform::Video.Colours > 0) {
    if (!S.Window) OpenWindow();
    else SDL_ShowWindow(S.Window);
  } else if (S.Window) {
    SDL_HideWindow(S.Window);
  }
}

// Gives back what an earlier Start took, so that the host can be started afresh.
void Stop() {
  if (S.Audio) SDL_CloseAudioDevice(S.Audio);
  if (S.Window) SDL_DestroyWindow(S.Window);
  if (S.VideoUp) SDL_Quit();
  S.Audio = 0;
  S.Window = nullptr;
  S.Surface = nullptr;
  S.VideoUp = false;
}

// Video drivers that show nothing: SDL falls back to them when it finds no display.
bool ShowsNothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Xlib's own handler for a lost connection calls exit, whose handlers talk to the dead
// connection again and never return. This one says so and leaves at once.
int DisplayLost(void*) {
  constexpr char Message[] = "korvane: the connection to the display was lost\n";
  ssize_t written = write(STDERR_FILENO, Message, sizeof Message - 1);
  (void)written;
  _exit(1);
}

// SDL loads Xlib itself; the handler goes into that very library, taken without loading it.
void GuardXConnection() {
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using IOErrorHandler = int (*)(void*);  // the Display* is not looked into
  auto setHandler = reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler) setHandler(DisplayLost);
  dlclose(xlib);
}

// A quit signal must end a waiting poll. Its handler may only post this semaphore; the thread
// waiting on it pushes the event that wakes the poll (pushing takes locks and memory).
sem_t SignalPosted;

int PushWakeEvents(void*) {
  for (;;) {
    if (sem_wait(&SignalPosted) != 0) continue;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  }
}

void WakeFromSignal() { sem_post(&SignalPosted); }

void CatchQuitSignalsAndWake() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  sem_init(&SignalPosted, 0, 0);
  SDL_DetachThread(SDL_CreateThread(PushWakeEvents, "signal wake", nullptr));
  platform::CatchQuitSignals();
}

}  // namespace

DrawRect DrawRectFor(int outputWidth, int outputHeight) {
  int scale = std::max(1, std::min(outputWidth / VideoMemory::Width, outputHeight / VideoMemory::Height));
  return {std::max(0, (outputWidth - VideoMemory::Width * scale) / 2),
          std::max(0, (outputHeight - VideoMemory::Height * scale) / 2), scale};
}

int WindowScaleFor(int desktopWidth, int desktopHeight) { return DrawRectFor(desktopWidth, desktopHeight).Scale; }

void OutputToScreen(const DrawRect& rect, int outputX, int outputY, int* x, int* y) {
  int sx = outputX - rect.X, sy = outputY - rect.Y;
  // Floor division, so that the margin left of the screen maps to column 0, not beyond.
  sx = sx < 0 ? -1 : sx / rect.Scale;
  sy = sy < 0 ? -1 : sy / rect.Scale;
  *x = std::clamp(sx, 0, VideoMemory::Width - 1);
  *y = std::clamp(sy, 0, VideoMemory::Height - 1);
}

void ScreenToOutput(const DrawRect& rect, int x, int y, int* outputX, int* outputY) {
  *outputX = rect.X + x * rect.Scale + rect.Scale / 2;
  *outputY = rect.Y + y * rect.Scale + rect.Scale / 2;
}

std::uint8_t PcScanCode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return ScanTable[static_cast<std::size_t>(sdlScancode)];
}

void Start(DisplayNeed need) {
  Stop();
  S = SdlState{};
  S.RefreshMs = 16;
  S.PointerX = VideoMemory::Width / 2;
  S.PointerY = VideoMemory::Height / 2;
  // The quit signals are the platform's (CatchQuitSignals), not turned into SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  S.VideoUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (S.VideoUp && need == VisibleDisplay && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    std::fprintf(stderr,
                 "korvane: no display found (the video driver \"%s\" shows nothing); "
                 "set DISPLAY or WAYLAND_DISPLAY to the display to use\n",
                 SDL_GetCurrentVideoDriver());
    SDL_Quit();
    S.VideoUp = false;
  } else if (S.VideoUp) {
    GuardXConnection();
    static bool stopAtExit = (std::atexit(Stop), true);
    (void)stopAtExit;
    SDL_Rect usable{};
    S.StartScale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? WindowScaleFor(usable.w, usable.h) : 1;
    S.ToneEndEvent = SDL_RegisterEvents(1);
  } else {
    std::fprintf(stderr, "korvane: no display: %s\n", SDL_GetError());
  }
  CatchQuitSignalsAndWake();
  platform::InstallHost({.Display = S.VideoUp ? platform::Vga16 : platform::NoAdapter,
                         .HasMouse = S.VideoUp,
                         .PollEvents = PollEvents,
                         .Present = Present,
                         .WarpPointer = WarpPointer,
                         .StartTone = StartTone,
                         .StopTone = StopTone,
                         .Sleep = Sleep,
                         .Clock = platform::SystemClock,
                         .ModeChanged = ModeChanged,
                         .WakeFromSignal = WakeFromSignal});
  platform::ResetHeap(platform::StandardHeapBudget);
}

}  // namespace sdlhost
