// The text forms of the circuit's waveforms: the CSV rows that "Save waveforms" and the command
// line write, the values at one time that a press on the picture logs, and the report of the
// energy transfer.
#pragma once

#include <string>
#include <vector>

#include "circuit/values.h"
#include "circuit/waveforms.h"

namespace app {

constexpr const char* WaveformCsvHeader = "t,Vc1,Vc2,Vc3,Il1,Il2,Il3";

// A number of a CSV row: 17 significant digits in the C form, 1.2345678901234567e-05.
std::string CsvNumber(long double x);

// One row: the time and the six responses in the header's order, without the line end.
std::string WaveformCsvRow(long double t, const circuit::WaveformSample& sample);

// The header and one row per sample, in SI units; row i is at time i * span / (rows - 1).
std::vector<std::string> WaveformCsvLines(long double span,
                                          const std::vector<circuit::WaveformSample>& samples);

// The time of sample row i of a span.
long double SampleTime(long double span, std::size_t i, std::size_t rows);

// "Waveforms at t=T us:" and one line per response.
std::vector<std::string> WaveformValueLines(long double t, const circuit::WaveformSample& sample);

// The log line of a sample count too small for the fastest mode.
std::string UnderResolvedText(long samples);

// The log line of an automatic span in which no first transfer was found.
std::string NoTransferText(const circuit::WaveformSpan& span);

// The lines of the energy transfer over a span (circuit::ComputeWaveformReport): the initial
// energy, the ideal peak of Vc3, the largest |Vc3| and its time, the efficiency there and the
// peaks of |Il1| and |Vc2| up to then, whatever samples are drawn. False with a reason when
// the circuit or the span is refused.
bool WaveformReportLines(const circuit::CircuitParameters& p, long double span,
                         std::vector<std::string>& lines, std::string& reason);

}  // namespace app
