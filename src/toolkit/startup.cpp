// Graphics start-up, the palette for the screen's colour depth, and the toolkit's area fill.
#include "toolkit/startup.h"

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

// The values of the palette entries on screens of fewer than four colours and of two.
struct PaletteRow {
  std::int16_t* Entry;
  std::int16_t FewColours;
  std::int16_t TwoColours;
};

const PaletteRow PaletteRows[] = {
    {&FaceColor, 1, 0},
    {&SunkenColor, 2, 1},
    {&LightColor, 3, 1},
    {&DarkColor, 0, 0},
    {&DefaultFillColor, 3, 1},
    {&DefaultTextColor, 0, 0},
    {&OverwriteColor, 3, 1},
    {&EditTextColor, 0, 0},
    {&InsertColor, 2, 1},
    {&DesktopColor, 1, 1},
    {&DesktopPattern, gfx::XHatchFill, gfx::XHatchFill},
};

// A screen of more than four colours keeps the start values.
void UsePaletteFor(std::int16_t maxColor) {
  if (maxColor >= 4) return;
  for (const PaletteRow& row : PaletteRows) {
    *row.Entry = maxColor == 1 ? row.TwoColours : row.FewColours;
  }
}

}  // namespace

void StartGraphics(std::int16_t driver, std::int16_t mode) {
  const std::string directory = platform::GetEnv("TPBGI");
  gfx::InitGraph(driver, mode, directory);
  const std::int16_t result = gfx::GraphResult();
  // Without graphics nothing can be shown, so the program ends here, after the device's message.
  if (result != gfx::grOk) gfx::FatalExit(gfx::GraphErrorMsg(result));

  pointer::StartPointer();
  UsePaletteFor(gfx::GetMaxColor());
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
