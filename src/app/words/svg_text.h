// The pieces of an SVG 1.1 picture, appended to one text: the document, rectangles, lines,
// text in the program's Latin-1 bytes (written as UTF-8) and polylines whose points carry 9
// significant digits. Coordinates are the picture's pixels, x to the right and y down, a pixel
// (x, y) covering x..x + 1 and y..y + 1.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// A colour as "#rrggbb".
std::string SvgColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The document of width x height pixels, shown at scale times that size, on a background.
void StartSvg(std::string& svg, int width, int height, int scale, const std::string& background);
void EndSvg(std::string& svg);

// A clip path named id, the rectangle of pixels left..right, top..bottom; and a group of the
// elements drawn inside it.
void SvgClipRect(std::string& svg, const char* id, int left, int top, int right, int bottom);
void StartSvgGroup(std::string& svg, const char* clipId);
void EndSvgGroup(std::string& svg);

// The outline through the centres of the pixels left..right, top..bottom.
void SvgFrame(std::string& svg, int left, int top, int right, int bottom,
              const std::string& colour);
// A row of pixels x1..x2 at y, and a column y1..y2 at x: solid, or in dashes of `on` pixels
// `off` apart from the first pixel (off 0: solid).
void SvgRow(std::string& svg, int x1, int x2, int y, const std::string& colour, int on, int off);
void SvgColumn(std::string& svg, int x, int y1, int y2, const std::string& colour, int on,
               int off);
// A line from the centre of pixel (x1, y1) to that of (x2, y2), its ends squared so that it
// covers both pixels whole.
void SvgSegment(std::string& svg, int x1, int y1, int x2, int y2, const std::string& colour);
// Text in 8 x 8 character cells from the pixel (x, y), its top left corner.
void SvgCellText(std::string& svg, int x, int y, const std::string& latin1,
                 const std::string& colour);

// A polyline: its start, its points in order, its end.
void StartSvgPolyline(std::string& svg, const std::string& colour);
void SvgPoint(std::string& svg, double x, double y);
void EndSvgPolyline(std::string& svg);

// The number with 9 significant digits, as short as it goes ("12.5", "1.23456789e-05").
void AppendSvgNumber(std::string& svg, double value);

}  // namespace app
