// The SDL host's window: the screen scaled into it, the pixels that changed presented through the
// window surface, and fullscreen with or without a window manager.
#include "platform/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "platform/sdl_scale.h"
#include "platform/sdl_state.h"

namespace sdlhost {

namespace {

using platform::VideoMemory;

// Changed pixels are handed to the window system in at most this many bands.
constexpr int MaxBands = 32;
// A band takes in a run of changed columns when it then covers at most this many screen pixels
// that no run named, so that the far edges of an outline stay bands of their own.
constexpr int MaxUnchangedInBand = 320;

// Rows First..Last of the screen, of which columns Left..Right changed; Changed counts the
// pixels of the runs it was made from.
struct Band {
  int First, Last, Left, Right;
  int Changed;
};

int Area(int first, int last, int left, int right) { return (last - first + 1) * (right - left + 1); }

// The screen pixels a band covers beyond its runs once it takes in a run of row y.
int UnchangedWith(const Band& b, int y, int left, int right) {
  return Area(b.First, y, std::min(b.Left, left), std::max(b.Right, right)) - b.Changed - (right - left + 1);
}

void TakeIn(Band* b, int y, int left, int right) {
  b->Last = std::max(b->Last, y);
  b->Left = std::min(b->Left, left);
  b->Right = std::max(b->Right, right);
  b->Changed += right - left + 1;
}

// Adds the run of changed columns left..right of row y to the bands: to the band that reaches
// the row above or this one and covers the fewest pixels no run named with it, when those are
// few; else to a band of its own; when there are as many bands as may be, to the one that
// grows least.
void AddRun(Band* bands, int* count, int y, int left, int right) {
  Band* best = nullptr;
  int fewest = MaxUnchangedInBand + 1;
  for (int i = 0; i < *count; ++i) {
    if (bands[i].Last < y - 1) continue;
    int unchanged = UnchangedWith(bands[i], y, left, right);
    if (unchanged < fewest) {
      fewest = unchanged;
      best = &bands[i];
    }
  }
  if (!best && *count < MaxBands) {
    bands[(*count)++] = {y, y, left, right, right - left + 1};
    return;
  }
  if (!best) {
    int least = 0;
    for (int i = 0; i < *count; ++i) {
      const Band& b = bands[i];
      int growth = Area(b.First, std::max(b.Last, y), std::min(b.Left, left), std::max(b.Right, right)) -
                   Area(b.First, b.Last, b.Left, b.Right);
      if (!best || growth < least) {
        least = growth;
        best = &bands[i];
      }
    }
  }
  TakeIn(best, y, left, right);
}

// The surface's pixel of the screen's 16 colours: 1 to 4 bytes, as the display has them.
struct Pixel24 {
  std::uint8_t Bytes[3];
};

template <typename Pixel>
Pixel PixelOf(Uint32 value) {
  Pixel p;
  std::memcpy(&p, &value, sizeof p);  // little-endian: the low bytes are the pixel's
  return p;
}

// Writes the band's columns of its rows into the surface, each screen pixel as a block of
// scale x scale.
template <typename Pixel>
void ScaleBand(SDL_Surface* surface, const DrawRect& r, const Band& b, const Uint32* values) {
  Pixel colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = PixelOf<Pixel>(values[i]);
  const auto bytes = static_cast<std::size_t>((b.Right - b.Left + 1) * r.Scale) * sizeof(Pixel);
  for (int y = b.First; y <= b.Last; ++y) {
    std::uint8_t* row = static_cast<std::uint8_t*>(surface->pixels) + (r.Y + y * r.Scale) * surface->pitch +
                        static_cast<std::size_t>(r.X + b.Left * r.Scale) * sizeof(Pixel);
    Pixel* out = reinterpret_cast<Pixel*>(row);
    const std::uint8_t* in = platform::Video.Pixels + y * VideoMemory::Width;
    for (int x = b.Left; x <= b.Right; ++x) out = std::fill_n(out, r.Scale, colours[in[x] & 15]);
    for (int i = 1; i < r.Scale; ++i) std::memcpy(row + i * surface->pitch, row, bytes);
  }
}

// The surface's values of the palette's 16 colours.
void MapPalette(const SDL_Surface* surface, Uint32* values) {
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb& c = platform::Video.Palette[i];
    values[i] = SDL_MapRGB(surface->format, c.R, c.G, c.B);
  }
}

void DrawBand(SDL_Surface* surface, const DrawRect& r, const Band& b, const Uint32* values) {
  switch (surface->format->BytesPerPixel) {
    case 1: ScaleBand<std::uint8_t>(surface, r, b, values); break;
    case 2: ScaleBand<std::uint16_t>(surface, r, b, values); break;
    case 3: ScaleBand<Pixel24>(surface, r, b, values); break;
    default: ScaleBand<std::uint32_t>(surface, r, b, values); break;
  }
}

std::uint64_t EightAt(const std::uint8_t* bytes) {
  std::uint64_t v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Columns left..right of row y where the screen differs from what the surface shows, narrowed
// to the first and last that differ; false when none does. Runs are short: they are walked
// eight columns at a time rather than handed to memcmp.
bool NarrowToChanged(int y, int* left, int* right) {
  const std::uint8_t* now = platform::Video.Pixels + y * VideoMemory::Width;
  const std::uint8_t* was = Sdl.Presentation.Shown + y * VideoMemory::Width;
  int l = *left, r = *right;
  while (l + 7 <= r && EightAt(now + l) == EightAt(was + l)) l += 8;
  while (l <= r && now[l] == was[l]) ++l;
  if (l > r) return false;
  while (r - 7 >= l && EightAt(now + r - 7) == EightAt(was + r - 7)) r -= 8;
  while (now[r] == was[r]) --r;
  *left = l;
  *right = r;
  return true;
}

// The pixels that differ from what the surface shows, as bands of rows with the columns that
// changed in them; the whole screen when the surface shows nothing valid. Only the blocks of
// the rows written since the last frame are looked at, when the writes named them.
int ChangedBands(Band* bands) {
  constexpr int W = VideoMemory::Width, H = VideoMemory::Height, B = VideoMemory::BlockWidth;
  const auto& frame = Sdl.Presentation;
  if (!frame.ShownValid || std::memcmp(frame.ShownPalette, platform::Video.Palette, sizeof frame.ShownPalette) != 0) {
    bands[0] = {0, H - 1, 0, W - 1, W * H};
    return 1;
  }
  const bool named = platform::Video.WrittenFrom < platform::Video.WrittenTo;
  const int from = named ? std::max(0, platform::Video.WrittenFrom) : 0;
  const int to = named ? std::min(H, platform::Video.WrittenTo) : H;
  int count = 0;
  for (int y = from; y < to; ++y) {
    std::uint64_t blocks = named ? platform::Video.WrittenBlocks[y] : ~std::uint64_t{0};
    while (blocks != 0) {
      const int first = std::countr_zero(blocks);
      const int run = std::countr_one(blocks >> first);
      blocks = run + first >= 64 ? 0 : blocks & (~std::uint64_t{0} << (first + run));
      int left = first * B, right = (first + run) * B - 1;
      if (NarrowToChanged(y, &left, &right)) AddRun(bands, &count, y, left, right);
    }
  }
  return count;
}

// The part of the band that lies in the surface (at scale 1 a small window shows only the
// top-left of the screen); false when none does.
bool ClipBand(const SDL_Surface* surface, const DrawRect& r, Band* b) {
  b->Right = std::min(b->Right, (surface->w - r.X) / r.Scale - 1);
  b->Last = std::min(b->Last, (surface->h - r.Y) / r.Scale - 1);
  return b->Left <= b->Right && b->First <= b->Last;
}

// The band's pixels as the surface is about to show them.
void KeepShown(const Band& b) {
  for (int y = b.First; y <= b.Last; ++y) {
    const int at = y * VideoMemory::Width + b.Left;
    std::memcpy(Sdl.Presentation.Shown + at, platform::Video.Pixels + at,
                static_cast<std::size_t>(b.Right - b.Left + 1));
  }
}

// Draws what changed into the window surface and hands the window system only those bands;
// the whole window, black borders included, when the surface is new or the window lost its
// contents.
void ShowFrame() {
  auto& frame = Sdl.Presentation;
  bool lost = frame.NeedsPresent;
  frame.LastPresent = SDL_GetTicks64();
  frame.NeedsPresent = false;
  // Without a surface (the window system refused one) the frame waits for the window's next
  // event, and the next surface is drawn whole.
  SDL_Surface* surface = SDL_GetWindowSurface(Sdl.Window.Handle);
  if (!surface) {
    frame.ShownValid = false;
    return;
  }
  bool fresh = surface != frame.Surface || surface->w != frame.SurfaceW || surface->h != frame.SurfaceH;
  if (fresh) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    frame.Surface = surface;
    frame.SurfaceW = surface->w;
    frame.SurfaceH = surface->h;
    frame.ShownValid = false;
  }
  SDL_Rect rects[MaxBands];
  int count = 0;
  if (platform::Video.Colours > 0) {
    DrawRect r = DrawRectFor(surface->w, surface->h);
    Band bands[MaxBands];
    int changed = ChangedBands(bands);
    Uint32 values[16];
    MapPalette(surface, values);
    for (int i = 0; i < changed; ++i) {
      const Band& b = bands[i];
      KeepShown(b);
      Band visible = b;
      if (!ClipBand(surface, r, &visible)) continue;
      DrawBand(surface, r, visible, values);
      rects[count++] = {r.X + visible.Left * r.Scale, r.Y + visible.First * r.Scale,
                        (visible.Right - visible.Left + 1) * r.Scale, (visible.Last - visible.First + 1) * r.Scale};
    }
    std::memcpy(frame.ShownPalette, platform::Video.Palette, sizeof frame.ShownPalette);
    frame.ShownValid = true;
  } else if (frame.ShownValid) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    frame.ShownValid = false;
    fresh = true;
  }
  if (fresh || lost) SDL_UpdateWindowSurface(Sdl.Window.Handle);
  else if (count > 0) SDL_UpdateWindowSurfaceRects(Sdl.Window.Handle, rects, count);
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The one window a 32-bit property of the X window holds.
bool XWindowProperty(Display* display, Window window, Atom property, Window* value) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                  &after, &data) == Success &&
               data && type == XA_WINDOW && format == 32 && count == 1;
  if (found) *value = reinterpret_cast<const Window*>(data)[0];  // 32-bit items come as longs
  if (data) XFree(data);
  return found;
}

bool XAtomListed(Display* display, Window window, Atom list, Atom atom) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  if (XGetWindowProperty(display, window, list, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success && data && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    listed = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  if (data) XFree(data);
  return listed;
}

// Whether a window manager runs on the X display that takes a fullscreen request: one that
// names its own window on the root window and lists the fullscreen state. SDL's desktop
// fullscreen on X only asks the window manager; without one the window keeps its place and
// size while SDL believes it covers the display. Other video drivers take it themselves.
bool WindowManagerTakesFullscreen() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Sdl.Window.Handle, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  Window root = DefaultRootWindow(display), manager = 0, self = 0;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // A window manager that has gone leaves the name of a window that no longer exists.
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  bool takes = XWindowProperty(display, root, check, &manager) && XWindowProperty(display, manager, check, &self) &&
               self == manager &&
               XAtomListed(display, root, XInternAtom(display, "_NET_SUPPORTED", False),
                           XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  XSync(display, False);
  XSetErrorHandler(previous);
  return takes;
}

// Without a window manager to make it fullscreen the window is made borderless and placed at
// the display's bounds itself, and put back where it was after.
void EnterBorderless() {
  auto& window = Sdl.Window;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.Handle), &bounds) != 0) {
    window.Fullscreen = false;
    return;
  }
  SDL_GetWindowPosition(window.Handle, &window.Windowed.x, &window.Windowed.y);
  SDL_GetWindowSize(window.Handle, &window.Windowed.w, &window.Windowed.h);
  SDL_SetWindowBordered(window.Handle, SDL_FALSE);
  SDL_SetWindowPosition(window.Handle, bounds.x, bounds.y);
  SDL_SetWindowSize(window.Handle, bounds.w, bounds.h);
  SDL_RaiseWindow(window.Handle);
  window.Borderless = true;
}

void LeaveBorderless() {
  auto& window = Sdl.Window;
  SDL_SetWindowBordered(window.Handle, SDL_TRUE);
  SDL_SetWindowSize(window.Handle, window.Windowed.w, window.Windowed.h);
  SDL_SetWindowPosition(window.Handle, window.Windowed.x, window.Windowed.y);
  window.Borderless = false;
}

void OpenWindow() {
  // On X the window surface is an image in memory shared with the server. Left to itself SDL
  // would build the surface on a renderer, which costs a GL context, and on a machine without
  // a GPU driver Mesa's software rasteriser redrawing the whole window at every frame.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  }
  auto& window = Sdl.Window;
  int w = VideoMemory::Width * window.StartScale, h = VideoMemory::Height * window.StartScale;
  window.Handle = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window.Handle) return;
  if (!SDL_GetWindowSurface(window.Handle)) {
    std::fprintf(stderr, "korvane: cannot draw into the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(window.Handle);
    window.Handle = nullptr;
    return;
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window.Handle), &mode) == 0 && mode.refresh_rate > 0) {
    Sdl.Presentation.RefreshMs = static_cast<Uint64>(1000 / mode.refresh_rate);
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  Sdl.Presentation.Surface = nullptr;
  Sdl.Presentation.NeedsPresent = true;
}

}  // namespace

void ModeChanged() {
  if (platform::Video.Colours > 0) {
    if (!Sdl.Window.Handle) OpenWindow();
    else SDL_ShowWindow(Sdl.Window.Handle);
  } else if (Sdl.Window.Handle) {
    SDL_HideWindow(Sdl.Window.Handle);
  }
}

void DestroyWindow() {
  if (Sdl.Window.Handle) SDL_DestroyWindow(Sdl.Window.Handle);
  Sdl.Window.Handle = nullptr;
  Sdl.Presentation.Surface = nullptr;
}

// Frames are shown at most once per display refresh; a new window's first one at once.
Uint64 MsUntilNextFrame() {
  const auto& frame = Sdl.Presentation;
  if (!frame.Surface) return 0;
  Uint64 since = SDL_GetTicks64() - frame.LastPresent;
  return since >= frame.RefreshMs ? 0 : frame.RefreshMs - since;
}

void Present() {
  if (!Sdl.Window.Handle) {
    platform::Video.Dirty = false;
    return;
  }
  if (MsUntilNextFrame() > 0) return;
  platform::Video.Dirty = false;
  ShowFrame();
  platform::ForgetWrites();
}

void ToggleFullscreen() {
  auto& window = Sdl.Window;
  window.Fullscreen = !window.Fullscreen;
  if (window.Fullscreen && !WindowManagerTakesFullscreen()) EnterBorderless();
  else if (!window.Fullscreen && window.Borderless) LeaveBorderless();
  else SDL_SetWindowFullscreen(window.Handle, window.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Sdl.Presentation.NeedsPresent = true;
}

void OutputSize(int* w, int* h) {
  SDL_Surface* surface = SDL_GetWindowSurface(Sdl.Window.Handle);
  *w = surface ? surface->w : 0;
  *h = surface ? surface->h : 0;
}

}  // namespace sdlhost
