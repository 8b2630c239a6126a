// Graphics start-up, the palette for the screen's colour depth, and the toolkit's area fill.
#include "toolkit/startup.h"

#include <cstdlib>
#include <string>

#include "gfx/graph.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "toolkit/edit.h"
#include "toolkit/events.h"
#include "toolkit/windows.h"

namespace toolkit {

std::int16_t FaceColor = 7;
std::int16_t SunkenColor = 2;
std::int16_t LightColor = 15;
std::int16_t DarkColor = 0;
std::int16_t DefaultFillColor = 15;
std::int16_t DefaultTextColor = 0;
std::int16_t OverwriteColor = 12;
std::int16_t EditTextColor = 1;
std::int16_t InsertColor = 14;
std::int16_t DesktopColor = 3;
std::int16_t DesktopPattern = gfx::XHatchFill;

const std::uint8_t GreyPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
bool PreserveDesktop = false;

namespace {

void UseFourColourPalette() {
  FaceColor = 1;
  SunkenColor = 2;
  LightColor = 3;
  DarkColor = 0;
  DefaultFillColor = 3;
  DefaultTextColor = 0;
  OverwriteColor = 3;
  EditTextColor = 0;
  InsertColor = 2;
  DesktopColor = 1;
  DesktopPattern = gfx::XHatchFill;
}

void UseTwoColourPalette() {
  FaceColor = 0;
  SunkenColor = 1;
  LightColor = 1;
  DarkColor = 0;
  DefaultFillColor = 1;
  DefaultTextColor = 0;
  OverwriteColor = 1;
  EditTextColor = 0;
  InsertColor = 1;
  DesktopColor = 1;
  DesktopPattern = gfx::XHatchFill;
}

// Without graphics nothing can be shown, so the program ends here, after the device's message.
[[noreturn]] void EndWithoutGraphics(std::int16_t result) {
  platform::SetTextMode();
  platform::WriteLine(gfx::GraphErrorMsg(result));
  std::exit(1);
}

}  // namespace

void StartGraphics(std::int16_t driver, std::int16_t mode) {
  const std::string directory = platform::GetEnv("TPBGI");
  gfx::InitGraph(driver, mode, directory);
  const std::int16_t result = gfx::GraphResult();
  if (result != gfx::grOk) EndWithoutGraphics(result);

  pointer::StartPointer();
  if (gfx::GetMaxColor() < 4) UseFourColourPalette();
  if (gfx::GetMaxColor() == 1) UseTwoColourPalette();
  if (!PreserveDesktop) {
    gfx::SetFillStyle(DesktopPattern, DesktopColor);
    gfx::Bar(0, 0, gfx::GetMaxX(), gfx::GetMaxY());
  }
  InsertMode = false;
  TopWindow = nullptr;
  EventHook = NoHook;
}

void SetAreaFill(std::int16_t colour) {
  if (gfx::GetMaxColor() == 1) {
    gfx::SetFillPattern(GreyPattern, colour);
  } else {
    gfx::SetFillStyle(gfx::SolidFill, colour);
  }
}

}  // namespace toolkit
