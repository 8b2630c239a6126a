// The video memory of the emulated display adapter.
#include <algorithm>
#include <cstring>

#include "platform/host.h"
#include "platform/pc.h"

namespace platform {

// Keeps the pixels, palette and colour count of the emulated display and switches it between
// graphics and text. Both switches clear the pixels and mark all rows written before they call the
// host's ModeChanged hook, if one is set, so the hook finds the new mode complete.
VideoMemory Video;

namespace {
// The standard 16-colour palette of the VGA text and graphics modes.
constexpr Rgb StandardPalette[16] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
// What the 4- and 2-colour adapters show for their indices.
constexpr Rgb FourColourPalette[4] = {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}};
constexpr Rgb TwoColourPalette[2] = {{0, 0, 0}, {255, 255, 255}};

int ColoursOf(Adapter adapter) {
  switch (adapter) {
    case Vga16: return 16;
    case FourColour: return 4;
    case TwoColour: return 2;
    case NoAdapter: break;
  }
  return 0;
}
}  // namespace

// Takes the half-open range from..to and cuts it to the screen: rows -3 to 2 become 0 to 2. A
// range left empty changes nothing.
void MarkRowsWritten(int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, VideoMemory::Height);
  if (from >= to) return;
  TakeInWrittenRows(from, to);
  std::fill(Video.WrittenBlocks + from, Video.WrittenBlocks + to, ~std::uint64_t{0});
}

// Clears masks just inside the written range, so a mask set without widening that range would
// survive this call.
void ForgetWrites() {
  const int from = std::max(Video.WrittenFrom, 0), to = std::min(Video.WrittenTo, VideoMemory::Height);
  if (from < to) std::fill(Video.WrittenBlocks + from, Video.WrittenBlocks + to, 0);
  Video.WrittenFrom = Video.WrittenTo = 0;
}

Adapter DetectAdapter() { return TheHost.Display; }

void SetGraphicsMode(int colours) {
  // With no adapter, a request of 0 ends as 0 colours, the count that SetTextMode also stores.
  Video.Colours = colours > 0 ? colours : ColoursOf(DetectAdapter());
  std::memset(Video.Pixels, 0, sizeof Video.Pixels);
  std::memcpy(Video.Palette, StandardPalette, sizeof StandardPalette);
  // The smaller palettes replace the first entries; the rest stay standard.
  if (Video.Colours == 4) std::memcpy(Video.Palette, FourColourPalette, sizeof FourColourPalette);
  if (Video.Colours == 2) std::memcpy(Video.Palette, TwoColourPalette, sizeof TwoColourPalette);
  MarkRowsWritten(0, VideoMemory::Height);
  if (TheHost.ModeChanged) TheHost.ModeChanged();
}

void SetTextMode() {
  Video.Colours = 0;
  std::memset(Video.Pixels, 0, sizeof Video.Pixels);
  MarkRowsWritten(0, VideoMemory::Height);
  if (TheHost.ModeChanged) TheHost.ModeChanged();
}

}  // namespace platform
