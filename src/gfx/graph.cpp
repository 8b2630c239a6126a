// The graphics device over the platform's video memory. Every primitive translates to screen
// pixels, clips, and writes whole rows through WriteRow, the one place pixels change.
#include "gfx/graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/fonts.h"
#include "platform/pc.h"
#include "platform/temporary.h"

namespace gfx {

namespace {

constexpr int ScreenWidth = platform::VideoMemory::Width;
constexpr int ScreenHeight = platform::VideoMemory::Height;
constexpr int ImageHeaderBytes = 4;

struct Rect {
  int X1, Y1, X2, Y2;  // both corners included; empty when X1 > X2 or Y1 > Y2
};

struct ScreenPoint {
  int X, Y;
};

// The device state between InitGraph and RestoreCrtMode. While Open is false every drawing
// operation clips to nothing.
struct DeviceState {
  bool Open = false;
  std::int16_t Result = grOk;
  std::uint8_t MaxColor = 15;
  ViewPortType View = {0, 0, ScreenWidth - 1, ScreenHeight - 1, true};
  int CurrentX = 0, CurrentY = 0;  // relative to the viewport
  std::uint8_t Colour = 15;
  std::int16_t WriteMode = CopyPut;
  std::int16_t FillStyle = SolidFill;
  std::uint8_t FillColour = 15;
  std::uint8_t UserPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::uint16_t Font = DefaultFont;
  int CharSize = 1;
  std::uint16_t Horizontal = LeftText;
  std::uint16_t Vertical = TopText;
};

DeviceState Device;

// The predefined fill patterns by style number (EmptyFill to CloseDotFill), one byte a row,
// most significant bit leftmost, aligned to the screen.
constexpr std::uint8_t FillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EmptyFill
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SolidFill
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // LineFill
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LtSlashFill
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // SlashFill
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // BkSlashFill
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // LtBkSlashFill
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // HatchFill
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // XHatchFill
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // InterleaveFill
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WideDotFill
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CloseDotFill
};

// Results of pixel arithmetic beyond the 16-bit range stop at its ends.
std::int16_t ClampToInt16(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

std::uint8_t ToColour(std::int16_t colour) {
  return static_cast<std::uint8_t>(colour & Device.MaxColor);
}

// Writes count pixels of screen row y from column x, already clipped. The source repeats
// bytes[0] (period 1), repeats bytes[column mod 8] (period 8, patterns aligned to the
// screen), or gives one byte a pixel (period 0).
void WriteRow(int x, int y, int count, const std::uint8_t* bytes, int period, std::int16_t mode) {
  if (count <= 0) return;
  std::uint8_t* row = platform::Video.Pixels + y * ScreenWidth + x;
  platform::MarkColumnsWritten(y, x, x + count - 1);
  if (period == 1 && mode == CopyPut) {
    std::memset(row, bytes[0], static_cast<std::size_t>(count));
    return;
  }
  if (period == 0 && mode == CopyPut) {
    std::memcpy(row, bytes, static_cast<std::size_t>(count));
    return;
  }
  if (period == 8 && mode == CopyPut) {
    // The pattern row turned to start at column x, then laid down eight bytes at a time.
    std::uint8_t turned[8];
    for (int i = 0; i < 8; ++i) turned[i] = bytes[(x + i) & 7];
    int i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(row + i, turned, 8);
    for (; i < count; ++i) row[i] = turned[i & 7];
    return;
  }
  const std::uint8_t mask = Device.MaxColor;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t source = period == 0 ? bytes[i] : period == 1 ? bytes[0] : bytes[(x + i) & 7];
    std::uint8_t& pixel = row[i];
    switch (mode) {
      case XORPut: pixel = static_cast<std::uint8_t>(pixel ^ source); break;
      case OrPut: pixel = static_cast<std::uint8_t>(pixel | source); break;
      case AndPut: pixel = static_cast<std::uint8_t>(pixel & source); break;
      case NotPut: pixel = static_cast<std::uint8_t>(~source & mask); break;
      default: pixel = source; break;
    }
  }
}

// Where drawing may land, in screen pixels: the screen, and the viewport too when its clip
// flag is set; nothing while the device is closed.
Rect ClipRect() {
  if (!Device.Open) return {0, 0, -1, -1};
  Rect r = {0, 0, ScreenWidth - 1, ScreenHeight - 1};
  if (Device.View.Clip) {
    r.X1 = std::max(r.X1, static_cast<int>(Device.View.x1));
    r.Y1 = std::max(r.Y1, static_cast<int>(Device.View.y1));
    r.X2 = std::min(r.X2, static_cast<int>(Device.View.x2));
    r.Y2 = std::min(r.Y2, static_cast<int>(Device.View.y2));
  }
  return r;
}

bool Inside(const Rect& r, int x, int y) { return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2; }

int ScreenX(int x) { return Device.View.x1 + x; }
int ScreenY(int y) { return Device.View.y1 + y; }

// A horizontal run of one colour in screen pixels, clipped.
void SolidSpan(const Rect& clip, int x1, int x2, int y, std::uint8_t colour, std::int16_t mode) {
  if (y < clip.Y1 || y > clip.Y2) return;
  x1 = std::max(x1, clip.X1);
  x2 = std::min(x2, clip.X2);
  WriteRow(x1, y, x2 - x1 + 1, &colour, 1, mode);
}

// The source bytes of the current fill for screen row y: the colour for set pattern bits,
// colour 0 for clear ones.
struct FillRow {
  std::uint8_t Bytes[8];
  int Period;
};

FillRow FillRowFor(int y) {
  FillRow row{};
  if (Device.FillStyle == SolidFill) {
    row.Bytes[0] = Device.FillColour;
    row.Period = 1;
    return row;
  }
  const std::uint8_t bits = Device.FillStyle == UserFill ? Device.UserPattern[y & 7]
                                                           : FillPatterns[Device.FillStyle][y & 7];
  for (int i = 0; i < 8; ++i) row.Bytes[i] = (bits & (0x80 >> i)) ? Device.FillColour : 0;
  row.Period = 8;
  return row;
}

// A horizontal run of the current fill in screen pixels, clipped. Fills ignore the write mode.
void FillSpan(const Rect& clip, int x1, int x2, int y) {
  if (y < clip.Y1 || y > clip.Y2) return;
  x1 = std::max(x1, clip.X1);
  x2 = std::min(x2, clip.X2);
  if (x1 > x2) return;
  const FillRow row = FillRowFor(y);
  WriteRow(x1, y, x2 - x1 + 1, row.Bytes, row.Period, CopyPut);
}

void PlotClipped(const Rect& clip, int x, int y, std::uint8_t colour, std::int16_t mode) {
  if (Inside(clip, x, y)) WriteRow(x, y, 1, &colour, 1, mode);
}

// A line in screen pixels with both end points, each pixel written once.
void ScreenLine(const Rect& clip, int x1, int y1, int x2, int y2, std::uint8_t colour,
                std::int16_t mode) {
  if (y1 == y2) {
    SolidSpan(clip, std::min(x1, x2), std::max(x1, x2), y1, colour, mode);
    return;
  }
  if (x1 == x2) {
    const int top = std::max(std::min(y1, y2), clip.Y1);
    const int bottom = std::min(std::max(y1, y2), clip.Y2);
    if (x1 < clip.X1 || x1 > clip.X2) return;
    for (int y = top; y <= bottom; ++y) WriteRow(x1, y, 1, &colour, 1, mode);
    return;
  }
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    PlotClipped(clip, x1, y1, colour, mode);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// A line in the current colour and write mode, as every line operation draws.
void ScreenLine(const Rect& clip, int x1, int y1, int x2, int y2) {
  ScreenLine(clip, x1, y1, x2, y2, Device.Colour, Device.WriteMode);
}

// A rectangle outline in screen pixels, each pixel written once so that XORPut undoes itself.
void ScreenRectangle(const Rect& clip, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ScreenLine(clip, x1, y1, x2, y1);
  if (y2 == y1) return;
  ScreenLine(clip, x1, y2, x2, y2);
  if (y2 - y1 < 2) return;
  ScreenLine(clip, x1, y1 + 1, x1, y2 - 1);
  if (x2 != x1) ScreenLine(clip, x2, y1 + 1, x2, y2 - 1);
}

void ScreenBar(const Rect& clip, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = std::max(y1, clip.Y1); y <= std::min(y2, clip.Y2); ++y) FillSpan(clip, x1, x2, y);
}

bool ValidFillStyle(std::int16_t style) { return style >= EmptyFill && style <= UserFill; }

void SetResult(std::int16_t code) { Device.Result = code; }

void ResetState(std::uint8_t maxColor) {
  Device = DeviceState{};
  Device.Open = true;
  Device.MaxColor = maxColor;
  Device.Colour = maxColor;
  Device.FillColour = maxColor;
}

// ---- Flood fill ------------------------------------------------------------------------------

// Pixels already taken by the current flood fill, one bit each.
std::vector<std::uint64_t> FloodTaken(ScreenWidth * ScreenHeight / 64);

bool Taken(int x, int y) {
  const int i = y * ScreenWidth + x;
  return (FloodTaken[static_cast<std::size_t>(i >> 6)] >> (i & 63)) & 1U;
}

void Take(int x, int y) {
  const int i = y * ScreenWidth + x;
  FloodTaken[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
}

bool Fillable(int x, int y, std::uint8_t border) {
  return !Taken(x, y) && platform::Video.Pixels[y * ScreenWidth + x] != border;
}

// Queues the start of every run of fillable pixels of row y between x1 and x2.
void QueueRuns(std::vector<ScreenPoint>& queue, const Rect& clip, int x1, int x2, int y,
               std::uint8_t border) {
  if (y < clip.Y1 || y > clip.Y2) return;
  bool inRun = false;
  for (int x = x1; x <= x2; ++x) {
    const bool fillable = Fillable(x, y, border);
    if (fillable && !inRun) queue.push_back({x, y});
    inRun = fillable;
  }
}

// ---- Polygon fill ----------------------------------------------------------------------------

// Fills the interior of a closed polygon in screen pixels by scan lines (even-odd rule): on
// row y the pixels between each pair of edge crossings, crossings taken at the row itself with
// each edge's upper end included and its lower end left out.
void ScanPolygon(const Rect& clip, const std::vector<ScreenPoint>& corners) {
  int top = corners[0].Y, bottom = corners[0].Y;
  for (const ScreenPoint& c : corners) {
    top = std::min(top, c.Y);
    bottom = std::max(bottom, c.Y);
  }
  std::vector<double> crossings;
  const std::size_t n = corners.size();
  for (int y = std::max(top, clip.Y1); y <= std::min(bottom, clip.Y2); ++y) {
    crossings.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const ScreenPoint a = corners[i], b = corners[(i + 1) % n];
      if (a.Y == b.Y) continue;
      const ScreenPoint lo = a.Y < b.Y ? a : b, hi = a.Y < b.Y ? b : a;
      if (y < lo.Y || y >= hi.Y) continue;
      crossings.push_back(lo.X + static_cast<double>(y - lo.Y) * (hi.X - lo.X) / (hi.Y - lo.Y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int left = static_cast<int>(std::ceil(crossings[i]));
      const int right = static_cast<int>(std::floor(crossings[i + 1]));
      FillSpan(clip, left, right, y);
    }
  }
}

// ---- Text ------------------------------------------------------------------------------------

int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A stroke-font length at the base size scaled to the current size, rounded.
int StrokeScale(int units) {
  return FloorDiv(units * Device.CharSize * 2 + fonts::StrokeBaseSize, 2 * fonts::StrokeBaseSize);
}

int CharWidth(unsigned char c) {
  if (Device.Font == SmallFont) return StrokeScale(fonts::StrokeGlyphs[c].Advance);
  return 8 * Device.CharSize;
}

int TextHeightNow() {
  if (Device.Font == SmallFont) return StrokeScale(fonts::StrokeLineHeight);
  return 8 * Device.CharSize;
}

// Each glyph byte as a mask of eight pixel bytes, the top bit's pixel first in memory.
constexpr auto GlyphRowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned column = 0; column < 8; ++column) {
      if (bits & (0x80U >> column)) masks[bits] |= std::uint64_t{0xFF} << (8 * column);
    }
  }
  return masks;
}();

// Each row of the cell (each of its `size` screen rows) is one masked write: the lit pixels
// take the colour, the others keep the screen's, and the row goes out through WriteRow from
// its first lit pixel to its last inside the clip.
void DrawBitmapChar(const Rect& clip, int x, int y, unsigned char c) {
  const int size = Device.CharSize;
  const std::uint8_t colour = Device.Colour;
  const int left = std::max(x, clip.X1), right = std::min(x + 8 * size - 1, clip.X2);
  if (left > right) return;
  // The glyph columns that reach into the clip, as a mask of glyph bits.
  const int firstColumn = (left - x) / size, lastColumn = (right - x) / size;
  const unsigned inside = (0xFFU >> firstColumn) & (0xFFU << (7 - lastColumn)) & 0xFFU;
  const bool wholeCell = size == 1 && left == x && right == x + 7;
  for (int row = 0; row < 8; ++row) {
    const unsigned bits = fonts::Bitmap8x8[c][row] & inside;
    if (bits == 0) continue;
    const int top = y + row * size;
    const int from = std::max(top, clip.Y1), to = std::min(top + size - 1, clip.Y2);
    const int litFirst = std::countl_zero(static_cast<std::uint8_t>(bits));
    const int litLast = 7 - std::countr_zero(static_cast<std::uint8_t>(bits));
    const int first = std::max(left, x + litFirst * size);
    const int last = std::min(right, x + (litLast + 1) * size - 1);
    const int count = last - first + 1;
    for (int screenY = from; screenY <= to; ++screenY) {
      std::uint8_t pixels[80];  // 8 columns at the largest size, 10
      const std::uint8_t* screen = platform::Video.Pixels + screenY * ScreenWidth;
      if (wholeCell) {
        const std::uint64_t mask = GlyphRowMasks[bits];
        std::uint64_t old = 0;
        std::memcpy(&old, screen + x, 8);
        const std::uint64_t merged = (old & ~mask) | (colour * 0x0101010101010101ULL & mask);
        std::memcpy(pixels, &merged, 8);
        WriteRow(first, screenY, count, pixels + (first - x), 0, CopyPut);
      } else {
        for (int i = 0; i < count; ++i) {
          const bool lit = bits & (0x80U >> ((first + i - x) / size));
          pixels[i] = lit ? colour : screen[first + i];
        }
        WriteRow(first, screenY, count, pixels, 0, CopyPut);
      }
    }
  }
}

void DrawStrokeChar(const Rect& clip, int x, int y, unsigned char c) {
  const fonts::StrokeGlyph& glyph = fonts::StrokeGlyphs[c];
  bool penDown = false;
  int lastX = 0, lastY = 0;
  for (int i = 0; i < glyph.Count; ++i) {
    const fonts::StrokePoint& p = fonts::StrokePoints[glyph.First + i];
    if (p.X == fonts::PenUp) {
      penDown = false;
      continue;
    }
    const int px = x + StrokeScale(p.X), py = y + StrokeScale(p.Y);
    if (penDown)
      ScreenLine(clip, lastX, lastY, px, py, Device.Colour, CopyPut);
    else if (i + 1 == glyph.Count || fonts::StrokePoints[glyph.First + i + 1].X == fonts::PenUp)
      PlotClipped(clip, px, py, Device.Colour, CopyPut);  // a stroke of one point is a dot
    lastX = px;
    lastY = py;
    penDown = true;
  }
}

int TextWidthNow(const std::string& text) {
  int width = 0;
  for (const char ch : text) width += CharWidth(static_cast<unsigned char>(ch));
  return width;
}

// Writes a text with the current justification at (x, y), viewport-relative; returns its width.
int DrawText(int x, int y, const std::string& text) {
  const Rect clip = ClipRect();
  const int width = TextWidthNow(text), height = TextHeightNow();
  int left = ScreenX(x), top = ScreenY(y);
  if (Device.Horizontal == CenterText) left -= width / 2;
  if (Device.Horizontal == RightText) left -= width;
  if (Device.Vertical == CenterText) top -= height / 2;
  if (Device.Vertical == BottomText) top -= height - 1;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (Device.Font == SmallFont)
      DrawStrokeChar(clip, left, top, c);
    else
      DrawBitmapChar(clip, left, top, c);
    left += CharWidth(c);
  }
  return width;
}

}  // namespace

// ---- Start and modes -------------------------------------------------------------------------

void InitGraph(std::int16_t& driver, std::int16_t& mode, const std::string& /*path*/) {
  // The drivers are built in, so the directory is not searched.
  // Closed until a mode is set, so that a refused start draws nothing.
  Device.Open = false;
  const platform::Adapter adapter = platform::DetectAdapter();
  if (adapter == platform::NoAdapter) {
    driver = grNotDetected;
    SetResult(grNotDetected);
    return;
  }
  std::int16_t best = VGAHi;
  if (adapter == platform::FourColour) best = VGAHiFour;
  if (adapter == platform::TwoColour) best = VGAHiTwo;
  if (driver == Detect) {
    driver = VGA;
    mode = best;
  } else if (driver != VGA) {
    SetResult(grInvalidDriver);
    return;
  } else if (mode < VGAHi || mode > VGAHiTwo || mode < best) {
    // A mode with more colours than the adapter shows is refused.
    SetResult(grInvalidMode);
    return;
  }
  const std::uint8_t maxColor = mode == VGAHi ? 15 : mode == VGAHiFour ? 3 : 1;
  platform::SetGraphicsMode(maxColor + 1);
  ResetState(maxColor);
  SetResult(grOk);
}

std::int16_t GraphResult() {
  const std::int16_t result = Device.Result;
  Device.Result = grOk;
  return result;
}

std::string GraphErrorMsg(std::int16_t code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized (use InitGraph)";
    case grNotDetected: return "Graphics hardware not detected";
    case grInvalidDriver: return "Invalid graphics driver";
    case grInvalidMode: return "Invalid graphics mode for the selected driver";
    case grError: return "Graphics error";
    case grInvalidFontNum: return "Invalid font number";
    default: return "Graphics error #" + std::to_string(code);
  }
}

void RestoreCrtMode() {
  Device.Open = false;
  platform::SetTextMode();
}

void FatalExit(const std::string& message) {
  platform::RemoveTemporary();
  RestoreCrtMode();
  platform::WriteLine(message);
  std::exit(1);
}

void OutOfMemory() { FatalExit("Out of memory"); }

std::int16_t GetMaxX() { return ScreenWidth - 1; }
std::int16_t GetMaxY() { return ScreenHeight - 1; }
std::int16_t GetMaxColor() { return Device.MaxColor; }

// ---- Viewport and position -------------------------------------------------------------------

void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip) {
  // A viewport reaching past the screen is kept as given; drawing is always cut at the screen.
  if (x1 > x2 || y1 > y2) {
    SetResult(grError);
    return;
  }
  Device.View = {x1, y1, x2, y2, clip};
  Device.CurrentX = 0;
  Device.CurrentY = 0;
}

void GetViewSettings(ViewPortType& view) { view = Device.View; }

void MoveTo(std::int16_t x, std::int16_t y) {
  Device.CurrentX = x;
  Device.CurrentY = y;
}

void MoveRel(std::int16_t dx, std::int16_t dy) {
  Device.CurrentX = ClampToInt16(Device.CurrentX + dx);
  Device.CurrentY = ClampToInt16(Device.CurrentY + dy);
}

std::int16_t GetX() { return ClampToInt16(Device.CurrentX); }
std::int16_t GetY() { return ClampToInt16(Device.CurrentY); }

// ---- Colour, lines, write mode ---------------------------------------------------------------

void SetColor(std::int16_t colour) { Device.Colour = ToColour(colour); }
std::int16_t GetColor() { return Device.Colour; }

void SetLineStyle(std::uint16_t style, std::uint16_t /*pattern*/, std::uint16_t thickness) {
  // The device draws solid lines one pixel wide only.
  if (style != SolidLn || thickness != NormWidth) SetResult(grError);
}

void SetWriteMode(std::int16_t mode) {
  if (mode == CopyPut || mode == XORPut)
    Device.WriteMode = mode;
  else
    SetResult(grError);
}

void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  PlotClipped(ClipRect(), ScreenX(x), ScreenY(y), ToColour(colour), CopyPut);
}

std::int16_t GetPixel(std::int16_t x, std::int16_t y) {
  const int sx = ScreenX(x), sy = ScreenY(y);
  if (sx < 0 || sy < 0 || sx >= ScreenWidth || sy >= ScreenHeight) return 0;
  return platform::Video.Pixels[sy * ScreenWidth + sx];
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  ScreenLine(ClipRect(), ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2));
}

void LineTo(std::int16_t x, std::int16_t y) {
  ScreenLine(ClipRect(), ScreenX(Device.CurrentX), ScreenY(Device.CurrentY), ScreenX(x), ScreenY(y));
  MoveTo(x, y);
}

void LineRel(std::int16_t dx, std::int16_t dy) {
  LineTo(ClampToInt16(Device.CurrentX + dx), ClampToInt16(Device.CurrentY + dy));
}

void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  ScreenRectangle(ClipRect(), ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2));
}

// ---- Fills -----------------------------------------------------------------------------------

void SetFillStyle(std::int16_t pattern, std::int16_t colour) {
  if (!ValidFillStyle(pattern)) {
    SetResult(grError);
    return;
  }
  Device.FillStyle = pattern;
  Device.FillColour = ToColour(colour);
}

void SetFillPattern(const std::uint8_t pattern[8], std::int16_t colour) {
  std::memcpy(Device.UserPattern, pattern, sizeof Device.UserPattern);
  Device.FillStyle = UserFill;
  Device.FillColour = ToColour(colour);
}

void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  ScreenBar(ClipRect(), ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2));
}

void Bar3D(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t depth,
           bool top) {
  const Rect clip = ClipRect();
  int left = ScreenX(x1), upper = ScreenY(y1), right = ScreenX(x2), lower = ScreenY(y2);
  if (left > right) std::swap(left, right);
  if (upper > lower) std::swap(upper, lower);
  ScreenBar(clip, left, upper, right, lower);
  ScreenRectangle(clip, left, upper, right, lower);
  if (depth <= 0) return;
  // The side face, and the top face when asked for, recede up and right by the depth.
  const int d = depth;
  ScreenLine(clip, right + 1, lower - 1, right + d, lower - d);
  ScreenLine(clip, right + d, lower - d - 1, right + d, upper - d);
  if (top) {
    ScreenLine(clip, left + 1, upper - 1, left + d, upper - d);
    ScreenLine(clip, left + d + 1, upper - d, right + d - 1, upper - d);
    ScreenLine(clip, right + 1, upper - 1, right + d - 1, upper - d + 1);
  }
}

void FloodFill(std::int16_t x, std::int16_t y, std::int16_t borderColour) {
  const Rect clip = ClipRect();
  const int sx = ScreenX(x), sy = ScreenY(y);
  const std::uint8_t border = ToColour(borderColour);
  if (!Inside(clip, sx, sy) || platform::Video.Pixels[sy * ScreenWidth + sx] == border) return;
  std::fill(FloodTaken.begin(), FloodTaken.end(), 0);
  // A queue of seeds, one per run of fillable pixels found next to a filled run; runs are
  // taken in full when they come out, so no pixel is filled twice and nothing recurses.
  std::vector<ScreenPoint> queue = {{sx, sy}};
  std::size_t next = 0;
  while (next < queue.size()) {
    const ScreenPoint seed = queue[next++];
    if (!Fillable(seed.X, seed.Y, border)) continue;
    int left = seed.X, right = seed.X;
    while (left > clip.X1 && Fillable(left - 1, seed.Y, border)) --left;
    while (right < clip.X2 && Fillable(right + 1, seed.Y, border)) ++right;
    for (int i = left; i <= right; ++i) Take(i, seed.Y);
    FillSpan(clip, left, right, seed.Y);
    QueueRuns(queue, clip, left, right, seed.Y - 1, border);
    QueueRuns(queue, clip, left, right, seed.Y + 1, border);
    if (next > 4096 && next * 2 > queue.size()) {
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(next));
      next = 0;
    }
  }
}

void FillPoly(std::int16_t count, const PointType* points) {
  if (count <= 0 || points == nullptr) return;
  const Rect clip = ClipRect();
  std::vector<ScreenPoint> corners;
  for (int i = 0; i < count; ++i) corners.push_back({ScreenX(points[i].x), ScreenY(points[i].y)});
  ScanPolygon(clip, corners);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const ScreenPoint a = corners[i], b = corners[(i + 1) % corners.size()];
    ScreenLine(clip, a.X, a.Y, b.X, b.Y);
  }
}

// ---- Keeping the drawing state ---------------------------------------------------------------

StateSaver::StateSaver()
    : view_(Device.View),
      colour_(Device.Colour),
      writeMode_(Device.WriteMode),
      font_(Device.Font),
      charSize_(static_cast<std::uint16_t>(Device.CharSize)),
      horizontal_(Device.Horizontal),
      vertical_(Device.Vertical) {}

StateSaver::~StateSaver() {
  SetViewPort(view_.x1, view_.y1, view_.x2, view_.y2, view_.Clip);
  Device.Colour = static_cast<std::uint8_t>(colour_);
  Device.WriteMode = writeMode_;
  Device.Font = font_;
  Device.CharSize = charSize_;
  Device.Horizontal = horizontal_;
  Device.Vertical = vertical_;
}

// ---- Images ----------------------------------------------------------------------------------

std::uint16_t ImageSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const long width = std::abs(static_cast<long>(x2) - x1) + 1;
  const long height = std::abs(static_cast<long>(y2) - y1) + 1;
  const long bytes = ImageHeaderBytes + width * height;
  // A block that a 16-bit count cannot hold gets size 0, and GetImage refuses it.
  if (bytes > 0xFFFF) {
    SetResult(grError);
    return 0;
  }
  return static_cast<std::uint16_t>(bytes);
}

void GetImage(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, void* bitmap) {
  if (bitmap == nullptr) return;
  const std::int16_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int16_t upper = std::min(y1, y2), lower = std::max(y1, y2);
  if (ImageSize(left, upper, right, lower) == 0) return;
  const int width = right - left + 1, height = lower - upper + 1;
  auto* bytes = static_cast<std::uint8_t*>(bitmap);
  const std::uint16_t header[2] = {static_cast<std::uint16_t>(width - 1),
                                   static_cast<std::uint16_t>(height - 1)};
  std::memcpy(bytes, header, sizeof header);
  bytes += ImageHeaderBytes;
  // Pixels off the screen read as colour 0. Columns from..to-1 of every row are on it.
  const int sx = ScreenX(left);
  const int from = std::max(0, -sx), to = std::min(width, ScreenWidth - sx);
  for (int row = 0; row < height; ++row) {
    const int sy = ScreenY(upper + row);
    std::uint8_t* out = bytes + row * width;
    if (sy < 0 || sy >= ScreenHeight || from >= to) {
      std::memset(out, 0, static_cast<std::size_t>(width));
      continue;
    }
    std::memset(out, 0, static_cast<std::size_t>(from));
    std::memcpy(out + from, platform::Video.Pixels + sy * ScreenWidth + sx + from,
                static_cast<std::size_t>(to - from));
    std::memset(out + to, 0, static_cast<std::size_t>(width - to));
  }
}

void PutImage(std::int16_t x, std::int16_t y, const void* bitmap, std::int16_t mode) {
  if (bitmap == nullptr) return;
  if (mode < CopyPut || mode > NotPut) {
    SetResult(grError);
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(bitmap);
  std::uint16_t header[2];
  std::memcpy(header, bytes, sizeof header);
  const int width = header[0] + 1, height = header[1] + 1;
  bytes += ImageHeaderBytes;
  const Rect clip = ClipRect();
  const int left = ScreenX(x), upper = ScreenY(y);
  const int from = std::max(0, clip.X1 - left), to = std::min(width, clip.X2 - left + 1);
  if (from >= to) return;
  for (int row = std::max(0, clip.Y1 - upper); row < height && upper + row <= clip.Y2; ++row)
    WriteRow(left + from, upper + row, to - from, bytes + row * width + from, 0, mode);
}

// ---- Text ------------------------------------------------------------------------------------

void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size) {
  if (font != DefaultFont && font != SmallFont) {
    SetResult(grInvalidFontNum);
    return;
  }
  // Text runs across only.
  if (direction != HorizDir) SetResult(grError);
  Device.Font = font;
  Device.CharSize = std::clamp(static_cast<int>(size), 1, 10);
}

void SetTextJustify(std::uint16_t horizontal, std::uint16_t vertical) {
  if (horizontal > RightText || vertical > TopText) {
    SetResult(grError);
    return;
  }
  Device.Horizontal = horizontal;
  Device.Vertical = vertical;
}

void OutText(const std::string& text) {
  const int width = DrawText(Device.CurrentX, Device.CurrentY, text);
  if (Device.Horizontal == LeftText) Device.CurrentX = ClampToInt16(Device.CurrentX + width);
}

void OutTextXY(std::int16_t x, std::int16_t y, const std::string& text) { DrawText(x, y, text); }

std::int16_t TextWidth(const std::string& text) { return ClampToInt16(TextWidthNow(text)); }
std::int16_t TextHeight(const std::string& /*text*/) { return ClampToInt16(TextHeightNow()); }

}  // namespace gfx
