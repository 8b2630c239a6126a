// Drawing of windows and controls from their records alone, in bevels of the palette.
#include "toolkit/draw.h"

#include <cstddef>
#include <string>

#include "gfx/graph.h"
#include "numtext/numtext.h"
#include "toolkit/frame.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"

namespace toolkit {

// Draws a window or a single control from its record, and writes measured widths back into that
// record. DrawControl picks the routine by kind; for a window that routine draws the frame and
// title, then calls DrawControl for each child in chain order. DrawingWindow is set during that
// pass, and the captions of fields and choices are written only then. Coordinates depend on the
// viewport in force, so the order of the viewport changes matters.
bool DrawingWindow = false;
ControlProc ShowPaneText = NoAction;

namespace {

// The first count characters of a text; none for a count below 1.
std::string Leading(const std::string& text, int count) {
  if (count <= 0) return std::string();
  return text.substr(0, static_cast<std::size_t>(count));
}

void WriteText(std::int16_t colour, int x, int y, const std::string& text) {
  gfx::SetColor(colour);
  gfx::OutTextXY(WrapToInt16(x), WrapToInt16(y), text);
}

// A corner handle: a stepped line from the first point through the other four, each stroke
// light or dark.
void DrawHandle(const int (&points)[5][2], const bool (&light)[4]) {
  gfx::MoveTo(WrapToInt16(points[0][0]), WrapToInt16(points[0][1]));
  for (int i = 0; i < 4; ++i) {
    gfx::SetColor(light[i] ? LightColor : DarkColor);
    gfx::LineTo(WrapToInt16(points[i + 1][0]), WrapToInt16(points[i + 1][1]));
  }
}

// In the window's own coordinates, W and H its Width and Height.
void DrawCornerHandles(int w, int h) {
  // For a window of 99 by 99 this line runs (90,99), (90,95), (95,95), (95,90), (99,90).
  DrawHandle({{w - 9, h}, {w - 9, h - 4}, {w - 4, h - 4}, {w - 4, h - 9}, {w, h - 9}},
             {true, true, true, true});
  DrawHandle({{w - 9, 0}, {w - 9, 4}, {w - 4, 4}, {w - 4, 9}, {w, 9}},
             {true, false, true, false});
  DrawHandle({{9, 0}, {9, 4}, {4, 4}, {4, 9}, {0, 9}}, {false, false, false, false});
  DrawHandle({{9, h}, {9, h - 4}, {4, h - 4}, {4, h - 9}, {0, h - 9}},
             {false, true, false, true});
}

void DrawWindow(Control& w) {
  // The frame is drawn in screen coordinates. DrawTitleBar then moves the viewport to the window,
  // which the corner handles rely on, and UseClientArea moves it again for the children.
  gfx::SetViewPort(0, 0, gfx::GetMaxX(), gfx::GetMaxY(), false);
  DrawBevel(w.X, w.Y, w.Width, w.Height, false, true);
  DrawTitleBar(w);
  if (w.Win.Resizable) DrawCornerHandles(w.Width, w.Height);
  UseClientArea(w);
  gfx::ViewPortType view;
  gfx::GetViewSettings(view);
  // Recorded before the children are drawn, because a canvas among them may replace it with its
  // own inside.
  w.Win.ClientView = {view.x1, view.y1, view.x2, view.y2, static_cast<std::uint8_t>(view.Clip)};
  DrawingWindow = true;
  for (Control* child = w.Next; child != nullptr; child = child->Next) DrawControl(*child, false);
  DrawingWindow = false;
}

void DrawField(Control& f) {
  switch (f.Fld.ValueType) {
    // Number fields rebuild their text from the value at each drawing, so the value is what
    // counts, not an earlier ValueText.
    case IntegerField: f.Fld.ValueText = std::to_string(f.Fld.IntValue); break;
    case RealField: f.Fld.ValueText = CutText(numtext::NumberText(f.Fld.RealValue)); break;
    case TextField: break;
  }
  const int b = CharCell * f.Fld.DisplayWidth + 4;
  const int left = f.X + f.Width;
  DrawBevel(WrapToInt16(left), WrapToInt16(f.Y + 10), WrapToInt16(b), 2, false, true);
  // Clears the text area with the face colour that the raised DrawBevel just before has left as
  // the fill.
  gfx::Bar(WrapToInt16(left + 3), f.Y, WrapToInt16(left + b - 3), WrapToInt16(f.Y + 7));
  WriteText(f.TextColor, left + 3, f.Y, Leading(f.Fld.ValueText, f.Fld.DisplayWidth));
  // Width now covers caption and value area. DrawControl sets it back to the caption's width
  // before each call, so repeated drawing does not add up.
  f.Width = WrapToInt16(f.Width + b);
}

std::uint16_t ChosenSet(const Control& c) {
  // A one-of Selection is an item number, so 3 becomes the bit 4; an any-of Selection is already
  // the set of bits.
  return c.List.OneOf ? ItemBit(c.List.Selection) : static_cast<std::uint16_t>(c.List.Selection);
}

void DrawChoice(Control& c) {
  const std::uint16_t chosen = ChosenSet(c);
  // Width serves as the running offset of the next item. With a caption width of 44 and texts of
  // 20 and 30 pixels, the items start at X + 44 and X + 69, and Width ends at 104.
  for (int i = 1; i <= c.List.ItemCount && i <= MaxItems; ++i) {
    const std::string& text = c.List.Items[i] != nullptr ? *c.List.Items[i] : std::string();
    const int w = TextPixels(text) + 5;
    const bool on = (chosen & ItemBit(i)) != 0;
    // The right edge of a bevel lies at x + w, so w - 1 keeps it one pixel short of the next item.
    DrawBevel(WrapToInt16(c.X + c.Width), c.Y, WrapToInt16(w - 1), c.Height, on, true);
    WriteText(c.TextColor, c.X + c.Width + 3, c.Y + 3, text);
    c.Width = WrapToInt16(c.Width + w);
  }
}

// Canvases and log panes are laid out in the top window, or in their own before any is open.
Control& PaneWindow(const Control& c) { return TopWindow != nullptr ? *TopWindow : *c.Owner; }

// Canvases and log panes may stretch to the right and bottom edges of that window's client area.
void StretchPane(Control& c) {
  const Control* top = &PaneWindow(c);
  // The fill flags stay set, so the size is worked out anew at each drawing and follows the
  // window.
  if (c.Pane.FillWidth) c.Width = WrapToInt16(ClientWidth(*top) - c.X);
  if (c.Pane.FillHeight) c.Height = WrapToInt16(ClientHeight(*top) - c.Y);
}

void DrawCanvas(Control& c) {
  gfx::SetColor(c.TextColor);
  gfx::SetFillStyle(gfx::SolidFill, c.FillColor);
  StretchPane(c);
  gfx::Bar3D(c.X, c.Y, WrapToInt16(c.X + c.Width), WrapToInt16(c.Y + c.Height), 0, false);
  Control* top = &PaneWindow(c);
  // The canvas's callbacks draw inside its outline.
  const ScreenPoint from = ClientToScreen(*top, c.X + 1, c.Y + 1);
  const ScreenPoint to = ClientToScreen(*top, c.X + c.Width - 1, c.Y + c.Height - 1);
  // Must be set before the callback runs. A canvas at X 10 with width 50 has its outline at 10 and
  // 60, so the view spans 11 to 59.
  top->Win.ClientView = {WrapToInt16(from.x), WrapToInt16(from.y), WrapToInt16(to.x),
                         WrapToInt16(to.y), 1};
  RunCallback(c.Action, c);
}

void DrawScrollArrows(int s, int y, int h) {
  gfx::MoveTo(WrapToInt16(s + 5), WrapToInt16(y + 8));
  gfx::SetColor(DarkColor);
  gfx::LineRel(6, 0);
  gfx::LineRel(-3, -6);
  // The stroke ends at y + 7, right above the starting point at y + 8, which closes the outline.
  gfx::LineRel(-3, 5);
  SetAreaFill(FaceColor);
  // The flood stops at DarkColor, so the left edge may be recoloured light only afterwards; a
  // light edge drawn earlier would let the fill run out.
  gfx::FloodFill(WrapToInt16(s + 7), WrapToInt16(y + 5), DarkColor);
  gfx::SetColor(LightColor);
  gfx::Line(WrapToInt16(s + 5), WrapToInt16(y + 7), WrapToInt16(s + 8), WrapToInt16(y + 2));

  gfx::MoveTo(WrapToInt16(s + 5), WrapToInt16(y + h - 8));
  gfx::SetColor(LightColor);
  gfx::LineRel(6, 0);
  gfx::LineRel(-3, 6);
  gfx::LineRel(-3, -5);
  SetAreaFill(FaceColor);
  // The lower arrow works the other way round: it is outlined and filled against LightColor before
  // its right edge turns dark.
  gfx::FloodFill(WrapToInt16(s + 7), WrapToInt16(y + h - 5), LightColor);
  gfx::SetColor(DarkColor);
  gfx::Line(WrapToInt16(s + 11), WrapToInt16(y + h - 8), WrapToInt16(s + 8),
            WrapToInt16(y + h - 2));
}

void DrawLogPane(Control& p) {
  StretchPane(p);
  p.Pane.TextAreaWidth = WrapToInt16(p.Width - 13);
  // The 13 pixels are a gap of 3 and a scroll bar of 10: with X 0 and width 200, the text area
  // takes 187 and the bar runs from 190 to 200.
  const int s = p.X + p.Pane.TextAreaWidth;
  DrawBevel(WrapToInt16(s + 3), p.Y, 10, p.Height, true, true);
  DrawScrollArrows(s, p.Y, p.Height);
  ShowPaneText(p);
  // Puts the owner's client area back, so the next child is placed correctly whatever viewport
  // ShowPaneText leaves.
  UseClientArea(*p.Owner);
}

}  // namespace

// Both edges are included, so a bevel covers w + 1 by h + 1 pixels: x 10 and w 20 give edges at 10
// and 30 and a fill from 11 to 29. A filled bevel also leaves its colour as the current fill
// style.
void DrawBevel(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, bool sunken,
               bool filled) {
  const std::int16_t topLeft = sunken ? DarkColor : LightColor;
  const std::int16_t bottomRight = sunken ? LightColor : DarkColor;
  if (filled) {
    SetAreaFill(sunken ? SunkenColor : FaceColor);
    gfx::Bar(WrapToInt16(x + 1), WrapToInt16(y + 1), WrapToInt16(x + w - 1),
             WrapToInt16(y + h - 1));
  }
  gfx::MoveTo(x, WrapToInt16(y + h));
  gfx::SetColor(topLeft);
  gfx::LineTo(x, y);
  gfx::LineTo(WrapToInt16(x + w), y);
  // The second colour starts at the top right and ends at the bottom left, so it takes both shared
  // corners.
  gfx::SetColor(bottomRight);
  gfx::LineTo(WrapToInt16(x + w), WrapToInt16(y + h));
  gfx::LineTo(x, WrapToInt16(y + h));
}

void DrawTitleBar(const Control& window) {
  gfx::SetViewPort(window.X, window.Y, WrapToInt16(window.X + window.Width),
                   WrapToInt16(window.Y + window.Height), true);
  DrawBevel(WindowBorder, WindowBorder, WrapToInt16(window.Width - ClientMarginX), 12, true, true);
  gfx::SetTextJustify(gfx::CenterText, gfx::TopText);
  // Only whole character cells that fit the bar are written; a window too narrow for one gets no
  // title text.
  WriteText(window.TextColor, window.Width / 2, 8,
            Leading(window.Text, (window.Width - ClientMarginX) / CharCell));
  // Other texts are placed by their left edge, so centring must not outlast the title.
  gfx::SetTextJustify(gfx::LeftText, gfx::TopText);
}

void ResetDrawing() { DrawingWindow = false; }

void DrawControl(Control& control, bool pressed) {
  Control& c = control;
  if (c.Hidden != 0) return;
  if (c.Kind == Field || c.Kind == Choice) {
    // Starts Width again at the caption alone; DrawField and DrawChoice add their parts to it.
    // This happens even when the caption itself is not redrawn.
    c.Width = WrapToInt16(TextPixels(c.Text) + 4);
    if (DrawingWindow) WriteText(c.TextColor, c.X + 3, c.Y + 3, c.Text);
  }
  switch (c.Kind) {
    case Window: DrawWindow(c); break;
    case Button:
      c.Width = WrapToInt16(TextPixels(c.Text) + 4);
      DrawBevel(c.X, c.Y, c.Width, c.Height, pressed, true);
      WriteText(c.TextColor, c.X + 3, c.Y + 3, c.Text);
      break;
    case Label:
      c.Width = WrapToInt16(TextPixels(c.Text) + 4);
      WriteText(c.TextColor, c.X + 3, c.Y + 3, c.Text);
      break;
    case Field: DrawField(c); break;
    case Choice: DrawChoice(c); break;
    case Canvas: DrawCanvas(c); break;
    case LogPane: DrawLogPane(c); break;
    case PopupMenu: break;  // menus draw themselves when shown
  }
}

}  // namespace toolkit
