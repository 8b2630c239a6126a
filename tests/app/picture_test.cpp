// "Save picture" of the Waveforms window: TITLE.png is the canvas as the screen shows it, pixel
// for pixel, TITLE.svg the same plot; a file that cannot be written is logged.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "support/app.h"

namespace {

using namespace support;
namespace fs = std::filesystem;

constexpr Point WaveformsClient{10 + 5, 40 + 22};
// The canvas's interior at the window's start place and size.
constexpr Point CanvasCorner{WaveformsClient.x + 1, WaveformsClient.y + 107};
constexpr int CanvasWidth = 609, CanvasHeight = 296;

Point SavePictureButton() { return {WaveformsClient.x + 482, WaveformsClient.y + 34}; }
Point EnergyItem() { return {WaveformsClient.x + 230, WaveformsClient.y + 19}; }

// The canvas's pixels as the screen shows them before the press, in RGB.
std::vector<std::uint8_t> Shown;

void KeepCanvas() {
  Shown.clear();
  for (int y = 0; y < CanvasHeight; ++y) {
    for (int x = 0; x < CanvasWidth; ++x) {
      const int index = Px(CanvasCorner.x + x, CanvasCorner.y + y) & 15;
      const platform::Rgb& c = platform::Video.Palette[index];
      Shown.insert(Shown.end(), {c.R, c.G, c.B});
    }
  }
}

bool ReadPng(const fs::path& path, png_image& image, std::vector<std::uint8_t>& rgb) {
  image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

class AppPicture : public AppTest {};

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The canvas with the energy panel: its three panels, as shown, in both files.
TEST_F(AppPicture, SavePictureWritesTheCanvasAsShownAndItsSvg) {
  StartHost();
  ChooseOption(Waveforms);
  Click(EnergyItem());
  headless::Call(KeepCanvas);
  Click(SavePictureButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NE(LogAfterIntroduction().find("Picture saved in files kvr.png and kvr.svg\r\n"),
            std::string::npos)
      << LogAfterIntroduction();

  png_image image;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(ReadPng(Directory / "kvr.png", image, rgb));
  EXPECT_EQ(image.width, static_cast<png_uint_32>(CanvasWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(CanvasHeight));
  ASSERT_EQ(rgb.size(), Shown.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) differ += rgb[i] != Shown[i];
  EXPECT_EQ(differ, 0u);

  const std::string svg = ReadFile(Directory / "kvr.svg");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n", 0), 0u);
  // Six responses and the energies of a lossy circuit without a streamer: seven.
  EXPECT_EQ(CountOf(svg, "<polyline"), 6u + 7u);
  EXPECT_EQ(CountOf(svg, "<clipPath"), 3u);
  EXPECT_EQ(CountOf(svg, ">E0</text>"), 1u);
  EXPECT_EQ(svg.substr(svg.size() - 8), "</svg>\r\n");
}

// On a display that shows each screen pixel as 2 x 2, the PNG has the display's pixels.
TEST_F(AppPicture, ThePngTakesTheScreensScale) {
  StartHost();
  platform::TheHost.Scale = [] { return 2; };
  ChooseOption(Waveforms);
  headless::Call(KeepCanvas);
  Click(SavePictureButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  png_image image;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(ReadPng(Directory / "kvr.png", image, rgb));
  ASSERT_EQ(image.width, static_cast<png_uint_32>(2 * CanvasWidth));
  ASSERT_EQ(image.height, static_cast<png_uint_32>(2 * CanvasHeight));
  std::size_t differ = 0;
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::size_t shown = ((y / 2) * CanvasWidth + x / 2) * 3;
      const std::size_t at = (y * image.width + x) * 3;
      for (std::size_t k = 0; k < 3; ++k) differ += rgb[at + k] != Shown[shown + k];
    }
  }
  EXPECT_EQ(differ, 0u);
  const std::string svg = ReadFile(Directory / "kvr.svg");
  EXPECT_NE(svg.find("width=\"1218\" height=\"592\" viewBox=\"0 0 609 296\""), std::string::npos);
}

// On 2 colours every trace is black and told apart by its marks, in the SVG as on the screen:
// the legend's six, and along the traces every 40 pixels (Vc1 and Il1 among them, squares).
TEST_F(AppPicture, OnTwoColoursTheSvgCarriesTheMarks) {
  StartHost({.Display = platform::TwoColour});
  ChooseOption(Waveforms);
  Click(SavePictureButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string svg = ReadFile(Directory / "kvr.svg");
  EXPECT_EQ(CountOf(svg, "<polyline fill=\"none\" stroke=\"#000000\""), 6u);
  // Two frames and the squares of Vc1, at least one a 40 pixels of the 541 of the axis.
  EXPECT_GE(CountOf(svg, "fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"), 2u + 13u);
  EXPECT_GE(CountOf(svg, "stroke-linecap=\"square\""), 5u * 13u);
}

// A circuit that cannot be computed and a file that cannot be written are logged, and no file
// is left.
TEST_F(AppPicture, ARefusalAndAFileThatCannotBeWrittenAreLogged) {
  StartHost();
  TypeInto(ParameterField(1), "0");  // L1
  ChooseOption(Waveforms);
  Click(SavePictureButton());
  ChooseOption(Parameters);
  TypeInto(ParameterField(1), "0.0001");
  TypeInto(ParameterField(11), "missing/kvr");  // the title
  ChooseOption(Waveforms);
  Click(SavePictureButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  EXPECT_NE(log.find("L1 must be greater than 0. No picture saved.\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("File missing/kvr.png: create failed"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(Directory));
}

}  // namespace
