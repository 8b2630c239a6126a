// The korvane program: a command of the command line, or Korvane on the SDL host, which is
// loaded only when the window opens.
#include "app/cli/commandline.h"
#include "app/korvane.h"
#include "platform/sdl_module.h"
#include "platform/temporary.h"

int main(int argc, char** argv) {
  platform::GuardFileWrites();
  const int command = app::RunCommandLine(argc, argv);
  if (command != app::RunWindowProgram) return command;
  const sdlhost::SdlHostEntry* host = sdlhost::LoadHost();
  if (!host) return 1;
  host->Start(sdlhost::VisibleDisplay);
  return app::RunKorvane();
}
