// Asks an X window to close as a window manager's close box does (WM_DELETE_WINDOW).
// Usage: x_close WINDOW-ID
// Exit code 3: the window is gone (BadWindow), so that the caller can look for it again; 1: no
// display or another error.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int ErrorCode = Success;

int NoteError(Display*, XErrorEvent* error) {
  ErrorCode = error->error_code;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XSetErrorHandler(NoteError);
  Window window = std::strtoul(argv[1], nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);  // the error, if any, comes back before the connection closes
  XCloseDisplay(display);
  if (ErrorCode == BadWindow) return 3;
  if (ErrorCode != Success) std::fprintf(stderr, "x_close: X error %d\n", ErrorCode);
  return ErrorCode == Success ? 0 : 1;
}
