// The headless screen, a demo set of windows and the helpers the toolkit's scenarios share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace tktest {

using namespace toolkit;

// Every callback of the demo set records what it was called for.
struct Called {
  Control* Target;
  int Code;
  bool Other;  // OtherAction rather than Action
};
inline std::vector<Called> Calls;

inline void RecordAction(Control& c) { Calls.push_back({&c, EventCode, false}); }
inline void RecordOther(Control& c) { Calls.push_back({&c, EventCode, true}); }

inline int CountCalls(const Control* target, bool other, int code = -1) {
  int n = 0;
  for (const Called& c : Calls) {
    if (c.Target == target && c.Other == other && (code < 0 || c.Code == code)) ++n;
  }
  return n;
}

// A scenario that runs out of steps while the loop still runs is a failing test, not the
// end of the test program.
inline void ScenarioRanOut() {
  ADD_FAILURE() << "the scenario ran out of steps before the event loop ended";
  ExitRequested = true;
  platform::HostKey(27, 1);
}

inline void ResetPalette() {
  FaceColor = 7;
  SunkenColor = 2;
  LightColor = 15;
  DarkColor = 0;
  DefaultFillColor = 15;
  DefaultTextColor = 0;
  OverwriteColor = 12;
  EditTextColor = 1;
  InsertColor = 14;
  DesktopColor = 3;
  DesktopPattern = 8;
}

// A fresh screen, pointer and toolkit state. Records of earlier tests are abandoned.
inline void Begin(platform::Adapter display = platform::Vga16,
                  std::int32_t heap = platform::StandardHeapBudget, bool preserveDesktop = false,
                  bool mouse = true) {
  headless::Options options;
  options.Display = display;
  options.HeapBudget = heap;
  options.HasMouse = mouse;
  headless::Start(options);
  platform::SetQuitHandler(ScenarioRanOut);
  ResetPalette();
  PreserveDesktop = preserveDesktop;
  StartGraphics(gfx::Detect, 0);
  BuildWindow = nullptr;
  LastCreated = nullptr;
  ExitRequested = false;
  Calls.clear();
}

using Pixels = std::vector<std::uint8_t>;

// The screen without the software pointer.
inline Pixels Snap() {
  const bool shown = pointer::PointerShown;
  pointer::HidePointer();
  Pixels p(platform::Video.Pixels, platform::Video.Pixels + sizeof platform::Video.Pixels);
  if (shown) pointer::ShowPointer();
  return p;
}

inline int DifferingPixels(const Pixels& a, const Pixels& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

inline int Px(int x, int y) { return headless::Pixel(x, y); }

// Ends a running loop: the flag, then one more event (an extended key, F10) to be dispatched.
inline void EndLoop() {
  headless::Call([] { ExitRequested = true; });
  headless::Key(0, 68);
}

inline void Shot(const std::string& name) {
  headless::WritePng(std::string(TOOLKIT_SHOTS) + "/" + name + ".png");
}

inline Control* MakeWindow(const std::string& title, int x, int y, int w, int h) {
  Control* c = CreateControl(Window);
  c->Text = title;
  c->X = WrapToInt16(x);
  c->Y = WrapToInt16(y);
  c->Width = WrapToInt16(w);
  c->Height = WrapToInt16(h);
  c->Action = RecordAction;
  c->OtherAction = RecordOther;
  return c;
}

inline Control* MakeControl(ControlKind kind, const std::string& text, int x, int y) {
  Control* c = CreateControl(kind);
  c->Text = text;
  c->X = WrapToInt16(x);
  c->Y = WrapToInt16(y);
  c->Action = RecordAction;
  c->OtherAction = RecordOther;
  return c;
}

inline Control* MakeChoice(const std::string& text, int x, int y, bool oneOf,
                           const std::vector<std::string>& items) {
  Control* c = MakeControl(Choice, text, x, y);
  for (const std::string& item : items) AddItem(item);
  c->List.OneOf = oneOf ? 1 : 0;
  return c;
}

// The canvas paints a small block of colour 4 in its top-left corner.
inline void PaintCanvas(Control& c) {
  gfx::SetFillStyle(gfx::SolidFill, 4);
  gfx::Bar(0, 0, 9, 9);
  RecordAction(c);
}

// Alpha holds one control of every kind that lives in a window; Beta overlaps Alpha's lower
// right; Gamma overlaps neither.
struct Demo {
  Control* Alpha;
  Control* Press;  // Button
  Control* Value;  // Field
  Control* Mode;   // one-of Choice
  Control* Opts;   // any-of Choice
  Control* Note;   // Label
  Control* Paint;  // Canvas, stretched to the client area
  Control* Beta;
  Control* Go;     // Button of Beta, under Alpha
  Control* Tail;   // Label of Beta, clear of Alpha
  Control* Gamma;
};

inline Demo BuildDemo() {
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

// Screen position of a point of a control, from its corner.
inline int ScreenX(const Control& c, int dx) { return ClientToScreen(*c.Owner, c.X + dx, 0).x; }
inline int ScreenY(const Control& c, int dy) { return ClientToScreen(*c.Owner, 0, c.Y + dy).y; }

// The windows of the ring from the top down.
inline std::vector<Control*> Ring() {
  std::vector<Control*> r;
  if (TopWindow == nullptr) return r;
  Control* w = TopWindow;
  do {
    r.push_back(w);
    w = w->Win.Below;
  } while (w != TopWindow && r.size() < 100);
  return r;
}

// The ring read the other way, bottom up, must be the same windows reversed.
inline bool RingConsistent() {
  std::vector<Control*> down = Ring();
  std::vector<Control*> up;
  if (TopWindow == nullptr) return true;
  Control* w = TopWindow->Win.Above;
  do {
    up.push_back(w);
    w = w->Win.Above;
  } while (w != TopWindow->Win.Above && up.size() < 100);
  return std::vector<Control*>(up.rbegin(), up.rend()) == down;
}

}  // namespace tktest
