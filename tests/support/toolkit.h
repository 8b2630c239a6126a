// The toolkit on the headless screen: a fresh start of both, records built as the tests need
// them, a demo set of windows with one control of every kind, and readers of the window ring.
#pragma once

#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/screen.h"
#include "toolkit/control.h"

namespace support {

// A fresh host, graphics and toolkit (one reset of every module). Records of earlier tests are
// left as they are: records live until the program ends.
void Begin(const headless::Options& host = headless::Options(), bool preserveDesktop = false);

// Every callback of the records made here notes what it was called for.
struct Called {
  toolkit::Control* Target;
  int Code;    // the event code at the call
  bool Other;  // OtherAction rather than Action
};
extern std::vector<Called> Calls;  // cleared by Begin
void RecordAction(toolkit::Control& c);
void RecordOther(toolkit::Control& c);
// Calls of a target's Action (other false) or OtherAction, of one event code or (-1) any.
int CountCalls(const toolkit::Control* target, bool other, int code = -1);

toolkit::Control* MakeWindow(const std::string& title, int x, int y, int width, int height);
toolkit::Control* MakeControl(toolkit::ControlKind kind, const std::string& text, int x, int y);
toolkit::Control* MakeChoice(const std::string& text, int x, int y, bool oneOf,
                             const std::vector<std::string>& items);

// Alpha holds one control of every kind that lives in a window; Beta overlaps Alpha's lower
// right; Gamma overlaps neither.
struct Demo {
  toolkit::Control* Alpha;
  toolkit::Control* Press;  // Button
  toolkit::Control* Value;  // Field
  toolkit::Control* Mode;   // one-of Choice
  toolkit::Control* Opts;   // any-of Choice
  toolkit::Control* Note;   // Label
  toolkit::Control* Paint;  // Canvas, stretched to the client area; paints a block of colour 4
  toolkit::Control* Beta;
  toolkit::Control* Go;     // Button of Beta, under Alpha
  toolkit::Control* Tail;   // Label of Beta, clear of Alpha
  toolkit::Control* Gamma;
};
Demo BuildDemo();

// Screen position of a point of a control, from its corner.
int ScreenX(const toolkit::Control& c, int dx);
int ScreenY(const toolkit::Control& c, int dy);

// Ends a running event loop: the exit flag, then one more event (an extended key, F10) for
// the loop to finish on.
void EndLoop();

// The windows of the ring from the top down, and whether reading it bottom up gives the same.
std::vector<toolkit::Control*> Ring();
bool RingConsistent();

}  // namespace support
