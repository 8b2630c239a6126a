// The scenario runner against a small program of the test's own: it paints a 3 x 3 block in
// colour 14 where the left button is pressed, types keys into the top row, and ends with
// code 7 on 'q'.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "runner.h"

namespace {

// Runs scenario files against small programs and checks the exit codes, the screenshot pixels and
// the failures. Each test writes its text to a temporary file, passes the path and a program
// function to RunScenario, and removes the file afterwards. Painter polls the keys and then the
// mouse in a loop that it leaves only on 'q', with 7; it returns 9 if graphics do not start. A
// scenario without that key therefore has to be ended from outside the loop.
int Painter() {
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  if (gfx::GraphResult() != gfx::grOk) return 9;
  platform::MouseReset();
  std::uint16_t buttons = 0;
  std::int16_t column = 0;
  for (;;) {
    while (platform::KeyPressed()) {
      std::uint8_t c = platform::ReadKey();
      if (c == 'q') {
        gfx::RestoreCrtMode();
        return 7;
      }
      gfx::PutPixel(column++, 0, 12);
    }
    platform::MouseState mouse = platform::MouseRead();
    // Paints only when the left button goes from up to down, by comparing with the previous pass;
    // a held button does not paint again.
    if ((mouse.Buttons & 1) && !(buttons & 1)) {
      gfx::SetFillStyle(gfx::SolidFill, 14);
      gfx::Bar(mouse.X - 1, mouse.Y - 1, mouse.X + 1, mouse.Y + 1);
    }
    buttons = mouse.Buttons;
  }
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "scenario_" + std::to_string(getpid()) + "_" + name;
}

std::string WriteScenario(const std::string& name, const std::string& text) {
  std::string path = TempPath(name);
  // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
  // closed before the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct Png {
  unsigned Width = 0, Height = 0;
  std::vector<png_byte> Rgb;
  // Gives the pixel as six hex digits. There is no range check: x and y must lie inside an image
  // that was read.
  std::string At(int x, int y) const {
    char hex[8];
    const png_byte* p = &Rgb[(static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 3];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", p[0], p[1], p[2]);
    return hex;
  }
};

// A failed read gives an empty Png with width 0, so callers must check the size before they call
// At.
Png ReadPng(const std::string& path) {
  Png png;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  image.format = PNG_FORMAT_RGB;
  png.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.Rgb.data(), 0, nullptr)) return Png();
  png.Width = image.width;
  png.Height = image.height;
  return png;
}

TEST(Headless, ScenarioFileDrivesTheProgramAndItsScreenshotsShowIt) {
  std::string shot = TempPath("shot.png");
  std::string path = WriteScenario("paint.txt",
                                   "# paint two blocks, type two keys\n"
                                   "heap 100000\n"
                                   "click 100 50\n"
                                   "click 639 479\n"
                                   "type ab\n"
                                   "idle 2\n"
                                   "screenshot " + shot + "\n"
                                   "key q\n");
  EXPECT_EQ(scenario::RunScenario(path, Painter), 7);
  EXPECT_TRUE(headless::Finished());
  EXPECT_EQ(platform::MaxAvail(), 100000);
  Png png = ReadPng(shot);
  ASSERT_EQ(png.Width, 640u);
  ASSERT_EQ(png.Height, 480u);
  const struct {
    int X, Y;
    const char* Colour;
  } pixels[] = {
      {99, 49, "FFFF55"},  {101, 51, "FFFF55"}, {102, 50, "000000"}, {100, 52, "000000"},
      {638, 478, "FFFF55"}, {639, 479, "FFFF55"}, {0, 0, "FF5555"},   {1, 0, "FF5555"},
      {2, 0, "000000"},    {320, 240, "000000"},
  };
  for (const auto& p : pixels) EXPECT_EQ(png.At(p.X, p.Y), p.Colour) << p.X << ", " << p.Y;
  std::remove(shot.c_str());
  std::remove(path.c_str());
}

TEST(Headless, ScenarioOptionsReachTheHost) {
  std::string path = WriteScenario("options.txt", "nomouse\nadapter two\nkey q\n");
  auto detect = [] {
    // Each option has its own digit in the exit code: 10 for the two-colour adapter plus 1 for the
    // missing mouse gives 11.
    return (platform::DetectAdapter() == platform::TwoColour ? 10 : 0) + (platform::MouseReset() == 0 ? 1 : 0);
  };
  EXPECT_EQ(scenario::RunScenario(path, detect), 11);
  std::remove(path.c_str());
}

TEST(Headless, ScenarioRunnerFailures) {
  std::string bad = WriteScenario("bad.txt", "click 1 2\nwiggle\n");
  EXPECT_EQ(scenario::RunScenario(bad, Painter), scenario::ScenarioNotUnderstood);
  EXPECT_EQ(scenario::RunScenario(TempPath("missing.txt"), Painter), scenario::ScenarioNotUnderstood);
  // The steps run out: the program is asked to quit, as by the close box.
  std::string open = WriteScenario("open.txt", "click 5 5\n");
  // The quit ends the whole process, so this run needs the child process of EXPECT_EXIT.
  EXPECT_EXIT(scenario::RunScenario(open, Painter), ::testing::ExitedWithCode(0), "");
  std::string unwritable = WriteScenario("unwritable.txt", "screenshot /nonexistent-dir/x.png\nkey q\n");
  // Painter still ends on 'q' with 7, but the failed screenshot decides the result.
  EXPECT_EQ(scenario::RunScenario(unwritable, Painter), scenario::ScreenshotNotWritten);
  for (const std::string& p : {bad, open, unwritable}) std::remove(p.c_str());
}

}  // namespace
