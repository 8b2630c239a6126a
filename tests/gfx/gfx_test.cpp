// Pixel-exact checks of the graphics device on small cases drawn into the video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/fonts.h"
#include "gfx/graph.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

using namespace gfx;

std::uint8_t At(int x, int y) { return platform::Video.Pixels[y * 640 + x]; }

// The pixels of a screen rectangle as rows of hexadecimal digits, one per palette index.
std::vector<std::string> Grid(int x1, int y1, int x2, int y2) {
  std::vector<std::string> rows;
  for (int y = y1; y <= y2; ++y) {
    std::string row;
    for (int x = x1; x <= x2; ++x) row += "0123456789ABCDEF"[At(x, y) & 15];
    rows.push_back(row);
  }
  return rows;
}

int CountColour(std::uint8_t colour) {
  int n = 0;
  for (const std::uint8_t p : platform::Video.Pixels) n += p == colour;
  return n;
}

std::vector<std::uint8_t> Screen() {
  return std::vector<std::uint8_t>(platform::Video.Pixels, platform::Video.Pixels + 640 * 480);
}

void InstallAdapter(platform::Adapter adapter) {
  platform::Host host{};
  host.Display = adapter;
  platform::InstallHost(host);
}

void StartDevice(platform::Adapter adapter = platform::Vga16) {
  InstallAdapter(adapter);
  std::int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_EQ(GraphResult(), grOk);
}

class Gfx : public ::testing::Test {
 protected:
  void SetUp() override { StartDevice(); }
};

// ---- Start ------------------------------------------------------------------------------------

TEST(GfxStart, DetectPicksTheModeOfTheAdapter) {
  struct Case {
    platform::Adapter Adapter;
    std::int16_t Result, Mode, MaxColor;
  };
  const Case cases[] = {
      {platform::Vga16, grOk, VGAHi, 15},
      {platform::FourColour, grOk, VGAHiFour, 3},
      {platform::TwoColour, grOk, VGAHiTwo, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Adapter));
    InstallAdapter(c.Adapter);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "C:\\TP\\BGI");
    EXPECT_EQ(GraphResult(), c.Result);
    EXPECT_EQ(GraphResult(), grOk);  // reading the result resets it
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, c.Mode);
    EXPECT_EQ(GetMaxColor(), c.MaxColor);
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    EXPECT_EQ(platform::Video.Colours, c.MaxColor + 1);
    EXPECT_EQ(GetColor(), c.MaxColor);
  }
}

TEST(GfxStart, NoDisplayFailsWithAMessage) {
  InstallAdapter(platform::NoAdapter);
  std::int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  const std::int16_t result = GraphResult();
  EXPECT_EQ(result, grNotDetected);
  EXPECT_EQ(GraphErrorMsg(result), "Graphics hardware not detected");
  // Nothing is drawn without a graphics mode.
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 479);
  EXPECT_EQ(CountColour(0), 640 * 480);
}

TEST(GfxStart, ModesTheAdapterCannotShowAreRefused) {
  InstallAdapter(platform::TwoColour);
  std::int16_t driver = VGA, mode = VGAHi;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grInvalidMode);
  driver = 77;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grInvalidDriver);
  driver = VGA;
  mode = VGAHiTwo;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(GetMaxColor(), 1);
}

TEST(GfxStart, AModeOfFewerColoursShowsItsOwnPalette) {
  struct Case {
    std::int16_t Mode, MaxColor;
    platform::Rgb One;  // what colour 1 shows
  };
  const Case cases[] = {
      {VGAHi, 15, {0, 0, 170}},
      {VGAHiFour, 3, {85, 255, 255}},
      {VGAHiTwo, 1, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    InstallAdapter(platform::Vga16);
    std::int16_t driver = VGA, mode = c.Mode;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    EXPECT_EQ(GetMaxColor(), c.MaxColor);
    EXPECT_EQ(platform::Video.Colours, c.MaxColor + 1);
    EXPECT_EQ(platform::Video.Palette[1].R, c.One.R);
    EXPECT_EQ(platform::Video.Palette[1].G, c.One.G);
    EXPECT_EQ(platform::Video.Palette[1].B, c.One.B);
  }
}

TEST(GfxStart, RestoreCrtModeLeavesGraphics) {
  StartDevice();
  RestoreCrtMode();
  EXPECT_EQ(platform::Video.Colours, 0);
  PutPixel(1, 1, 9);
  EXPECT_EQ(At(1, 1), 0);
}

TEST(GfxStart, ColoursAreCutToTheMode) {
  StartDevice(platform::FourColour);
  SetColor(14);
  EXPECT_EQ(GetColor(), 2);
  PutPixel(0, 0, 7);
  EXPECT_EQ(At(0, 0), 3);
}

// ---- Lines and rectangles ---------------------------------------------------------------------

TEST_F(Gfx, LinesIncludeBothEnds) {
  SetColor(1);
  Line(1, 1, 6, 3);
  Line(8, 5, 8, 1);
  Line(6, 6, 1, 6);
  EXPECT_EQ(Grid(0, 0, 9, 7), (std::vector<std::string>{
                                  "0000000000",
                                  "0110000010",
                                  "0001100010",
                                  "0000011010",
                                  "0000000010",
                                  "0000000010",
                                  "0111111000",
                                  "0000000000",
                              }));
  SetColor(2);
  Line(3, 3, 3, 3);
  EXPECT_EQ(At(3, 3), 2);
}

TEST_F(Gfx, LineToAndLineRelMoveThePosition) {
  SetViewPort(100, 50, 300, 200, true);
  MoveTo(2, 3);
  EXPECT_EQ(GetX(), 2);
  LineTo(5, 3);
  EXPECT_EQ(GetX(), 5);
  EXPECT_EQ(GetY(), 3);
  LineRel(0, 2);
  MoveRel(1, 1);
  EXPECT_EQ(GetX(), 6);
  EXPECT_EQ(GetY(), 6);
  EXPECT_EQ(Grid(101, 53, 106, 56), (std::vector<std::string>{
                                        "0FFFF0",
                                        "0000F0",
                                        "0000F0",
                                        "000000",
                                    }));
  SetViewPort(0, 0, 639, 479, true);
  EXPECT_EQ(GetX(), 0);  // a new viewport starts at its corner
}

TEST_F(Gfx, ClippingOnlyWhenTheViewportAsksForIt) {
  SetColor(4);
  SetViewPort(10, 10, 19, 19, true);
  Line(-5, 5, 30, 5);
  Rectangle(-3, -3, 3, 3);
  EXPECT_EQ(CountColour(4), 10 + 4 + 3);
  EXPECT_EQ(At(9, 15), 0);
  EXPECT_EQ(At(20, 15), 0);
  EXPECT_EQ(At(13, 10), 4);  // the rectangle's right edge
  EXPECT_EQ(At(10, 13), 4);  // and its bottom edge
  SetViewPort(10, 10, 19, 19, false);
  Line(-5, 7, 30, 7);
  EXPECT_EQ(At(5, 17), 4);
  EXPECT_EQ(At(40, 17), 4);
  // Off the screen nothing is written, even without clipping.
  SetViewPort(630, 470, 639, 479, false);
  Line(0, 5, 100, 5);
  Bar(5, 5, 40, 40);
  EXPECT_EQ(At(0, 476), 0);
}

TEST_F(Gfx, XorRectangleTwiceLeavesTheScreenAsItWas) {
  SetFillStyle(XHatchFill, 5);
  Bar(0, 0, 40, 40);
  const std::vector<std::uint8_t> before = Screen();
  SetWriteMode(XORPut);
  SetColor(15);
  Rectangle(3, 4, 30, 20);
  // Each pixel of the outline, corners included, is changed exactly once.
  EXPECT_EQ(At(3, 4), before[4 * 640 + 3] ^ 15);
  EXPECT_EQ(At(30, 20), before[20 * 640 + 30] ^ 15);
  EXPECT_EQ(At(3, 12), before[12 * 640 + 3] ^ 15);
  EXPECT_EQ(At(10, 10), before[10 * 640 + 10]);
  Rectangle(3, 4, 30, 20);
  Line(0, 0, 37, 13);
  Line(0, 0, 37, 13);
  Rectangle(7, 7, 7, 12);  // one column wide
  Rectangle(7, 7, 7, 12);
  EXPECT_EQ(0, std::memcmp(before.data(), platform::Video.Pixels, before.size()));
}

// ---- Fills --------------------------------------------------------------------------------------

TEST_F(Gfx, BarFillsBothCornersWithoutOutline) {
  SetColor(4);
  SetFillStyle(SolidFill, 2);
  Bar(3, 1, 1, 2);  // corners in any order
  EXPECT_EQ(Grid(0, 0, 4, 3), (std::vector<std::string>{"00000", "02220", "02220", "00000"}));
}

TEST_F(Gfx, Bar3DOfDepthZeroIsAnOutlinedBar) {
  SetColor(4);
  SetFillStyle(SolidFill, 2);
  Bar3D(1, 1, 5, 4, 0, false);
  EXPECT_EQ(Grid(0, 0, 6, 5), (std::vector<std::string>{
                                  "0000000",
                                  "0444440",
                                  "0422240",
                                  "0422240",
                                  "0444440",
                                  "0000000",
                              }));
}

TEST_F(Gfx, Bar3DWithDepthDrawsTheSideAndTop) {
  SetColor(4);
  SetFillStyle(SolidFill, 2);
  Bar3D(1, 3, 4, 6, 2, true);
  EXPECT_EQ(Grid(0, 0, 7, 7), (std::vector<std::string>{
                                  "00000000",
                                  "00044440",
                                  "00400440",
                                  "04444040",
                                  "04224040",
                                  "04224400",
                                  "04444000",
                                  "00000000",
                              }));
  Bar3D(1, 3, 4, 6, 2, false);  // no top: the side alone
  EXPECT_EQ(At(3, 1), 4);       // left over from the first
}

TEST_F(Gfx, PatternsAreAlignedToTheScreen) {
  const std::uint8_t grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  const std::uint8_t odd[8] = {0x80, 0x41, 0x22, 0x14, 0x08, 0x00, 0xFF, 0x03};
  for (const std::uint8_t* pattern : {grey, odd}) {
    StartDevice();
    SetViewPort(5, 3, 100, 100, true);
    SetFillPattern(pattern, 9);
    Bar(0, 0, 20, 20);
    for (int y = 3; y <= 23; ++y)
      for (int x = 5; x <= 25; ++x) {
        const bool set = pattern[y & 7] & (0x80 >> (x & 7));
        ASSERT_EQ(At(x, y), set ? 9 : 0) << x << "," << y;
      }
  }
  // The cross-hatch of the desktop is a pattern like any other.
  SetViewPort(0, 0, 639, 479, true);
  SetFillStyle(XHatchFill, 3);
  Bar(0, 0, 639, 479);
  EXPECT_EQ(Grid(0, 0, 7, 3), (std::vector<std::string>{"30000003", "03000030", "00300300", "00033000"}));
  EXPECT_EQ(Grid(632, 472, 639, 475), Grid(0, 0, 7, 3));
  EXPECT_EQ(CountColour(3), 640 * 480 / 4);
  SetFillStyle(EmptyFill, 3);
  Bar(0, 0, 9, 9);
  EXPECT_EQ(At(0, 0), 0);
  // UserFill comes back to the last user pattern, in the colour given now.
  SetFillStyle(UserFill, 4);
  Bar(0, 0, 7, 7);
  EXPECT_EQ(Grid(0, 6, 7, 7), (std::vector<std::string>{"44444444", "00000044"}));
}

TEST_F(Gfx, FloodFillStopsAtTheBorderColour) {
  SetColor(4);
  Rectangle(2, 2, 12, 9);
  Line(7, 2, 7, 9);           // two rooms
  PutPixel(4, 4, 6);          // another colour inside is filled over
  SetFillStyle(SolidFill, 2);
  FloodFill(3, 3, 4);
  EXPECT_EQ(Grid(1, 1, 13, 10), (std::vector<std::string>{
                                    "0000000000000",
                                    "0444444444440",
                                    "0422224000040",
                                    "0422224000040",
                                    "0422224000040",
                                    "0422224000040",
                                    "0422224000040",
                                    "0422224000040",
                                    "0444444444440",
                                    "0000000000000",
                                }));
  FloodFill(7, 5, 4);  // on the border: nothing
  EXPECT_EQ(At(8, 5), 0);
}

TEST_F(Gfx, FloodFillWithAPatternOverTheWholeScreen) {
  // A fill colour equal to the border, and a pattern with colour 0 holes, must not leak or
  // loop; the whole screen is one region.
  SetColor(1);
  Line(0, 100, 639, 300);
  SetFillStyle(XHatchFill, 1);
  FloodFill(600, 20, 1);
  EXPECT_EQ(At(0, 0), 1);
  EXPECT_EQ(At(4, 0), 0);
  EXPECT_EQ(At(639, 479), 0);  // the other side of the line
  EXPECT_EQ(At(7, 479), 0);
  SetFillStyle(SolidFill, 9);
  FloodFill(0, 479, 1);
  EXPECT_EQ(At(639, 479), 9);
  EXPECT_EQ(At(4, 0), 0);
}

TEST_F(Gfx, FloodFillStaysInAClippedViewport) {
  SetViewPort(10, 10, 20, 20, true);
  SetFillStyle(SolidFill, 5);
  FloodFill(3, 3, 15);
  EXPECT_EQ(CountColour(5), 11 * 11);
  EXPECT_EQ(At(9, 10), 0);
}

TEST_F(Gfx, FillPolyFillsAndOutlines) {
  // The pointer's arrow: black inside, white outline, cut at the viewport.
  const PointType arrow[7] = {{0, 0}, {9, 0}, {7, 2}, {9, 4}, {4, 9}, {2, 7}, {0, 9}};
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 479);
  SetColor(15);
  SetFillStyle(SolidFill, 0);
  SetViewPort(10, 10, 639, 479, true);
  FillPoly(7, arrow);
  EXPECT_EQ(Grid(10, 10, 20, 20), (std::vector<std::string>{
                                      "FFFFFFFFFF1",
                                      "F0000000F11",
                                      "F000000F111",
                                      "F0000000F11",
                                      "F00000000F1",
                                      "F0000000F11",
                                      "F000000F111",
                                      "F0F000F1111",
                                      "FF1F0F11111",  // the notch at the bottom stays out
                                      "F111F111111",
                                      "11111111111",
                                  }));
  // At the right edge the arrow is cut.
  SetViewPort(634, 0, 639, 479, true);
  FillPoly(7, arrow);
  EXPECT_EQ(At(639, 0), 15);
  EXPECT_EQ(At(638, 1), 0);
  EXPECT_EQ(At(633, 1), 1);
}

// ---- Viewport and clipping, for every operation -------------------------------------------------

using I = std::int16_t;

// One drawing operation (with what it needs around it) at viewport coordinates (x, y).
struct Step {
  const char* Name;
  void (*Draw)(int x, int y);
  bool ReadsTheScreen = false;  // what it draws depends on what an earlier part drew
};

// A 10 x 4 image block of colours 1 to 15.
struct Block {
  std::uint8_t Bytes[4 + 40];
  Block() {
    const std::uint16_t header[2] = {9, 3};
    std::memcpy(Bytes, header, 4);
    for (int i = 0; i < 40; ++i) Bytes[4 + i] = std::uint8_t(1 + i % 15);
  }
};

const Step Steps[] = {
    {"PutPixel",
     [](int x, int y) {
       for (int i = 0; i < 10; ++i) PutPixel(I(x + i), I(y + i / 2), 9);
     }},
    {"Line", [](int x, int y) { Line(I(x), I(y), I(x + 13), I(y + 5)); }},
    {"LineTo LineRel",
     [](int x, int y) {
       MoveTo(I(x), I(y));
       LineTo(I(x + 4), I(y + 11));
       LineRel(7, -3);
     }},
    {"Rectangle", [](int x, int y) { Rectangle(I(x), I(y), I(x + 12), I(y + 8)); }},
    {"Bar",
     [](int x, int y) {
       SetFillStyle(XHatchFill, 5);
       Bar(I(x), I(y), I(x + 12), I(y + 8));
     }},
    {"Bar3D",
     [](int x, int y) {
       SetFillStyle(SolidFill, 2);
       Bar3D(I(x), I(y), I(x + 12), I(y + 8), 0, false);
     }},
    {"FillPoly",
     [](int x, int y) {
       const int shape[7][2] = {{0, 0}, {9, 0}, {7, 2}, {9, 4}, {4, 9}, {2, 7}, {0, 9}};
       PointType points[7];
       for (int i = 0; i < 7; ++i) points[i] = {I(x + shape[i][0]), I(y + shape[i][1])};
       SetFillStyle(SolidFill, 1);
       FillPoly(7, points);
     }},
    {"FloodFill",
     [](int x, int y) {
       Rectangle(I(x), I(y), I(x + 12), I(y + 8));
       SetFillStyle(SolidFill, 6);
       FloodFill(I(x + 6), I(y + 5), GetColor());
     }},
    {"GetImage PutImage",
     [](int x, int y) {
       Line(I(x), I(y), I(x + 9), I(y + 3));
       std::uint8_t block[4 + 10 * 4];
       GetImage(I(x), I(y), I(x + 9), I(y + 3), block);
       PutImage(I(x + 1), I(y + 4), block, CopyPut);
     },
     true},
    {"PutImage", [](int x, int y) { PutImage(I(x), I(y), Block().Bytes, CopyPut); }},
    {"OutText",
     [](int x, int y) {
       MoveTo(I(x), I(y));
       OutText("Ab");
       OutText("\xE9");
     }},
    {"OutTextXY SmallFont",
     [](int x, int y) {
       SetTextStyle(SmallFont, HorizDir, 4);
       OutTextXY(I(x), I(y), "Kg,");
     }},
    {"CenterText",
     [](int x, int y) {
       SetTextJustify(CenterText, TopText);
       OutTextXY(I(x + 8), I(y), "Wi");
     }},
};

TEST(GfxViewport, EveryOperationIsRelativeToTheViewport) {
  // Drawn at (3, 2) in a viewport whose corner is at (dx, dy), each operation must give the
  // same screen as at (dx + 3, dy + 2) on the whole screen: in the open, off the top-left
  // corner and off the bottom-right corner, where nothing may land beyond the video memory.
  const int origins[3][2] = {{7, 5}, {-6, -4}, {630, 472}};
  for (const Step& step : Steps) {
    for (const auto& origin : origins) {
      SCOPED_TRACE(std::string(step.Name) + " at " + std::to_string(origin[0]));
      StartDevice();
      const platform::VideoMemory before = platform::Video;
      step.Draw(origin[0] + 3, origin[1] + 2);
      const auto whole = Screen();
      EXPECT_NE(CountColour(0), 640 * 480);
      StartDevice();
      SetViewPort(I(origin[0]), I(origin[1]), 639, 479, true);
      step.Draw(3, 2);
      EXPECT_TRUE(whole == Screen());
      EXPECT_EQ(0, std::memcmp(before.Palette, platform::Video.Palette, sizeof before.Palette));
      EXPECT_EQ(before.Colours, platform::Video.Colours);
    }
  }
}

TEST(GfxViewport, TheClipFlagCutsEveryOperationAtTheViewport) {
  // A viewport of 9 x 7 pixels that the drawing runs out of on all sides: with the clip flag
  // the screen inside it is as without the flag, and outside it nothing is drawn.
  const int x1 = 30, y1 = 25, x2 = 38, y2 = 31;
  for (const Step& step : Steps) {
    if (step.ReadsTheScreen) continue;
    SCOPED_TRACE(step.Name);
    StartDevice();
    SetViewPort(x1, y1, x2, y2, false);
    step.Draw(-4, -3);
    const auto open = Screen();
    StartDevice();
    SetViewPort(x1, y1, x2, y2, true);
    step.Draw(-4, -3);
    int inside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool in = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        inside += in && At(x, y) != 0;
        ASSERT_EQ(At(x, y), in ? open[std::size_t(y * 640 + x)] : 0) << x << "," << y;
      }
    EXPECT_GT(inside, 0);
  }
}

// ---- Settings refused, write modes ------------------------------------------------------------

TEST_F(Gfx, RefusedSettingsReportAnErrorAndKeepTheState) {
  struct Case {
    const char* What;
    void (*Call)();
    std::int16_t Result;
  };
  const Case cases[] = {
      {"viewport x1 > x2", [] { SetViewPort(20, 10, 19, 30, true); }, grError},
      {"viewport y1 > y2", [] { SetViewPort(10, 31, 20, 30, false); }, grError},
      {"dotted line", [] { SetLineStyle(1, 0, NormWidth); }, grError},
      {"thick line", [] { SetLineStyle(SolidLn, 0, 3); }, grError},
      {"write mode 2", [] { SetWriteMode(OrPut); }, grError},
      {"fill style 13", [] { SetFillStyle(13, 4); }, grError},
      {"fill style -1", [] { SetFillStyle(-1, 4); }, grError},
      {"font 1", [] { SetTextStyle(1, HorizDir, 1); }, grInvalidFontNum},
      {"justify 3", [] { SetTextJustify(3, TopText); }, grError},
      {"vertical 3", [] { SetTextJustify(LeftText, 3); }, grError},
      {"put mode 5", [] { PutImage(0, 0, Block().Bytes, 5); }, grError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StartDevice();
    SetViewPort(10, 10, 100, 100, true);
    MoveTo(5, 6);
    SetColor(4);
    SetFillStyle(SolidFill, 2);
    c.Call();
    EXPECT_EQ(GraphResult(), c.Result);
    EXPECT_EQ(GraphResult(), grOk);
    ViewPortType view{};
    GetViewSettings(view);
    EXPECT_EQ(view.x1, 10);
    EXPECT_EQ(view.x2, 100);
    EXPECT_TRUE(view.Clip);
    EXPECT_EQ(GetX(), 5);
    // Lines stay solid, copied, one pixel wide; fills and text are as before.
    Line(0, 0, 4, 0);
    Line(0, 0, 4, 0);
    EXPECT_EQ(Grid(9, 9, 15, 11), (std::vector<std::string>{"0000000", "0444440", "0000000"}));
    Bar(0, 2, 1, 2);
    EXPECT_EQ(At(10, 12), 2);
    EXPECT_EQ(At(11, 12), 2);
    EXPECT_EQ(TextWidth("ab"), 16);
    EXPECT_EQ(CountColour(0), 640 * 480 - 7);
  }
  for (const std::int16_t code : {grOk, grNoInitGraph, grNotDetected, grInvalidDriver, grInvalidMode,
                                  grError, grInvalidFontNum, std::int16_t(-7)})
    EXPECT_FALSE(GraphErrorMsg(code).empty()) << code;
}

TEST_F(Gfx, XorPutChangesLinesAndRectanglesOnly) {
  // Drawn twice in XORPut over a pattern: the lines and rectangles undo themselves; pixels,
  // fills and text draw as in CopyPut.
  struct Case {
    const char* What;
    void (*Draw)();
    bool Undone;
  };
  const Case cases[] = {
      {"Line", [] { Line(2, 3, 17, 9); }, true},
      {"LineTo LineRel",
       [] {
         MoveTo(1, 1);
         LineTo(12, 14);
         LineRel(5, -9);
       },
       true},
      {"Rectangle", [] { Rectangle(3, 2, 15, 12); }, true},
      {"PutPixel", [] { PutPixel(5, 5, 9); }, false},
      {"Bar", [] { Bar(3, 2, 15, 12); }, false},
      {"OutTextXY", [] { OutTextXY(1, 1, "Hi"); }, false},
  };
  // A fresh screen with the pattern under the drawing; returns the pattern.
  const auto overPattern = [] {
    StartDevice();
    SetFillStyle(XHatchFill, 5);
    Bar(0, 0, 30, 30);
    const auto pattern = Grid(0, 0, 30, 30);
    SetColor(11);
    SetFillStyle(SolidFill, 6);
    return pattern;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto before = overPattern();
    c.Draw();
    const auto copied = Grid(0, 0, 30, 30);
    overPattern();
    SetWriteMode(XORPut);
    c.Draw();
    if (c.Undone) {
      EXPECT_NE(Grid(0, 0, 30, 30), copied);
    }
    c.Draw();
    EXPECT_EQ(Grid(0, 0, 30, 30), c.Undone ? before : copied);
  }
}

// ---- Images -------------------------------------------------------------------------------------

// A saver's scope may end early: everything it keeps is back afterwards, the fill style is not.
TEST_F(Gfx, StateSaverSetsTheStateBackHoweverItsScopeEnds) {
  SetViewPort(10, 10, 99, 99, true);
  SetColor(4);
  SetFillStyle(SolidFill, 2);
  const auto changeAndLeave = [](bool early) {
    StateSaver keep;
    SetViewPort(200, 200, 300, 300, false);
    SetColor(9);
    SetWriteMode(XORPut);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetTextJustify(CenterText, BottomText);
    SetFillStyle(SolidFill, 5);
    if (early) return;
    MoveTo(7, 7);
  };
  for (const bool early : {true, false}) {
    changeAndLeave(early);
    ViewPortType view;
    GetViewSettings(view);
    EXPECT_EQ(view.x1, 10);
    EXPECT_EQ(view.x2, 99);
    EXPECT_TRUE(view.Clip);
    EXPECT_EQ(GetX(), 0);
    EXPECT_EQ(GetColor(), 4);
    EXPECT_EQ(TextWidth("ab"), 16);  // the 8 x 8 font at size 1
    OutText("a");                    // left-justified: the position moves
    EXPECT_EQ(GetX(), 8);
    PutPixel(0, 20, 4);
    Line(0, 20, 0, 20);  // copy mode: the pixel stays colour 4
    EXPECT_EQ(At(10, 30), 4);
    Bar(0, 40, 0, 40);  // the fill set inside the scope
    EXPECT_EQ(At(10, 50), 5);
  }
}

TEST_F(Gfx, ImageSizeIsASixteenBitCount) {
  EXPECT_EQ(ImageSize(0, 0, 9, 9), 104);
  EXPECT_EQ(ImageSize(9, 9, 0, 0), 104);
  EXPECT_EQ(ImageSize(0, 0, 639, 59), 4 + 640 * 60);
  EXPECT_EQ(ImageSize(0, 0, 639, 101), 4 + 640 * 102);  // 65284 still fits
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(ImageSize(0, 0, 639, 102), 0);  // 65924 does not
  EXPECT_EQ(GraphResult(), grError);
  std::vector<std::uint8_t> block(8, 0xEE);
  GetImage(0, 0, 639, 479, block.data());  // refused, not overrun
  EXPECT_EQ(block[0], 0xEE);
}

TEST_F(Gfx, GetImagePutImageRoundTrip) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) PutPixel(std::int16_t(x), std::int16_t(y), std::int16_t((x * 7 + y * 3) % 16));
  std::vector<std::uint8_t> block(ImageSize(100, 200, 140, 259));
  GetImage(100, 200, 140, 259, block.data());
  const std::uint16_t header[2] = {40, 59};
  EXPECT_EQ(0, std::memcmp(block.data(), header, 4));
  const auto source = Grid(100, 200, 140, 259);
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, 639, 479);
  SetViewPort(300, 100, 639, 479, true);
  PutImage(10, 20, block.data(), CopyPut);
  EXPECT_EQ(Grid(310, 120, 350, 179), source);
  EXPECT_EQ(At(309, 120), 0);
  EXPECT_EQ(At(351, 179), 0);
  EXPECT_EQ(At(310, 180), 0);
  // XORPut of the same image clears it again.
  PutImage(10, 20, block.data(), XORPut);
  EXPECT_EQ(CountColour(0), 640 * 480);
}

TEST_F(Gfx, ImagesAreCutAtTheViewportAndTheScreen) {
  SetFillStyle(SolidFill, 6);
  Bar(630, 470, 639, 479);
  std::vector<std::uint8_t> block(ImageSize(0, 0, 9, 9));
  GetImage(635, 475, 644, 484, block.data());  // reaches past the corner
  EXPECT_EQ(block[4], 6);
  EXPECT_EQ(block[4 + 4], 6);
  EXPECT_EQ(block[4 + 5], 0);  // off the screen
  EXPECT_EQ(block[4 + 5 * 10], 0);
  SetViewPort(20, 20, 24, 24, true);
  PutImage(-2, -2, block.data(), CopyPut);
  EXPECT_EQ(Grid(19, 19, 25, 25), (std::vector<std::string>{
                                      "0000000",
                                      "0666000",
                                      "0666000",
                                      "0666000",
                                      "0000000",
                                      "0000000",
                                      "0000000",
                                  }));
  SetViewPort(630, 470, 639, 479, true);
  PutImage(5, 5, block.data(), CopyPut);  // cut at the screen edge
  EXPECT_EQ(At(639, 479), 6);
}

// ---- Text ---------------------------------------------------------------------------------------

TEST_F(Gfx, DefaultFontDrawsTheCellsAndMovesThePosition) {
  SetColor(12);
  MoveTo(16, 8);
  OutText("A\xE9");
  EXPECT_EQ(GetX(), 32);
  EXPECT_EQ(GetY(), 8);
  for (int i = 0; i < 2; ++i) {
    const unsigned char c = i == 0 ? 'A' : 0xE9;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const bool set = fonts::Bitmap8x8[c][row] & (0x80 >> col);
        ASSERT_EQ(At(16 + 8 * i + col, 8 + row), set ? 12 : 0) << i << ":" << row << "," << col;
      }
  }
  EXPECT_EQ(TextWidth("Messages"), 64);
  EXPECT_EQ(TextHeight("M"), 8);
  SetTextStyle(DefaultFont, HorizDir, 2);
  EXPECT_EQ(TextWidth("ab"), 32);
}

// Every glyph at sizes 1 to 3 over a patterned screen, in a viewport that cuts cells at odd
// places: lit cells take the colour, all else keeps the screen, as the font table says.
TEST_F(Gfx, DefaultFontCellsOverTheScreenAndClipped) {
  const int x1 = 13, y1 = 7, x2 = 230, y2 = 95;  // the viewport, in screen pixels
  for (int size = 1; size <= 3; ++size) {
    for (int i = 0; i < 640 * 480; ++i) platform::Video.Pixels[i] = static_cast<std::uint8_t>(i % 7);
    const std::vector<std::uint8_t> before = Screen();
    SetViewPort(x1, y1, x2, y2, true);
    SetTextStyle(DefaultFont, HorizDir, static_cast<std::uint16_t>(size));
    SetColor(9);
    const int cell = 8 * size, perLine = 40 / size;
    for (int c = 0; c < 256; ++c) {
      // Cells start 2 pixels left of and 3 above the viewport, so cells are cut on all four
      // sides, and many lie wholly outside.
      OutTextXY(static_cast<std::int16_t>(-2 + (c % perLine) * (cell + 1)),
                static_cast<std::int16_t>(-3 + (c / perLine) * (cell + 1)),
                std::string(1, static_cast<char>(c)));
    }
    std::vector<std::uint8_t> expected = before;
    for (int c = 0; c < 256; ++c) {
      const int left = x1 - 2 + (c % perLine) * (cell + 1), top = y1 - 3 + (c / perLine) * (cell + 1);
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          const int sx = left + x, sy = top + y;
          const bool lit = fonts::Bitmap8x8[c][y / size] & (0x80 >> (x / size));
          if (lit && sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2)
            expected[static_cast<std::size_t>(sy * 640 + sx)] = 9;
        }
    }
    EXPECT_TRUE(Screen() == expected) << "size " << size;
  }
}

TEST_F(Gfx, CenteredTitlesAreCentredAndKeepThePosition) {
  SetColor(1);
  SetTextJustify(CenterText, TopText);
  MoveTo(100, 40);
  OutText("WW");  // 16 pixels wide, so columns 92..107
  EXPECT_EQ(GetX(), 100);
  int left = 640, right = -1, top = 480;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (At(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
  EXPECT_GE(left, 92);
  EXPECT_LE(right, 107);
  EXPECT_GE(top, 40);
  EXPECT_LT(left - 92, 2);
}

TEST_F(Gfx, BothFontsCoverLatin1) {
  for (const std::uint16_t font : {DefaultFont, SmallFont}) {
    for (int c = 33; c < 256; ++c) {
      if (c >= 127 && c <= 160) continue;  // controls and the no-break space
      StartDevice();
      SetTextStyle(font, HorizDir, font == SmallFont ? 4 : 1);
      OutTextXY(20, 20, std::string(1, char(c)));
      EXPECT_GT(640 * 480 - CountColour(0), 0) << "font " << font << " code " << c;
    }
  }
}

TEST_F(Gfx, SmallFontFitsTheLogPane) {
  // The log pane writes in SmallFont at size 4 on lines 8 pixels apart and wraps when fewer
  // than 7 pixels are left, so no advance may reach 8 and no glyph may leave its line.
  SetTextStyle(SmallFont, HorizDir, 4);
  for (int c = 32; c < 256; ++c) {
    if (c >= 127 && c < 160) continue;
    const std::string text(1, char(c));
    EXPECT_GT(TextWidth(text), 0) << c;
    EXPECT_LT(TextWidth(text), 8) << c;
    StartDevice();
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(100, 100, text);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (At(x, y)) {
          EXPECT_GE(y, 100) << c;
          EXPECT_LE(y, 108) << c;
          EXPECT_GE(x, 99) << c;
          EXPECT_LT(x, 100 + TextWidth(text)) << c;
        }
  }
  EXPECT_EQ(TextWidth("abc"), TextWidth("a") + TextWidth("b") + TextWidth("c"));
  EXPECT_EQ(TextHeight("abc"), 8);
  const std::int16_t atFour = TextWidth("Hello");
  SetTextStyle(SmallFont, HorizDir, 8);
  EXPECT_EQ(TextHeight("abc"), 16);
  EXPECT_EQ(TextWidth("Hello"), 2 * atFour);
  SetTextStyle(SmallFont, HorizDir, 4);
  MoveTo(3, 0);
  OutText("Hello");
  EXPECT_EQ(GetX(), 3 + TextWidth("Hello"));
}

// ---- What the writes name for the host ----------------------------------------------------------

// Whether the writes since the last ForgetWrites name pixel x, y: its row among the written
// rows, its block among that row's.
bool Named(int x, int y) {
  const platform::VideoMemory& v = platform::Video;
  return y >= v.WrittenFrom && y < v.WrittenTo && (v.WrittenBlocks[y] >> (x / v.BlockWidth) & 1) != 0;
}

void DrawEveryKind() {
  static const PointType Star[] = {{300, 10}, {360, 200}, {210, 80}, {390, 80}, {240, 200}};
  static std::uint8_t image[4 + 40 * 30];
  GetImage(0, 0, 39, 29, image);
  Line(0, 479, 639, 0);
  Rectangle(-20, 100, 700, 300);
  SetWriteMode(XORPut);
  SetColor(11);
  Rectangle(123, 45, 517, 401);
  SetWriteMode(CopyPut);
  PutPixel(639, 479, 12);
  SetFillStyle(LtSlashFill, 6);
  Bar3D(20, 330, 180, 470, 9, true);
  FillPoly(5, Star);
  SetColor(4);
  Rectangle(400, 300, 600, 420);
  SetFillStyle(HatchFill, 2);
  FloodFill(500, 350, 4);
  SetViewPort(600, 5, 639, 60, true);
  OutTextXY(0, 0, "Korvane");
  SetViewPort(0, 0, 639, 479, true);
  PutImage(601, 441, image, XORPut);
  PutImage(333, 222, image, CopyPut);
}

// The host compares and presents only what the writes name: every pixel a drawing changes is
// named, and an outline names only the blocks of its edges.
TEST_F(Gfx, WritesNameEveryPixelTheyChange) {
  SetFillStyle(XHatchFill, 3);
  Bar(0, 0, 639, 479);
  platform::ForgetWrites();
  const std::vector<std::uint8_t> before = Screen();
  DrawEveryKind();
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (At(x, y) == before[static_cast<std::size_t>(y * 640 + x)]) continue;
      ++changed;
      ASSERT_TRUE(Named(x, y)) << x << ", " << y;
    }
  }
  EXPECT_GT(changed, 20000);

  platform::ForgetWrites();
  EXPECT_FALSE(Named(0, 0));
  SetWriteMode(XORPut);
  Rectangle(123, 45, 517, 401);
  const std::uint64_t edges = std::uint64_t{1} << (123 / 10) | std::uint64_t{1} << (517 / 10);
  EXPECT_EQ(platform::Video.WrittenFrom, 45);
  EXPECT_EQ(platform::Video.WrittenTo, 402);
  EXPECT_EQ(platform::Video.WrittenBlocks[46], edges);
  EXPECT_EQ(platform::Video.WrittenBlocks[400], edges);
  EXPECT_EQ(platform::Video.WrittenBlocks[45], (~std::uint64_t{0} >> (63 - 51)) & (~std::uint64_t{0} << 12));
}

}  // namespace
