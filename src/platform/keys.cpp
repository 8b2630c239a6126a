// The BIOS keyboard tables of a US PC keyboard.
#include "platform/keys.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// One entry: character in the low byte, scan code in the high byte; None for no key stroke.
constexpr std::uint16_t None = 0xFFFF;
// K(13, 28) gives 0x1C0D. A negative character would set the bits of the scan code too, so it must
// lie within 0 to 255.
constexpr std::uint16_t K(int character, int scan) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

// One row per key, indexed by scan code. The braced rows below depend on this field order.
struct KeyRow {
  std::uint16_t Plain, Shifted, Ctrl, Alt;
};

// The letters in scan code order of their rows on the keyboard.
constexpr char QwertyRow[] = "qwertyuiop";
// The loops in BuildKeyTable add the index to the row's first scan code, so a letter's position
// here decides its key.
constexpr char HomeRow[] = "asdfghjkl";
constexpr char BottomRow[] = "zxcvbnm";

// Uses the ASCII layout: 'r' is 114, so Shift gives 82 ('R') and Ctrl gives 18. Alt has character
// 0 and is known by its scan code alone.
constexpr KeyRow LetterRow(char lower, int scan) {
  return {K(lower, scan), K(lower - 32, scan), K(lower - 96, scan), K(0, scan)};
}

// Grey navigation keys: Shift leaves them alone (the enhanced keyboard's separate block).
constexpr KeyRow NavigationRow(int scan, int ctrlScan, int altScan) {
  return {K(0, scan), K(0, scan), K(0, ctrlScan), K(0, altScan)};
}

// A character key whose Alt stroke is its own scan code with no character.
constexpr KeyRow Punctuation(char plain, char shifted, std::uint16_t ctrl, int scan) {
  // ctrl is a finished entry, from K or None, because these keys have no common rule for Ctrl.
  return {K(plain, scan), K(shifted, scan), ctrl, K(0, scan)};
}

// Each modifier has its own scan code, since with character 0 nothing else tells the strokes
// apart.
constexpr KeyRow FunctionRow(int scan, int shiftScan, int ctrlScan, int altScan) {
  return {K(0, scan), K(0, shiftScan), K(0, ctrlScan), K(0, altScan)};
}

// The index is the key's scan code, 0 to 88. The table is a compile-time constant, so an index
// beyond it does not compile.
constexpr std::array<KeyRow, 89> BuildKeyTable() {
  std::array<KeyRow, 89> t{};
  // A zeroed entry would count as a stroke with character 0 and scan code 0, so rows not filled
  // below must hold None.
  for (auto& row : t) row = {None, None, None, None};
  t[ScanEsc] = {K(27, ScanEsc), K(27, ScanEsc), K(27, ScanEsc), K(0, ScanEsc)};
  constexpr char Digits[] = "1234567890";
  constexpr char DigitShift[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    // The Alt codes run on from 0x78: Alt-1 gives 0x78 and Alt-0, the tenth, 0x81.
    t[static_cast<std::size_t>(Scan1 + i)] = {K(Digits[i], Scan1 + i), K(DigitShift[i], Scan1 + i),
                                              None, K(0, 0x78 + i)};
  }
  // Must follow the loop, which sets Ctrl to None for the whole digit row.
  t[Scan2].Ctrl = K(0, Scan2);    // Ctrl-2 is the NUL character
  t[Scan6].Ctrl = K(0x1E, Scan6); // Ctrl-6
  t[ScanMinus] = {K('-', ScanMinus), K('_', ScanMinus), K(0x1F, ScanMinus), K(0, 0x82)};
  t[ScanEquals] = {K('=', ScanEquals), K('+', ScanEquals), None, K(0, 0x83)};
  t[ScanBackspace] = {K(8, ScanBackspace), K(8, ScanBackspace), K(0x7F, ScanBackspace),
                      K(0, ScanBackspace)};
  // Shift-Tab has character 0, so a program tells it from Tab by the character, the scan code
  // being the same.
  t[ScanTab] = {K(9, ScanTab), K(0, ScanTab), K(0, 0x94), K(0, 0xA5)};
  for (int i = 0; QwertyRow[i]; ++i) {
    t[static_cast<std::size_t>(ScanQ + i)] = LetterRow(QwertyRow[i], ScanQ + i);
  }
  t[ScanLeftBracket] = Punctuation('[', '{', K(0x1B, ScanLeftBracket), ScanLeftBracket);
  t[ScanRightBracket] = Punctuation(']', '}', K(0x1D, ScanRightBracket), ScanRightBracket);
  t[ScanEnter] = {K(13, ScanEnter), K(13, ScanEnter), K(10, ScanEnter), K(0, ScanEnter)};
  for (int i = 0; HomeRow[i]; ++i) {
    t[static_cast<std::size_t>(ScanA + i)] = LetterRow(HomeRow[i], ScanA + i);
  }
  t[ScanSemicolon] = Punctuation(';', ':', None, ScanSemicolon);
  t[ScanApostrophe] = Punctuation('\'', '"', None, ScanApostrophe);
  t[ScanGrave] = Punctuation('`', '~', None, ScanGrave);
  t[ScanBackslash] = Punctuation('\\', '|', K(0x1C, ScanBackslash), ScanBackslash);
  for (int i = 0; BottomRow[i]; ++i) {
    t[static_cast<std::size_t>(ScanZ + i)] = LetterRow(BottomRow[i], ScanZ + i);
  }
  t[ScanComma] = Punctuation(',', '<', None, ScanComma);
  t[ScanPeriod] = Punctuation('.', '>', None, ScanPeriod);
  t[ScanSlash] = Punctuation('/', '?', None, ScanSlash);
  t[ScanPadStar] = Punctuation('*', '*', K(0, 0x96), ScanPadStar);
  t[ScanSpace] = {K(' ', ScanSpace), K(' ', ScanSpace), K(' ', ScanSpace), K(' ', ScanSpace)};
  for (int i = 0; i < 10; ++i) {
    // For F3, i is 2: Shift gives 86, Ctrl 96 and Alt 106.
    t[static_cast<std::size_t>(ScanF1 + i)] = FunctionRow(ScanF1 + i, 84 + i, 94 + i, 104 + i);
  }
  t[ScanHome] = NavigationRow(ScanHome, 119, 151);
  t[ScanUp] = NavigationRow(ScanUp, 141, 152);
  t[ScanPgUp] = NavigationRow(ScanPgUp, 132, 153);
  t[ScanPadMinus] = Punctuation('-', '-', K(0, 0x8E), ScanPadMinus);
  t[ScanLeft] = NavigationRow(ScanLeft, 115, 155);
  // Alone or with Alt this key gives no stroke, so KeyStrokeOf returns false for it.
  t[ScanPad5] = {None, K('5', ScanPad5), K(0, 0x8F), None};
  t[ScanRight] = NavigationRow(ScanRight, 116, 157);
  t[ScanPadPlus] = Punctuation('+', '+', K(0, 0x90), ScanPadPlus);
  t[ScanEnd] = NavigationRow(ScanEnd, 117, 159);
  t[ScanDown] = NavigationRow(ScanDown, 145, 160);
  t[ScanPgDn] = NavigationRow(ScanPgDn, 118, 161);
  t[ScanIns] = NavigationRow(ScanIns, 146, 162);
  t[ScanDel] = NavigationRow(ScanDel, 147, 163);
  // The scan codes reported for F11 and F12 differ from their row index even without a modifier,
  // so a stroke's scan code cannot be used to look up its row.
  t[ScanF11] = FunctionRow(0x85, 0x87, 0x89, 0x8B);
  t[ScanF12] = FunctionRow(0x86, 0x88, 0x8A, 0x8C);
  return t;
}

constexpr std::array<KeyRow, 89> KeyTable = BuildKeyTable();

// For each character below 128, the key stroke that types it: a plain key before a shifted
// one before a Ctrl combination (Enter, not Ctrl-M, types 13); the keypad's duplicates lose.
constexpr std::array<std::uint16_t, 128> BuildCharTable() {
  std::array<std::uint16_t, 128> chars{};
  for (auto& c : chars) c = None;
  // Later passes overwrite earlier ones, so the preferred stroke is written last. For 13, pass 0
  // stores Ctrl-M, and pass 2 ends with plain Enter. Reversing the passes would reverse the
  // preference.
  for (int pass = 0; pass < 3; ++pass) {
    // Stopping before ScanHome keeps ScanPadMinus from replacing ScanMinus as the key for '-'.
    for (std::size_t scan = ScanEsc; scan < ScanHome; ++scan) {
      const KeyRow& row = KeyTable[scan];
      std::uint16_t entry = pass == 0 ? row.Ctrl : pass == 1 ? row.Shifted : row.Plain;
      int character = entry & 0xFF;
      // Character 0 marks strokes that type nothing, so slot 0 stays None although Ctrl-2 has an
      // entry.
      if (entry == None || character == 0) continue;
      chars[static_cast<std::size_t>(character)] = entry;
    }
  }
  return chars;
}

constexpr std::array<std::uint16_t, 128> CharTable = BuildCharTable();

// Undoes K: 0x1C0D becomes character 13, scan code 28. Callers rule out None first, which would
// come out as 255 and 255.
KeyStroke StrokeOf(std::uint16_t entry) {
  return {static_cast<std::uint8_t>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8)};
}

struct NamedKey {
  const char* Name;
  std::uint8_t Scan;
};

// Names must be in lower case, since ScanOfName compares them with a lower-cased text.
constexpr NamedKey KeyNames[] = {
    {"esc", ScanEsc},        {"escape", ScanEsc},     {"backspace", ScanBackspace},
    {"tab", ScanTab},        {"enter", ScanEnter},    {"return", ScanEnter},
    {"space", ScanSpace},    {"home", ScanHome},      {"up", ScanUp},
    {"pgup", ScanPgUp},      {"pageup", ScanPgUp},    {"left", ScanLeft},
    {"right", ScanRight},    {"end", ScanEnd},        {"down", ScanDown},
    {"pgdn", ScanPgDn},      {"pagedown", ScanPgDn},  {"ins", ScanIns},
    {"insert", ScanIns},     {"del", ScanDel},        {"delete", ScanDel},
    {"f1", ScanF1},          {"f2", ScanF2},          {"f3", ScanF3},
    {"f4", ScanF4},          {"f5", ScanF5},          {"f6", ScanF6},
    {"f7", ScanF7},          {"f8", ScanF8},          {"f9", ScanF9},
    {"f10", ScanF10},        {"f11", ScanF11},        {"f12", ScanF12},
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
  // Also turns away an empty name, so lower[0] below is a real character.
  if (name.size() != 1) return false;
  // Lower-casing makes "Ctrl-R" and "Ctrl-r" find the same key. Only the scan code is kept; the
  // modifier picks the stroke later.
  KeyStroke stroke = KeyStrokeForChar(static_cast<std::uint8_t>(lower[0]));
  *scan = stroke.Scan;
  // Scan code 0 is how KeyStrokeForChar says that no key types the character.
  return stroke.Scan != 0;
}

}  // namespace

bool KeyStrokeOf(std::uint8_t scan, KeyModifier modifier, KeyStroke* key) {
  // scan can be as high as 255, far beyond the table. On this and the other false return *key is
  // left as it was.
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
  // The size test must come first, as characters from 128 up have no slot in CharTable.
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
    // Something must follow the prefix, so "ctrl-" alone is not split. "Ctrl--" is, and leaves
    // "-", the minus key.
    if (lower.size() > p.size() && lower.compare(0, p.size(), p) == 0) {
      modifier = m;
      base = name.substr(p.size());
      // One modifier at most is taken off: "ctrl-alt-x" leaves "alt-x", which is no key name, and
      // the call fails.
      break;
    }
  }
  std::uint8_t scan = 0;
  if (!ScanOfName(base, &scan)) return false;
  // A known key can still fail here: "Ctrl-;" finds the key, but its Ctrl entry is None.
  return KeyStrokeOf(scan, modifier, key);
}

}  // namespace platform
