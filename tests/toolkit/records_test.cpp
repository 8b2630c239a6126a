// The records: defaults of every kind, the child chains, item texts.
#include <gtest/gtest.h>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using namespace toolkit;

// A window is its own Owner and becomes BuildWindow, the window that later controls take as their
// Owner. Creating the button moves LastCreated on but leaves BuildWindow where it was.
TEST(ToolkitRecords, WindowAndCommonDefaults) {
  Begin();
  Control* w = CreateControl(Window);
  EXPECT_EQ(w->Kind, Window);
  EXPECT_EQ(w->Text, "");
  EXPECT_EQ(w->X, 0);
  EXPECT_EQ(w->Y, 0);
  EXPECT_EQ(w->Width, 99);
  EXPECT_EQ(w->Height, 99);
  EXPECT_EQ(w->TextColor, 0);
  EXPECT_EQ(w->FillColor, 15);
  EXPECT_EQ(w->Owner, w);
  EXPECT_EQ(w->Next, nullptr);
  EXPECT_EQ(w->Popup, nullptr);
  EXPECT_EQ(w->Action, NoAction);
  EXPECT_EQ(w->OtherAction, NoAction);
  EXPECT_EQ(w->Tag, 0u);
  EXPECT_EQ(w->Win.IsOpen, 0);
  EXPECT_EQ(w->Win.Closable, 1);
  EXPECT_EQ(w->Win.Resizable, 1);
  EXPECT_EQ(w->Win.SavedUnder, nullptr);
  EXPECT_EQ(w->Win.MinWidth, 99);
  EXPECT_EQ(w->Win.MinHeight, 99);
  EXPECT_EQ(w->Win.PointerHome, nullptr);
  EXPECT_EQ(BuildWindow, w);
  EXPECT_EQ(LastCreated, w);

  // The tag is read at creation: 77 is in force only while the button is made, and is back to 0
  // before the check, so the button must hold its own copy.
  DefaultTag = 77;
  Control* b = CreateControl(Button);
  DefaultTag = 0;
  EXPECT_EQ(b->Height, 12);
  EXPECT_EQ(b->Width, 99);
  EXPECT_EQ(b->Tag, 77u);
  EXPECT_EQ(b->Owner, w);
  EXPECT_EQ(LastCreated, b);
  EXPECT_EQ(BuildWindow, w);
}

TEST(ToolkitRecords, KindDefaults) {
  Begin();
  CreateControl(Window);
  Control* f = CreateControl(Field);
  EXPECT_EQ(f->Fld.ValueType, TextField);
  EXPECT_EQ(f->Fld.DisplayWidth, 16);
  // The default range is symmetric, so it leaves out -32768, the lowest signed 16-bit value.
  EXPECT_EQ(f->Fld.MinValue, -32767);
  EXPECT_EQ(f->Fld.MaxValue, 32767);
  EXPECT_EQ(f->Fld.IntValue, 0);
  EXPECT_EQ(f->Fld.RealValue, 0.0L);
  EXPECT_EQ(f->Fld.ValueText, "");

  Control* c = CreateControl(Choice);
  EXPECT_EQ(c->List.OneOf, 0);  // any-of, nothing chosen
  EXPECT_EQ(c->List.Selection, 0);
  EXPECT_EQ(c->List.ItemCount, 0);
  // Items and submenus are numbered from 1, so the loop includes MaxItems and skips slot 0.
  for (int i = 1; i <= MaxItems; ++i) {
    EXPECT_EQ(c->List.Items[i], nullptr);
    EXPECT_EQ(c->List.Submenus[i], nullptr);
  }

  Control* canvas = CreateControl(Canvas);
  EXPECT_EQ(canvas->Pane.FillWidth, 1);
  EXPECT_EQ(canvas->Pane.FillHeight, 1);

  // 50000 does not fit a signed 16-bit value: the size is unsigned and the buffer one longer.
  LogBufferSize = 50000;
  Control* pane = CreateControl(LogPane);
  LogBufferSize = 1000;
  // Held as a signed 16-bit number, 50000 would read back as 50000 - 65536 = -15536. The global is
  // already 1000 again here, so the pane keeps the size it was created with.
  EXPECT_EQ(pane->Pane.BufferSize, 50000u);
  ASSERT_NE(pane->Pane.Buffer, nullptr);
  pane->Pane.Buffer[50000] = 1;  // the last slot exists
  EXPECT_EQ(pane->Pane.StartIndex, 0u);
  EXPECT_EQ(pane->Pane.TopIndex, 0u);
  EXPECT_EQ(pane->Pane.EndIndex, 0u);
  EXPECT_EQ(pane->Pane.FillWidth, 1);
  EXPECT_EQ(pane->Pane.FillHeight, 1);
  EXPECT_EQ(CreateControl(LogPane)->Pane.BufferSize, 1000u);

  DefaultFieldWidth = 8;
  EXPECT_EQ(CreateControl(Field)->Fld.DisplayWidth, 8);
  DefaultFieldWidth = 16;
}

// A window's own Next heads the chain of its children, and null ends it. Each new window starts a
// separate chain.
TEST(ToolkitRecords, ChildrenJoinTheLatestWindowInCreationOrder) {
  Begin();
  // No window exists yet after Begin, so the menu has no owner to take.
  Control* early = CreateControl(PopupMenu);
  EXPECT_EQ(early->Owner, nullptr);
  Control* first = CreateControl(Window);
  Control* a = CreateControl(Button);
  Control* menu = CreateControl(PopupMenu);
  Control* b = CreateControl(Label);
  Control* second = CreateControl(Window);
  Control* c = CreateControl(Field);

  EXPECT_EQ(first->Next, a);
  EXPECT_EQ(a->Next, b);  // the menu joins no chain
  EXPECT_EQ(b->Next, nullptr);
  EXPECT_EQ(menu->Owner, first);
  EXPECT_EQ(menu->Next, nullptr);
  // The field goes to the second window only; the first chain still ends at the label.
  EXPECT_EQ(second->Next, c);
  EXPECT_EQ(c->Owner, second);
  EXPECT_EQ(second->Owner, second);
}

// AddItem names no control: the items land in the menu, the control created last.
TEST(ToolkitRecords, ItemsAreCutAndCountedToTwenty) {
  Begin();
  CreateControl(Window);
  Control* menu = CreateControl(PopupMenu);
  AddItem(std::string(70, 'x'));
  ASSERT_EQ(menu->List.ItemCount, 1);
  EXPECT_EQ(*menu->List.Items[1], std::string(60, 'x'));
  // Item 1 is already there, so 2 to 20 fill the list and 21 to 25 are dropped without replacing
  // item 20.
  for (int i = 2; i <= 25; ++i) AddItem("item " + std::to_string(i));
  EXPECT_EQ(menu->List.ItemCount, 20);
  EXPECT_EQ(*menu->List.Items[20], "item 20");
  // 61 characters is the shortest text that gets cut.
  EXPECT_EQ(CutText(std::string(61, 'y')).size(), 60u);
  EXPECT_EQ(CutText("short"), "short");
}

}  // namespace
