// The two built-in fonts of the graphics device, as tables that tools/fontgen writes at build
// time from the console and Hershey font packages. Both are indexed by Latin-1 code.
#pragma once

#include <cstdint>

namespace gfx::fonts {

// DefaultFont: 8 x 8 cells, one byte a row (top first), most significant bit leftmost.
extern const std::uint8_t Bitmap8x8[256][8];

// SmallFont: strokes in pixels at size 4 (the size the log pane writes in), for lines 8 pixels
// apart. Row 0 is the top of the text and holds only accents; capitals and ascenders start at
// row 1, small letters at row 2, the baseline is row 6 and descenders end on row 8, the accent
// row of the next line. A point with X == PenUp ends a stroke.
constexpr std::int8_t PenUp = -128;
constexpr int StrokeBaseSize = 4;
constexpr int StrokeLineHeight = 8;  // pixels between lines at the base size
struct StrokePoint {
  std::int8_t X, Y;
};
struct StrokeGlyph {
  std::uint16_t First;  // index of the first point in StrokePoints
  std::uint16_t Count;  // points, pen-up marks included
  std::uint8_t Advance;  // pixels at the base size
};
extern const StrokeGlyph StrokeGlyphs[256];
extern const StrokePoint StrokePoints[];

}  // namespace gfx::fonts
