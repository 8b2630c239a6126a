// The palette for the screen's colour depth, and the toolkit's area fill.
#include "toolkit/palette.h"

#include "gfx/graph.h"
#include "toolkit/control.h"

namespace toolkit {

std::int16_t FaceColor = 7;
std::int16_t SunkenColor = 2;
std::int16_t LightColor = 15;
std::int16_t DarkColor = 0;
std::int16_t OverwriteColor = 12;
std::int16_t EditTextColor = 1;
std::int16_t InsertColor = 14;
std::int16_t DesktopColor = 3;
std::int16_t DesktopPattern = gfx::XHatchFill;

const std::uint8_t GreyPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

namespace {

// The value of each entry on screens of 16 colours, of four and of two.
struct PaletteRow {
  // Points at the live variable, so one loop can set entries defined here and the two default
  // colours defined elsewhere.
  std::int16_t* Entry;
  std::int16_t ManyColours;
  std::int16_t FewColours;
  std::int16_t TwoColours;
};

const PaletteRow PaletteRows[] = {
    {&FaceColor, 7, 1, 0},
    {&SunkenColor, 2, 2, 1},
    {&LightColor, 15, 3, 1},
    {&DarkColor, 0, 0, 0},
    {&DefaultFillColor, 15, 3, 1},
    {&DefaultTextColor, 0, 0, 0},
    {&OverwriteColor, 12, 3, 1},
    {&EditTextColor, 1, 0, 0},
    {&InsertColor, 14, 2, 1},
    {&DesktopColor, 3, 1, 1},
    {&DesktopPattern, gfx::XHatchFill, gfx::XHatchFill, gfx::XHatchFill},
};

}  // namespace

// A maxColor of 15 takes the first column, 3 the second and 1 the third; any other value below 4
// also takes the second.
void UsePaletteFor(std::int16_t maxColor) {
  for (const PaletteRow& row : PaletteRows) {
    *row.Entry = maxColor >= 4 ? row.ManyColours : maxColor == 1 ? row.TwoColours : row.FewColours;
  }
}

// StartGraphics resets first and then calls UsePaletteFor with the screen's real depth; in the
// other order the 16-colour entries would win.
void ResetPalette() { UsePaletteFor(15); }

// Sets only the fill style; the caller draws the area. The choice follows the device's colour
// count, not the palette last selected, and a two-colour screen gets the pattern instead of a
// solid fill.
void SetAreaFill(std::int16_t colour) {
  if (gfx::GetMaxColor() == 1) {
    gfx::SetFillPattern(GreyPattern, colour);
  } else {
    gfx::SetFillStyle(gfx::SolidFill, colour);
  }
}

}  // namespace toolkit
