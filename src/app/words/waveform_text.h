// The words of the circuit's waveforms, for the windows and the command line alike: the names
// and order of the six responses, the cursors' readout and log lines, the notes on a span and
// the report of the energy transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/values.h"
#include "circuit/waveform_view.h"
#include "circuit/waveforms.h"

namespace app {

// The responses in the order the window, the legend and the CSV show them: Vc1, Vc2, Vc3,
// Il1, Il2, Il3. Bit i of a shown set is response i of this order.
constexpr int PlotResponseCount = circuit::ResponseCount;
extern const circuit::WaveformResponse PlotOrder[PlotResponseCount];
extern const char* const PlotNames[PlotResponseCount];

// " V" for the voltages of that order, " A" for the currents.
const char* PlotUnit(int plotIndex);

// A value with 6 significant digits and the engineering prefix of its size, then the unit:
// "-12.3456kV", "0V", "130.645kHz" (µ as the Latin-1 byte 0xB5); beyond the prefixes q to Q,
// "1.23456e-33V".
std::string EngineeringText(long double x, const char* unit);

// The two cursors of the picture: which are set and the exact state at each.
struct CursorReading {
  bool Set[2];
  circuit::ViewSample At[2];
};

// The names of the energies in the readout and the log, in the order of circuit::ViewEnergy.
extern const char* const EnergyReadoutNames[circuit::EnergyCount];

// The readout's rows of at most ReadoutRowLength characters: the times of A and B, B - A and
// 1/(B - A); then for each of the shown responses (bit i: PlotOrder[i]) and energies (bit k:
// circuit::ViewEnergy k), in that order, its value at A, at B and B - A, as many as the rows
// hold. Without a cursor the first row says how to set one.
constexpr int ReadoutRows = 3;
constexpr std::size_t ReadoutRowLength = 76;
std::vector<std::string> CursorReadoutRows(const CursorReading& c, std::uint16_t shown,
                                           std::uint16_t energies);

// The same at full precision for the log: "Cursor A at t=T us:" and a line per shown value,
// the same for B, then "B-A: dt=T us, 1/dt=F Hz" and the differences.
std::vector<std::string> CursorLogLines(const CursorReading& c, std::uint16_t shown,
                                        std::uint16_t energies);

// The log line of a sample count too small for the fastest mode.
std::string UnderResolvedText(long samples);

// The log line of an automatic span in which no first transfer was found.
std::string NoTransferText(const circuit::WaveformSpan& span);

// The lines of the energy transfer over a span (circuit::ComputeWaveformReport) for the
// circuit as it runs (the gap and the streamer of g): the initial energy, the ideal peak of
// Vc3, the largest |Vc3| and its time, the efficiency there and the peaks of |Il1| and |Vc2| up
// to then, whatever samples are drawn; then where the energy is at the largest |Vc3| and at
// the end of the span, the quench (when the gap quenched within the span) and the ratings (the
// RMS current only with a break rate); the streamer's and the arc's energies only when there is
// a streamer or an arc. With a top load's breakout voltage (V, 0 for none) a last line says
// whether the largest |Vc3| exceeds it. False with a reason when the circuit or the span is
// refused.
bool WaveformReportLines(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                         long double span, long double breakout,
                         std::vector<std::string>& lines, std::string& reason);

// The heading of the modes of the circuit after the quench, under the modes with the gap
// conducting.
constexpr const char* OpenPrimaryModesHeading = "Modes with the primary open, after the quench:";

// One line per mode, the overdamped ones first, "Mode N: overdamped, time constants T1 s and
// T2 s", then a real root of its own (the streamer's) "Mode N: real, time constant T s", then
// "Mode N: f=F Hz, Q=Q, f/f1=R" in increasing frequency (Q=INF without loss).
std::vector<std::string> ModeLines(const circuit::CircuitModes& modes);

// The lines of the "Modes" report: ModeLines of circuit::ComputeCircuitModes. False with the
// reason and no lines when the modes are refused.
bool ModeReportLines(const circuit::CircuitParameters& p, std::vector<std::string>& lines,
                     std::string& reason);

// The same for the circuit with the gap conducting and the streamer of g; with a quench the
// modes with the primary open follow under OpenPrimaryModesHeading.
bool ModeReportLines(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g,
                     std::vector<std::string>& lines, std::string& reason);

}  // namespace app
