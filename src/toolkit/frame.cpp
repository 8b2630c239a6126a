// The top window's client view and the frame callbacks run in.
#include "toolkit/frame.h"

#include "gfx/graph.h"
#include "pointer/pointer.h"

namespace toolkit {

Control* TopWindow = nullptr;

void UseTopClientView() {
  if (TopWindow == nullptr) return;
  const ViewRecord& v = TopWindow->Win.ClientView;
  gfx::SetViewPort(v.x1, v.y1, v.x2, v.y2, v.Clip != 0);
}

void RunCallback(ControlProc callback, Control& control) {
  if (callback == NoAction) return;
  // Whatever the callback sets, the toolkit goes on in the state it had before.
  gfx::StateSaver keep;
  UseTopClientView();
  pointer::HidePointer();
  callback(control);
}

void WaitButtonsUp() {
  do {
    pointer::PollPointer();
  } while (pointer::PointerButtons != 0);
}

void ResetFrame() { TopWindow = nullptr; }

}  // namespace toolkit
