// Writes a PNG of both fonts as the log pane and the windows use them, magnified, so that the
// glyphs can be looked at: gfx_font_sample <out.png> [magnification]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

// Copies the screen rectangle, both corners included, to an RGB file with each pixel drawn as a
// zoom by zoom square. It does no clipping, so the corners must lie on the 640 by 480 screen.
bool WritePng(const char* path, int x1, int y1, int x2, int y2, int zoom) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error in a later call by jumping back to this point, which then returns
  // nonzero and takes the failure path.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  const int width = (x2 - x1 + 1) * zoom, height = (y2 - y1 + 1) * zoom;
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Integer division repeats pixels: at zoom 3, output columns 0 to 2 all read screen column
      // x1. The mask keeps the index within 16 palette entries.
      const platform::Rgb c = platform::Video.Palette[platform::Video.Pixels[(y1 + y / zoom) * 640 + x1 + x / zoom] & 15];
      row[std::size_t(x) * 3] = c.R;
      row[std::size_t(x) * 3 + 1] = c.G;
      row[std::size_t(x) * 3 + 2] = c.B;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so a failure here also counts as a failed
  // write.
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gfx_font_sample <out.png> [magnification]\n");
    return 2;
  }
  const int zoom = argc > 2 ? std::atoi(argv[2]) : 3;
  platform::Host host{};
  host.Display = platform::Vga16;
  // The host must be in place before InitGraph, because Detect chooses the mode from its adapter.
  platform::InstallHost(host);
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  using namespace gfx;
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 319, 239);
  SetColor(0);
  const char* lines[] = {
      "The quick brown fox jumps over the lazy dog.",
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!",
      "0123456789 +-*/=<>()[]{} #$%&@ ~^_`|\\ ;:,.?'\"",
      "Saved kvr.kvr  f0 = 123.456 kHz  L2 = 45.6 mH",
      "Vp 2.000000000000000000E+0004  k12 0.1857 Ki",
      "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
      "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF",
      "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
      "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF",
      "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
      "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
      "Gr\xFC\xDF" "e aus K\xF6ln, \xC0 la fa\xE7on de No\xEBl, \xC5ngstr\xF6m, se\xF1or.",
  };
  SetTextStyle(SmallFont, HorizDir, 4);
  int y = 2;
  for (const char* line : lines) {
    OutTextXY(3, std::int16_t(y), line);
    y += 8;
  }
  // Every printable Latin-1 code in both fonts, 32 to a row.
  for (const std::uint16_t font : {SmallFont, DefaultFont}) {
    SetTextStyle(font, HorizDir, font == SmallFont ? 4 : 1);
    y += 4;
    for (int first = 32; first < 256; first += 32) {
      // Codes 128 to 159 are control codes in Latin-1, so their row is left out; 127 becomes a
      // space to keep the columns aligned.
      if (first == 128) continue;
      std::string row;
      for (int c = first; c < first + 32; ++c) row += c == 127 ? ' ' : char(c);
      OutTextXY(3, std::int16_t(y), row);
      y += font == SmallFont ? 8 : 10;
    }
  }
  SetTextStyle(DefaultFont, HorizDir, 1);
  y += 4;
  // 39 cells of 8 pixels from column 3 end at column 314; a 40th would run past the white area,
  // which ends at 319.
  OutTextXY(3, std::int16_t(y), std::string(lines[0]).substr(0, 39));
  y += 8;
  // Here y is 202, so the picture is 204 rows high, two of them white below the last text line.
  return WritePng(argv[1], 0, 0, 319, y + 1, zoom) ? 0 : 1;
}
