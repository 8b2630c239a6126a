// FIXME: placeholder so the event loop links until the line editor lands.
#include "toolkit/edit.h"

namespace toolkit {
bool InsertMode = false;
std::string PreviousText;
void EditLine(std::string&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void EditField(Control&) {}
}  // namespace toolkit
