// The colour scheme: the palette entries of the toolkit, chosen for the screen's colour depth,
// and the one way the toolkit fills a one-colour area.
#pragma once

#include <cstdint>

namespace toolkit {

extern std::int16_t FaceColor;
extern std::int16_t SunkenColor;
extern std::int16_t LightColor;
extern std::int16_t DarkColor;
extern std::int16_t OverwriteColor;
extern std::int16_t EditTextColor;
extern std::int16_t InsertColor;
extern std::int16_t DesktopColor;
extern std::int16_t DesktopPattern;
// DefaultFillColor and DefaultTextColor, the records' start colours, are palette entries too.

extern const std::uint8_t GreyPattern[8];

// Every entry, the records' default colours included, for a screen of maxColor + 1 colours.
void UsePaletteFor(std::int16_t maxColor);
// The entries of a 16-colour screen, as at start.
void ResetPalette();
void SetAreaFill(std::int16_t colour);

}  // namespace toolkit
