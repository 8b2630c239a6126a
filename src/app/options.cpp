// The "Options" menu and the making of every record.
#include "app/options.h"

#include <iterator>

#include "app/coil_window.h"
#include "app/design_table.h"
#include "app/design_window.h"
#include "app/messages.h"
#include "app/records.h"
#include "toolkit/windows.h"

namespace app {

Control* OptionsMenu;

namespace {

// Any other Selection does nothing.
void OptionsChosen(Control& menu) {
  const std::int16_t item = menu.List.Selection;
  // Items count from 1, so the first test is needed for 0, which the second would let through to
  // index -1. With the nine entries of the table, 9 runs OptionsItems[8], RequestExit, and 10 is
  // ignored.
  if (item >= 1 && static_cast<std::size_t>(item) <= std::size(OptionsItems)) {
    OptionsItems[item - 1].Action();
  }
}

void BuildOptionsMenu() {
  OptionsMenu = NewMenu("Options", OptionsChosen);
  // AddItem is told no menu, so the labels are added straight after NewMenu, before another
  // control is created.
  for (const OptionsItem& item : OptionsItems) toolkit::AddItem(item.Label);
}

}  // namespace

void OpenParameterWindow() { toolkit::OpenWindow(*ParameterWindow); }
void OpenDesignWindow() { toolkit::OpenWindow(*DesignWindow); }
void OpenTableWindow() { toolkit::OpenWindow(*TableWindow); }
void OpenCoilWindow() { toolkit::OpenWindow(*CoilWindow); }
void RequestExit() { toolkit::ExitRequested = true; }

// Each window builder is handed *OptionsMenu, a null pointer until BuildOptionsMenu has run.
void BuildRecords() {
  BuildOptionsMenu();
  BuildMessagesMenu();
  BuildParameterWindow(*OptionsMenu);
  BuildMessagesWindow(*OptionsMenu);
  BuildDesignWindow(*OptionsMenu);
  BuildTableWindow(*OptionsMenu);
  BuildWaveformsWindow(*OptionsMenu);
  BuildCoilWindow(*OptionsMenu);
  BuildSweepWindow(*OptionsMenu);
}

}  // namespace app
