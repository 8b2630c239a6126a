// The "Options" menu, the top floor of the application's windows: one table of its items makes
// the menu, dispatches a choice and numbers the items; BuildRecords makes every record of the
// application, the menu first, since every window opens it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/parameter_window.h"
#include "app/sweep_window.h"
#include "app/waveforms.h"
#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* OptionsMenu;  // "Options"

// The actions of the items that only open a window or end the program.
void OpenParameterWindow();
void OpenDesignWindow();
void OpenTableWindow();
void OpenCoilWindow();
void RequestExit();  // the event loop ends after this event

struct OptionsItem {
  const char* Label;
  void (*Action)();
};

// The items in menu order: item n is OptionsItems[n - 1].
inline constexpr OptionsItem OptionsItems[] = {
    {"Parameters", OpenParameterWindow},
    {"Design", OpenDesignWindow},
    {"Load saved values", LoadSavedValues},
    {"Write table", OpenTableWindow},
    {"Waveforms", OpenWaveformsWindow},
    {"Modes", LogCircuitModes},
    {"Coil", OpenCoilWindow},
    {"Sweep", OpenSweepWindow},
    {"Exit", RequestExit},
};

// The item number of a label of the table. A label the table lacks reads past its end, which a
// constant evaluation refuses: it does not compile.
consteval std::int16_t OptionsItemNumber(std::string_view label) {
  std::size_t i = 0;
  while (label != OptionsItems[i].Label) ++i;
  return static_cast<std::int16_t>(i + 1);
}

// Creates every menu, window and control with its texts, positions, start values and
// callbacks, in the order of the records: "Options", "Messages:", then the parameter, messages,
// design, table, waveforms, coil and sweep windows, each by its own builder.
void BuildRecords();

}  // namespace app
