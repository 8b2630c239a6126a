// In-place editing of a Field's text: a modal one-line editor that reads the keyboard until
// Enter, and the commit that parses and range-tests number Fields until they are acceptable.
#include "toolkit/edit.h"

#include <cmath>

#include "gfx/graph.h"
#include "numtext/numtext.h"
#include "platform/pc.h"
#include "platform/scancode.h"
#include "toolkit/draw.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"

namespace toolkit {

bool InsertMode = false;
std::string PreviousText;

void ResetEditor() {
  InsertMode = false;
  PreviousText.clear();
}

namespace {

constexpr int MaxLength = static_cast<int>(MaxTextLength);

enum CharCode : std::uint8_t {
  BackspaceKey = 8,
  EnterKey = 13,
  CtrlRKey = 18,
  LastControlCode = 27,
};

// One edit: the text changed in place, the 1-based cursor and the first visible position.
struct LineState {
  std::string& Text;
  int Cursor;
  int First;
  bool FirstKey;
};

int Length(const std::string& s) { return static_cast<int>(s.size()); }

// Characters from 1-based position `from` on; nothing when `from` lies past the end.
std::string Tail(const std::string& s, int from) {
  if (from > Length(s)) return std::string();
  return s.substr(static_cast<std::size_t>(from - 1));
}

void DrawLine(const LineState& e, std::int16_t x, std::int16_t y, std::int16_t width) {
  const int length = Length(e.Text);
  gfx::MoveTo(x, y);
  for (int i = e.First; i - e.First < width && (i <= length || i == e.Cursor); ++i) {
    const std::int16_t cx = gfx::GetX();
    gfx::Bar(cx, y, WrapToInt16(cx + CharCell - 1), WrapToInt16(y + CharCell - 1));
    char glyph = i <= length ? e.Text[static_cast<std::size_t>(i - 1)] : '_';
    if (i == e.Cursor) {
      gfx::SetColor(InsertMode ? InsertColor : OverwriteColor);
      if (glyph == ' ') glyph = '_';
    } else {
      gfx::SetColor(EditTextColor);
    }
    gfx::OutText(std::string(1, glyph));
  }
  const std::int16_t right = WrapToInt16(x + CharCell * width - 1);
  if (gfx::GetX() <= right) gfx::Bar(gfx::GetX(), y, right, WrapToInt16(y + CharCell - 1));
}

void TypeCharacter(LineState& e, char c) {
  if (e.FirstKey) {
    e.Text = std::string(1, c);  // the first key replaces the whole text
    e.Cursor = 2;
    return;
  }
  // Insert keeps the character at the cursor, overwrite replaces it; what passes the 60th
  // position is cut.
  const std::string before = e.Text.substr(0, static_cast<std::size_t>(e.Cursor - 1));
  e.Text = CutText(before + c + Tail(e.Text, InsertMode ? e.Cursor : e.Cursor + 1));
  if (e.Cursor < MaxLength) ++e.Cursor;
}

void ExtendedKey(LineState& e, std::uint8_t scan) {
  const int length = Length(e.Text);
  switch (scan) {
    case platform::ScanHome: e.Cursor = 1; break;
    case platform::ScanLeft:
      if (e.Cursor > 1) --e.Cursor;
      break;
    case platform::ScanRight:
      if (e.Cursor <= length && e.Cursor < MaxLength) ++e.Cursor;
      break;
    case platform::ScanEnd: e.Cursor = length + 1; break;
    case platform::ScanIns: InsertMode = !InsertMode; break;
    case platform::ScanDel:
      if (e.Cursor <= length) e.Text.erase(static_cast<std::size_t>(e.Cursor - 1), 1);
      break;
    default: break;
  }
}

// Handles one key; false when it was Enter.
bool HandleKey(LineState& e) {
  const std::uint8_t code = platform::ReadKey();
  if (code == 0) {
    ExtendedKey(e, platform::ReadKey());
  } else if (code == BackspaceKey) {
    if (e.Cursor > 1) {
      // After Ctrl-R the cursor may stand beyond the end, with nothing before it to remove.
      if (e.Cursor - 1 <= Length(e.Text)) e.Text.erase(static_cast<std::size_t>(e.Cursor - 2), 1);
      --e.Cursor;
    }
  } else if (code == EnterKey) {
    return false;
  } else if (code == CtrlRKey) {
    e.Text = PreviousText;
  } else if (code > LastControlCode) {
    TypeCharacter(e, static_cast<char>(code));
  }
  return true;
}

void KeepCursorVisible(LineState& e, int width) {
  if (e.Cursor < e.First) {
    e.First = e.Cursor;
  } else if (e.First + width <= e.Cursor) {
    e.First = e.Cursor - width + 1;
  }
}

// The value of a number Field from its text: 0, or the position the user must correct.
int ParseFieldValue(Control& field) {
  FieldPart& f = field.Fld;
  int error = numtext::ParseReal(f.ValueText, f.RealValue);
  if (f.ValueType == IntegerField) {
    if (f.RealValue > static_cast<long double>(f.MaxValue) ||
        f.RealValue < static_cast<long double>(f.MinValue)) {
      error = 1;
    } else {
      f.IntValue = static_cast<std::int16_t>(std::lrint(f.RealValue));  // halves to even
    }
  }
  return error;
}

}  // namespace

void EditLine(std::string& text, std::int16_t x, std::int16_t y, std::int16_t cursor,
              std::int16_t width) {
  LineState e{text, cursor, 1, true};
  SetAreaFill(FaceColor);
  bool editing = true;
  while (editing) {
    DrawLine(e, x, y, width);
    editing = HandleKey(e);
    KeepCursorVisible(e, width);
    e.FirstKey = false;
  }
  PreviousText = text;
}

void EditField(Control& field) {
  FieldPart& f = field.Fld;
  const std::int16_t x = WrapToInt16(field.X + TextPixels(field.Text) + 7);
  int cursor = Length(f.ValueText) + 1;
  for (;;) {
    EditLine(f.ValueText, x, field.Y, WrapToInt16(cursor), f.DisplayWidth);
    if (f.ValueType == TextField) break;
    const int error = ParseFieldValue(field);
    if (error == 0) break;
    cursor = error;
  }
  // The editor's cells reach one column further right than the value the Field draws: the
  // whole width the editor used is cleared, so no part of its cursor stays behind.
  gfx::Bar(x, field.Y, WrapToInt16(x + CharCell * f.DisplayWidth - 1),
           WrapToInt16(field.Y + CharCell - 1));
  DrawControl(field, false);
}

}  // namespace toolkit
