// SVG text: a document of plain elements, numbers by std::to_chars at 9 significant digits.
#include "app/words/svg_text.h"

#include <charconv>

namespace app {

namespace {

// Character cells of the screen's 8 x 8 font: the text's baseline lies 7 pixels below the
// cell's top, and each character takes 8 pixels whatever the font at hand.
constexpr int CellWidth = 8;
// Added to a cell's top to get the y of an SVG text element, which names the baseline and not the
// top edge.
constexpr int Baseline = 7;

void AppendInt(std::string& svg, int value) { svg += std::to_string(value); }

// The centre of a pixel.
void AppendCentre(std::string& svg, int pixel) {
  // Pixel 12 covers 12 to 13, so its centre is written as "12.5", without going through floating
  // point.
  AppendInt(svg, pixel);
  svg += ".5";
}

// For text between tags: the quotes are not escaped, so the result does not suit an attribute.
// Control characters are left out, as XML 1.0 forbids most of them.
void AppendEscaped(std::string& svg, const std::string& latin1) {
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '<') {
      svg += "&lt;";
    } else if (c == '>') {
      svg += "&gt;";
    } else if (c == '&') {
      svg += "&amp;";
    } else if (byte >= 0x80) {
      // A Latin-1 byte from 0x80 up is its own code point and takes two bytes in UTF-8: 0xB5 gives
      // 0xC2 (0xC0 with the top two bits, 2) and 0xB5 (0x80 with the low six, 0x35).
      svg += static_cast<char>(0xC0 | (byte >> 6));
      svg += static_cast<char>(0x80 | (byte & 0x3F));
    } else if (byte >= 0x20 && byte != 0x7F) {
      svg += c;
    }
  }
}

}  // namespace

std::string SvgColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  static const char Hex[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t v : {red, green, blue}) {
    // The high four bits come first, so 10 gives "0a" and each component keeps two digits.
    text += Hex[v >> 4];
    text += Hex[v & 15];
  }
  return text;
}

// Only the outer size is scaled; the viewBox stays in pixels, so the other functions need not know
// the scale. A picture of 320 x 200 at scale 2 has the size 640 x 400 and the viewBox "0 0 320
// 200". The text is appended to, not cleared.
void StartSvg(std::string& svg, int width, int height, int scale, const std::string& background) {
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  AppendInt(svg, width * scale);
  svg += "\" height=\"";
  AppendInt(svg, height * scale);
  svg += "\" viewBox=\"0 0 ";
  AppendInt(svg, width);
  svg += " ";
  AppendInt(svg, height);
  svg += "\" font-family=\"monospace\" font-size=\"10\">\r\n<rect x=\"0\" y=\"0\" width=\"";
  AppendInt(svg, width);
  svg += "\" height=\"";
  AppendInt(svg, height);
  // The background comes first because SVG paints in document order, later elements over earlier
  // ones.
  svg += "\" fill=\"" + background + "\"/>\r\n";
}

void EndSvg(std::string& svg) { svg += "</svg>\r\n"; }

void SvgClipRect(std::string& svg, const char* id, int left, int top, int right, int bottom) {
  svg += std::string("<clipPath id=\"") + id + "\"><rect x=\"";
  AppendInt(svg, left);
  svg += "\" y=\"";
  AppendInt(svg, top);
  svg += "\" width=\"";
  // Both edges belong to the rectangle: pixels 10 to 19 are 10 wide.
  AppendInt(svg, right - left + 1);
  svg += "\" height=\"";
  AppendInt(svg, bottom - top + 1);
  svg += "\"/></clipPath>\r\n";
}

void StartSvgGroup(std::string& svg, const char* clipId) {
  // The name has to be the id given to SvgClipRect, and EndSvgGroup has to close the group.
  svg += std::string("<g clip-path=\"url(#") + clipId + ")\">\r\n";
}

void EndSvgGroup(std::string& svg) { svg += "</g>\r\n"; }

void SvgFrame(std::string& svg, int left, int top, int right, int bottom,
              const std::string& colour) {
  svg += "<rect x=\"";
  AppendCentre(svg, left);
  svg += "\" y=\"";
  AppendCentre(svg, top);
  svg += "\" width=\"";
  // From centre to centre there is no 1 to add: pixels 10 to 19 give 10.5 to 19.5, a width of 9,
  // and the stroke of width 1 covers pixels 10 and 19 whole.
  AppendInt(svg, right - left);
  svg += "\" height=\"";
  AppendInt(svg, bottom - top);
  svg += "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1\"/>\r\n";
}

namespace {

// A line along the middle of a row or column of pixels, from the first pixel's edge to the
// last one's, so that its dashes cover whole pixels.
void PixelRun(std::string& svg, double x1, double y1, double x2, double y2,
              const std::string& colour, int on, int off) {
  svg += "<line x1=\"";
  AppendSvgNumber(svg, x1);
  svg += "\" y1=\"";
  AppendSvgNumber(svg, y1);
  svg += "\" x2=\"";
  AppendSvgNumber(svg, x2);
  svg += "\" y2=\"";
  AppendSvgNumber(svg, y2);
  svg += "\" stroke=\"" + colour + "\" stroke-width=\"1\"";
  // Without a gap the attribute is left out, which makes the line solid; the length of the dashes
  // is then not used.
  if (off > 0) {
    svg += " stroke-dasharray=\"";
    AppendInt(svg, on);
    svg += " ";
    AppendInt(svg, off);
    svg += "\"";
  }
  svg += "/>\r\n";
}

}  // namespace

void SvgRow(std::string& svg, int x1, int x2, int y, const std::string& colour, int on, int off) {
  // The end is the far edge of the last pixel: x1 = 3 and x2 = 6 run from 3 to 7, four whole
  // pixels, and the half puts the stroke over exactly one row.
  PixelRun(svg, x1, y + 0.5, x2 + 1, y + 0.5, colour, on, off);
}

void SvgColumn(std::string& svg, int x, int y1, int y2, const std::string& colour, int on,
               int off) {
  PixelRun(svg, x + 0.5, y1, x + 0.5, y2 + 1, colour, on, off);
}

void SvgSegment(std::string& svg, int x1, int y1, int x2, int y2, const std::string& colour) {
  // The square caps add half the stroke's width at each end, so a level line from pixel 3 to pixel
  // 6 covers 3 to 7.
  svg += "<line x1=\"";
  AppendCentre(svg, x1);
  svg += "\" y1=\"";
  AppendCentre(svg, y1);
  svg += "\" x2=\"";
  AppendCentre(svg, x2);
  svg += "\" y2=\"";
  AppendCentre(svg, y2);
  svg += "\" stroke=\"" + colour + "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\r\n";
}

void SvgCellText(std::string& svg, int x, int y, const std::string& latin1,
                 const std::string& colour) {
  svg += "<text x=\"";
  AppendInt(svg, x);
  svg += "\" y=\"";
  AppendInt(svg, y + Baseline);
  svg += "\" textLength=\"";
  // Counted before escaping: "&" is one cell, though it is written as five characters.
  AppendInt(svg, CellWidth * static_cast<int>(latin1.size()));
  svg += "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + colour + "\">";
  AppendEscaped(svg, latin1);
  svg += "</text>\r\n";
}

// Leaves the points attribute open, so only SvgPoint may append to the text until EndSvgPolyline
// closes it.
void StartSvgPolyline(std::string& svg, const std::string& colour) {
  svg += "<polyline fill=\"none\" stroke=\"" + colour +
         "\" stroke-width=\"1\" stroke-linejoin=\"round\" points=\"";
}

void SvgPoint(std::string& svg, double x, double y) {
  char text[64];
  // A double at 9 significant digits takes at most 16 characters, so both numbers fit; the limits
  // 31 and 62 keep room for the comma and the space. std::to_chars writes a decimal point in any
  // locale.
  char* end = std::to_chars(text, text + 31, x, std::chars_format::general, 9).ptr;
  *end++ = ',';
  end = std::to_chars(end, text + 62, y, std::chars_format::general, 9).ptr;
  *end++ = ' ';
  svg.append(text, end);
}

void EndSvgPolyline(std::string& svg) {
  // Drops the space after the last point; with no points the last character is the opening quote,
  // and it stays.
  if (svg.back() == ' ') svg.pop_back();
  svg += "\"/>\r\n";
}

void AppendSvgNumber(std::string& svg, double value) {
  // std::to_chars writes no terminator, so the end it returns bounds the text.
  char text[32];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
  svg.append(text, end.ptr);
}

}  // namespace app
