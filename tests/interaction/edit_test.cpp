// Field editing: the line editor's keys as a table of key sequences with the resulting text,
// cursor and stored value; the visible window of a long text; the Field press in the loop.
#include "toolkit/edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "screen.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"

namespace {

using namespace toolkit;

Control* EditedField = nullptr;
std::vector<int> CursorsSeen;

// Screen position of the edited Field's box, which starts 7 pixels after the label; its
// cells are 8 pixels wide.
int BoxX() {
  const Control& f = *EditedField;
  return interaction::ScreenX(f, 8 * static_cast<int>(f.Text.size()) + 7);
}
int BoxY() { return interaction::ScreenY(*EditedField, 0); }

// The cell of the edit box drawn in a cursor colour, 0-based, or -1 when no cursor is drawn.
int CursorCell() {
  const int x0 = BoxX(), y0 = BoxY();
  for (int cell = 0; cell < EditedField->Fld.DisplayWidth; ++cell) {
    for (const int colour : {InsertColor, OverwriteColor}) {
      if (interaction::CountColour(x0 + 8 * cell, y0, x0 + 8 * cell + 7, y0 + 7, colour) > 0) {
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
  FieldType Type;
  std::int16_t Min, Max;
  const char* Start;     // the value the Field shows when the press comes
  bool Insert;           // InsertMode before the edit
  const char* Previous;  // PreviousText before the edit
  std::string Keys;
  std::vector<int> Cursors;  // 1-based cursor at each "?", 0 when it is not drawn
  std::string Shown;         // ValueText afterwards: the canonical form of a number
  long double Value;         // RealValue, or IntValue for an integer Field
  std::string Previous2;     // PreviousText afterwards: the text as typed
};

const EditCase EditCases[] = {
    // Text Fields: the keys of the editor.
    {"first key replaces", TextField, -32767, 32767, "0.001", false, "", "5{Enter}", {}, "5", 0, "5"},
    {"End keeps the text", TextField, -32767, 32767, "0.001", false, "", "{End}5?{Enter}", {7}, "0.0015", 0, "0.0015"},
    {"arrow keeps, overwrite", TextField, -32767, 32767, "0.001", false, "", "{Left}?7?{Enter}", {5, 6}, "0.007", 0, "0.007"},
    {"Home then overwrite", TextField, -32767, 32767, "abc", false, "", "{Home}?X?{Enter}", {1, 2}, "Xbc", 0, "Xbc"},
    {"Ins turns insert on", TextField, -32767, 32767, "abc", false, "", "{Ins}{Home}X?{Enter}", {2}, "Xabc", 0, "Xabc"},
    {"Ins turns insert off", TextField, -32767, 32767, "abc", true, "", "{Ins}{Home}X{Enter}", {}, "Xbc", 0, "Xbc"},
    {"insert mode carried in", TextField, -32767, 32767, "abc", true, "", "{Left}X?{Enter}", {4}, "abXc", 0, "abXc"},
    {"Del at the cursor", TextField, -32767, 32767, "abc", false, "", "{Home}{Del}?{Enter}", {1}, "bc", 0, "bc"},
    {"Del past the end", TextField, -32767, 32767, "abc", false, "", "{Del}?{Enter}", {4}, "abc", 0, "abc"},
    {"Backspace", TextField, -32767, 32767, "abc", false, "", "{Backspace}?{Left}{Backspace}?{Enter}", {3, 1}, "b", 0, "b"},
    {"Backspace at the start", TextField, -32767, 32767, "abc", false, "", "{Home}{Backspace}?{Enter}", {1}, "abc", 0, "abc"},
    {"Ctrl-R recalls, cursor stays", TextField, -32767, 32767, "ab", false, "hello", "{Ctrl-R}?{Enter}", {3}, "hello", 0, "hello"},
    {"Ctrl-R shorter: cursor beyond the end", TextField, -32767, 32767, "abcdef", false, "ab", "{Ctrl-R}?x?{Enter}", {0, 0}, "abx", 0, "abx"},
    {"Ctrl-R then Backspace beyond the end", TextField, -32767, 32767, "abcdef", false, "ab", "{Ctrl-R}{Backspace}{Backspace}{Backspace}{Backspace}?{Backspace}?{Enter}", {3, 2}, "a", 0, "a"},
    {"Esc and Tab do nothing", TextField, -32767, 32767, "ab", false, "", "{End}{Esc}{Tab}c{Enter}", {}, "abc", 0, "abc"},
    {"codes 1 to 27 and other extended keys do nothing; 28 to 255 are typed", TextField, -32767, 32767, "ab", false, "", "{End}{#1}{#27}{Up}{F1}{PgDn}{#28}{#255}?{Enter}", {5}, "ab\x1c\xff", 0, "ab\x1c\xff"},
    {"Right stops at the end", TextField, -32767, 32767, "ab", false, "", "{Home}{Right}{Right}{Right}?{Enter}", {3}, "ab", 0, "ab"},
    // 60 characters.
    {"60: insert drops the last", TextField, -32767, 32767, Sixty.c_str(), true, "", "{Home}#?{Enter}", {2}, "#" + Sixty.substr(0, 59), 0, "#" + Sixty.substr(0, 59)},
    {"60: insert at 60 replaces the 60th", TextField, -32767, 32767, Sixty.c_str(), true, "", "{End}{Left}#?{Enter}", {60}, Sixty.substr(0, 59) + "#", 0, Sixty.substr(0, 59) + "#"},
    {"60: overwrite at 60", TextField, -32767, 32767, Sixty.c_str(), false, "", "{End}{Left}#?{Enter}", {60}, Sixty.substr(0, 59) + "#", 0, Sixty.substr(0, 59) + "#"},
    {"60: Right stops at 60", TextField, -32767, 32767, Sixty.c_str(), false, "", "{Home}" + Repeat("{Right}", 65) + "?{Enter}", {60}, Sixty, 0, Sixty},
    {"60: End, then typing is cut", TextField, -32767, 32767, Sixty.c_str(), true, "", "{End}?#?{Enter}", {61, 61}, Sixty, 0, Sixty},
    {"60: typing up to the limit", TextField, -32767, 32767, "", false, "", Repeat("a", 65) + "?{Enter}", {60}, Repeat("a", 60), 0, Repeat("a", 60)},
    // An integer Field of range 1 to 100: halves to even; out of range and bad texts come back.
    {"integer 2.5", IntegerField, 1, 100, "50", false, "", "2.5{Enter}", {}, "2", 2, "2.5"},
    {"integer 3.5", IntegerField, 1, 100, "50", false, "", "3.5{Enter}", {}, "4", 4, "3.5"},
    {"integer 1e2", IntegerField, 1, 100, "50", false, "", "1e2{Enter}", {}, "100", 100, "1e2"},
    {"integer 101 comes back at 1", IntegerField, 1, 100, "50", false, "", "101{Enter}?7{Enter}", {1}, "7", 7, "7"},
    {"integer 0 comes back at 1", IntegerField, 1, 100, "50", false, "", "0{Enter}?{End}1{Enter}", {1}, "1", 1, "01"},
    {"integer 12x comes back at 1", IntegerField, 1, 100, "50", false, "", "12x{Enter}?{End}{Backspace}{Enter}", {1}, "12", 12, "12"},
    {"wide integer 12x comes back at 3", IntegerField, -32767, 32767, "50", false, "", "12x{Enter}?{Del}{Enter}", {3}, "12", 12, "12"},
    {"wide integer -32768 comes back", IntegerField, -32767, 32767, "50", false, "", "-32768{Enter}?{End}{Backspace}7{Enter}", {1}, "-32767", -32767, "-32767"},
    // Real Fields show their value again in canonical form.
    {"real .5", RealField, -32767, 32767, "1", false, "", ".5{Enter}", {}, "0.5", 0.5L, ".5"},
    {"real 5.", RealField, -32767, 32767, "1", false, "", "5.{Enter}", {}, "5", 5.0L, "5."},
    {"real -1E-3", RealField, -32767, 32767, "1", false, "", "-1E-3{Enter}", {}, "-0.001", -1E-3L, "-1E-3"},
    {"real with a trailing blank comes back", RealField, -32767, 32767, "1", false, "", "2 {Enter}?{Del}{Enter}", {2}, "2", 2.0L, "2"},
};

struct Edit : ::testing::Test {
  Control* Win = nullptr;
  Control* Fld = nullptr;

  void MakeField(FieldType type, std::int16_t width) {
    interaction::StartScreen();
    Win = interaction::MakeWindow(10, 100, 600, 60, "Edit");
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
    CellsSeen.push_back(interaction::Checksum(x0 + 8 * cell, y0, x0 + 8 * cell + 7, y0 + 7));
  }
}

TEST_F(Edit, BoxShowsAWindowOfTheText) {
  MakeField(TextField, 16);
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
      const int colour = headless::Pixel(x0 + 8 * cell + bit % 8, y0 + bit / 8);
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
  for (int cell = 3; cell < 8; ++cell) EXPECT_EQ(LooksSeen[5][cell], blank) << "cell " << cell;
  EXPECT_EQ(Fld->Fld.ValueText, "a_");
}

void ScreenshotOverwrite() {
  EXPECT_TRUE(headless::WritePng(interaction::OutputPath("field_overwrite.png")));
}
void ScreenshotInsert() {
  EXPECT_TRUE(headless::WritePng(interaction::OutputPath("field_insert.png")));
}

TEST_F(Edit, ScreenshotsOfBothModes) {
  MakeField(RealField, 16);
  Fld->Fld.RealValue = 123.25L;
  OpenWindow(*Win);
  InsertMode = false;
  AddKeys("{Home}{Right}");
  headless::Call(ScreenshotOverwrite);
  AddKeys("{Ins}");
  headless::Call(ScreenshotInsert);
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
  headless::Click(interaction::ScreenX(*Fld, 50), interaction::ScreenY(*Fld, 3));
  AddKeys("200{Enter}");  // refused: the editor comes back
  AddKeys("42{Enter}");
  interaction::EndLoop();
  RunEventLoop(*Win);
  EXPECT_EQ(FieldActions, 1);
  EXPECT_EQ(ValueAtAction, 42);
  EXPECT_EQ(Fld->Fld.ValueText, "42");
}

}  // namespace
