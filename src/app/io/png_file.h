// Pictures as PNG files: palette pixels enlarged by a whole scale, written as RGB through the
// safe write of the text file (a temporary beside the target, which takes its place only when
// it was written whole).
#pragma once

#include <cstdint>
#include <string>

#include "app/io/textfile.h"
#include "platform/pc.h"

namespace app {

// Width x Height palette indices from Pixels, a row every Stride bytes; each index's low four
// bits name a colour of Palette.
struct PalettePicture {
  const std::uint8_t* Pixels;
  int Width, Height, Stride;
  const platform::Rgb* Palette;
};

// The largest scale a picture is written at.
constexpr int LargestPictureScale = 4;

// Writes the picture, every pixel a Scale x Scale square (1 to LargestPictureScale), to the file
// of that name through file. False on failure, recorded in file as its other failures are (an
// encoding that fails for want of memory as the operation "encode").
bool WritePngFile(TextFile& file, const std::string& name, const PalettePicture& picture,
                  int scale);

}  // namespace app
