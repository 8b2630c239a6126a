// The BIOS keyboard tables of a US PC keyboard.
#include "platform/keys.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// One entry: character in the low byte, scan code in the high byte; None for no key stroke.
constexpr std::uint16_t None = 0xFFFF;
constexpr std::uint16_t K(int character, int scan) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

struct KeyRow {
  std::uint16_t Plain, Shifted, Ctrl, Alt;
};

// The letters in scan code order of their rows on the keyboard.
constexpr char QwertyRow[] = "qwertyuiop";
constexpr char HomeRow[] = "asdfghjkl";
constexpr char BottomRow[] = "zxcvbnm";

constexpr KeyRow LetterRow(char lower, int scan) {
  return {K(lower, scan), K(lower - 32, scan), K(lower - 96, scan), K(0, scan)};
}

// Grey navigation keys: Shift leaves them alone (the enhanced keyboard's separate block).
constexpr KeyRow NavigationRow(int scan, int ctrlScan, int altScan) {
  return {K(0, scan), K(0, scan), K(0, ctrlScan), K(0, altScan)};
}

constexpr KeyRow FunctionRow(int scan, int shiftScan, int ctrlScan, int altScan) {
  return {K(0, scan), K(0, shiftScan), K(0, ctrlScan), K(0, altScan)};
}

constexpr std::array<KeyRow, 89> BuildKeyTable() {
  std::array<KeyRow, 89> t{};
  for (auto& row : t) row = {None, None, None, None};
  t[1] = {K(27, 1), K(27, 1), K(27, 1), K(0, 1)};
  constexpr char Digits[] = "1234567890";
  constexpr char DigitShift[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    t[static_cast<std::size_t>(2 + i)] = {K(Digits[i], 2 + i), K(DigitShift[i], 2 + i), None,
                                          K(0, 0x78 + i)};
  }
  t[3].Ctrl = K(0, 3);      // Ctrl-2 is the NUL character
  t[7].Ctrl = K(0x1E, 7);   // Ctrl-6
  t[12] = {K('-', 12), K('_', 12), K(0x1F, 12), K(0, 0x82)};
  t[13] = {K('=', 13), K('+', 13), None, K(0, 0x83)};
  t[14] = {K(8, 14), K(8, 14), K(0x7F, 14), K(0, 14)};
  t[15] = {K(9, 15), K(0, 15), K(0, 0x94), K(0, 0xA5)};
  for (int i = 0; QwertyRow[i]; ++i) t[static_cast<std::size_t>(16 + i)] = LetterRow(QwertyRow[i], 16 + i);
  t[26] = {K('[', 26), K('{', 26), K(0x1B, 26), K(0, 26)};
  t[27] = {K(']', 27), K('}', 27), K(0x1D, 27), K(0, 27)};
  t[28] = {K(13, 28), K(13, 28), K(10, 28), K(0, 28)};
  for (int i = 0; HomeRow[i]; ++i) t[static_cast<std::size_t>(30 + i)] = LetterRow(HomeRow[i], 30 + i);
  t[39] = {K(';', 39), K(':', 39), None, K(0, 39)};
  t[40] = {K('\'', 40), K('"', 40), None, K(0, 40)};
  t[41] = {K('`', 41), K('~', 41), None, K(0, 41)};
  t[43] = {K('\\', 43), K('|', 43), K(0x1C, 43), K(0, 43)};
  for (int i = 0; BottomRow[i]; ++i) t[static_cast<std::size_t>(44 + i)] = LetterRow(BottomRow[i], 44 + i);
  t[51] = {K(',', 51), K('<', 51), None, K(0, 51)};
  t[52] = {K('.', 52), K('>', 52), None, K(0, 52)};
  t[53] = {K('/', 53), K('?', 53), None, K(0, 53)};
  t[55] = {K('*', 55), K('*', 55), K(0, 0x96), K(0, 55)};
  t[57] = {K(' ', 57), K(' ', 57), K(' ', 57), K(' ', 57)};
  for (int i = 0; i < 10; ++i) {
    t[static_cast<std::size_t>(59 + i)] = FunctionRow(59 + i, 84 + i, 94 + i, 104 + i);
  }
  t[71] = NavigationRow(71, 119, 151);  // Home
  t[72] = NavigationRow(72, 141, 152);  // Up
  t[73] = NavigationRow(73, 132, 153);  // PgUp
  t[74] = {K('-', 74), K('-', 74), K(0, 0x8E), K(0, 74)};
  t[75] = NavigationRow(75, 115, 155);  // Left
  t[76] = {None, K('5', 76), K(0, 0x8F), None};
  t[77] = NavigationRow(77, 116, 157);  // Right
  t[78] = {K('+', 78), K('+', 78), K(0, 0x90), K(0, 78)};
  t[79] = NavigationRow(79, 117, 159);  // End
  t[80] = NavigationRow(80, 145, 160);  // Down
  t[81] = NavigationRow(81, 118, 161);  // PgDn
  t[82] = NavigationRow(82, 146, 162);  // Ins
  t[83] = NavigationRow(83, 147, 163);  // Del
  t[87] = FunctionRow(0x85, 0x87, 0x89, 0x8B);  // F11
  t[88] = FunctionRow(0x86, 0x88, 0x8A, 0x8C);  // F12
  return t;
}

constexpr std::array<KeyRow, 89> KeyTable = BuildKeyTable();

// For each character below 128, the key stroke that types it: a plain key before a shifted
// one before a Ctrl combination (Enter, not Ctrl-M, types 13); the keypad's duplicates lose.
constexpr std::array<std::uint16_t, 128> BuildCharTable() {
  std::array<std::uint16_t, 128> chars{};
  for (auto& c : chars) c = None;
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t scan = 1; scan < 71; ++scan) {
      const KeyRow& row = KeyTable[scan];
      std::uint16_t entry = pass == 0 ? row.Ctrl : pass == 1 ? row.Shifted : row.Plain;
      int character = entry & 0xFF;
      if (entry == None || character == 0) continue;
      chars[static_cast<std::size_t>(character)] = entry;
    }
  }
  return chars;
}

constexpr std::array<std::uint16_t, 128> CharTable = BuildCharTable();

KeyStroke StrokeOf(std::uint16_t entry) {
  return {static_cast<std::uint8_t>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8)};
}

struct NamedKey {
  const char* Name;
  std::uint8_t Scan;
};

constexpr NamedKey KeyNames[] = {
    {"esc", 1},     {"escape", 1},    {"backspace", 14}, {"tab", 15},     {"enter", 28},
    {"return", 28}, {"space", 57},    {"home", 71},      {"up", 72},      {"pgup", 73},
    {"pageup", 73}, {"left", 75},     {"right", 77},     {"end", 79},     {"down", 80},
    {"pgdn", 81},   {"pagedown", 81}, {"ins", 82},       {"insert", 82},  {"del", 83},
    {"delete", 83}, {"f1", 59},       {"f2", 60},        {"f3", 61},      {"f4", 62},
    {"f5", 63},     {"f6", 64},       {"f7", 65},        {"f8", 66},      {"f9", 67},
    {"f10", 68},    {"f11", 87},      {"f12", 88},
};

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The scan code of a key name without modifiers: a named key or a single character.
bool ScanOfName(const std::string& name, std::uint8_t* scan) {
  std::string lower = Lower(name);
  for (const NamedKey& key : KeyNames) {
    if (lower == key.Name) {
      *scan = key.Scan;
      return true;
    }
  }
  if (name.size() != 1) return false;
  KeyStroke stroke = KeyStrokeForChar(static_cast<std::uint8_t>(lower[0]));
  *scan = stroke.Scan;
  return stroke.Scan != 0;
}

}  // namespace

bool KeyStrokeOf(std::uint8_t scan, KeyModifier modifier, KeyStroke* key) {
  if (scan >= KeyTable.size()) return false;
  const KeyRow& row = KeyTable[scan];
  std::uint16_t entry = modifier == ShiftKey ? row.Shifted
                        : modifier == CtrlKey ? row.Ctrl
                        : modifier == AltKey  ? row.Alt
                                              : row.Plain;
  if (entry == None) return false;
  *key = StrokeOf(entry);
  return true;
}

KeyStroke KeyStrokeForChar(std::uint8_t character) {
  if (character < CharTable.size() && CharTable[character] != None) {
    return StrokeOf(CharTable[character]);
  }
  return {character, 0};
}

bool KeyStrokeForName(const std::string& name, KeyStroke* key) {
  KeyModifier modifier = PlainKey;
  std::string base = name;
  std::string lower = Lower(name);
  for (auto [prefix, m] : {std::pair{"shift-", ShiftKey}, std::pair{"ctrl-", CtrlKey},
                           std::pair{"alt-", AltKey}}) {
    std::string p = prefix;
    if (lower.size() > p.size() && lower.compare(0, p.size(), p) == 0) {
      modifier = m;
      base = name.substr(p.size());
      break;
    }
  }
  std::uint8_t scan = 0;
  if (!ScanOfName(base, &scan)) return false;
  return KeyStrokeOf(scan, modifier, key);
}

}  // namespace platform
