// The message log, the ground floor of the application's windows: every window reports through
// LogLine. The "Messages" window holds the log pane, whose menu clears and saves the kept text.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/control.h"

namespace app {

using toolkit::Control;

extern Control* MessagesMenu;    // "Messages:"
extern Control* MessagesWindow;  // "Messages"
extern Control* MessageLog;

// The size of the message log's ring, set before any record is created.
constexpr std::uint16_t MessageLogSize = 50000;

constexpr const char* LogFileName = "kvr.msg";

// The menu is made right after "Options", before every window, since the log pane names it;
// the window right after the parameter window.
void BuildMessagesMenu();
void BuildMessagesWindow(Control& optionsMenu);

// Appends the text and CR LF to the message log, the whole cut to 255 characters.
void LogLine(const std::string& text);
void ClearMessages();
void SaveMessages();

}  // namespace app
