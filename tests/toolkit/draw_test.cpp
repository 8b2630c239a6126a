// Drawing: bevels, windows with their handles and title, every kind of control, and the
// record fields that drawing updates.
#include <gtest/gtest.h>

#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "pointer/pointer.h"
#include "support/toolkit.h"
#include "toolkit/control.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/logpane.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
using namespace toolkit;

class ToolkitDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    Begin();
    d = BuildDemo();
    OpenWindow(*d.Alpha);
    ASSERT_TRUE(MemoryOk);
  }
  Demo d;
};

TEST_F(ToolkitDraw, BevelOutlineAndFace) {
  UseFullScreen();
  gfx::SetFillStyle(gfx::SolidFill, 5);
  gfx::Bar(8, 8, 20, 20);
  DrawBevel(10, 10, 6, 4, false, true);
  // rows 10..14, columns 10..16: light top and left, dark bottom and right, face inside
  for (int x = 10; x < 16; ++x) EXPECT_EQ(Px(x, 10), 15) << x;
  for (int y = 10; y < 14; ++y) EXPECT_EQ(Px(10, y), 15) << y;
  for (int y = 10; y <= 14; ++y) EXPECT_EQ(Px(16, y), 0) << y;
  for (int x = 10; x <= 16; ++x) EXPECT_EQ(Px(x, 14), 0) << x;
  for (int x = 11; x <= 15; ++x) EXPECT_EQ(Px(x, 12), 7) << x;
  EXPECT_EQ(Px(17, 12), 5);  // the outline covers w + 1 columns and h + 1 rows only
  EXPECT_EQ(Px(12, 15), 5);
  DrawBevel(10, 10, 6, 4, true, true);
  EXPECT_EQ(Px(10, 10), 0);
  EXPECT_EQ(Px(16, 14), 15);
  EXPECT_EQ(Px(13, 12), 2);
}

TEST_F(ToolkitDraw, WindowEdgesHandlesAndTitleBar) {
  const int x = d.Alpha->X, y = d.Alpha->Y, r = x + d.Alpha->Width, b = y + d.Alpha->Height;
  struct Point {
    int x, y, colour;
  };
  const Point points[] = {
      {x, y + 20, 15}, {r, y + 20, 0}, {x + 20, y, 15}, {x + 20, b, 0}, {x + 1, y + 1, 7},
      // title bar: sunken bevel from (5, 5), Width − 10 wide, 12 high
      {x + 5, y + 5, 0}, {r - 5, y + 17, 15}, {x + 6, y + 6, 2},
      // top left handle, all dark, over the light edge
      {x + 9, y + 2, 0}, {x + 6, y + 4, 0}, {x + 4, y + 7, 0}, {x, y + 9, 0}, {x, y + 10, 15},
      // top right: light, dark, light, dark
      {r - 9, y + 2, 15}, {r - 6, y + 4, 0}, {r - 4, y + 7, 15}, {r - 2, y + 9, 0},
      // bottom left: dark, light, dark, light
      {x + 9, b - 2, 0}, {x + 6, b - 4, 15}, {x + 4, b - 7, 0}, {x + 2, b - 9, 15},
      {x, b - 9, 15},
      // bottom right, all light, over the dark edges
      {r - 9, b - 2, 15}, {r - 6, b - 4, 15}, {r - 4, b - 7, 15}, {r - 2, b - 9, 15},
      {r, b - 9, 15}, {r, b - 10, 0},
  };
  for (const Point& p : points) EXPECT_EQ(Px(p.x, p.y), p.colour) << p.x - x << "," << p.y - y;

  const ViewRecord& v = d.Alpha->Win.ClientView;
  // The canvas was drawn last and moved the callback view to its interior.
  EXPECT_EQ(v.x1, x + WindowBorder + 8 + 1);
  EXPECT_EQ(v.y1, y + ClientTop + 120 + 1);
  EXPECT_EQ(v.x2, x + WindowBorder + 8 + d.Paint->Width - 1);
  EXPECT_EQ(v.y2, y + ClientTop + 120 + d.Paint->Height - 1);
  EXPECT_EQ(v.Clip, 1);
}

// Whether the pixels of colour 0 in the screen rectangle (x1, y1)..(x2, y2) are exactly those
// of the text written at (x, y) in the default font. The text is first written, as a pattern,
// on a strip of the desktop below every window.
bool TextExactlyAt(const std::string& text, int x, int y, int x1, int y1, int x2, int y2) {
  UseFullScreen();
  gfx::SetFillStyle(gfx::SolidFill, 5);
  gfx::Bar(0, 470, 639, 479);
  gfx::SetColor(0);
  gfx::OutTextXY(0, 471, text);
  bool exact = true;
  for (int py = y1; py <= y2; ++py) {
    for (int px = x1; px <= x2; ++px) {
      const int gx = px - x, gy = py - y;
      const bool inText = gx >= 0 && gx < 8 * static_cast<int>(text.size()) && gy >= 0 && gy < 8;
      const bool glyph = inText && Px(gx, 471 + gy) == 0;
      exact = exact && (Px(px, py) == 0) == glyph;
    }
  }
  return exact;
}

TEST_F(ToolkitDraw, TextsSitAtTheirPlaces) {
  const int x = d.Alpha->X, y = d.Alpha->Y;
  struct Case {
    const char* what;
    std::string text;
    ScreenPoint at;  // where the text begins
    ScreenRect box;  // holds nothing else of colour 0
  };
  const Control& b = *d.Press;
  const Control& f = *d.Value;
  const Control& m = *d.Mode;
  const Control& n = *d.Note;
  const auto on = [](const Control& c, int dx, int dy) {
    return ScreenPoint{ScreenX(c, dx), ScreenY(c, dy)};
  };
  const auto box = [](const Control& c, int dx1, int dy1, int dx2, int dy2) {
    return ScreenRect{ScreenX(c, dx1), ScreenY(c, dy1), ScreenX(c, dx2), ScreenY(c, dy2)};
  };
  const Case cases[] = {
      // centred on Width div 2 in the sunken title bar's face
      {.what = "title", .text = "Alpha", .at = {x + 160 - 20, y + 8},
       .box = {x + 6, y + 6, x + 314, y + 16}},
      {.what = "button", .text = "Press", .at = on(b, 3, 3),
       .box = box(b, 1, 1, b.Width - 1, b.Height - 1)},
      {.what = "label", .text = "Note", .at = on(n, 3, 3), .box = box(n, 0, 0, n.Width, n.Height)},
      {.what = "field label", .text = "Value", .at = on(f, 3, 3), .box = box(f, 0, 0, 43, 12)},
      // the value on the row above the rule, 3 pixels into the box
      {.what = "field value", .text = "0.25", .at = on(f, 44 + 3, 0),
       .box = box(f, 45, 0, f.Width - 1, 9)},
      {.what = "choice label", .text = "Mode", .at = on(m, 3, 3), .box = box(m, 0, 0, 35, 12)},
      {.what = "choice item", .text = "One", .at = on(m, 36 + 3, 3), .box = box(m, 37, 1, 36 + 27, 11)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(TextExactlyAt(c.text, c.at.x, c.at.y, c.box.x1, c.box.y1, c.box.x2, c.box.y2))
        << c.what;
  }
}

TEST_F(ToolkitDraw, FixedWindowHasNoHandlesAndItsTitleIsCut) {
  Control* cut = MakeWindow("ABCDEFGHIJKLMNOP", 420, 300, 99, 99);
  cut->Win.Resizable = 0;
  Control* exact = MakeWindow("ABCDEFGHIJK", 530, 300, 99, 99);
  exact->Win.Resizable = 0;
  OpenWindow(*cut);
  OpenWindow(*exact);
  EXPECT_EQ(Px(420, 309), 15);  // the light edge, no handle over it
  int differing = 0;
  for (int dy = 0; dy <= 99; ++dy) {
    for (int dx = 0; dx <= 99; ++dx) differing += Px(420 + dx, 300 + dy) != Px(530 + dx, 300 + dy);
  }
  EXPECT_EQ(differing, 0);  // a window 99 wide shows 11 characters of its title
}

TEST_F(ToolkitDraw, ControlsTakeTheWidthOfTheirTexts) {
  EXPECT_EQ(d.Press->Width, 8 * 5 + 4);
  EXPECT_EQ(d.Note->Width, 8 * 4 + 4);
  EXPECT_EQ(d.Value->Width, 8 * 5 + 4 + 8 * 16 + 4);
  EXPECT_EQ(d.Mode->Width, 8 * 4 + 4 + (8 * 3 + 5) + (8 * 3 + 5) + (8 * 5 + 5));
  EXPECT_EQ(d.Opts->Width, 8 * 4 + 4 + 3 * (8 + 5));
  EXPECT_EQ(d.Paint->Width, d.Alpha->Width - ClientMarginX - 8);
  EXPECT_EQ(d.Paint->Height, d.Alpha->Height - ClientMarginY - 120);
  EXPECT_EQ(d.Value->Fld.ValueText, "0.25");

  Control* empty = MakeChoice("Nothing", 0, 0, true, {});
  UseClientArea(*d.Alpha);
  DrawControl(*empty);
  EXPECT_EQ(empty->Width, 8 * 7 + 4);
}

TEST_F(ToolkitDraw, ButtonRaisedAndPressed) {
  const Control& b = *d.Press;
  EXPECT_EQ(Px(ScreenX(b, 0), ScreenY(b, 0)), 15);
  EXPECT_EQ(Px(ScreenX(b, 1), ScreenY(b, 1)), 7);
  EXPECT_EQ(Px(ScreenX(b, b.Width), ScreenY(b, b.Height)), 0);
  UseClientArea(*d.Alpha);
  DrawControl(*d.Press, true);
  EXPECT_EQ(Px(ScreenX(b, 0), ScreenY(b, 0)), 0);
  EXPECT_EQ(Px(ScreenX(b, 1), ScreenY(b, 1)), 2);
  EXPECT_EQ(Px(ScreenX(b, b.Width), ScreenY(b, b.Height)), 15);
}

TEST_F(ToolkitDraw, FieldValueBoxAndNumberTexts) {
  Control& f = *d.Value;
  const int box = ScreenX(f, 44);
  EXPECT_EQ(Px(box, ScreenY(f, 10)), 15);         // the raised rule under the value
  EXPECT_EQ(Px(box + 132, ScreenY(f, 12)), 0);
  EXPECT_EQ(Px(box + 3 + 8 * 10, ScreenY(f, 4)), 7);  // cleared row right of the text

  UseClientArea(*d.Alpha);
  f.Fld.ValueType = IntegerField;
  f.Fld.IntValue = -120;
  DrawControl(f);
  EXPECT_EQ(f.Fld.ValueText, "-120");
  f.Fld.ValueType = TextField;
  f.Fld.ValueText = std::string(20, 'W');
  f.Fld.DisplayWidth = 4;
  // Paint over the label: a single redraw must not repaint it.
  gfx::SetFillStyle(gfx::SolidFill, 5);
  gfx::Bar(f.X, f.Y, WrapToInt16(f.X + 43), WrapToInt16(f.Y + 11));
  DrawControl(f);
  EXPECT_EQ(f.Fld.ValueText, std::string(20, 'W'));
  EXPECT_EQ(f.Width, 44 + 8 * 4 + 4);
  int label = 0, fourth = 0, beyond = 0;
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 44; ++dx) label += Px(ScreenX(f, dx), ScreenY(f, dy)) != 5;
    for (int dx = 0; dx < 8; ++dx) fourth += Px(box + 3 + 24 + dx, ScreenY(f, dy)) == 0;
    for (int dx = 32; dx < 8 * 4 + 4 - 3; ++dx) beyond += Px(box + 3 + dx, ScreenY(f, dy)) == 0;
  }
  EXPECT_EQ(label, 0);
  EXPECT_GT(fourth, 0);
  EXPECT_EQ(beyond, 0);
}

// Whether item i of a choice is drawn sunken, read from the top-left pixel of its box.
bool ItemSunken(const Control& c, int item) {
  int x = 8 * static_cast<int>(c.Text.size()) + 4;
  for (int i = 1; i < item; ++i) x += 8 * static_cast<int>(c.List.Items[i]->size()) + 5;
  return Px(ScreenX(c, x), ScreenY(c, 0)) == 0 && Px(ScreenX(c, x + 1), ScreenY(c, 1)) == 2;
}

TEST_F(ToolkitDraw, ChoiceShowsItsChosenSet) {
  EXPECT_FALSE(ItemSunken(*d.Mode, 1));
  EXPECT_TRUE(ItemSunken(*d.Mode, 2));
  EXPECT_FALSE(ItemSunken(*d.Mode, 3));
  EXPECT_TRUE(ItemSunken(*d.Opts, 1));
  EXPECT_FALSE(ItemSunken(*d.Opts, 2));
  EXPECT_TRUE(ItemSunken(*d.Opts, 3));

  // Twenty items: the chosen set has sixteen bits.
  Control* w = MakeWindow("Many", 20, 300, 300, 60);
  Control* many = MakeChoice("M", 0, 0, false, std::vector<std::string>(20, "x"));
  OpenWindow(*w);
  UseClientArea(*w);
  struct Case {
    bool oneOf;
    int selection;
    int firstSunken, lastSunken;  // 0, 0: none
  };
  const Case cases[] = {{false, -1, 1, 16}, {true, 17, 0, 0}, {true, 0, 0, 0}, {true, 16, 16, 16}};
  for (const Case& c : cases) {
    many->List.OneOf = c.oneOf;
    many->List.Selection = WrapToInt16(c.selection);
    DrawControl(*many);
    for (int i = 1; i <= 20; ++i) {
      EXPECT_EQ(ItemSunken(*many, i), i >= c.firstSunken && i <= c.lastSunken && c.firstSunken > 0)
          << "one-of " << c.oneOf << " selection " << c.selection << " item " << i;
    }
  }
}

TEST_F(ToolkitDraw, LabelHasNoBackground) {
  UseClientArea(*d.Alpha);
  gfx::SetFillStyle(gfx::SolidFill, 5);
  gfx::Bar(d.Note->X, d.Note->Y, WrapToInt16(d.Note->X + 40), WrapToInt16(d.Note->Y + 12));
  DrawControl(*d.Note);
  int background = 0, text = 0;
  for (int dy = 0; dy <= 12; ++dy) {
    for (int dx = 0; dx <= 40; ++dx) {
      const int p = Px(ScreenX(*d.Note, dx), ScreenY(*d.Note, dy));
      background += p == 5;
      text += p == 0;
    }
  }
  EXPECT_EQ(background + text, 41 * 13);
  EXPECT_GT(text, 0);
}

TEST_F(ToolkitDraw, CanvasIsFramedAndPaintedByItsAction) {
  const Control& c = *d.Paint;
  EXPECT_EQ(CountCalls(d.Paint, false), 1);
  EXPECT_EQ(Px(ScreenX(c, 0), ScreenY(c, 0)), 0);                 // outline
  EXPECT_EQ(Px(ScreenX(c, c.Width), ScreenY(c, c.Height)), 0);
  EXPECT_EQ(Px(ScreenX(c, 1), ScreenY(c, 1)), 4);                 // painted from its interior
  EXPECT_EQ(Px(ScreenX(c, 10), ScreenY(c, 10)), 4);
  EXPECT_EQ(Px(ScreenX(c, 11), ScreenY(c, 11)), 15);              // FillColor
}

TEST_F(ToolkitDraw, LogPaneFrameAndArrows) {
  Control* w = MakeWindow("Log", 380, 250, 240, 200);
  Control* pane = MakeControl(LogPane, "", 0, 0);
  OpenWindow(*w);
  ASSERT_TRUE(MemoryOk);
  EXPECT_EQ(pane->Width, 230);
  EXPECT_EQ(pane->Height, 173);
  EXPECT_EQ(pane->Pane.TextAreaWidth, 217);
  const int s = pane->Pane.TextAreaWidth, h = pane->Height;
  EXPECT_EQ(Px(ScreenX(*pane, s + 3), ScreenY(*pane, 40)), 0);      // sunken track, dark left
  EXPECT_EQ(Px(ScreenX(*pane, s + 13), ScreenY(*pane, 40)), 15);    // light right
  EXPECT_EQ(Px(ScreenX(*pane, s + 7), ScreenY(*pane, 5)), 7);       // up arrow, filled
  EXPECT_EQ(Px(ScreenX(*pane, s + 9), ScreenY(*pane, 8)), 0);       // its dark base
  EXPECT_EQ(Px(ScreenX(*pane, s + 8), ScreenY(*pane, 2)), 15);      // its light left side
  EXPECT_EQ(Px(ScreenX(*pane, s + 7), ScreenY(*pane, h - 5)), 7);   // down arrow, filled
  EXPECT_EQ(Px(ScreenX(*pane, s + 7), ScreenY(*pane, h - 8)), 15);  // its light top
  EXPECT_EQ(Px(ScreenX(*pane, s + 8), ScreenY(*pane, h - 2)), 0);   // its dark right side
  Shot("log-pane");
}

// Every kind of control, then two windows over and beside Alpha, then Alpha raised: it shows
// again exactly as it did alone, and Beta's part outside it stays.
TEST_F(ToolkitDraw, PicturesOfEveryKindAndOverlappingWindows) {
  const Pixels alone = Snap();
  Shot("alpha-alone");
  const auto inAlpha = [this](const Pixels& a, const Pixels& b) {
    int n = 0;
    for (int y = d.Alpha->Y; y <= d.Alpha->Y + d.Alpha->Height; ++y) {
      for (int x = d.Alpha->X; x <= d.Alpha->X + d.Alpha->Width; ++x) {
        n += a[static_cast<std::size_t>(y * 640 + x)] != b[static_cast<std::size_t>(y * 640 + x)];
      }
    }
    return n;
  };

  OpenWindow(*d.Beta);
  OpenWindow(*d.Gamma);
  Shot("alpha-beta-gamma");
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Gamma, d.Beta, d.Alpha}));
  EXPECT_EQ(Px(d.Beta->X, d.Beta->Y), LightColor);  // Beta's corner lies over Alpha
  EXPECT_GT(inAlpha(Snap(), alone), 0);
  EXPECT_EQ(Px(d.Gamma->X + 1, d.Gamma->Y + 20), FaceColor);

  OpenWindow(*d.Alpha);
  Shot("alpha-raised");
  EXPECT_EQ(Ring(), (std::vector<Control*>{d.Alpha, d.Gamma, d.Beta}));
  EXPECT_EQ(inAlpha(Snap(), alone), 0);
  EXPECT_EQ(Px(d.Beta->X + d.Beta->Width, d.Beta->Y + 50), DarkColor);  // Beta's right edge
  EXPECT_EQ(Px(d.Beta->X + 100, d.Beta->Y + d.Beta->Height), DarkColor);  // its bottom edge
}

}  // namespace
