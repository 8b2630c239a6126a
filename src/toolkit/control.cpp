// Creation of the toolkit's records with their defaults, and the item texts of lists.
#include "toolkit/control.h"

#include <new>

#include "gfx/graph.h"

namespace toolkit {

// Builds the toolkit's records and links them into windows. Creating a Window makes it the
// BuildWindow, and later controls join the end of its chain, so a window must be created before
// its controls. AddItem then fills the list of the record created last. Running out of memory goes
// to gfx::OutOfMemory.
Control* BuildWindow = nullptr;
Control* LastCreated = nullptr;
std::uint16_t LogBufferSize = 1000;
std::int16_t DefaultFieldWidth = 16;
std::uint32_t DefaultTag = 0;
std::int16_t DefaultFillColor = 15;
std::int16_t DefaultTextColor = 0;

void ResetRecords() {
  BuildWindow = nullptr;
  LastCreated = nullptr;
  LogBufferSize = 1000;
  DefaultFieldWidth = 16;
  DefaultTag = 0;
}

void NoAction(Control&) {}

std::string CutText(const std::string& text) {
  return text.size() > MaxTextLength ? text.substr(0, MaxTextLength) : text;
}

namespace {

template <typename T>
T* Checked(T* block) {
  if (block == nullptr) gfx::OutOfMemory();
  return block;
}

// The chain starts at BuildWindow itself, whose Next is its first child.
void AppendToBuildWindow(Control& c) {
  Control* last = BuildWindow;
  while (last->Next != nullptr) last = last->Next;
  last->Next = &c;
}

// A record starts all zero: only the defaults that are not zero are set here.
void SetKindDefaults(Control& c) {
  switch (c.Kind) {
    case Window:
      c.Win.Closable = 1;
      c.Win.Resizable = 1;
      c.Win.MinWidth = 99;
      c.Win.MinHeight = 99;
      c.Height = 99;
      // Set before CreateControl fills in Owner, so a window becomes its own owner.
      BuildWindow = &c;
      break;
    case Field:
      c.Fld.DisplayWidth = DefaultFieldWidth;
      c.Fld.MinValue = -32767;
      c.Fld.MaxValue = 32767;
      break;
    case LogPane:
      c.Pane.BufferSize = LogBufferSize;
      // The buffer starts zeroed; a size of 1000 allocates 1001 bytes.
      c.Pane.Buffer = Checked(new (std::nothrow) std::uint8_t[std::size_t{LogBufferSize} + 1]());
      [[fallthrough]];
    case Canvas:
      c.Pane.FillWidth = 1;
      c.Pane.FillHeight = 1;
      break;
    case Button:
    case Label:
    case Choice:
    case PopupMenu:
      break;
  }
}

}  // namespace

Control* CreateControl(ControlKind kind) {
  Control& c = *Checked(new (std::nothrow) Control{});
  // Popup menus stay out of the chain, so drawing a window's children does not reach them.
  if (kind != Window && kind != PopupMenu) AppendToBuildWindow(c);
  LastCreated = &c;
  c.Action = NoAction;
  c.OtherAction = NoAction;
  c.Kind = kind;
  c.TextColor = DefaultTextColor;
  c.FillColor = DefaultFillColor;
  c.Tag = DefaultTag;
  c.Height = 12;
  c.Width = 99;
  // Runs after the common sizes, because a Window replaces the height of 12 with 99.
  SetKindDefaults(c);
  c.Owner = BuildWindow;
  return &c;
}

void AddItem(const std::string& text) {
  ListPart& list = LastCreated->List;
  // Items beyond the twentieth are dropped silently.
  if (list.ItemCount >= MaxItems) return;
  // Counting first puts the first item in slot 1 and leaves slot 0 unused.
  ++list.ItemCount;
  list.Items[list.ItemCount] = Checked(new (std::nothrow) std::string(CutText(text)));
}

}  // namespace toolkit
