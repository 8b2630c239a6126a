// The application's records, its actions and its log commands. The records are created once,
// by BuildRecords, and the actions read and write their fields directly.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/design.h"
#include "circuit/values.h"
#include "toolkit/control.h"

namespace app {

using toolkit::Control;

// ---- Records, in the order of creation ------------------------------------------------------
extern Control* OptionsMenu;
extern Control* MessagesMenu;

extern Control* ParameterWindow;  // "Tesla magnifier circuit parameters"
extern Control* R1Field;
extern Control* L1Field;
extern Control* C1Field;
extern Control* R2Field;
extern Control* L2Field;
extern Control* C2Field;
extern Control* R3Field;
extern Control* L3Field;
extern Control* C3Field;
extern Control* K12Field;
extern Control* VpField;
extern Control* FileTitleField;
extern Control* KiField;
extern Control* SaveButton;

extern Control* MessagesWindow;
extern Control* MessageLog;

extern Control* DesignWindow;  // "Optimum design"
extern Control* KField;
extern Control* LField;
extern Control* MField;
extern Control* W0Field;
extern Control* DesignC1Field;
extern Control* DesignC3Field;
extern Control* DesignL3Field;
extern Control* DesignButton;
extern Control* TeslaCaseChoice;
extern Control* FrequencyUnitChoice;
extern Control* UpdateChoice;
extern Control* LossyChoice;
extern Control* UseChoice;

extern Control* TableWindow;  // "Table"
extern Control* MaxKField;
extern Control* MaxLkField;
extern Control* MaxMlField;
extern Control* TableFileField;
extern Control* WriteTableButton;

extern Control* WaveformsWindow;  // "Waveforms"
extern Control* SpanField;        // the time span in microseconds
extern Control* SamplesField;     // the number of sample steps over the span
extern Control* ReportButton;
extern Control* SaveWaveformsButton;
extern Control* SaveNetlistButton;
extern Control* ShowChoice;       // any-of: Vc1, Vc2, Vc3, Il1, Il2, Il3
extern Control* WaveformCanvas;

// The most samples the 16-bit "Samples" Field holds.
constexpr long WindowSampleLimit = 32767;

// The size of the message log's ring, set before any record is created.
constexpr std::uint16_t MessageLogSize = 50000;

// Creates every menu, window and control with its texts, positions, start values and callbacks.
void BuildRecords();
// The introduction of the message log.
void WriteIntroduction();

// ---- Menus ----------------------------------------------------------------------------------
void OptionsChosen(Control& menu);
void MessagesChosen(Control& menu);

// ---- Message log ----------------------------------------------------------------------------
constexpr const char* LogFileName = "kvr.msg";

// Appends the text and CR LF to the message log, the whole cut to 255 characters.
void LogLine(const std::string& text);
void ClearMessages();
void SaveMessages();

// ---- Saved values and transform files -------------------------------------------------------
void SaveAction(Control& button);
// Writes one transform file and logs it; h comes from CircuitValues. False when a file
// operation failed (then reported in the log).
bool WriteTransformFile(const long double* coefficients, int degree, const std::string& name,
                        const std::string& description, long double g);
void LoadSavedValues();
// The parameter Fields as the circuit's parameters.
circuit::CircuitParameters WindowParameters();
// Brings the parameter window on top, drawn from its Fields' values, and calls
// ParametersChanged: every change of the Fields from outside the window ("Load saved values",
// an "Update", the Coil window's "Use") ends here.
void ShowParameterWindowAgain();

// The parameter window's change hook, called after every change of its Fields' values: an
// edit, "Load saved values", an "Update", a "Use". A window that shows what the parameters give
// installs its function here (the Waveforms window does), so that the parameter window's code
// calls nothing above it. The installed function must do no work while the parameters are the
// ones it last showed. Until one is installed the hook does nothing.
using ParameterChangeHook = void (*)();
extern ParameterChangeHook ParametersChanged;
// The Action of the circuit's parameter Fields, R1 to Vp: calls the hook.
void ParameterEdited(Control& field);

// ---- Design report, parameter update, design table ------------------------------------------
// The scale inputs of the design window, as the design and the table read them.
circuit::DesignInputs ReadDesignInputs();
void DesignAction(Control& button);
// Copies a design into the parameter window, which comes on top drawn again.
void UpdateParameters(const circuit::DesignValues& design);
void WriteTableAction(Control& button);

// ---- Waveforms window and the circuit's modes -----------------------------------------------
// The window's state at its creation: no span or sample count typed, no picture drawn.
void ResetWaveformsWindow();
// "Waveforms" in "Options": fills in the automatic span and samples and opens the window, or
// draws it again from the current parameters when it is open.
void OpenWaveformsWindow();
void SpanEdited(Control& field);
void SamplesEdited(Control& field);
void ShowChosen(Control& choice);
void PaintWaveforms(Control& canvas);
void WaveformCanvasEvent(Control& canvas);
void WaveformReportAction(Control& button);
void SaveWaveformsAction(Control& button);
void SaveNetlistAction(Control& button);
// "Modes" in "Options": the circuit's modes, one log line each.
void LogCircuitModes();

// ---- Coil geometry ---------------------------------------------------------------------------
// The "Coil" window describes one part at a time; it keeps the geometry of all four.
extern Control* CoilWindow;  // "Coil"
extern Control* CoilPartChoice;
extern Control* CoilSizeField;
extern Control* CoilWireField;
extern Control* CoilTurnsField;
extern Control* CoilLengthField;
extern Control* CoilHeightField;
extern Control* CoilPrimaryShapeChoice;
extern Control* CoilTopLoadShapeChoice;
extern Control* CoilComputeButton;
extern Control* CoilUseButton;

// The items of CoilPartChoice.
constexpr std::int16_t CoilPrimary = 1;
constexpr std::int16_t CoilSecondary = 2;
constexpr std::int16_t CoilResonator = 3;
constexpr std::int16_t CoilTopLoad = 4;

// Gives every part its start geometry and shows the primary's.
void ResetCoilParts();
void CoilPartChosen(Control& choice);
void CoilComputeAction(Control& button);
void CoilUseAction(Control& button);

}  // namespace app
