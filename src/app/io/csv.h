// The waveforms as CSV, as "Save waveforms" and the command line write them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "circuit/waveforms.h"
#include "numtext/numtext.h"

namespace app {

constexpr const char* WaveformCsvHeader = "t,Vc1,Vc2,Vc3,Il1,Il2,Il3";

// One row: the time and the six responses in the header's order, without the line end, each
// number in 17 significant digits (circuit::RoundTripNumber).
std::string WaveformCsvRow(long double t, const circuit::WaveformSample& sample);

// The same row written to out, which holds WaveformCsvRowSize characters; returns its length.
constexpr std::size_t WaveformCsvRowSize = 7 * numtext::RoundTripTextSize + 8;
std::size_t WriteWaveformCsvRow(long double t, const circuit::WaveformSample& sample, char* out);

// The header and one row per sample, in SI units; row i is at time i * span / (rows - 1).
std::vector<std::string> WaveformCsvLines(long double span,
                                          const std::vector<circuit::WaveformSample>& samples);

// The time of sample row i of a span.
long double SampleTime(long double span, std::size_t i, std::size_t rows);

}  // namespace app
