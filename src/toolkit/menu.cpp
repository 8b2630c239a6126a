// FIXME: placeholder so the event loop links until popup menus land.
#include "toolkit/menu.h"

namespace toolkit {
Control* RootMenu = nullptr;
Control* ChosenMenu = nullptr;
void ShowPopup(Control&) {}
}  // namespace toolkit
