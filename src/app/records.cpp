// Making the application's records.
#include "app/records.h"

namespace app {

using toolkit::CreateControl;

// The owner of the items is not a parameter: call this right after creating the menu or choice
// they belong to, as BuildMessagesMenu does.
void AddItems(std::initializer_list<const char*> items) {
  for (const char* item : items) toolkit::AddItem(item);
}

Control* NewMenu(const char* text, toolkit::ControlProc action) {
  Control* menu = CreateControl(toolkit::PopupMenu);
  menu->Text = text;
  menu->Action = action;
  return menu;
}

Control* NewWindow(const char* text, std::int16_t x, std::int16_t y, std::int16_t width,
                   std::int16_t height, Control& popup) {
  Control* window = CreateControl(toolkit::Window);
  window->Text = text;
  window->X = x;
  window->Y = y;
  window->Width = width;
  window->Height = height;
  // The window keeps the address of the menu, not a copy, so one menu can serve several windows
  // and must outlast them.
  window->Popup = &popup;
  return window;
}

// The part common to the three typed forms below. The value is left to them, since its member
// depends on the type: RealValue, IntValue or ValueText.
Control* NewField(const char* label, std::int16_t x, std::int16_t y, toolkit::FieldType type) {
  Control* field = CreateControl(toolkit::Field);
  field->Text = label;
  field->X = x;
  field->Y = y;
  field->Fld.ValueType = type;
  return field;
}

// No Action is set here. NewParameterField adds ParameterEdited to its Fields; KiField is made
// without it, so an edit there does not call ParametersChanged.
Control* NewRealField(const char* label, std::int16_t y, std::int16_t displayWidth,
                      long double value) {
  Control* field = NewField(label, 0, y, toolkit::RealField);
  field->Fld.DisplayWidth = displayWidth;
  field->Fld.RealValue = value;
  return field;
}

Control* NewIntegerField(const char* label, std::int16_t y, std::int16_t value) {
  Control* field = NewField(label, 0, y, toolkit::IntegerField);
  // The start value is stored without being compared with this minimum, so callers should pass 1
  // or more.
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
  // The selection is stored before the items exist and is not checked against their number.
  choice->List.Selection = selection;
  AddItems(items);
  return choice;
}

}  // namespace app
