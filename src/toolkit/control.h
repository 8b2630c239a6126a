// The one record type of the toolkit: every window, control and popup menu is a Control, read
// by its kind byte. Records are created once and live until the program ends.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

enum ControlKind : std::uint8_t {
  Window = 0,
  Button = 1,
  Field = 2,
  Choice = 3,
  Label = 4,
  Canvas = 5,
  LogPane = 6,
  PopupMenu = 7,
};

enum FieldType : std::uint8_t {
  TextField = 0,
  RealField = 1,
  IntegerField = 2,
};

constexpr std::size_t MaxTextLength = 60;  // texts in records
constexpr int MaxItems = 20;

struct Control;
struct StripSet;
using ControlProc = void (*)(Control&);

// A viewport in screen pixels with its clip flag.
struct ViewRecord {
  std::int16_t x1, y1, x2, y2;
  std::uint8_t Clip;
};

struct WindowPart {
  Control* Above;          // next window up the ring of open windows
  Control* Below;          // next window down the ring
  StripSet* SavedUnder;    // the screen under the window while it is open, or none
  std::int32_t SaveSize;   // bytes a StripSet for the current rectangle needs
  std::int16_t MinWidth;
  std::int16_t MinHeight;
  std::uint8_t Covered;    // scratch flag of RaiseWindow
  std::uint8_t IsOpen;
  std::uint8_t Closable;
  std::uint8_t Resizable;
  Control* PointerHome;    // the window itself, a child, or none
  ViewRecord ClientView;   // viewport of callbacks while the window is on top
};

struct FieldPart {
  std::string ValueText;   // at most 60 characters
  long double RealValue;
  std::int16_t IntValue;
  std::int16_t MinValue;
  std::int16_t MaxValue;
  std::int16_t DisplayWidth;  // characters
  FieldType ValueType;
};

// The part shared by Choice and PopupMenu. Items and Submenus are numbered 1..20; slot 0 is
// unused so that the numbers read as they do everywhere else.
struct ListPart {
  std::int16_t ItemCount;
  std::int16_t Selection;
  const std::string* Items[MaxItems + 1];
  Control* Submenus[MaxItems + 1];  // PopupMenu only
  std::uint8_t OneOf;               // Choice only: 1 one-of, 0 any-of (the default)
};

// An any-of Choice keeps its chosen items in Selection as a set of 16 bits: items 17 to 20
// have no bit.
constexpr std::uint16_t ItemBit(int item) {
  return static_cast<std::uint16_t>(item >= 1 && item <= 16 ? 1u << (item - 1) : 0u);
}

// The part shared by Canvas and LogPane (the pane fields are the LogPane's only).
struct PanePart {
  std::uint8_t FillWidth;
  std::uint8_t FillHeight;
  std::int16_t PenX;
  std::int16_t PenY;
  std::uint16_t BufferSize;  // the ring holds BufferSize + 1 bytes
  std::uint16_t StartIndex;
  std::uint16_t TopIndex;
  std::uint16_t DrawIndex;
  std::uint16_t EndIndex;
  std::int16_t TextAreaWidth;
  std::uint8_t* Buffer;
};

// Button and Label: a byte and a word that no operation reads.
struct PlainPart {
  std::uint8_t Byte;
  std::uint32_t Word;
};

struct Control {
  std::string Text;  // at most 60 characters
  std::int16_t X;
  std::int16_t Y;
  std::int16_t Width;
  std::int16_t Height;
  std::int16_t TextColor;
  std::int16_t FillColor;
  Control* Owner;
  Control* Next;   // next in the owner's chain; in a Window the first child
  Control* Popup;
  ControlProc Action;
  ControlProc OtherAction;
  std::uint32_t Tag;
  ControlKind Kind;
  std::uint8_t Hidden;  // 1: a control of a window that is neither drawn nor hit; its values stay

  WindowPart Win;
  FieldPart Fld;
  ListPart List;
  PanePart Pane;
  PlainPart Plain;
};

// ---- Settings and state ---------------------------------------------------------------------
extern Control* BuildWindow;   // the Window most recently created
extern Control* LastCreated;   // the record most recently created; the target of AddItem
extern std::uint16_t LogBufferSize;
extern std::int16_t DefaultFieldWidth;
extern std::uint32_t DefaultTag;
// The colours a new record starts with; the palette sets them for the screen's colour depth.
extern std::int16_t DefaultFillColor;
extern std::int16_t DefaultTextColor;

// The settings and the build state as at start (the default colours are the palette's). Records
// made before are not freed: they live until the program ends.
void ResetRecords();

// ---- Operations -----------------------------------------------------------------------------
Control* CreateControl(ControlKind kind);
void AddItem(const std::string& text);
void NoAction(Control& control);

// Texts in records are cut to 60 characters.
std::string CutText(const std::string& text);

// Pixel arithmetic is done in int and stored back into the records' 16-bit fields, keeping
// the low 16 bits as the records always have (the graphics device clamps instead).
constexpr std::int16_t WrapToInt16(int value) { return static_cast<std::int16_t>(value); }

}  // namespace toolkit
