// Popup menus with submenus, shown at the pointer over a saved piece of screen.
#pragma once

#include "toolkit/control.h"

namespace toolkit {

extern Control* RootMenu;    // the outermost menu now open, or none
extern Control* ChosenMenu;  // the menu in which an item was chosen, or none

void ShowPopup(Control& menu);

void ResetMenus();  // no menu open, none chosen

}  // namespace toolkit
