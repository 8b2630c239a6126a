// The geometry the whole toolkit shares: where a window's client area lies inside its frame,
// the conversion between client and screen pixels, and the 8-pixel cell of the default font
// that texts are measured in.
#pragma once

#include <string>

#include "gfx/graph.h"
#include "toolkit/control.h"

namespace toolkit {

constexpr int CharCell = 8;  // width and height of a character of the 8 x 8 default font

// The frame of a window is WindowBorder wide at the left, right and bottom; the client area
// starts ClientTop below the window's top, under the title bar.
constexpr int WindowBorder = 5;
constexpr int ClientTop = 22;
// What the frame takes from a window's Width and Height: a client point lies between 0 and
// Width - ClientMarginX across and Height - ClientMarginY down.
constexpr int ClientMarginX = 2 * WindowBorder;
constexpr int ClientMarginY = ClientTop + WindowBorder;

inline int TextPixels(const std::string& text) { return CharCell * static_cast<int>(text.size()); }

struct ScreenPoint {
  int x, y;
};

// A rectangle in screen pixels, both corners included.
struct ScreenRect {
  int x1, y1, x2, y2;
};

constexpr int ClientWidth(const Control& w) { return w.Width - ClientMarginX; }
constexpr int ClientHeight(const Control& w) { return w.Height - ClientMarginY; }

constexpr ScreenPoint ClientToScreen(const Control& w, int x, int y) {
  return {w.X + WindowBorder + x, w.Y + ClientTop + y};
}

constexpr ScreenPoint ScreenToClient(const Control& w, int x, int y) {
  return {x - w.X - WindowBorder, y - w.Y - ClientTop};
}

constexpr ScreenRect ClientRect(const Control& w) {
  const ScreenPoint corner = ClientToScreen(w, 0, 0);
  const ScreenPoint end = ClientToScreen(w, ClientWidth(w), ClientHeight(w));
  return {corner.x, corner.y, end.x, end.y};
}

inline void UseFullScreen() { gfx::SetViewPort(0, 0, gfx::GetMaxX(), gfx::GetMaxY(), false); }

// The viewport of a window's client area, clipped.
inline void UseClientArea(const Control& w) {
  const ScreenRect r = ClientRect(w);
  gfx::SetViewPort(WrapToInt16(r.x1), WrapToInt16(r.y1), WrapToInt16(r.x2), WrapToInt16(r.y2),
                   true);
}

}  // namespace toolkit
