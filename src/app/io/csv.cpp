// CSV rows of the circuit's waveforms.
#include "app/io/csv.h"

#include "app/words/waveform_text.h"
#include "numtext/numtext.h"

namespace app {

// Spaces samples evenly over a span and formats each as a comma-separated row, either into a
// caller's buffer or as strings built on that same routine.
long double SampleTime(long double span, std::size_t i, std::size_t rows) {
  if (rows <= 1) return 0;
  // The last row falls on the span's end: with 5 rows over 8 s, row 1 is at 2 s and row 4 at 8 s.
  return static_cast<long double>(i) * span / static_cast<long double>(rows - 1);
}

std::size_t WriteWaveformCsvRow(long double t, const circuit::WaveformSample& sample,
                                char* out) {
  // No terminating null is relied on; the returned lengths alone move p and give the row's size.
  char* p = out + numtext::WriteRoundTripText(t, out);
  for (const circuit::WaveformResponse response : PlotOrder) {
    *p++ = ',';
    p += numtext::WriteRoundTripText(sample.Value[response], p);
  }
  return static_cast<std::size_t>(p - out);
}

std::string WaveformCsvRow(long double t, const circuit::WaveformSample& sample) {
  char row[WaveformCsvRowSize];
  return std::string(row, WriteWaveformCsvRow(t, sample, row));
}

std::vector<std::string> WaveformCsvLines(long double span,
                                          const std::vector<circuit::WaveformSample>& samples) {
  std::vector<std::string> lines;
  lines.reserve(samples.size() + 1);
  lines.emplace_back(WaveformCsvHeader);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    lines.push_back(WaveformCsvRow(SampleTime(span, i, samples.size()), samples[i]));
  }
  return lines;
}

}  // namespace app
