// Pictures of the waveforms to keep: the canvas's pixels as a PNG file and the same plot as an
// SVG 1.1 file, drawn from the samples themselves. The window saves the canvas as shown; the
// command line draws the plot into the screen of the headless host and saves it the same way.
#pragma once

#include <cstdint>
#include <string>

#include "app/io/png_file.h"
#include "app/io/textfile.h"
#include "app/waveform_plot.h"
#include "platform/pc.h"

namespace app {

// The colours the plot was drawn in: the screen's palette, its number of colours less one
// (gfx::GetMaxColor), the canvas's text colour and its background.
struct PlotColours {
  const platform::Rgb* Palette;
  std::int16_t MaxColor;
  std::int16_t Ink;
  std::int16_t Paper;
};

// The SVG of the plot DrawWaveformPlot draws at width x height pixels: the same frames, grid,
// ticks, labels and legends at the same pixels, and each shown trace a polyline through every
// sample, shown at scale times the size.
std::string WaveformSvg(const PlotInput& input, int width, int height, int scale,
                        const PlotColours& colours);

// Writes TITLE.png, the picture at scale, and TITLE.svg, the plot of width x height pixels
// (the picture's size, unless part of it was off the screen); the log line of the result:
// "Picture saved in files TITLE.png and TITLE.svg", or the file that could not be written and
// why (an SVG that fails leaves the PNG written).
std::string SavePictureFiles(const std::string& title, const PlotInput& input, int width,
                             int height, const PalettePicture& picture, int scale,
                             const PlotColours& colours);

// The screen's integer scale on the display (the host's; 1 without a display), at most
// LargestPictureScale.
int ScreenScale();

// The plot drawn as the window draws its canvas, at width x height pixels (at most the
// screen's), into the top left corner of the headless host's screen on 16 colours, black on
// white, for the command line; the colours it was drawn in. EndOffscreenPlot closes the screen
// once the picture has been written.
PalettePicture DrawOffscreenPlot(const PlotInput& input, int width, int height,
                                 PlotColours& colours);
void EndOffscreenPlot();

}  // namespace app
