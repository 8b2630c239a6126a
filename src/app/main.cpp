// The korvane program: Korvane on the SDL host.
#include "app/korvane.h"
#include "platform/sdl_host.h"

int main() {
  sdlhost::Start();
  return app::RunKorvane();
}
