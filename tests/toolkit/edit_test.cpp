// Field editing: the line editor's keys as a table of key sequences with the resulting text,
// cursor and stored value; the visible window of a long text; the Field press in the loop.
#include "toolkit/edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/menu.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace toolkit;

Control* EditedField = nullptr;
std::vector<int> CursorsSeen;

// Screen position of the edited Field's box, which starts 7 pixels after the label; its
// cells are 8 pixels wide.
int BoxX() {
  const Control& f = *EditedField;
  return support::ScreenX(f, TextPixels(f.Text) + 7);
}
int BoxY() { return support::ScreenY(*EditedField, 0); }

// The cell of the edit box drawn in a cursor colour, 0-based, or -1 when no cursor is drawn.
int CursorCell() {
  const int x0 = BoxX(), y0 = BoxY();
  for (int cell = 0; cell < EditedField->Fld.DisplayWidth; ++cell) {
    for (const int colour : {InsertColor, OverwriteColor}) {
      const int x = x0 + CharCell * cell;
      if (support::CountColour(x, y0, x + 7, y0 + 7, colour) > 0) {
        return cell;
      }
    }
  }
  return -1;
}
void NoteCursor() { CursorsSeen.push_back(CursorCell()); }

// Keys of a case: "{Name}" is a named key, "{#n}" the character code n, "?" notes where the
// cursor is drawn, every other character is typed.
void AddKeys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '{') {
      const std::size_t end = keys.find('}', i);
      const std::string name = keys.substr(i + 1, end - i - 1);
      if (name[0] == '#') {
        headless::Key(static_cast<std::uint8_t>(std::atoi(name.c_str() + 1)), 0);
      } else {
        headless::KeyName(name);
      }
      i = end;
    } else if (keys[i] == '?') {
      headless::Call(NoteCursor);
    } else {
      headless::Type(std::string(1, keys[i]));
    }
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const std::string Sixty = Repeat("0123456789", 6);

struct EditCase {
  const char* Name;
  FieldType Type = TextField;
  std::int16_t Min = -32767, Max = 32767;
  const char* Start = "";     // the value the Field shows when the press comes
  bool Insert = false;        // InsertMode before the edit
  const char* Previous = "";  // PreviousText before the edit
  std::string Keys;
  std::vector<int> Cursors = {};  // 1-based cursor at each "?", 0 when it is not drawn
  std::string Shown;              // ValueText afterwards: the canonical form of a number
  long double Value = 0;          // RealValue, or IntValue for an integer Field
  std::string Previous2;          // PreviousText afterwards: the text as typed
};

const EditCase EditCases[] = {
    // Text Fields: the keys of the editor.
    {.Name = "first key replaces", .Start = "0.001", .Keys = "5{Enter}", .Shown = "5", .Previous2 = "5"},
    {.Name = "End keeps the text", .Start = "0.001", .Keys = "{End}5?{Enter}", .Cursors = {7}, .Shown = "0.0015", .Previous2 = "0.0015"},
    {.Name = "arrow keeps, overwrite", .Start = "0.001", .Keys = "{Left}?7?{Enter}", .Cursors = {5, 6}, .Shown = "0.007", .Previous2 = "0.007"},
    {.Name = "Home then overwrite", .Start = "abc", .Keys = "{Home}?X?{Enter}", .Cursors = {1, 2}, .Shown = "Xbc", .Previous2 = "Xbc"},
    {.Name = "Ins turns insert on", .Start = "abc", .Keys = "{Ins}{Home}X?{Enter}", .Cursors = {2}, .Shown = "Xabc", .Previous2 = "Xabc"},
    {.Name = "Ins turns insert off", .Start = "abc", .Insert = true, .Keys = "{Ins}{Home}X{Enter}", .Shown = "Xbc", .Previous2 = "Xbc"},
    {.Name = "insert mode carried in", .Start = "abc", .Insert = true, .Keys = "{Left}X?{Enter}", .Cursors = {4}, .Shown = "abXc", .Previous2 = "abXc"},
    {.Name = "Del at the cursor", .Start = "abc", .Keys = "{Home}{Del}?{Enter}", .Cursors = {1}, .Shown = "bc", .Previous2 = "bc"},
    {.Name = "Del past the end", .Start = "abc", .Keys = "{Del}?{Enter}", .Cursors = {4}, .Shown = "abc", .Previous2 = "abc"},
    {.Name = "Backspace", .Start = "abc", .Keys = "{Backspace}?{Left}{Backspace}?{Enter}", .Cursors = {3, 1}, .Shown = "b", .Previous2 = "b"},
    {.Name = "Backspace at the start", .Start = "abc", .Keys = "{Home}{Backspace}?{Enter}", .Cursors = {1}, .Shown = "abc", .Previous2 = "abc"},
    {.Name = "Ctrl-R recalls, cursor stays", .Start = "ab", .Previous = "hello", .Keys = "{Ctrl-R}?{Enter}", .Cursors = {3}, .Shown = "hello", .Previous2 = "hello"},
    {.Name = "Ctrl-R shorter: cursor beyond the end", .Start = "abcdef", .Previous = "ab", .Keys = "{Ctrl-R}?x?{Enter}", .Cursors = {0, 0}, .Shown = "abx", .Previous2 = "abx"},
    {.Name = "Ctrl-R then Backspace beyond the end", .Start = "abcdef", .Previous = "ab", .Keys = "{Ctrl-R}{Backspace}{Backspace}{Backspace}{Backspace}?{Backspace}?{Enter}", .Cursors = {3, 2}, .Shown = "a", .Previous2 = "a"},
    {.Name = "Esc and Tab do nothing", .Start = "ab", .Keys = "{End}{Esc}{Tab}c{Enter}", .Shown = "abc", .Previous2 = "abc"},
    {.Name = "codes 1 to 27 and other extended keys do nothing; 28 to 255 are typed", .Start = "ab", .Keys = "{End}{#1}{#27}{Up}{F1}{PgDn}{#28}{#255}?{Enter}", .Cursors = {5}, .Shown = "ab\x1c\xff", .Previous2 = "ab\x1c\xff"},
    {.Name = "Right stops at the end", .Start = "ab", .Keys = "{Home}{Right}{Right}{Right}?{Enter}", .Cursors = {3}, .Shown = "ab", .Previous2 = "ab"},
    // 60 characters.
    {.Name = "60: insert drops the last", .Start = Sixty.c_str(), .Insert = true, .Keys = "{Home}#?{Enter}", .Cursors = {2}, .Shown = "#" + Sixty.substr(0, 59), .Previous2 = "#" + Sixty.substr(0, 59)},
    {.Name = "60: insert at 60 replaces the 60th", .Start = Sixty.c_str(), .Insert = true, .Keys = "{End}{Left}#?{Enter}", .Cursors = {60}, .Shown = Sixty.substr(0, 59) + "#", .Previous2 = Sixty.substr(0, 59) + "#"},
    {.Name = "60: overwrite at 60", .Start = Sixty.c_str(), .Keys = "{End}{Left}#?{Enter}", .Cursors = {60}, .Shown = Sixty.substr(0, 59) + "#", .Previous2 = Sixty.substr(0, 59) + "#"},
    {.Name = "60: Right stops at 60", .Start = Sixty.c_str(), .Keys = "{Home}" + Repeat("{Right}", 65) + "?{Enter}", .Cursors = {60}, .Shown = Sixty, .Previous2 = Sixty},
    {.Name = "60: End, then typing is cut", .Start = Sixty.c_str(), .Insert = true, .Keys = "{End}?#?{Enter}", .Cursors = {61, 61}, .Shown = Sixty, .Previous2 = Sixty},
    {.Name = "60: typing up to the limit", .Keys = Repeat("a", 65) + "?{Enter}", .Cursors = {60}, .Shown = Repeat("a", 60), .Previous2 = Repeat("a", 60)},
    // An integer Field of range 1 to 100: halves to even; out of range and bad texts come back.
    {.Name = "integer 2.5", .Type = IntegerField, .Min = 1, .Max = 100, .Start = "50", .Keys = "2.5{Enter}", .Shown = "2", .Value = 2, .Previous2 = "2.5"},
    {.Name = "integer 3.5", .Type = IntegerField, .Min = 1, .Max = 100, .Start = "50", .Keys = "3.5{Enter}", .Shown = "4", .Value = 4, .Previous2 = "3.5"},
    {.Name = "integer 1e2", .Type = IntegerField, .Min = 1, .Max = 100, .Start = "50", .Keys = "1e2{Enter}", .Shown = "100", .Value = 100, .Previous2 = "1e2"},
    {.Name = "integer 101 comes back at 1", .Type = IntegerField, .Min = 1, .Max = 100, .Start = "50", .Keys = "101{Enter}?7{Enter}", .Cursors = {1}, .Shown = "7", .Value = 7, .Previous2 = "7"},
    {.Name = "integer 0 comes back at 1", .Type = IntegerField, .Min = 1, .Max = 100, .Start = "50", .Keys = "0{Enter}?{End}1{Enter}", .Cursors = {1}, .Shown = "1", .Value = 1, .Previous2 = "01"},
    {.Name = "integer 12x comes back at 1", .Type = IntegerField, .Min = 1, .Max = 100, .Start = "50", .Keys = "12x{Enter}?{End}{Backspace}{Enter}", .Cursors = {1}, .Shown = "12", .Value = 12, .Previous2 = "12"},
    {.Name = "wide integer 12x comes back at 3", .Type = IntegerField, .Start = "50", .Keys = "12x{Enter}?{Del}{Enter}", .Cursors = {3}, .Shown = "12", .Value = 12, .Previous2 = "12"},
    {.Name = "wide integer -32768 comes back", .Type = IntegerField, .Start = "50", .Keys = "-32768{Enter}?{End}{Backspace}7{Enter}", .Cursors = {1}, .Shown = "-32767", .Value = -32767, .Previous2 = "-32767"},
    // Real Fields show their value again in canonical form.
    {.Name = "real .5", .Type = RealField, .Start = "1", .Keys = ".5{Enter}", .Shown = "0.5", .Value = 0.5L, .Previous2 = ".5"},
    {.Name = "real 5.", .Type = RealField, .Start = "1", .Keys = "5.{Enter}", .Shown = "5", .Value = 5.0L, .Previous2 = "5."},
    {.Name = "real -1E-3", .Type = RealField, .Start = "1", .Keys = "-1E-3{Enter}", .Shown = "-0.001", .Value = -1E-3L, .Previous2 = "-1E-3"},
    {.Name = "real with a trailing blank comes back", .Type = RealField, .Start = "1", .Keys = "2 {Enter}?{Del}{Enter}", .Cursors = {2}, .Shown = "2", .Value = 2.0L, .Previous2 = "2"},
};

struct Edit : ::testing::Test {
  Control* Win = nullptr;
  Control* Fld = nullptr;

  void MakeField(FieldType type, std::int16_t width) {
    support::Begin();
    Win = support::MakeWindow("Edit", 10, 100, 600, 60);
    Fld = CreateControl(Field);
    Fld->X = 4;
    Fld->Y = 6;
    Fld->Text = "Value";
    Fld->Fld.ValueType = type;
    Fld->Fld.DisplayWidth = width;
    EditedField = Fld;
    CursorsSeen.clear();
  }
};

TEST_F(Edit, KeysOfTheEditor) {
  for (const EditCase& c : EditCases) {
    SCOPED_TRACE(testing::Message() << c.Name << ": keys " << c.Keys);
    // A box of 61 cells: the cursor is always in view, so its cell tells its position.
    MakeField(c.Type, 61);
    Fld->Fld.MinValue = c.Min;
    Fld->Fld.MaxValue = c.Max;
    Fld->Fld.ValueText = c.Start;
    Fld->Fld.RealValue = std::strtold(c.Start, nullptr);
    Fld->Fld.IntValue = static_cast<std::int16_t>(std::atoi(c.Start));
    OpenWindow(*Win);
    ASSERT_EQ(Fld->Fld.ValueText, c.Start);
    InsertMode = c.Insert;
    PreviousText = c.Previous;
    AddKeys(c.Keys);
    UseClientArea(*Win);
    EditField(*Fld);
    EXPECT_TRUE(headless::Finished());
    std::vector<int> cursors;
    for (const int cell : CursorsSeen) cursors.push_back(cell + 1);
    EXPECT_EQ(cursors, c.Cursors);
    EXPECT_EQ(Fld->Fld.ValueText, c.Shown);
    EXPECT_EQ(PreviousText, c.Previous2);
    if (c.Type == IntegerField) {
      EXPECT_EQ(Fld->Fld.IntValue, static_cast<std::int16_t>(c.Value));
    } else if (c.Type == RealField) {
      EXPECT_EQ(Fld->Fld.RealValue, c.Value);
    }
  }
}

// The cells of the box: their glyphs, compared between two states of the same text.
std::vector<std::uint64_t> CellsSeen;
void NoteCells() {
  const int x0 = BoxX(), y0 = BoxY();
  for (int cell = 0; cell < EditedField->Fld.DisplayWidth; ++cell) {
    CellsSeen.push_back(
        support::Checksum(x0 + CharCell * cell, y0, x0 + CharCell * cell + 7, y0 + 7));
  }
}

TEST_F(Edit, BoxShowsAWindowOfTheText) {
  MakeField(TextField, 16);
  CellsSeen.clear();
  Fld->Fld.ValueText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
  OpenWindow(*Win);
  InsertMode = false;
  // On entry the first 16 characters show and the cursor, after the end, is out of view.
  AddKeys("?");
  headless::Call(NoteCells);
  AddKeys("{End}?");  // cursor 31 in the last cell: positions 16..31 show
  headless::Call(NoteCells);
  AddKeys("{Home}?");
  AddKeys("{End}" + Repeat("{Left}", 20) + "?{Enter}");  // cursor 11: the box follows
  UseClientArea(*Win);
  EditField(*Fld);
  EXPECT_EQ(CursorsSeen, (std::vector<int>{-1, 15, 0, 0}));
  ASSERT_EQ(CellsSeen.size(), 32u);
  EXPECT_EQ(CellsSeen[15], CellsSeen[16 + 0]);  // "P", position 16, moved from the last cell
  EXPECT_NE(CellsSeen[0], CellsSeen[16 + 0]);   // to the first
  EXPECT_EQ(Fld->Fld.ValueText, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

// How a cell of the box looks: which of its 64 pixels are not the face colour, and their
// colour (-1 when they are of several colours, 0 when there are none).
struct CellLook {
  std::uint64_t Mask;
  int Colour;
  bool operator==(const CellLook&) const = default;
};
std::vector<std::vector<CellLook>> LooksSeen;
void NoteLooks() {
  const int x0 = BoxX(), y0 = BoxY();
  std::vector<CellLook> cells;
  for (int cell = 0; cell < EditedField->Fld.DisplayWidth; ++cell) {
    CellLook look{0, 0};
    for (int bit = 0; bit < 64; ++bit) {
      const int colour = headless::Pixel(x0 + CharCell * cell + bit % 8, y0 + bit / 8);
      if (colour == FaceColor) continue;
      look.Mask |= std::uint64_t{1} << bit;
      look.Colour = look.Colour == 0 || look.Colour == colour ? colour : -1;
    }
    cells.push_back(look);
  }
  LooksSeen.push_back(cells);
}

// The cursor shows the character under it, or "_" on a blank and past the end, in the colour
// of the mode; what the text no longer covers is cleared to the end of the box.
TEST_F(Edit, CursorGlyphAndClearedRest) {
  MakeField(TextField, 8);
  Fld->Fld.ValueText = "a_ b";
  OpenWindow(*Win);
  InsertMode = false;
  LooksSeen.clear();
  headless::Call(NoteLooks);                  // 0: on entry, cursor 5 past the end
  AddKeys("{Home}{Right}");                   // cursor 2, on "_"
  headless::Call(NoteLooks);                  // 1
  AddKeys("{Right}");                         // cursor 3, on the blank
  headless::Call(NoteLooks);                  // 2
  AddKeys("{Right}");                         // cursor 4, on "b"
  headless::Call(NoteLooks);                  // 3
  AddKeys("{Right}{Ins}");                    // cursor 5, past the end, insert mode
  headless::Call(NoteLooks);                  // 4
  AddKeys("{Backspace}{Backspace}");          // "a_", cursor 3 past the end
  headless::Call(NoteLooks);                  // 5
  AddKeys("{Enter}");
  UseClientArea(*Win);
  EditField(*Fld);
  ASSERT_EQ(LooksSeen.size(), 6u);
  const CellLook blank{0, 0};
  const CellLook under = LooksSeen[0][1];  // "_" in the field's text colour
  const CellLook b = LooksSeen[1][3];
  ASSERT_NE(under.Mask, 0u);
  ASSERT_NE(b.Mask, 0u);
  ASSERT_NE(under.Mask, b.Mask);
  EXPECT_EQ(b.Colour, EditTextColor);
  const CellLook text_under{under.Mask, EditTextColor};
  const CellLook cursor_under{under.Mask, OverwriteColor};
  EXPECT_EQ(LooksSeen[1][1], cursor_under);
  EXPECT_EQ(LooksSeen[1][2], blank);
  EXPECT_EQ(LooksSeen[2][1], text_under);
  EXPECT_EQ(LooksSeen[2][2], cursor_under);
  EXPECT_EQ(LooksSeen[3][2], blank);
  EXPECT_EQ(LooksSeen[3][3], (CellLook{b.Mask, OverwriteColor}));
  EXPECT_EQ(LooksSeen[4][3], b);
  EXPECT_EQ(LooksSeen[4][4], (CellLook{under.Mask, InsertColor}));
  EXPECT_EQ(LooksSeen[5][1], text_under);
  EXPECT_EQ(LooksSeen[5][2], (CellLook{under.Mask, InsertColor}));
  for (std::size_t cell = 3; cell < 8; ++cell) {
    EXPECT_EQ(LooksSeen[5][cell], blank) << "cell " << cell;
  }
  EXPECT_EQ(Fld->Fld.ValueText, "a_");
}

// The cursor, on the second cell, in the colour of the mode; no other cell shows either colour.
void ExpectCursorColour(std::int16_t shown, std::int16_t absent) {
  const int x = BoxX() + CharCell, y = BoxY();
  const int end = BoxX() + CharCell * 16 - 1;
  EXPECT_GT(support::CountColour(x, y, x + 7, y + 7, shown), 0);
  EXPECT_EQ(support::CountColour(BoxX(), y, x - 1, y + 7, shown), 0);
  EXPECT_EQ(support::CountColour(x + CharCell, y, end, y + 7, shown), 0);
  EXPECT_EQ(support::CountColour(BoxX(), y, end, y + 7, absent), 0);
}
void PictureOverwrite() {
  support::Shot("field_overwrite");
  ExpectCursorColour(OverwriteColor, InsertColor);
}
void PictureInsert() {
  support::Shot("field_insert");
  ExpectCursorColour(InsertColor, OverwriteColor);
}

TEST_F(Edit, PicturesOfBothModes) {
  MakeField(RealField, 16);
  Fld->Fld.RealValue = 123.25L;
  OpenWindow(*Win);
  InsertMode = false;
  AddKeys("{Home}{Right}");
  headless::Call(PictureOverwrite);
  AddKeys("{Ins}");
  headless::Call(PictureInsert);
  AddKeys("{Enter}");
  UseClientArea(*Win);
  EditField(*Fld);
  EXPECT_EQ(Fld->Fld.ValueText, "123.25");
}

int FieldActions = 0;
std::int16_t ValueAtAction = 0;
void NoteFieldAction(Control& field) {
  ++FieldActions;
  ValueAtAction = field.Fld.IntValue;
}

TEST_F(Edit, PressOnAFieldEditsItInTheLoop) {
  MakeField(IntegerField, 16);
  Fld->Fld.MinValue = 1;
  Fld->Fld.MaxValue = 100;
  Fld->Fld.IntValue = 50;
  Fld->Action = NoteFieldAction;
  FieldActions = 0;
  // The label is 5 characters: the box starts 44 pixels into the Field.
  headless::Click(support::ScreenX(*Fld, 50), support::ScreenY(*Fld, 3));
  AddKeys("200{Enter}");  // refused: the editor comes back
  AddKeys("42{Enter}");
  support::EndLoop();
  RunEventLoop(*Win);
  EXPECT_EQ(FieldActions, 1);
  EXPECT_EQ(ValueAtAction, 42);
  EXPECT_EQ(Fld->Fld.ValueText, "42");
}

}  // namespace
