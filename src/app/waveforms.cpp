// The "Waveforms" window: the six responses of the circuit in the parameter window drawn over
// a span, the values at a pressed time, the transfer report, the CSV and netlist files; and
// the "Modes" item, which logs the circuit's modes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/textfile.h"
#include "app/waveform_plot.h"
#include "app/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/waveforms.h"
#include "gfx/graph.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/windows.h"

namespace app {

namespace {

constexpr long double Microsecond = 1e-06L;

// The samples last drawn and what they were computed from. They are computed again only when
// the parameters, the span or the sample count have changed since.
struct Picture {
  bool Computed = false;
  circuit::CircuitParameters Parameters{};
  long double Span = 0;  // seconds
  long Samples = 0;
  bool Ok = false;
  std::string Reason;
  std::vector<circuit::WaveformSample> Rows;
};

Picture Current;

// A span or sample count the user typed is kept; the others follow the circuit.
bool SpanTyped = false;
bool SamplesTyped = false;

bool SameParameters(const circuit::CircuitParameters& a, const circuit::CircuitParameters& b) {
  return a.R1 == b.R1 && a.L1 == b.L1 && a.C1 == b.C1 && a.R2 == b.R2 && a.L2 == b.L2 &&
         a.C2 == b.C2 && a.R3 == b.R3 && a.L3 == b.L3 && a.C3 == b.C3 && a.k12 == b.k12 &&
         a.Vp == b.Vp;
}

long double FieldSpan() { return SpanField->Fld.RealValue * Microsecond; }

bool PictureIsCurrent() {
  return Current.Computed && SameParameters(Current.Parameters, WindowParameters()) &&
         Current.Span == FieldSpan() && Current.Samples == SamplesField->Fld.IntValue;
}

const Picture& CurrentPicture() {
  if (PictureIsCurrent()) return Current;
  Current.Computed = true;
  Current.Parameters = WindowParameters();
  Current.Span = FieldSpan();
  Current.Samples = SamplesField->Fld.IntValue;
  Current.Reason.clear();
  Current.Ok = circuit::SampleWaveforms(Current.Parameters, Current.Span, Current.Samples,
                                        Current.Rows, Current.Reason);
  if (!Current.Ok) Current.Rows.clear();
  return Current;
}

// The samples for a span the user typed; the automatic span comes with its own.
void SetSamplesForTypedSpan(const circuit::CircuitParameters& p, std::vector<std::string>& log) {
  long samples = 0;
  std::string reason;
  if (!circuit::SamplesForSpan(p, FieldSpan(), samples, reason)) return;
  const bool underResolved = samples > WindowSampleLimit;
  if (underResolved) samples = WindowSampleLimit;
  SamplesField->Fld.IntValue = static_cast<std::int16_t>(samples);
  if (underResolved) log.push_back(UnderResolvedText(samples));
}

// Fills the span and the sample count that the user has not typed from the circuit's modes.
// A circuit that is refused keeps the values; the lines for the log say why. They are logged
// by the caller once the window is drawn, since a log line raises the messages window.
std::vector<std::string> SetAutomaticValues() {
  std::vector<std::string> log;
  const circuit::CircuitParameters p = WindowParameters();
  if (SpanTyped) {
    if (!SamplesTyped) SetSamplesForTypedSpan(p, log);
    return log;
  }
  circuit::WaveformSpan automatic{};
  std::string reason;
  if (!circuit::AutomaticWaveformSpan(p, WindowSampleLimit, automatic, reason)) {
    log.push_back(reason);
    return log;
  }
  SpanField->Fld.RealValue = automatic.Span / Microsecond;
  if (automatic.TransferMissing) log.push_back(NoTransferText(automatic));
  if (SamplesTyped) return log;
  SamplesField->Fld.IntValue = static_cast<std::int16_t>(automatic.Samples);
  if (automatic.UnderResolved) log.push_back(UnderResolvedText(automatic.Samples));
  return log;
}

void LogLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogLine(line);
}

// The controls' callbacks run with this window on top.
void DrawAgain(Control& control) {
  toolkit::UseClientArea(*WaveformsWindow);
  toolkit::DrawControl(control);
}

// New automatic values, the two Fields and the picture drawn again, then the log lines.
void ShowNewValues() {
  const std::vector<std::string> log = SetAutomaticValues();
  DrawAgain(*SpanField);
  DrawAgain(*SamplesField);
  DrawAgain(*WaveformCanvas);
  LogLines(log);
}

// Before the window's controls act on the picture, it is brought up to date with the
// parameter window.
void BringUpToDate() {
  if (!PictureIsCurrent()) ShowNewValues();
}

// A reason too wide for the canvas is broken into lines between words.
void DrawReason(const std::string& reason, int width, int height) {
  const std::size_t perLine = static_cast<std::size_t>(std::max(1, (width - 16) / 8));
  std::vector<std::string> lines{""};
  std::size_t at = 0;
  while (at < reason.size()) {
    std::size_t end = reason.find(' ', at);
    if (end == std::string::npos) end = reason.size();
    const std::string word = reason.substr(at, end - at);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > perLine) {
      lines.emplace_back();
    }
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  int y = height / 2 - 5 * static_cast<int>(lines.size());
  for (const std::string& line : lines) {
    gfx::OutTextXY(toolkit::WrapToInt16(8), toolkit::WrapToInt16(y), line);
    y += 10;
  }
}

// Writes the lines to a file named after the title; logged as the other files are.
void SaveFile(const std::string& name, const std::vector<std::string>& lines,
              const std::string& what) {
  if (!CreateFile(FileVar, name) || !WriteLines(FileVar, lines) || !CloseFile(FileVar)) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  LogLine(what + " saved in file " + name);
}

}  // namespace

void ResetWaveformsWindow() {
  Current = Picture();
  SpanTyped = false;
  SamplesTyped = false;
}

void OpenWaveformsWindow() {
  LogLines(SetAutomaticValues());
  if (!WaveformsWindow->Win.IsOpen) {
    toolkit::OpenWindow(*WaveformsWindow);
    return;
  }
  // Closing the window when it is the only open one sets ExitRequested; it opens again at once.
  const bool exitRequested = toolkit::ExitRequested;
  toolkit::CloseWindow(*WaveformsWindow);
  toolkit::OpenWindow(*WaveformsWindow);
  toolkit::ExitRequested = exitRequested;
}

// A span of 0 (or one that is not a number above 0) gives the automatic span back.
void SpanEdited(Control& /*field*/) {
  const long double span = SpanField->Fld.RealValue;
  SpanTyped = span > 0 && span < 1e300L;
  ShowNewValues();
}

// A sample count of 0 gives the automatic count back.
void SamplesEdited(Control& /*field*/) {
  SamplesTyped = SamplesField->Fld.IntValue > 0;
  ShowNewValues();
}

void ShowChosen(Control& /*choice*/) { DrawAgain(*WaveformCanvas); }

void PaintWaveforms(Control& canvas) {
  const Picture& picture = CurrentPicture();
  const int width = canvas.Width - 1;  // the interior, inside the outline
  const int height = canvas.Height - 1;
  if (!picture.Ok) {
    DrawReason(picture.Reason, width, height);
    return;
  }
  DrawWaveformPlot({&picture.Rows, picture.Span,
                    static_cast<std::uint16_t>(ShowChoice->List.Selection)},
                   width, height);
}

// A pointer that comes over the picture after the parameters have changed draws it again, so
// an edit, a load or an "Update" shows as soon as the user looks; a left press logs the values
// at the time under the pointer.
void WaveformCanvasEvent(Control& canvas) {
  const bool press = toolkit::EventCode == 1001;
  if (toolkit::EventCode != 256 && !press) return;
  BringUpToDate();
  if (!press) return;
  const Picture& picture = CurrentPicture();
  if (!picture.Ok) {
    LogLine(picture.Reason);
    return;
  }
  const PlotLayout layout = LayoutPlot(canvas.Width - 1, canvas.Height - 1);
  const long rows = static_cast<long>(picture.Rows.size());
  const long row = SampleAtColumn(layout, toolkit::EventX - 1, rows);
  const std::size_t i = static_cast<std::size_t>(row);
  LogLines(WaveformValueLines(SampleTime(picture.Span, i, picture.Rows.size()), picture.Rows[i]));
}

void WaveformReportAction(Control& /*button*/) {
  BringUpToDate();
  const Picture& picture = CurrentPicture();
  std::vector<std::string> lines;
  std::string reason = picture.Reason;
  if (!picture.Ok ||
      !WaveformReportLines(picture.Parameters, picture.Span, lines, reason)) {
    LogLine(reason);
    return;
  }
  LogLines(lines);
}

void SaveWaveformsAction(Control& /*button*/) {
  BringUpToDate();
  const Picture& picture = CurrentPicture();
  if (!picture.Ok) {
    LogLine(picture.Reason + " No waveforms saved.");
    return;
  }
  SaveFile(FileTitleField->Fld.ValueText + ".csv", WaveformCsvLines(picture.Span, picture.Rows),
           "Waveforms");
}

void SaveNetlistAction(Control& /*button*/) {
  BringUpToDate();
  const Picture& picture = CurrentPicture();
  if (!picture.Ok) {
    LogLine(picture.Reason + " No netlist saved.");
    return;
  }
  const std::string title = FileTitleField->Fld.ValueText;
  SaveFile(title + ".cir", circuit::NetlistLines(picture.Parameters, picture.Span, title),
           "Netlist");
}

void LogCircuitModes() {
  std::vector<std::string> lines;
  std::string reason;
  if (!circuit::ModeReportLines(WindowParameters(), lines, reason)) {
    LogLine(reason);
    return;
  }
  LogLine("\n\rModes of the circuit:");
  LogLines(lines);
}

}  // namespace app
