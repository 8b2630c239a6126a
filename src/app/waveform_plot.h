// The picture of the "Waveforms" canvas: two panels over one time axis, the capacitor voltages
// above and the inductor currents below, each with its grid, tick labels, legend and traces,
// drawn into the current viewport from a set of samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/waveforms.h"

namespace app {

// The responses in the order the window, the legend and the CSV show them: Vc1, Vc2, Vc3,
// Il1, Il2, Il3. Bit i of a shown set is response i of this order.
constexpr int PlotResponseCount = circuit::ResponseCount;
extern const circuit::WaveformResponse PlotOrder[PlotResponseCount];
extern const char* const PlotNames[PlotResponseCount];
constexpr std::uint16_t AllResponsesShown = (1u << PlotResponseCount) - 1;

// A rectangle of the picture in viewport pixels, both corners included.
struct PlotRect {
  int Left, Top, Right, Bottom;
};

// Where the two panels lie in a picture of width x height pixels; Fits is false when the
// picture is too small for them, and then nothing but a frame is drawn.
struct PlotLayout {
  PlotRect Voltages;
  PlotRect Currents;
  bool Fits;
};
PlotLayout LayoutPlot(int width, int height);

// The ticks of an axis: Count values First + i * Step, with 1, 2 or 5 times a power of ten as
// the step. Labels are the values divided by 10^Exponent (a multiple of 3, the engineering
// prefix of Unit) with Decimals digits after the point.
struct AxisTicks {
  long double First;
  long double Step;
  int Count;
  int Exponent;
  int Decimals;
  std::string Unit;  // prefix and unit, as the 8x8 font shows it: "\xB5s", "kV", "A"
};
// Ticks inside [low, high] at most maxTicks + 1 of them.
AxisTicks ChooseTicks(long double low, long double high, int maxTicks, const char* unit);
std::string TickLabel(const AxisTicks& ticks, int index);

// The time axis runs from 0 to span over the sample rows 0..size - 1.
struct PlotInput {
  const std::vector<circuit::WaveformSample>* Samples;
  long double Span;
  std::uint16_t Shown;
};
void DrawWaveformPlot(const PlotInput& input, int width, int height);

// The sample row nearest to a pixel column of the time axis; a column left or right of the
// axis gives its first or last row.
long SampleAtColumn(const PlotLayout& layout, int x, long rows);

}  // namespace app
