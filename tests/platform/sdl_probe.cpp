// A small program on the SDL host for the test under a virtual X display: it draws a known
// picture, says where its window is, and then reports the input it receives, one line each.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/pc.h"
#include "platform/sdl_host.h"

namespace {

void Fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) std::memset(platform::Video.Pixels + y * 640 + x1, colour, static_cast<std::size_t>(x2 - x1 + 1));
  platform::Video.Dirty = true;
}

}  // namespace

int main() {
  sdlhost::Start();
  if (platform::DetectAdapter() == platform::NoAdapter) return 2;
  platform::SetGraphicsMode();
  Fill(100, 50, 139, 79, 14);
  Fill(600, 400, 609, 409, 4);
  Fill(0, 0, 1, 1, 10);  // the corners, to see the picture whole
  Fill(638, 478, 639, 479, 13);
  // An idle pump sleeps until an event comes: the events pushed here let twenty polls a
  // twentieth of a second apart settle the window and get its first frame out.
  for (int i = 0; i < 20 || platform::Video.Dirty; ++i) {
    SDL_Delay(50);
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    platform::Pump();
  }
  SDL_Window* window = SDL_GetWindowFromID(1);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  std::printf("window %d %d %d\n", x, y, w / 640);
  std::fflush(stdout);

  if (platform::MouseReset() == 0) return 3;
  platform::MouseState last = platform::MouseRead();
  Uint64 deadline = SDL_GetTicks64() + 100000;  // a probe left behind ends by itself
  while (SDL_GetTicks64() < deadline) {
    platform::MouseState now = platform::MouseRead();
    if (now.X != last.X || now.Y != last.Y) std::printf("pointer %d %d\n", now.X, now.Y);
    if (now.Buttons != last.Buttons) std::printf("buttons %d\n", now.Buttons);
    last = now;
    std::fflush(stdout);  // before the key test, which may sleep until the next event
    while (platform::KeyPressed()) {
      platform::KeyStroke key = platform::BiosReadKey();
      std::printf("key %d %d\n", key.Char, key.Scan);
      if (key.Char == 'w') {
        platform::MouseSetPosition(500, 300);
        last = platform::MouseRead();
        std::printf("warped\n");
      }
      std::fflush(stdout);
      if (key.Char == 27) {
        std::printf("bye\n");
        return 0;
      }
    }
  }
  return 1;
}
