// The anchor of the presentation benchmark: a bare SDL program that shows a 640 x 480 picture
// of 16 colours at the same integer scale as Korvane, through the window surface, and moves an
// arrow with the pointer, updating only the rows it changed. It sleeps in SDL_WaitEvent.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr int Width = 640, Height = 480;
constexpr int Arrow = 10;  // the arrow's block, pixels

// Pixels holds colour indices 0 to 15 at the unscaled size, with the arrow already drawn in; Show
// turns them into surface pixels through Colours.
struct Bare {
  SDL_Window* Window;
  int Scale;
  std::uint8_t Pixels[Width * Height];
  std::uint8_t Under[Arrow * Arrow];  // the picture under the arrow
  int ArrowX, ArrowY;
  Uint32 Colours[16];
};

Bare B;

// A desktop hatch with grey panels, as busy as a real screen.
void DrawPicture() {
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      bool panel = (x > 8 && x < 340 && y > 16 && y < 240) || (x > 350 && x < 630 && y > 16 && y < 470);
      // Height is 60 * 8, so adding it keeps x - y positive without shifting the diagonal.
      bool hatch = (x + y) % 8 == 0 || (x - y + Height) % 8 == 0;
      B.Pixels[y * Width + x] = static_cast<std::uint8_t>(panel ? ((y % 12 < 2) ? 15 : 7) : hatch ? 3 : 0);
    }
  }
}

// The tip is at (0, 0) and the shape is symmetric about its diagonal: (6, 6) is inside, (7, 7) is
// not, since 7 > 9 - 3.
bool InArrow(int dx, int dy) { return dx <= Arrow - 1 - dy / 2 && dy <= Arrow - 1 - dx / 2; }

// Calls must alternate between true and false with ArrowX and ArrowY unchanged in between: a
// second true would save the arrow itself as background. The loops clip the block at the right and
// bottom edges.
void PutArrow(bool show) {
  for (int dy = 0; dy < Arrow && B.ArrowY + dy < Height; ++dy) {
    for (int dx = 0; dx < Arrow && B.ArrowX + dx < Width; ++dx) {
      std::uint8_t& p = B.Pixels[(B.ArrowY + dy) * Width + B.ArrowX + dx];
      std::uint8_t& under = B.Under[dy * Arrow + dx];
      if (show) {
        under = p;
        if (InArrow(dx, dy)) p = 15;
      } else {
        p = under;
      }
    }
  }
}

// Scales rows first..last into the surface and hands them to the window system.
void Show(int first, int last) {
  // Fetched on each call, because a resize invalidates the earlier surface.
  SDL_Surface* surface = SDL_GetWindowSurface(B.Window);
  if (!surface) return;
  const int s = B.Scale;
  const int ox = std::max(0, (surface->w - Width * s) / 2), oy = std::max(0, (surface->h - Height * s) / 2);
  for (int y = first; y <= last; ++y) {
    auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                          (oy + y * s) * surface->pitch) + ox;
    const std::uint8_t* in = B.Pixels + y * Width;
    for (int x = 0; x < Width; ++x) std::fill_n(out + x * s, s, B.Colours[in[x]]);
    // Only the first of the s output rows is expanded pixel by pixel; the others are copies of it.
    for (int r = 1; r < s; ++r) {
      std::memcpy(reinterpret_cast<std::uint8_t*>(out) + r * surface->pitch, out,
                  static_cast<std::size_t>(Width * s) * 4);
    }
  }
  SDL_Rect rect = {ox, oy + first * s, Width * s, (last - first + 1) * s};
  SDL_UpdateWindowSurfaceRects(B.Window, &rect, 1);
}

void MoveArrow(int x, int y) {
  // Covers the old and the new block and every row between: from row 240 to 250 it gives 240 to
  // 259. y is not yet clamped here, so first can be negative until the call to Show.
  int first = std::min(y, B.ArrowY), last = std::min(Height - 1, std::max(y, B.ArrowY) + Arrow - 1);
  // The old background goes back before the position changes, since Under belongs to the old
  // place.
  PutArrow(false);
  B.ArrowX = std::clamp(x, 0, Width - 1);
  B.ArrowY = std::clamp(y, 0, Height - 1);
  PutArrow(true);
  Show(std::max(0, first), last);
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect usable{};
  // The largest whole scale that fits, at least 1: a usable area of 1920 x 1040 gives min(3, 2) =
  // 2.
  B.Scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                ? std::max(1, std::min(usable.w / Width, usable.h / Height)) : 1;
  B.Window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width * B.Scale,
                              Height * B.Scale, SDL_WINDOW_RESIZABLE);
  if (!B.Window) return 1;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_Surface* surface = SDL_GetWindowSurface(B.Window);
  // Show writes each pixel as a Uint32 and copies rows at 4 bytes a pixel.
  if (!surface || surface->format->BytesPerPixel != 4) return 1;
  static const Uint8 Ega[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
                                   {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
                                   {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                   {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  // Mapped once to the surface's format, so that Show needs only a table lookup per pixel.
  for (int i = 0; i < 16; ++i) B.Colours[i] = SDL_MapRGB(surface->format, Ega[i][0], Ega[i][1], Ega[i][2]);
  DrawPicture();
  B.ArrowX = Width / 2;
  B.ArrowY = Height / 2;
  PutArrow(true);
  Show(0, Height - 1);

  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_MOUSEMOTION) {
      // The margins are worked out anew because the window can be resized; positions left of or
      // above the picture are clamped in MoveArrow.
      SDL_Surface* now = SDL_GetWindowSurface(B.Window);
      int ox = now ? std::max(0, (now->w - Width * B.Scale) / 2) : 0;
      int oy = now ? std::max(0, (now->h - Height * B.Scale) / 2) : 0;
      MoveArrow((e.motion.x - ox) / B.Scale, (e.motion.y - oy) / B.Scale);
    } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      Show(0, Height - 1);
    }
  }
  SDL_Quit();
  return 0;
}
