// The application's menus, windows and controls with their texts, positions, start values and
// callbacks, and the introduction written into the message log at start.
#include <cstdint>
#include <initializer_list>

#include "app/app.h"
#include "app/waveform_plot.h"
#include "toolkit/control.h"

namespace app {

using toolkit::CreateControl;

Control* OptionsMenu;
Control* MessagesMenu;

Control* ParameterWindow;
Control* R1Field;
Control* L1Field;
Control* C1Field;
Control* R2Field;
Control* L2Field;
Control* C2Field;
Control* R3Field;
Control* L3Field;
Control* C3Field;
Control* K12Field;
Control* VpField;
Control* FileTitleField;
Control* KiField;
Control* SaveButton;

Control* MessagesWindow;
Control* MessageLog;

Control* DesignWindow;
Control* KField;
Control* LField;
Control* MField;
Control* W0Field;
Control* DesignC1Field;
Control* DesignC3Field;
Control* DesignL3Field;
Control* DesignButton;
Control* TeslaCaseChoice;
Control* FrequencyUnitChoice;
Control* UpdateChoice;
Control* LossyChoice;
Control* UseChoice;

Control* TableWindow;
Control* MaxKField;
Control* MaxLkField;
Control* MaxMlField;
Control* TableFileField;
Control* WriteTableButton;

Control* WaveformsWindow;
Control* SpanField;
Control* SamplesField;
Control* ReportButton;
Control* SaveWaveformsButton;
Control* SaveNetlistButton;
Control* ShowChoice;
Control* WaveformCanvas;

namespace {

void AddItems(std::initializer_list<const char*> items) {
  for (const char* item : items) toolkit::AddItem(item);
}

Control* NewMenu(const char* text, std::initializer_list<const char*> items,
                 toolkit::ControlProc action) {
  Control* menu = CreateControl(toolkit::PopupMenu);
  menu->Text = text;
  menu->Action = action;
  AddItems(items);
  return menu;
}

// Every window of the application opens the "Options" menu on a right press.
Control* NewWindow(const char* text, std::int16_t x, std::int16_t y, std::int16_t width,
                   std::int16_t height) {
  Control* window = CreateControl(toolkit::Window);
  window->Text = text;
  window->X = x;
  window->Y = y;
  window->Width = width;
  window->Height = height;
  window->Popup = OptionsMenu;
  return window;
}

Control* NewField(const char* label, std::int16_t x, std::int16_t y, toolkit::FieldType type) {
  Control* field = CreateControl(toolkit::Field);
  field->Text = label;
  field->X = x;
  field->Y = y;
  field->Fld.ValueType = type;
  return field;
}

Control* NewRealField(const char* label, std::int16_t y, std::int16_t displayWidth,
                      long double value) {
  Control* field = NewField(label, 0, y, toolkit::RealField);
  field->Fld.DisplayWidth = displayWidth;
  field->Fld.RealValue = value;
  return field;
}

Control* NewIntegerField(const char* label, std::int16_t y, std::int16_t value) {
  Control* field = NewField(label, 0, y, toolkit::IntegerField);
  field->Fld.MinValue = 1;
  field->Fld.IntValue = value;
  return field;
}

Control* NewTextField(const char* label, std::int16_t y, const char* value) {
  Control* field = NewField(label, 0, y, toolkit::TextField);
  field->Fld.ValueText = value;
  return field;
}

Control* NewButton(const char* text, std::int16_t x, std::int16_t y, toolkit::ControlProc action) {
  Control* button = CreateControl(toolkit::Button);
  button->Text = text;
  button->X = x;
  button->Y = y;
  button->Action = action;
  return button;
}

Control* NewOneOfChoice(const char* label, std::int16_t x, std::int16_t y,
                        std::initializer_list<const char*> items, std::int16_t selection) {
  Control* choice = CreateControl(toolkit::Choice);
  choice->Text = label;
  choice->X = x;
  choice->Y = y;
  choice->List.OneOf = 1;
  choice->List.Selection = selection;
  AddItems(items);
  return choice;
}

// The circuit's parameters, whose edits the parameter window's change hook hears of.
Control* NewParameterField(const char* label, std::int16_t y, long double value) {
  Control* field = NewRealField(label, y, 20, value);
  field->Action = ParameterEdited;
  return field;
}

void BuildParameterWindow() {
  const circuit::CircuitParameters& Start = circuit::StartParameters;
  ParameterWindow = NewWindow("Tesla magnifier circuit parameters", 0, 0, 350, 239);
  R1Field = NewParameterField("Primary resistance   ", 0, Start.R1);
  L1Field = NewParameterField("Primary inductance   ", 15, Start.L1);
  C1Field = NewParameterField("Primary capacitance  ", 30, Start.C1);
  R2Field = NewParameterField("Secondary resistance ", 45, Start.R2);
  L2Field = NewParameterField("Secondary inductance ", 60, Start.L2);
  C2Field = NewParameterField("Secondary capacitance", 75, Start.C2);
  R3Field = NewParameterField("Resonator resistance ", 90, Start.R3);
  L3Field = NewParameterField("Resonator inductance ", 105, Start.L3);
  C3Field = NewParameterField("Resonator capacitance", 120, Start.C3);
  K12Field = NewParameterField("Coupling coefficient ", 135, Start.k12);
  VpField = NewParameterField("Primary peak voltage ", 150, Start.Vp);
  FileTitleField = NewTextField("Title for files", 165, "kvr");
  KiField = NewRealField("Scaling factor for currents", 180, 12, circuit::StartKi);
  SaveButton = NewButton("Save", 0, 195, SaveAction);
}

void BuildMessagesWindow() {
  MessagesWindow = NewWindow("Messages", 351, 0, 288, 480);
  MessageLog = CreateControl(toolkit::LogPane);
  MessageLog->Pane.FillWidth = 1;
  MessageLog->Pane.FillHeight = 1;
  MessageLog->Popup = MessagesMenu;
}

void BuildDesignWindow() {
  DesignWindow = NewWindow("Optimum design", 30, 290, 288, 160);
  KField = NewIntegerField("k", 0, 1);
  LField = NewIntegerField("l", 15, 2);
  MField = NewIntegerField("m", 31, 3);
  W0Field = NewRealField("w0", 45, 20, circuit::StartDesignInputs.w0);
  DesignC1Field = NewRealField("C1", 60, 20, circuit::StartDesignInputs.C1);
  DesignC3Field = NewRealField("C3", 75, 20, circuit::StartDesignInputs.C3);
  DesignL3Field = NewRealField("L3", 90, 20, circuit::StartDesignInputs.L3);
  DesignButton = NewButton("Design", 0, 120, DesignAction);
  TeslaCaseChoice = NewOneOfChoice("Show Tesla coil case", 80, 120, {"n", "y"}, 2);
  FrequencyUnitChoice = NewOneOfChoice("", 190, 45, {"rad/s", "Hz"}, 2);
  UpdateChoice = NewOneOfChoice("Update", 0, 105, {"n", "y"}, 1);
  LossyChoice = NewOneOfChoice("Lossy", 82, 105, {"n", "y"}, 1);
  UseChoice = NewOneOfChoice("Use", 156, 105, {"w0", "L3"}, 2);
}

void BuildTableWindow() {
  TableWindow = NewWindow("Table", 59, 114, 236, 103);
  MaxKField = NewIntegerField("Maximum k  ", 0, 15);
  MaxLkField = NewIntegerField("Maximum l-k", 15, 3);
  MaxMlField = NewIntegerField("Maximum m-l", 30, 9);
  TableFileField = NewTextField("File name  ", 45, "kvr.klm");
  WriteTableButton = NewButton("Write table", 0, 60, WriteTableAction);
}

// The span and the sample count start at 0, "automatic": opening the window fills them in.
void BuildWaveformsWindow() {
  WaveformsWindow = NewWindow("Waveforms", 10, 40, 620, 430);
  WaveformsWindow->Win.MinWidth = 540;  // every control stays in reach
  WaveformsWindow->Win.MinHeight = 200;
  // The labels name the values the Fields take, since a refused one only puts the cursor back.
  SpanField = NewField("Span \xB5s (0=auto)", 0, 0, toolkit::RealField);
  SpanField->Fld.DisplayWidth = 18;
  SpanField->Action = SpanEdited;
  SamplesField = NewField("Samples 1-32767 (0=auto)", 288, 0, toolkit::IntegerField);
  SamplesField->Fld.DisplayWidth = 5;
  SamplesField->Fld.MinValue = 0;
  SamplesField->Fld.MaxValue = static_cast<std::int16_t>(WindowSampleLimit);
  SamplesField->Action = SamplesEdited;
  ReportButton = NewButton("Report", 240, 15, WaveformReportAction);
  SaveWaveformsButton = NewButton("Save waveforms", 300, 15, SaveWaveformsAction);
  SaveNetlistButton = NewButton("Save netlist", 424, 15, SaveNetlistAction);
  ShowChoice = CreateControl(toolkit::Choice);
  ShowChoice->Text = "Show";
  ShowChoice->Y = 15;
  ShowChoice->List.Selection = static_cast<std::int16_t>(AllResponsesShown);
  ShowChoice->Action = ShowChosen;
  AddItems({"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3"});
  WaveformCanvas = CreateControl(toolkit::Canvas);
  WaveformCanvas->Y = 30;
  WaveformCanvas->Pane.FillWidth = 1;
  WaveformCanvas->Pane.FillHeight = 1;
  WaveformCanvas->Action = PaintWaveforms;
  WaveformCanvas->OtherAction = WaveformCanvasEvent;
  ResetWaveformsWindow();
}

// ---- Coil geometry ---------------------------------------------------------------------------
// The five Fields' labels and the visible shape Choice follow the part shown (coil_window.cpp).
void BuildCoilWindow() {
  CoilWindow = NewWindow("Coil", 20, 100, 336, 150);
  CoilPartChoice =
      NewOneOfChoice("Part", 0, 0, {"primary", "secondary", "resonator", "top load"}, 1);
  CoilPartChoice->Action = CoilPartChosen;
  CoilSizeField = NewRealField("Inner diameter  mm", 15, 20, 0.0L);
  CoilWireField = NewRealField("Wire diameter   mm", 30, 20, 0.0L);
  CoilTurnsField = NewRealField("Turns             ", 45, 20, 0.0L);
  CoilLengthField = NewRealField("Turn spacing    mm", 60, 20, 0.0L);
  CoilHeightField = NewRealField("Height          mm", 75, 20, 0.0L);
  CoilPrimaryShapeChoice = NewOneOfChoice("Shape", 0, 90, {"flat", "helical"}, 1);
  CoilTopLoadShapeChoice = NewOneOfChoice("Shape", 0, 90, {"sphere", "toroid"}, 2);
  CoilComputeButton = NewButton("Compute", 0, 105, CoilComputeAction);
  CoilUseButton = NewButton("Use", 72, 105, CoilUseAction);
  ResetCoilParts();
}

}  // namespace

Control* CoilWindow;
Control* CoilPartChoice;
Control* CoilSizeField;
Control* CoilWireField;
Control* CoilTurnsField;
Control* CoilLengthField;
Control* CoilHeightField;
Control* CoilPrimaryShapeChoice;
Control* CoilTopLoadShapeChoice;
Control* CoilComputeButton;
Control* CoilUseButton;

void BuildRecords() {
  OptionsMenu = NewMenu("Options", {"Parameters", "Design", "Load saved values", "Write table",
                                    "Waveforms", "Modes", "Coil", "Exit"},
                        OptionsChosen);
  MessagesMenu = NewMenu("Messages:", {"clear messages", "save messages"}, MessagesChosen);
  BuildParameterWindow();
  BuildMessagesWindow();
  BuildDesignWindow();
  BuildTableWindow();
  BuildWaveformsWindow();
  BuildCoilWindow();
}

void WriteIntroduction() {
  for (const char* line : {
           "Korvane",
           "by the Korvane developers",
           "korvane@users.noreply.example",
           "Version " KORVANE_VERSION,
           "\n\rThis program computes the Laplace transforms",
           "of the voltages and currents in a magnifier",
           "circuit, and can also compute optimum values",
           "for the lossless case, from the three",
           "oscillatory modes of the circuit, at",
           "frequencies k*w0, l*w0, and m*w0 rad/s.",
           "k is a positive integer, l=k+1, k+3,",
           "k+5, ... and m=l+1, l+3, l+5, ...",
           "The resulting waveforms can be plotted in the",
           "Tarnovel program, from the Laplace",
           "transforms computed by this program.",
           "(Use impulse inputs in Tarnovel.)",
           "It can also plot a table with component",
           "values for a specified range of modes.",
       }) {
    LogLine(line);
  }
}

}  // namespace app
