// Graphics start-up and the reset of the whole toolkit.
#include "toolkit/startup.h"

#include <string>

#include "gfx/graph.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/busy.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/edit.h"
#include "toolkit/events.h"
#include "toolkit/frame.h"
#include "toolkit/logpane.h"
#include "toolkit/menu.h"

namespace toolkit {

void ResetToolkit() {
  ResetRecords();
  ResetPalette();
  ResetFrame();
  ResetDrawing();
  ResetWindows();
  ResetEditor();
  ResetMenus();
  ResetLogPane();
  ResetEvents();
  ResetBusy();
}

void StartGraphics(std::int16_t driver, std::int16_t mode) {
  const std::string directory = platform::GetEnv("TPBGI");
  gfx::InitGraph(driver, mode, directory);
  const std::int16_t result = gfx::GraphResult();
  // Without graphics nothing can be shown, so the program ends here, after the device's message.
  if (result != gfx::grOk) gfx::FatalExit(gfx::GraphErrorMsg(result));

  pointer::StartPointer();
  ResetToolkit();
  UsePaletteFor(gfx::GetMaxColor());
  if (!PreserveDesktop) {
    gfx::SetFillStyle(DesktopPattern, DesktopColor);
    gfx::Bar(0, 0, gfx::GetMaxX(), gfx::GetMaxY());
  }
}

}  // namespace toolkit
