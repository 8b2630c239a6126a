// Korvane's main sequence and its "Options" menu.
#include "app/korvane.h"

#include "app/app.h"
#include "gfx/graph.h"
#include "toolkit/events.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace app {

void OptionsChosen(Control& menu) {
  switch (menu.List.Selection) {
    case 1:
      toolkit::OpenWindow(*ParameterWindow);
      break;
    case 2:
      toolkit::OpenWindow(*DesignWindow);
      break;
    case 3:
      LoadSavedValues();
      break;
    case 4:
      toolkit::OpenWindow(*TableWindow);
      break;
    case 5:
      OpenWaveformsWindow();
      break;
    case 6:
      LogCircuitModes();
      break;
    case 7:
      toolkit::OpenWindow(*CoilWindow);
      break;
    case 8:
      toolkit::ExitRequested = true;
      break;
    default:
      break;
  }
}

// A graphics start that fails ends the program inside StartGraphics, after its message.
int RunKorvane() {
  toolkit::StartGraphics(gfx::Detect, 0);
  toolkit::LogBufferSize = MessageLogSize;
  BuildRecords();
  WriteIntroduction();
  toolkit::OpenWindow(*DesignWindow);
  toolkit::RunEventLoop(*ParameterWindow);
  gfx::RestoreCrtMode();
  return 0;
}

}  // namespace app
