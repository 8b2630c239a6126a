// The graphics device: the drawing operations of a BGI-style 2D device over the 8-bit indexed
// video memory of the platform. Coordinates are relative to the current viewport; clipping to
// the viewport happens only when its clip flag is set (and always to the screen).
#pragma once

#include <cstdint>
#include <string>

namespace gfx {

// ---- Start and modes ------------------------------------------------------------------------
constexpr std::int16_t Detect = 0;
constexpr std::int16_t VGA = 9;
constexpr std::int16_t VGAHi = 2;      // 640 x 480, 16 colours
constexpr std::int16_t VGAHiFour = 3;  // 640 x 480, 4 colours
constexpr std::int16_t VGAHiTwo = 4;   // 640 x 480, 2 colours

constexpr std::int16_t grOk = 0;
constexpr std::int16_t grNoInitGraph = -1;
constexpr std::int16_t grNotDetected = -2;
constexpr std::int16_t grInvalidDriver = -4;
constexpr std::int16_t grInvalidMode = -10;
constexpr std::int16_t grError = -11;
constexpr std::int16_t grInvalidFontNum = -14;

// driver Detect picks the adapter's mode and writes the chosen driver and mode back; VGA with
// a mode of no more colours than the adapter shows is taken as asked. The drivers are built
// in, so the path is not used.
void InitGraph(std::int16_t& driver, std::int16_t& mode, const std::string& path);
// The result of the last InitGraph, or the error of a later operation that was refused;
// reading it resets it to grOk.
std::int16_t GraphResult();
std::string GraphErrorMsg(std::int16_t code);
void RestoreCrtMode();
// Ends a program that cannot go on (no graphics, no memory): back to text mode, the message as
// one line on the console, exit code 1.
[[noreturn]] void FatalExit(const std::string& message);
[[noreturn]] void OutOfMemory();  // FatalExit with "Out of memory"

std::int16_t GetMaxX();
std::int16_t GetMaxY();
std::int16_t GetMaxColor();

// ---- Viewport and position ------------------------------------------------------------------
struct ViewPortType {
  std::int16_t x1, y1, x2, y2;  // screen pixels, both corners included
  bool Clip;
};
// Moves the current position to the new viewport's corner. A viewport reaching past the screen
// is kept as given (drawing stops at the screen's edge); x1 > x2 or y1 > y2 is refused (grError).
void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip);
void GetViewSettings(ViewPortType& view);

void MoveTo(std::int16_t x, std::int16_t y);
void MoveRel(std::int16_t dx, std::int16_t dy);
std::int16_t GetX();
std::int16_t GetY();

// ---- Colour, lines, write mode --------------------------------------------------------------
void SetColor(std::int16_t colour);
std::int16_t GetColor();

constexpr std::uint16_t SolidLn = 0;
constexpr std::uint16_t NormWidth = 1;
// Lines are always solid and one pixel wide; other styles are refused with grError.
void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness);

constexpr std::int16_t CopyPut = 0;
constexpr std::int16_t XORPut = 1;
constexpr std::int16_t OrPut = 2;   // PutImage only
constexpr std::int16_t AndPut = 3;  // PutImage only
constexpr std::int16_t NotPut = 4;  // PutImage only: the image's colours inverted
void SetWriteMode(std::int16_t mode);  // CopyPut or XORPut; lines and rectangles only

void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour);
std::int16_t GetPixel(std::int16_t x, std::int16_t y);
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);  // both ends
void LineTo(std::int16_t x, std::int16_t y);  // from the current position, which moves
void LineRel(std::int16_t dx, std::int16_t dy);
void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// ---- Fills ----------------------------------------------------------------------------------
constexpr std::int16_t EmptyFill = 0;
constexpr std::int16_t SolidFill = 1;
constexpr std::int16_t LineFill = 2;
constexpr std::int16_t LtSlashFill = 3;
constexpr std::int16_t SlashFill = 4;
constexpr std::int16_t BkSlashFill = 5;
constexpr std::int16_t LtBkSlashFill = 6;
constexpr std::int16_t HatchFill = 7;
constexpr std::int16_t XHatchFill = 8;
constexpr std::int16_t InterleaveFill = 9;
constexpr std::int16_t WideDotFill = 10;
constexpr std::int16_t CloseDotFill = 11;
constexpr std::int16_t UserFill = 12;

struct PointType {
  std::int16_t x, y;
};

// Fills, like PutPixel, ignore the write mode. EmptyFill fills with colour 0; UserFill takes
// the pattern last given to SetFillPattern (all set until then).
void SetFillStyle(std::int16_t pattern, std::int16_t colour);
// An 8-byte pattern, one byte per row (top first), most significant bit leftmost; set bits
// take the colour, clear bits colour 0. Patterns are aligned to the screen, not the shape.
void SetFillPattern(const std::uint8_t pattern[8], std::int16_t colour);
void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);  // no outline
void Bar3D(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t depth,
           bool top);  // filled, outlined in the current colour
void FloodFill(std::int16_t x, std::int16_t y, std::int16_t border);
void FillPoly(std::int16_t count, const PointType* points);  // filled, then outlined

// ---- Keeping the drawing state ------------------------------------------------------------
// Keeps the viewport, the drawing colour, the write mode and the text style (font, size and
// justification) and sets them back when its scope ends, however it ends; setting the viewport
// back moves the current position to its corner. The fill style is not kept.
class StateSaver {
 public:
  StateSaver();
  ~StateSaver();
  StateSaver(const StateSaver&) = delete;
  StateSaver& operator=(const StateSaver&) = delete;

 private:
  ViewPortType view_;
  std::int16_t colour_;
  std::int16_t writeMode_;
  std::uint16_t font_;
  std::uint16_t charSize_;
  std::uint16_t horizontal_;
  std::uint16_t vertical_;
};

// ---- Images ---------------------------------------------------------------------------------
// A block holds a 4-byte header (width − 1, height − 1 as 16-bit words) and one byte a pixel.
// A rectangle whose block would not fit a 16-bit count has ImageSize 0 (grError), and GetImage
// does not copy it. Pixels off the screen read as colour 0; PutImage clips like the rest.
std::uint16_t ImageSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void GetImage(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, void* bitmap);
void PutImage(std::int16_t x, std::int16_t y, const void* bitmap, std::int16_t mode);

// ---- Text -----------------------------------------------------------------------------------
constexpr std::uint16_t DefaultFont = 0;  // 8 x 8 bitmap
constexpr std::uint16_t SmallFont = 2;    // stroked
constexpr std::uint16_t HorizDir = 0;
constexpr std::uint16_t LeftText = 0;
constexpr std::uint16_t CenterText = 1;
constexpr std::uint16_t RightText = 2;
constexpr std::uint16_t BottomText = 0;
constexpr std::uint16_t TopText = 2;

void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size);
void SetTextJustify(std::uint16_t horizontal, std::uint16_t vertical);
// Texts are single-byte Latin-1, drawn in the current colour over what is there, and clipped
// pixel by pixel. With LeftText OutText moves the current position right by the text's width.
// TextHeight is the distance between lines: 8 x size for DefaultFont, 8 at size 4 for SmallFont.
void OutText(const std::string& text);
void OutTextXY(std::int16_t x, std::int16_t y, const std::string& text);
std::int16_t TextWidth(const std::string& text);
std::int16_t TextHeight(const std::string& text);

}  // namespace gfx
