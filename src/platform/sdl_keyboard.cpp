// The SDL host's keyboard: the table from SDL's scan codes to the PC's, shift flags, key
// presses, the text they type, and the dead keys and compose sequences of other layouts.
#include "platform/sdl_keyboard.h"

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/sdl_scancodes.h"
#include "platform/sdl_state.h"

namespace sdlhost {

namespace {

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

void DeliverStroke(std::uint8_t scan, platform::KeyModifier modifier) {
  platform::KeyStroke key{};
  if (platform::KeyStrokeOf(scan, modifier, &key)) platform::HostKey(key.Char, key.Scan);
}

// A space that types an apostrophe or a quote ends a dead key's sequence (SDL may have dropped
// the dead key itself), unless the key before it was one SDL names, as in a compose sequence.
// The desktop's table gives these ASCII stand-ins for the acute and the diaeresis; the
// accents themselves are Latin-1 characters.
std::uint8_t AccentOfDeadKey(std::uint8_t character) {
  const PendingKey& pending = Sdl.Keyboard.Pending;
  bool deadKeyAndSpace = pending.Waiting && pending.Scan == ScanTable[SDL_SCANCODE_SPACE] && !pending.AfterNamedTaken;
  if (!deadKeyAndSpace) return character;
  return character == '\'' ? 0xB4 : character == '"' ? 0xA8 : character;
}

}  // namespace

std::uint8_t PcScanCode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return ScanTable[static_cast<std::size_t>(sdlScancode)];
}

void TakeShiftFlags() {
  SDL_Keymod mod = SDL_GetModState();
  std::uint8_t flags = 0;
  if (mod & KMOD_RSHIFT) flags |= platform::RightShiftBit;
  if (mod & KMOD_LSHIFT) flags |= platform::LeftShiftBit;
  if (mod & KMOD_CAPS) flags |= platform::CapsLockBit;
  if (mod & KMOD_SCROLL) flags |= platform::ScrollLockBit;
  if (flags != Sdl.Keyboard.ShiftFlags) {
    Sdl.Keyboard.ShiftFlags = flags;
    platform::HostShiftFlags(flags);
  }
}

bool KeyDown(const SDL_KeyboardEvent& e) {
  auto& keyboard = Sdl.Keyboard;
  TakeShiftFlags();
  bool afterNamedTaken = keyboard.NamedKeyTaken;
  keyboard.NamedKeyTaken = false;
  SDL_Keymod mod = static_cast<SDL_Keymod>(e.keysym.mod);
  SDL_Scancode code = e.keysym.scancode;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) return !e.repeat;
  std::uint8_t scan = PcScanCode(code);
  if (scan == 0) return false;
  if (mod & (KMOD_CTRL | KMOD_LALT)) {
    // Ctrl and the left Alt make combinations of their own; the right Alt may be AltGr.
    DeliverStroke(scan, (mod & KMOD_CTRL) ? platform::CtrlKey : platform::AltKey);
    keyboard.SkipText = true;
    return false;
  }
  platform::KeyModifier modifier = (mod & KMOD_RALT) ? platform::AltKey
                                   : (mod & KMOD_SHIFT) ? platform::ShiftKey
                                                        : platform::PlainKey;
  keyboard.Pending = {true, scan, modifier, e.keysym.sym == SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN),
                      afterNamedTaken};
  keyboard.SkipText = false;
  return false;
}

// Text input is UTF-8; characters beyond Latin-1 have no key stroke.
void TextInput(const char* text) {
  auto& keyboard = Sdl.Keyboard;
  if (keyboard.SkipText) {
    keyboard.SkipText = false;
    keyboard.Pending.Waiting = false;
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
    std::uint8_t scan = keyboard.Pending.Waiting ? keyboard.Pending.Scan : platform::KeyStrokeForChar(character).Scan;
    keyboard.Pending.Waiting = false;
    platform::HostKey(character, scan);
  }
  keyboard.Pending.Waiting = false;
}

// A key that typed no text is delivered as the keyboard table gives it, unless the table makes
// it a character or the layout gives it no symbol: such a key was taken by the input method (a
// dead key, also one under AltGr, or the start of a compose sequence), and what it makes comes
// as the text of a later key.
void ResolvePending() {
  PendingKey& pending = Sdl.Keyboard.Pending;
  if (!pending.Waiting) return;
  pending.Waiting = false;
  platform::KeyStroke key{};
  bool stroke = !pending.Unnamed && platform::KeyStrokeOf(pending.Scan, pending.Modifier, &key);
  if (stroke && (key.Char < ' ' || key.Char == 0x7F)) {
    platform::HostKey(key.Char, key.Scan);
    return;
  }
  Sdl.Keyboard.NamedKeyTaken = !pending.Unnamed;
}

}  // namespace sdlhost
