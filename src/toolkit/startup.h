// Graphics start-up and the colour scheme: the palette entries of the toolkit, chosen for the
// screen's colour depth, and the one way the toolkit fills a one-colour area.
#pragma once

#include <cstdint>

namespace toolkit {

extern std::int16_t FaceColor;
extern std::int16_t SunkenColor;
extern std::int16_t LightColor;
extern std::int16_t DarkColor;
extern std::int16_t DefaultFillColor;
extern std::int16_t DefaultTextColor;
extern std::int16_t OverwriteColor;
extern std::int16_t EditTextColor;
extern std::int16_t InsertColor;
extern std::int16_t DesktopColor;
extern std::int16_t DesktopPattern;

extern const std::uint8_t GreyPattern[8];
extern bool PreserveDesktop;  // set before StartGraphics to keep the screen as InitGraph left it

void StartGraphics(std::int16_t driver, std::int16_t mode);
void SetAreaFill(std::int16_t colour);

}  // namespace toolkit
