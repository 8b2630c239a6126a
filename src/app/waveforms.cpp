// The "Waveforms" window: the six responses of the circuit in the parameter window drawn over
// a span or a view of it, where the energy is, two cursors and their readout, the transfer
// report, the CSV and netlist files; and the "Modes" item, which logs the circuit's modes.
#include "app/waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/csv.h"
#include "app/io/textfile.h"
#include "app/messages.h"
#include "app/parameter_window.h"
#include "app/records.h"
#include "app/waveform_picture.h"
#include "app/waveform_plot.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/netlist.h"
#include "circuit/units.h"
#include "circuit/waveform_view.h"
#include "circuit/waveforms.h"
#include "gfx/graph.h"
#include "numtext/numtext.h"
#include "pointer/pointer.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/palette.h"
#include "toolkit/windows.h"

namespace app {

Control* WaveformsWindow;
Control* SpanField;
Control* SamplesField;
Control* ReportButton;
Control* SaveWaveformsButton;
Control* SaveNetlistButton;
Control* SavePictureButton;
Control* ShowChoice;
Control* ArcField;
Control* QuenchChoice;
Control* QuenchZeroField;
Control* BpsField;
Control* StreamerCField;
Control* StreamerRField;
Control* CursorChoice;
Control* LogCursorsButton;
Control* ViewFromField;
Control* ViewWidthField;
Control* WholeButton;
Control* StepBackButton;
Control* StepOnButton;
Control* ReadoutLabels[3];
Control* WaveformCanvas;

namespace {

using circuit::Microsecond;
using circuit::Picofarad;
constexpr long double Kilohm = 1e3L;  // in ohms

// The items of QuenchChoice, numbered from 1.
constexpr std::int16_t QuenchNeverItem = 1, QuenchNotchItem = 2, QuenchZeroItem = 3;

// The samples last drawn and what they were computed from. They are computed again only when
// the parameters, the gap, the span or the sample count have changed since.
struct Picture {
  bool Computed = false;
  circuit::CircuitParameters Parameters{};
  circuit::GapAndStreamer Gap = circuit::LinearCircuit;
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
long double TypedSpan = 0;  // the span typed last (µs), which a refused one gives back

// A value that is not a number stays the same value, so that it is not computed and logged
// again at every look.
bool SameValue(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameParameters(const circuit::CircuitParameters& a, const circuit::CircuitParameters& b) {
  return SameValue(a.R1, b.R1) && SameValue(a.L1, b.L1) && SameValue(a.C1, b.C1) &&
         SameValue(a.R2, b.R2) && SameValue(a.L2, b.L2) && SameValue(a.C2, b.C2) &&
         SameValue(a.R3, b.R3) && SameValue(a.L3, b.L3) && SameValue(a.C3, b.C3) &&
         SameValue(a.k12, b.k12) && SameValue(a.Vp, b.Vp);
}

bool SameGap(const circuit::GapAndStreamer& a, const circuit::GapAndStreamer& b) {
  return a.ArcVoltage == b.ArcVoltage && a.Quench == b.Quench && a.QuenchZero == b.QuenchZero &&
         a.StreamerC == b.StreamerC && a.StreamerR == b.StreamerR && a.BreakRate == b.BreakRate;
}

long double FieldSpan() { return SpanField->Fld.RealValue * Microsecond; }

bool PictureIsCurrent() {
  return Current.Computed && SameParameters(Current.Parameters, WindowParameters()) &&
         SameGap(Current.Gap, WaveformsGap()) && Current.Span == FieldSpan() &&
         Current.Samples == SamplesField->Fld.IntValue;
}

const Picture& CurrentPicture() {
  if (PictureIsCurrent()) return Current;
  Current.Computed = true;
  Current.Parameters = WindowParameters();
  Current.Gap = WaveformsGap();
  Current.Span = FieldSpan();
  Current.Samples = SamplesField->Fld.IntValue;
  Current.Reason.clear();
  circuit::Refusal refusal;
  Current.Ok = circuit::SampleWaveforms(Current.Parameters, Current.Gap, Current.Span,
                                        Current.Samples, Current.Rows, refusal);
  if (!Current.Ok) {
    Current.Rows.clear();
    Current.Reason = RefusalText(refusal);
  }
  return Current;
}

// ---- The view, the cursors and the energy ----------------------------------------------------

// The part of the span drawn: the whole span, or from Origin + Half half-views on, so that
// stepping by half-views and back returns to the same start exactly. A view that no longer
// starts within the span (after the span changed) is the whole span again.
struct ViewState {
  bool Zoomed = false;
  long double Origin = 0;  // s
  long Half = 0;
  long double Width = 0;  // s
  long double Cursor[2] = {-1, -1};  // s; negative: not set
};

ViewState View;

struct ViewRange {
  long double From, Width;  // s
};

ViewRange ViewNow() {
  const long double span = FieldSpan();
  if (View.Zoomed) {
    const long double from = View.Origin + static_cast<long double>(View.Half) * (View.Width / 2);
    if (from >= 0 && from < span && View.Width <= span) return {from, View.Width};
    View.Zoomed = false;
  }
  return {0, span};
}

// A view of the whole span is not zoomed.
void SetView(long double origin, long half, long double width) {
  View.Origin = origin;
  View.Half = half;
  View.Width = width;
  View.Zoomed = !(origin + static_cast<long double>(half) * (width / 2) == 0 && width == FieldSpan());
}

bool EnergyShown() { return (ShowChoice->List.Selection & EnergyPanelShown) != 0; }

// The energies the panel draws: the streamer's only with a streamer, the losses only with one.
std::uint16_t EnergiesShown(const circuit::CircuitParameters& p, const circuit::GapAndStreamer& g) {
  std::uint16_t shown = 0xFF;
  if (g.StreamerC == 0) shown &= static_cast<std::uint16_t>(~(1u << circuit::EnergyCs));
  if (p.R1 == 0 && p.R2 == 0 && p.R3 == 0 && g.ArcVoltage == 0 && g.StreamerC == 0) {
    shown &= static_cast<std::uint16_t>(~(1u << circuit::EnergyLost));
  }
  return shown;
}

// The run the views and cursors are drawn from, made again when the circuit or the span changes.
struct SourceState {
  bool Made = false;
  circuit::CircuitParameters Parameters{};
  circuit::GapAndStreamer Gap = circuit::LinearCircuit;
  long double Span = 0;
  bool Ok = false;
  std::string Reason;
  circuit::WaveformViewSource Source;
};

SourceState Source;

circuit::WaveformViewSource* ViewSource() {
  const circuit::CircuitParameters p = WindowParameters();
  const circuit::GapAndStreamer g = WaveformsGap();
  if (!Source.Made || !SameParameters(Source.Parameters, p) || !SameGap(Source.Gap, g) ||
      Source.Span != FieldSpan()) {
    Source.Made = true;
    Source.Parameters = p;
    Source.Gap = g;
    Source.Span = FieldSpan();
    circuit::Refusal refusal;
    Source.Ok = circuit::StartWaveformView(p, g, Source.Span, Source.Source, refusal);
    Source.Reason = Source.Ok ? std::string() : RefusalText(refusal);
  }
  return Source.Ok ? &Source.Source : nullptr;
}

// The samples of a zoomed view, or of the whole span with the energies: at least one a column
// of the time axis and SamplesPerPeriod a period of the fastest mode within the view, at most
// the window's limit; the whole span at the count of "Samples".
struct ViewPicture {
  bool Computed = false;
  circuit::CircuitParameters Parameters{};
  circuit::GapAndStreamer Gap = circuit::LinearCircuit;
  long double Span = 0, From = 0, Width = 0;
  long Samples = 0, Columns = 0;
  bool Losses = false;  // with the energy lost so far, for the energy panel
  bool Ok = false;
  std::string Reason;
  std::vector<circuit::ViewSample> Rows;  // kept for its memory between views
};

ViewPicture Viewed;

const ViewPicture& CurrentView(long columns) {
  const ViewRange v = ViewNow();
  const circuit::CircuitParameters p = WindowParameters();
  const circuit::GapAndStreamer g = WaveformsGap();
  const long samples = SamplesField->Fld.IntValue;
  if (Viewed.Computed && SameParameters(Viewed.Parameters, p) && SameGap(Viewed.Gap, g) &&
      Viewed.Span == FieldSpan() && Viewed.From == v.From && Viewed.Width == v.Width &&
      Viewed.Samples == samples && Viewed.Columns == columns && Viewed.Losses == EnergyShown()) {
    return Viewed;
  }
  Viewed.Computed = true;
  Viewed.Parameters = p;
  Viewed.Gap = g;
  Viewed.Span = FieldSpan();
  Viewed.From = v.From;
  Viewed.Width = v.Width;
  Viewed.Samples = samples;
  Viewed.Columns = columns;
  Viewed.Losses = EnergyShown();
  Viewed.Ok = false;
  Viewed.Reason.clear();
  circuit::WaveformViewSource* source = ViewSource();
  if (source == nullptr) {
    Viewed.Reason = Source.Reason;
    return Viewed;
  }
  circuit::Refusal refusal;
  long count = samples;
  Viewed.Ok = (!View.Zoomed || circuit::ViewSampleCount(*source, v.Width, columns,
                                                        WindowSampleLimit, count, refusal)) &&
              circuit::SampleWaveformView(*source, v.From, v.Width, count, EnergyShown(),
                                          Viewed.Rows, refusal);
  if (!Viewed.Ok) Viewed.Reason = RefusalText(refusal);
  return Viewed;
}

// The exact state at the cursors that are set.
CursorReading ReadCursors() {
  CursorReading c{};
  circuit::WaveformViewSource* source = ViewSource();
  for (int k = 0; k < 2; ++k) {
    circuit::Refusal refusal;
    c.Set[k] = source != nullptr && View.Cursor[k] >= 0 &&
               circuit::WaveformViewAt(*source, View.Cursor[k], c.At[k], refusal);
  }
  return c;
}

std::uint16_t ResponsesShown() {
  return static_cast<std::uint16_t>(ShowChoice->List.Selection & AllResponsesShown);
}

std::uint16_t ReadoutEnergies() {
  return EnergyShown() ? EnergiesShown(WindowParameters(), WaveformsGap()) : 0;
}

// The view's Fields and the readout's rows as the view and the cursors stand.
void SyncViewControls() {
  const ViewRange v = ViewNow();
  ViewFromField->Fld.RealValue = v.From / Microsecond;
  ViewWidthField->Fld.RealValue = v.Width / Microsecond;
  const std::vector<std::string> rows =
      CursorReadoutRows(ReadCursors(), ResponsesShown(), ReadoutEnergies());
  for (int i = 0; i < ReadoutRows; ++i) {
    const std::size_t row = static_cast<std::size_t>(i);
    ReadoutLabels[i]->Text = row < rows.size() ? rows[row] : std::string();
  }
}

// The samples for a span the user typed; the automatic span comes with its own.
void SetSamplesForTypedSpan(const circuit::CircuitParameters& p, std::vector<std::string>& log) {
  long samples = 0;
  circuit::Refusal refusal;
  if (!circuit::SamplesForSpan(p, WaveformsGap(), FieldSpan(), samples, refusal)) return;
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
  circuit::Refusal refusal;
  if (!circuit::AutomaticWaveformSpan(p, WaveformsGap(), WindowSampleLimit, automatic, refusal)) {
    log.push_back(RefusalText(refusal));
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

// What the automatic values' lines were last logged for.
struct LoggedInputs {
  bool Any = false;
  circuit::CircuitParameters Parameters{};
  circuit::GapAndStreamer Gap = circuit::LinearCircuit;
  long double Span = 0;  // seconds
  long Samples = 0;
};

LoggedInputs Logged;

// The lines of SetAutomaticValues (a refusal, the under-resolved note) are logged once for
// each set of parameters, gap, span and samples, however often the picture is drawn or asked
// for.
void LogOncePerChange(const std::vector<std::string>& lines) {
  const circuit::CircuitParameters p = WindowParameters();
  const circuit::GapAndStreamer g = WaveformsGap();
  const long samples = SamplesField->Fld.IntValue;
  if (Logged.Any && SameParameters(Logged.Parameters, p) && SameGap(Logged.Gap, g) &&
      Logged.Span == FieldSpan() && Logged.Samples == samples) {
    return;
  }
  Logged = {true, p, g, FieldSpan(), samples};
  LogLines(lines);
}

// The controls' callbacks run with this window on top.
void DrawAgain(Control& control) {
  toolkit::UseClientArea(*WaveformsWindow);
  toolkit::DrawControl(control);
}

// The readout's rows, cleared and written again.
void DrawReadout() {
  toolkit::UseClientArea(*WaveformsWindow);
  gfx::SetFillStyle(gfx::SolidFill, toolkit::FaceColor);
  gfx::Bar(0, ReadoutLabels[0]->Y, toolkit::WrapToInt16(toolkit::ClientWidth(*WaveformsWindow)),
           toolkit::WrapToInt16(WaveformCanvas->Y - 1));
  for (Control* label : ReadoutLabels) toolkit::DrawControl(*label);
}

// The view's Fields, the picture and the readout drawn again.
void ShowView() {
  SyncViewControls();
  DrawAgain(*ViewFromField);
  DrawAgain(*ViewWidthField);
  DrawAgain(*WaveformCanvas);
  DrawReadout();
}

// New automatic values, the Fields and the picture drawn again, then the log lines.
void ShowNewValues() {
  const std::vector<std::string> log = SetAutomaticValues();
  DrawAgain(*SpanField);
  DrawAgain(*SamplesField);
  ShowView();
  LogOncePerChange(log);
}

// Before the window's controls act on the picture, it is brought up to date with the
// parameter window.
void BringUpToDate() {
  if (!PictureIsCurrent()) ShowNewValues();
}

// The parameter window's change hook: an open window follows the parameters at once, drawn
// again where it stands, under the windows that cover it. The same parameters cost nothing.
void FollowParameters() {
  if (!WaveformsWindow->Win.IsOpen || PictureIsCurrent()) return;
  const std::vector<std::string> log = SetAutomaticValues();
  SyncViewControls();
  toolkit::RedrawInPlace(*WaveformsWindow);
  LogOncePerChange(log);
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

// The gap's Fields as last accepted, which a refused value is given back from.
struct GapFieldValues {
  long double Arc, StreamerC, StreamerR, Bps;
  std::int16_t QuenchZero;
};

GapFieldValues AcceptedGapFields;

GapFieldValues GapFields() {
  return {ArcField->Fld.RealValue, StreamerCField->Fld.RealValue,
          StreamerRField->Fld.RealValue, BpsField->Fld.RealValue, QuenchZeroField->Fld.IntValue};
}

void SetGapFields(const GapFieldValues& v) {
  ArcField->Fld.RealValue = v.Arc;
  StreamerCField->Fld.RealValue = v.StreamerC;
  StreamerRField->Fld.RealValue = v.StreamerR;
  BpsField->Fld.RealValue = v.Bps;
  QuenchZeroField->Fld.IntValue = v.QuenchZero;
}

// The window's state at its creation: no span or sample count typed, no picture drawn.
void ResetWaveformsWindow() {
  Current = Picture();
  View = ViewState();
  Source = SourceState();
  Viewed = ViewPicture();
  AcceptedGapFields = GapFields();
  Logged = LoggedInputs();
  SpanTyped = false;
  SamplesTyped = false;
  TypedSpan = 0;
  ParametersChanged = FollowParameters;
}

}  // namespace

// The lines come first, so that the window ends on top of the messages window.
void OpenWaveformsWindow() {
  LogOncePerChange(SetAutomaticValues());
  SyncViewControls();
  toolkit::RedrawOnTop(*WaveformsWindow);
}

namespace {

// A span of 0 gives the automatic span back. One the picture cannot draw is refused and the
// field shows its span again: the typed one, or the automatic one (the one last drawn while
// the circuit has none).
void SpanEdited(Control& /*field*/) {
  const long double span = SpanField->Fld.RealValue;
  const bool drawable = SpanIsDrawable(span * Microsecond);
  if (span == 0 || drawable) {
    SpanTyped = drawable;
    TypedSpan = span;
    ShowNewValues();
    return;
  }
  SpanField->Fld.RealValue = SpanTyped ? TypedSpan : Current.Span / Microsecond;
  ShowNewValues();
  LogLine("Span " + numtext::NumberText(span) + " us refused: " + DrawableSpansText() + ".");
}

// A sample count of 0 gives the automatic count back.
void SamplesEdited(Control& /*field*/) {
  SamplesTyped = SamplesField->Fld.IntValue > 0;
  ShowNewValues();
}

void ShowChosen(Control& /*choice*/) {
  DrawAgain(*WaveformCanvas);
  SyncViewControls();
  DrawReadout();
}

// The value a Field holds, as the log names it.
std::string FieldValueText(const Control& field) {
  return field.Fld.ValueType == toolkit::IntegerField ? std::to_string(field.Fld.IntValue)
                                                      : numtext::NumberText(field.Fld.RealValue);
}

// The circuit's checks of the gap, with the streamer's resistance and N checked whether or not
// there is a streamer or a quench at a zero, so that a refusal names the Field at fault when
// it is typed.
bool CheckWindowGap(circuit::GapAndStreamer g, circuit::Refusal& refusal) {
  if (g.StreamerC == 0) g.StreamerC = Picofarad;
  g.Quench = circuit::QuenchAtZero;
  return circuit::CheckGapAndStreamer(g, circuit::WaveformsRefused, refusal);
}

// A value the circuit refuses is logged with the reason, and the Field gets its last value
// back; the others draw the picture again, with a new automatic span.
void GapEdited(Control& field) {
  circuit::Refusal refusal;
  if (CheckWindowGap(WaveformsGap(), refusal)) {
    AcceptedGapFields = GapFields();
    ShowNewValues();
    return;
  }
  const std::string refused = FieldValueText(field);
  SetGapFields(AcceptedGapFields);
  DrawAgain(field);
  ShowNewValues();
  LogLine(std::string(field.Text) + " " + refused + " refused: " + RefusalText(refusal));
}

void QuenchChosen(Control& /*choice*/) { ShowNewValues(); }

// The plot the canvas shows at width x height pixels: the whole span without the energies from
// the span's samples, the ones "Save waveforms" writes; a zoomed view or the energies from the
// view's own. False with the reason when there is none.
bool ShownPlot(int width, int height, PlotInput& input, std::string& reason) {
  const Picture& picture = CurrentPicture();
  if (!picture.Ok) {
    reason = picture.Reason;
    return false;
  }
  const ViewRange v = ViewNow();
  input = {&picture.Rows, picture.Span, static_cast<std::uint16_t>(ShowChoice->List.Selection)};
  input.Cursor[0] = View.Cursor[0];
  input.Cursor[1] = View.Cursor[1];
  if (View.Zoomed || EnergyShown()) {
    const PlotLayout layout = LayoutPlot(width, height, EnergyShown());
    const ViewPicture& view = CurrentView(layout.Currents.Right - layout.Currents.Left + 1);
    if (!view.Ok) {
      reason = view.Reason;
      return false;
    }
    input.View = &view.Rows;
    input.From = v.From;
    input.Span = v.Width;
    input.EnergyShown = EnergiesShown(view.Parameters, view.Gap);
    input.InitialEnergy = view.Parameters.C1 * view.Parameters.Vp * view.Parameters.Vp / 2;
  }
  return true;
}

// Logs nothing: the window may be drawn in place under others, where a log line must not raise
// the messages window (toolkit::RedrawInPlace).
void PaintWaveforms(Control& canvas) {
  const int width = canvas.Width - 1;  // the interior, inside the outline
  const int height = canvas.Height - 1;
  PlotInput input{};
  std::string reason;
  if (!ShownPlot(width, height, input, reason)) {
    DrawReason(reason, width, height);
    return;
  }
  DrawWaveformPlot(input, width, height);
}

// A drag narrower than this many columns is a press.
constexpr int LeastDrag = 3;

// Follows a left drag across the canvas from column `from` with XOR lines at both ends, as the
// toolkit's drags do, until the buttons are released; the column it ended at, on the axis.
int FollowDrag(const Control& canvas, const PlotLayout& layout, int from) {
  const toolkit::ScreenPoint corner =
      toolkit::ClientToScreen(*WaveformsWindow, canvas.X + 1, canvas.Y + 1);
  const gfx::StateSaver saved;
  gfx::SetViewPort(toolkit::WrapToInt16(corner.x), toolkit::WrapToInt16(corner.y),
                   toolkit::WrapToInt16(corner.x + canvas.Width - 2),
                   toolkit::WrapToInt16(corner.y + canvas.Height - 2), true);
  gfx::SetWriteMode(gfx::XORPut);
  gfx::SetColor(toolkit::DefaultFillColor);
  const int left = layout.Currents.Left, right = layout.Currents.Right;
  auto mark = [&](int x) {
    gfx::Line(toolkit::WrapToInt16(x), toolkit::WrapToInt16(layout.Voltages.Top),
              toolkit::WrapToInt16(x), toolkit::WrapToInt16(layout.Energy.Bottom));
  };
  const int start = pointer::PointerX;
  const int anchor = std::clamp(from, left, right);
  int at = anchor;
  bool drawn = false;
  while (pointer::PointerButtons != 0) {
    pointer::PollPointer();
    const int x = std::clamp(from + pointer::PointerX - start, left, right);
    if (x == at) continue;
    if (drawn) mark(at);
    if (!drawn) mark(anchor);
    at = x;
    mark(at);
    drawn = true;
  }
  if (drawn) {
    mark(at);
    mark(anchor);
  }
  return drawn ? at : from;
}

// The picture follows the parameters through the change hook; one that the hook could not draw
// again for want of memory is drawn when the pointer comes over it. A left drag zooms the view
// to the range it crossed; a left press sets the cursor the "Cursor" Choice names.
void WaveformCanvasEvent(Control& canvas) {
  const bool press = toolkit::EventCode == toolkit::LeftPress;
  if (toolkit::EventCode != toolkit::PointerMove && !press) return;
  BringUpToDate();
  if (!press) return;
  const Picture& picture = CurrentPicture();
  if (!picture.Ok) {
    toolkit::WaitButtonsUp();
    LogLine(picture.Reason);
    return;
  }
  const PlotLayout layout = LayoutPlot(canvas.Width - 1, canvas.Height - 1, EnergyShown());
  const ViewRange v = ViewNow();
  const int from = toolkit::EventX - 1;
  const int to = FollowDrag(canvas, layout, from);
  if (std::abs(to - from) >= LeastDrag) {
    const long double a = TimeAtColumn(layout, std::min(from, to), v.From, v.Width);
    const long double b = TimeAtColumn(layout, std::max(from, to), v.From, v.Width);
    if (b > a && SpanIsDrawable(b - a)) SetView(a, 0, b - a);
  } else {
    View.Cursor[CursorChoice->List.Selection == 2 ? 1 : 0] =
        TimeAtColumn(layout, from, v.From, v.Width);
  }
  ShowView();
}

void LogCursorsAction(Control& /*button*/) {
  BringUpToDate();
  LogLines(CursorLogLines(ReadCursors(), ResponsesShown(), ReadoutEnergies()));
}

void WholeAction(Control& /*button*/) {
  BringUpToDate();
  View.Zoomed = false;
  ShowView();
}

// A step by half the view's width; one that would start before 0 starts at 0, one that would
// start past the span's end is not taken.
void StepView(int direction) {
  BringUpToDate();
  const ViewRange v = ViewNow();
  if (!View.Zoomed) SetView(0, 0, v.Width);
  const long half = View.Half + direction;
  const long double from = View.Origin + static_cast<long double>(half) * (View.Width / 2);
  if (from < 0) {
    SetView(0, 0, View.Width);
  } else if (from < FieldSpan()) {
    SetView(View.Origin, half, View.Width);
  }
  ShowView();
}

void StepBackAction(Control& /*button*/) { StepView(-1); }
void StepOnAction(Control& /*button*/) { StepView(1); }

// A typed start within the span keeps the width; a typed width above 0 up to the span keeps the
// start. Others are refused with their reason and the Field shows the view again.
void ViewEdited(Control& field) {
  BringUpToDate();
  const ViewRange v = ViewNow();
  const long double span = FieldSpan();
  const long double typed = field.Fld.RealValue * Microsecond;
  const bool start = &field == ViewFromField;
  const bool ok = start ? typed >= 0 && typed < span
                        : typed > 0 && typed <= span && SpanIsDrawable(typed);
  if (ok) {
    SetView(start ? typed : v.From, 0, start ? std::min(v.Width, span) : typed);
    ShowView();
    return;
  }
  const std::string refused = numtext::NumberText(field.Fld.RealValue);
  ShowView();
  LogLine(std::string(field.Text) + " " + refused + " refused: " +
          (start ? "the view starts within the span, from 0 to below "
                 : "the view's width is above 0 and at most the span, ") +
          numtext::NumberText(span / Microsecond) + " us.");
}

void WaveformReportAction(Control& /*button*/) {
  BringUpToDate();
  const Picture& picture = CurrentPicture();
  std::vector<std::string> lines;
  std::string reason = picture.Reason;
  if (!picture.Ok ||
      !WaveformReportLines(picture.Parameters, picture.Gap, picture.Span, TopLoadBreakout, lines,
                           reason)) {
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
  SaveFile(FileTitle() + ".csv", WaveformCsvLines(picture.Span, picture.Rows), "Waveforms");
}

void SaveNetlistAction(Control& /*button*/) {
  BringUpToDate();
  const Picture& picture = CurrentPicture();
  if (!picture.Ok) {
    LogLine(picture.Reason + " No netlist saved.");
    return;
  }
  const std::string title = FileTitle();
  SaveFile(title + ".cir",
           circuit::NetlistLines(picture.Parameters, picture.Gap, picture.Span, title, false),
           "Netlist");
}

// The interior of the canvas (inside its outline) as the screen shows it, the part on the
// screen.
PalettePicture CanvasPicture(const toolkit::Control& canvas) {
  using platform::VideoMemory;
  const toolkit::ScreenPoint corner =
      toolkit::ClientToScreen(*canvas.Owner, canvas.X + 1, canvas.Y + 1);
  const int left = std::clamp(corner.x, 0, VideoMemory::Width);
  const int top = std::clamp(corner.y, 0, VideoMemory::Height);
  const int right = std::clamp(corner.x + canvas.Width - 1, 0, VideoMemory::Width);
  const int bottom = std::clamp(corner.y + canvas.Height - 1, 0, VideoMemory::Height);
  return {platform::Video.Pixels + top * VideoMemory::Width + left, right - left, bottom - top,
          VideoMemory::Width, platform::Video.Palette};
}

// The canvas as shown and its SVG; the window is on top while its button runs.
void SavePictureAction(Control& /*button*/) {
  BringUpToDate();
  const int width = WaveformCanvas->Width - 1;  // the interior, inside the outline
  const int height = WaveformCanvas->Height - 1;
  PlotInput input{};
  std::string reason;
  if (!ShownPlot(width, height, input, reason)) {
    LogLine(reason + " No picture saved.");
    return;
  }
  const PlotColours colours{platform::Video.Palette, gfx::GetMaxColor(),
                            WaveformCanvas->TextColor, WaveformCanvas->FillColor};
  LogLine(SavePictureFiles(FileTitle(), input, width, height, CanvasPicture(*WaveformCanvas),
                           ScreenScale(), colours));
}

}  // namespace

circuit::GapAndStreamer WaveformsGap() {
  const std::int16_t quench = QuenchChoice->List.Selection;
  return {ArcField->Fld.RealValue,
          quench == QuenchNotchItem  ? circuit::QuenchAtNotch
          : quench == QuenchZeroItem ? circuit::QuenchAtZero
                                     : circuit::QuenchNever,
          QuenchZeroField->Fld.IntValue,
          StreamerCField->Fld.RealValue * Picofarad,
          StreamerRField->Fld.RealValue * Kilohm,
          BpsField->Fld.RealValue};
}

namespace {

// A Field of the gap, its value edited in place as the Fields of the first rows are.
Control* NewGapField(const char* label, std::int16_t x, std::int16_t y, toolkit::FieldType type,
                     std::int16_t displayWidth) {
  Control* field = NewField(label, x, y, type);
  field->Fld.DisplayWidth = displayWidth;
  field->Action = GapEdited;
  return field;
}

}  // namespace

// The rows of controls, 15 pixels apart, leave room for the view row and the cursor readout
// that lie between them and the canvas (docs/waveforms.md gives every place).
void BuildWaveformsWindow(Control& optionsMenu) {
  WaveformsWindow = NewWindow("Waveforms", 10, 40, 620, 430, optionsMenu);
  WaveformsWindow->Win.MinWidth = 620;  // every control in reach, a readout row whole
  WaveformsWindow->Win.MinHeight = 276;  // a panel of 50 rows
  // The labels name the values the Fields take, since a refused one only puts the cursor back.
  SpanField = NewField("Span \xB5s (0=auto)", 0, 0, toolkit::RealField);
  SpanField->Fld.DisplayWidth = 18;
  SpanField->Action = SpanEdited;
  SamplesField = NewField("Samples 1-32767 (0=auto)", 288, 0, toolkit::IntegerField);
  SamplesField->Fld.DisplayWidth = 5;
  SamplesField->Fld.MinValue = 0;
  SamplesField->Fld.MaxValue = static_cast<std::int16_t>(WindowSampleLimit);
  SamplesField->Action = SamplesEdited;
  ReportButton = NewButton("Report", 272, 15, WaveformReportAction);
  SaveWaveformsButton = NewButton("Save waveforms", 332, 15, SaveWaveformsAction);
  SaveNetlistButton = NewButton("Save netlist", 456, 15, SaveNetlistAction);
  ShowChoice = toolkit::CreateControl(toolkit::Choice);
  ShowChoice->Text = "Show";
  ShowChoice->Y = 15;
  ShowChoice->List.Selection = static_cast<std::int16_t>(AllResponsesShown);
  ShowChoice->Action = ShowChosen;
  AddItems({"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3", "Energy"});
  ArcField = NewGapField("Arc (V)", 0, 30, toolkit::RealField, 8);
  QuenchChoice = NewOneOfChoice("Quench", 136, 30, {"never", "notch", "zero"}, QuenchNeverItem);
  QuenchChoice->Action = QuenchChosen;
  QuenchZeroField = NewGapField("N", 320, 30, toolkit::IntegerField, 5);
  QuenchZeroField->Fld.IntValue = 1;
  QuenchZeroField->Fld.MinValue = 0;
  QuenchZeroField->Fld.MaxValue = INT16_MAX;
  BpsField = NewGapField("BPS", 384, 30, toolkit::RealField, 6);
  SavePictureButton = NewButton("Save picture", 472, 30, SavePictureAction);
  StreamerCField = NewGapField("Streamer C (pF)", 0, 45, toolkit::RealField, 7);
  StreamerRField = NewGapField("Streamer R (kohm)", 192, 45, toolkit::RealField, 7);
  StreamerRField->Fld.RealValue = circuit::LinearCircuit.StreamerR / Kilohm;
  CursorChoice = NewOneOfChoice("Cursor", 400, 45, {"A", "B"}, 1);
  LogCursorsButton = NewButton("Log cursors", 486, 45, LogCursorsAction);
  ViewFromField = NewField("View from (\xB5s)", 0, 60, toolkit::RealField);
  ViewFromField->Fld.DisplayWidth = 10;
  ViewFromField->Action = ViewEdited;
  ViewWidthField = NewField("View width (\xB5s)", 208, 60, toolkit::RealField);
  ViewWidthField->Fld.DisplayWidth = 10;
  ViewWidthField->Action = ViewEdited;
  WholeButton = NewButton("Whole", 424, 60, WholeAction);
  StepBackButton = NewButton("<", 476, 60, StepBackAction);
  StepOnButton = NewButton(">", 496, 60, StepOnAction);
  // The readout's text runs from column 2 to 609, the client area's last, at the least width.
  for (int i = 0; i < ReadoutRows; ++i) {
    ReadoutLabels[i] = toolkit::CreateControl(toolkit::Label);
    ReadoutLabels[i]->X = -1;
    ReadoutLabels[i]->Y = static_cast<std::int16_t>(75 + 10 * i);
    ReadoutLabels[i]->Height = 9;  // rows of 10 pixels, the glyphs from 3 to 10
  }
  WaveformCanvas = toolkit::CreateControl(toolkit::Canvas);
  WaveformCanvas->Y = 106;
  WaveformCanvas->Pane.FillWidth = 1;
  WaveformCanvas->Pane.FillHeight = 1;
  WaveformCanvas->Action = PaintWaveforms;
  WaveformCanvas->OtherAction = WaveformCanvasEvent;
  ResetWaveformsWindow();
}

void LogCircuitModes() {
  std::vector<std::string> lines;
  std::string reason;
  if (!ModeReportLines(WindowParameters(), WaveformsGap(), lines, reason)) {
    LogLine(reason);
    return;
  }
  LogLine("\n\rModes of the circuit:");
  LogLines(lines);
}

}  // namespace app
