// The toolkit on the headless screen of the tests.
#include "support/toolkit.h"

#include "gfx/graph.h"
#include "platform/scancode.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace support {

using namespace toolkit;

std::vector<Called> Calls;

void Begin(const headless::Options& host, bool preserveDesktop) {
  StartHost(host);
  PreserveDesktop = preserveDesktop;
  StartGraphics(gfx::Detect, 0);
  // Emptied last, so that a test counts no calls recorded during the start.
  Calls.clear();
}

// EventCode is a shared variable, so its value is copied at the call, before a later event changes
// it.
void RecordAction(Control& c) { Calls.push_back({&c, EventCode, false}); }
void RecordOther(Control& c) { Calls.push_back({&c, EventCode, true}); }

int CountCalls(const Control* target, bool other, int code) {
  int n = 0;
  for (const Called& c : Calls) {
    // A negative code matches every event; 0 is matched exactly like the other codes.
    if (c.Target == target && c.Other == other && (code < 0 || c.Code == code)) ++n;
  }
  return n;
}

Control* MakeWindow(const std::string& title, int x, int y, int width, int height) {
  Control* c = CreateControl(Window);
  c->Text = title;
  c->X = WrapToInt16(x);
  c->Y = WrapToInt16(y);
  c->Width = WrapToInt16(width);
  c->Height = WrapToInt16(height);
  c->Action = RecordAction;
  c->OtherAction = RecordOther;
  return c;
}

Control* MakeControl(ControlKind kind, const std::string& text, int x, int y) {
  Control* c = CreateControl(kind);
  c->Text = text;
  c->X = WrapToInt16(x);
  c->Y = WrapToInt16(y);
  c->Action = RecordAction;
  c->OtherAction = RecordOther;
  return c;
}

Control* MakeChoice(const std::string& text, int x, int y, bool oneOf,
                    const std::vector<std::string>& items) {
  Control* c = MakeControl(Choice, text, x, y);
  // AddItem is not told which control it fills, so the items must be added right after their
  // Choice is made, before another control.
  for (const std::string& item : items) AddItem(item);
  c->List.OneOf = oneOf ? 1 : 0;
  return c;
}

namespace {

void PaintCanvas(Control& c) {
  gfx::SetFillStyle(gfx::SolidFill, 4);
  gfx::Bar(0, 0, 9, 9);
  // This callback replaces RecordAction on the canvas, so it records the call itself to keep
  // CountCalls working.
  RecordAction(c);
}

}  // namespace

// The order of creation matters: MakeControl takes no window, and each control belongs to the
// window made last before it. Moving Go above Beta would put it in Alpha.
Demo BuildDemo() {
  Demo d{};
  d.Alpha = MakeWindow("Alpha", 40, 40, 320, 220);
  d.Press = MakeControl(Button, "Press", 8, 8);
  d.Value = MakeControl(Field, "Value", 8, 30);
  d.Value->Fld.ValueType = RealField;
  d.Value->Fld.RealValue = 0.25L;
  d.Mode = MakeChoice("Mode", 8, 52, true, {"One", "Two", "Three"});
  d.Mode->List.Selection = 2;
  d.Opts = MakeChoice("Opts", 8, 74, false, {"A", "B", "C"});
  d.Opts->List.Selection = 5;
  d.Note = MakeControl(Label, "Note", 8, 96);
  d.Paint = MakeControl(Canvas, "", 8, 120);
  d.Paint->Action = PaintCanvas;
  d.Paint->FillColor = 15;
  d.Beta = MakeWindow("Beta", 300, 150, 260, 180);
  d.Go = MakeControl(Button, "Go", 10, 10);
  d.Tail = MakeControl(Label, "Tail", 100, 120);
  d.Gamma = MakeWindow("Gamma", 420, 20, 200, 100);
  return d;
}

// The position is worked out through Owner, so c must be a control inside a window, not a window
// itself.
int ScreenX(const Control& c, int dx) { return ClientToScreen(*c.Owner, c.X + dx, 0).x; }
int ScreenY(const Control& c, int dy) { return ClientToScreen(*c.Owner, 0, c.Y + dy).y; }

void EndLoop() {
  // Queued as a step of the script, so the flag is set only after the input scripted before it has
  // been taken.
  headless::Call([] { ExitRequested = true; });
  headless::Key(0, platform::ScanF10);
}

std::vector<Control*> Ring() {
  std::vector<Control*> r;
  if (TopWindow == nullptr) return r;
  Control* w = TopWindow;
  do {
    r.push_back(w);
    w = w->Win.Below;
  } while (w != TopWindow && r.size() < 100);
  return r;
}

bool RingConsistent() {
  std::vector<Control*> down = Ring();
  std::vector<Control*> up;
  if (TopWindow == nullptr) return true;
  // The ring is closed, so the window above the top one is the bottom one. For A, B, C from the
  // top, the walk collects C, B, A, and reversing it must give the list from Ring. A lone window
  // links to itself and passes; an empty ring passes too.
  Control* w = TopWindow->Win.Above;
  do {
    up.push_back(w);
    w = w->Win.Above;
  } while (w != TopWindow->Win.Above && up.size() < 100);
  return std::vector<Control*>(up.rbegin(), up.rend()) == down;
}

}  // namespace support
