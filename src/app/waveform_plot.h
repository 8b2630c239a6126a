// The picture of the "Waveforms" canvas: two panels over one time axis, the capacitor voltages
// above and the inductor currents below, and on request a third, where the energy is; each with
// its grid, tick labels, legend and traces, drawn into the current viewport from a set of
// samples, with the two cursors across the panels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/words/waveform_text.h"
#include "circuit/waveform_view.h"
#include "circuit/waveforms.h"

namespace app {

constexpr std::uint16_t AllResponsesShown = (1u << PlotResponseCount) - 1;
// The bit of a shown set after the responses' that adds the energy panel.
constexpr std::uint16_t EnergyPanelShown = 1u << PlotResponseCount;

// A rectangle of the picture in viewport pixels, both corners included.
struct PlotRect {
  int Left, Top, Right, Bottom;
};

// Where the two panels lie in a picture of width x height pixels; Fits is false when the
// picture is too small for them, and then nothing but a frame is drawn.
// With the energy panel the three share the height, the energy's below the currents'.
struct PlotLayout {
  PlotRect Voltages;
  PlotRect Currents;
  PlotRect Energy;
  bool Fits;
};
PlotLayout LayoutPlot(int width, int height, bool energy = false);

// The spans the picture draws, in seconds: from a femtosecond, far below the period of any
// coil, to 1e9 s, so the time labels carry the prefixes f to G. A typed span outside them is
// refused with DrawableSpansText.
constexpr long double ShortestPlotSpan = 1e-15L;
constexpr long double LongestPlotSpan = 1e9L;
// Within the limits, allowing for the rounding of a span typed in µs at either end.
bool SpanIsDrawable(long double span);
std::string DrawableSpansText();  // "only spans from 1E-9 to 1E+15 us can be drawn"

// The ticks of an axis: Count values (FirstIndex + i) * Mantissa * 10^Power, Mantissa 1, 2
// or 5. Labels are the values divided by 10^Exponent (a multiple of 3, named by the prefix in
// Unit, or by "1e33 V" beyond q and Q), at most MaxLabelLength characters.
struct AxisTicks {
  long long FirstIndex;
  int Mantissa;
  int Power;
  long double Scale;  // 10^|Power|
  int Count;
  int Exponent;
  std::string Unit;  // prefix and unit, as the 8x8 font shows it: "\xB5s", "kV", "A"
};
constexpr int MaxLabelLength = 6;

// Within: the ticks inside [low, high]. Around: from the tick at or below low to the tick at or
// above high, so the axis ends on ticks. Either way at most maxIntervals steps apart, the
// finest step whose labels fit; low < high, both of size below 1e4931.
enum TickReach : std::uint8_t { TicksWithin, TicksAround };
AxisTicks ChooseTicks(long double low, long double high, int maxIntervals, TickReach reach,
                      const char* unit);
std::string TickLabel(const AxisTicks& ticks, int index);
// Rounded once, so a tick falls on the decimal value it is labelled with.
long double TickValue(const AxisTicks& ticks, int index);

// The value axis of a panel for shown values from low to high (an empty range is widened):
// ticks around them at least 10 pixels apart, preferably 24, and at least four steps where
// the panel has room for them.
AxisTicks PanelTicks(long double low, long double high, const PlotRect& panel, const char* unit);

// The energies of one sample in the order of circuit::ViewEnergy (J).
struct EnergyRow {
  long double Value[circuit::EnergyCount];
};

// The time axis runs from From to From + Span over the sample rows 0..size - 1. With
// EnergyPanelShown in Shown, Energies (as many rows as Samples) are drawn in the energy panel,
// those of EnergyShown (bit k: circuit::ViewEnergy k), with a dashed line at InitialEnergy.
// A cursor is drawn at each time of Cursor that is not negative and lies in view. Samples of a
// view (View, not null) give the responses and the energies both, in place of Samples and
// Energies.
struct PlotInput {
  const std::vector<circuit::WaveformSample>* Samples;
  long double Span;
  std::uint16_t Shown;
  long double From = 0;
  const std::vector<EnergyRow>* Energies = nullptr;
  std::uint16_t EnergyShown = 0;
  long double InitialEnergy = 0;
  long double Cursor[2] = {-1, -1};
  const std::vector<circuit::ViewSample>* View = nullptr;
};
void DrawWaveformPlot(const PlotInput& input, int width, int height);

// The names of the energies in the legend, in the order of circuit::ViewEnergy.
extern const char* const EnergyNames[circuit::EnergyCount];

// The cursors' colours on 16 colours (A, B); on 4 and 2 colours they are drawn in the text
// colour, A in dashes of 4 pixels 2 apart, B in dots 2 apart.
constexpr std::int16_t CursorColours[2] = {12, 9};

// The measures and colours of the picture, which its SVG (waveform_picture) draws with: the
// time ticks at least TimeTickSpacing pixels apart; on 4 and 2 colours (UsesMarks) each trace's
// mark every MarkSpacing pixels; a response's and an energy's colour by palette index (the sum
// in the text colour ink); the dotted grid's colour and its dot spacing.
constexpr int TimeTickSpacing = 64;
constexpr int MarkSpacing = 40;
bool UsesMarks(std::int16_t maxColor);
std::int16_t TraceColour(int response, std::int16_t maxColor);
std::int16_t EnergyColour(int energy, std::int16_t maxColor, std::int16_t ink);
struct GridStyle {
  std::int16_t Colour;
  int Every;  // a dot every so many pixels
};
GridStyle GridFor(std::int16_t maxColor, std::int16_t ink);

// The time at a pixel column of the time axis from `from` to from + span, clamped to the axis.
long double TimeAtColumn(const PlotLayout& layout, int x, long double from, long double span);

}  // namespace app
