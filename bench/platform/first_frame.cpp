// Starts a program on the X display and reports how long it took to show its first frame: from
// the start until the screen pixel X, Y of its 640 x 480 picture is no longer black in the
// window that it mapped last. The root window must be black (Xvfb -br) and no window manager may
// run, so that the window is a child of the root. The program is left running.
// Usage: first_frame X Y PROGRAM [ARG ...]   prints "MILLISECONDS PID"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window the program mapped last: a program may map a window, then destroy it and make
// another (SDL does, to give a window a GL visual).
void TakeMaps(Display* display, Window* window) {
  while (XPending(display)) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MapNotify) *window = e.xmap.window;
  }
}

unsigned long PixelAt(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: first_frame X Y PROGRAM [ARG ...]\n");
    return 2;
  }
  const int sx = std::atoi(argv[1]), sy = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XSetErrorHandler(IgnoreErrors);  // the window may be resized or go while it is read
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // The program's own output would hold the reader of this one's line.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  if (pid < 0) return 1;
  const Clock::time_point deadline = start + std::chrono::seconds(20);
  Window window = 0;
  while (Clock::now() < deadline) {
    TakeMaps(display, &window);
    XWindowAttributes a{};
    if (window && XGetWindowAttributes(display, window, &a) && a.width >= 640) {
      const int scale = a.width / 640;
      const int x = (a.width - 640 * scale) / 2 + sx * scale, y = (a.height - 480 * scale) / 2 + sy * scale;
      if (PixelAt(display, window, x, y) != 0) {
        std::printf("%.1f %d\n", MsSince(start), static_cast<int>(pid));
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return 1;
}
