// The korvane program: a command of the command line, or Korvane on the SDL host.
#include "app/cli/commandline.h"
#include "app/korvane.h"
#include "platform/sdl_host.h"
#include "platform/temporary.h"

int main(int argc, char** argv) {
  platform::GuardFileWrites();
  const int command = app::RunCommandLine(argc, argv);
  if (command != app::RunWindowProgram) return command;
  sdlhost::Start();
  return app::RunKorvane();
}
