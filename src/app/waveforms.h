// The "Waveforms" window: the six responses of the circuit in the parameter window drawn over a
// span or a view of it, which follows the parameters as they change, with where the energy is
// and two cursors; and the "Modes" item, which logs the circuit's modes.
#pragma once

#include "circuit/gap.h"
#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* WaveformsWindow;  // "Waveforms"
extern Control* SpanField;        // the time span in microseconds
extern Control* SamplesField;     // the number of sample steps over the span
extern Control* ReportButton;
extern Control* SaveWaveformsButton;
extern Control* SaveNetlistButton;
extern Control* SavePictureButton;  // the canvas as PNG and its SVG (app/waveform_picture)
extern Control* ShowChoice;       // any-of: Vc1, Vc2, Vc3, Il1, Il2, Il3
// The spark gap and the streamer load of the circuit as it runs.
extern Control* ArcField;          // the arc's burning voltage, V
extern Control* QuenchChoice;      // one-of: never, notch, zero
extern Control* QuenchZeroField;   // "N": the zero of Il1 of a quench at zero
extern Control* BpsField;          // the break rate, bangs a second; 0: none
extern Control* StreamerCField;    // pF
extern Control* StreamerRField;    // kohm
// The view of the span, the cursors and their readout.
extern Control* CursorChoice;      // one-of: A, B: the cursor a press on the picture sets
extern Control* LogCursorsButton;  // "Log cursors": the readout at full precision in the log
extern Control* ViewFromField;     // µs: the start of the view
extern Control* ViewWidthField;    // µs: its width
extern Control* WholeButton;       // the whole span
extern Control* StepBackButton;    // "<": half a view back
extern Control* StepOnButton;      // ">": half a view on
extern Control* ReadoutLabels[3];  // the cursors' readout
extern Control* WaveformCanvas;

// The most samples the 16-bit "Samples" Field holds.
constexpr long WindowSampleLimit = 32767;

// The gap and the streamer as the window's Fields hold them, in SI units: what the picture,
// "Report" and the files are computed with.
circuit::GapAndStreamer WaveformsGap();

// Makes the records and installs the window's function in the parameters' change hook. The
// span and the sample count start at 0, "automatic": opening the window fills them in.
void BuildWaveformsWindow(Control& optionsMenu);

// "Waveforms" in "Options": fills in the automatic span and samples and opens the window, or
// draws it again from the current parameters when it is open.
void OpenWaveformsWindow();

// "Modes" in "Options": the circuit's modes with the Waveforms window's streamer, one log line
// each, and with a quench the modes with the primary open after them.
void LogCircuitModes();

}  // namespace app
