// FIXME: placeholder so the event loop links until the log pane lands.
#include "toolkit/logpane.h"

namespace toolkit {
std::int16_t PageLimit = -1;
std::int16_t TabWidth = 40;
void LogWrite(Control&, const std::string&) {}
void TurnPage(Control&) {}
void ScrollClick(Control&) {}
}  // namespace toolkit
