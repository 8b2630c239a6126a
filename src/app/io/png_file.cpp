// The PNG writer: libpng's encoder into memory, then the text file's safe write.
#include "app/io/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

namespace app {

namespace {

// Enlarges a palette picture to RGB bytes, encodes them as PNG in memory and only then opens the
// file. A failed encoding therefore leaves the target file as it was. The caller must keep scale
// within the stated range, as it is not checked here.
std::vector<png_byte> ScaledRgb(const PalettePicture& picture, int scale) {
  const std::size_t width = static_cast<std::size_t>(picture.Width * scale);
  // Three bytes per pixel with no padding: a 2 x 1 picture at scale 3 becomes 6 x 3 pixels, 54
  // bytes.
  std::vector<png_byte> rgb(width * 3 * static_cast<std::size_t>(picture.Height * scale));
  png_byte* out = rgb.data();
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* row = picture.Pixels + static_cast<std::ptrdiff_t>(y) * picture.Stride;
    png_byte* first = out;
    for (int x = 0; x < picture.Width; ++x) {
      // The mask keeps the index within 0 to 15, so Palette must have 16 colours.
      const platform::Rgb& colour = picture.Palette[row[x] & 15];
      for (int i = 0; i < scale; ++i, out += 3) {
        out[0] = colour.R;
        out[1] = colour.G;
        out[2] = colour.B;
      }
    }
    // The other rows of the scaled row are copies of its first.
    for (int i = 1; i < scale; ++i, out += width * 3) {
      std::copy(first, first + width * 3, out);
    }
  }
  return rgb;
}

bool Encode(const PalettePicture& picture, int scale, std::vector<png_byte>& png) {
  const std::vector<png_byte> rgb = ScaledRgb(picture, scale);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width * scale);
  image.height = static_cast<png_uint_32>(picture.Height * scale);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0;
  if (ok) {
    // The measured size makes room for the whole picture; the second call sets size to the bytes
    // written, and the vector is fitted to that.
    png.resize(size);
    ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    png.resize(size);
  }
  png_image_free(&image);
  return ok;
}

}  // namespace

bool WritePngFile(TextFile& file, const std::string& name, const PalettePicture& picture,
                  int scale) {
  std::vector<png_byte> png;
  if (!Encode(picture, scale, png)) {
    // No file operation has run yet, so the record is reset and filled by hand for FileErrorText
    // to report.
    file = TextFile();
    file.Name = name;
    file.Operation = "encode";
    file.Error = ENOMEM;
    return false;
  }
  return CreateFile(file, name) &&
         WriteBytes(file, reinterpret_cast<const char*>(png.data()), png.size()) &&
         CloseFile(file);
}

}  // namespace app
