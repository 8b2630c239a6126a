// Prints where an X window is on its screen and how large it is, "X Y WIDTH HEIGHT", in root
// coordinates whatever frame a window manager put around it.
// Usage: x_geometry WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      !XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) {
    return 1;
  }
  std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
  XCloseDisplay(display);
  return 0;
}
