// The message log: LogLine, through which the application reports everything, the "Messages"
// window that shows it, and the two commands of the log's menu, clearing with a time stamp and
// saving the kept text.
#include "app/messages.h"

#include <cstddef>
#include <cstdint>

#include "app/io/textfile.h"
#include "app/records.h"
#include "numtext/numtext.h"
#include "platform/pc.h"
#include "toolkit/logpane.h"

namespace app {

Control* MessagesMenu;
Control* MessagesWindow;
Control* MessageLog;

namespace {

constexpr std::size_t MaxLineLength = 255;

}  // namespace

void LogLine(const std::string& text) {
  std::string line = text + "\r\n";
  if (line.size() > MaxLineLength) line.resize(MaxLineLength);
  toolkit::LogWrite(*MessageLog, line);
}

void ClearMessages() {
  toolkit::ClearLogPane(*MessageLog);
  const platform::DateTime now = platform::Now();
  using numtext::NumberText;
  LogLine("Korvane - " + NumberText(now.Day) + "/" + NumberText(now.Month) + "/" +
          NumberText(now.Year) + " " + NumberText(now.Hour) + ":" + NumberText(now.Minute) +
          ":" + NumberText(now.Second));
}

void SaveMessages() {
  const std::string text = toolkit::LogPaneText(*MessageLog);
  bool ok = CreateFile(FileVar, LogFileName) && WriteBytes(FileVar, text.data(), text.size());
  if (ok) ok = CloseFile(FileVar);
  if (!ok) {
    LogLine(FileErrorText(FileVar));
    return;
  }
  LogLine(std::string("Messages saved in file ") + LogFileName);
}

namespace {

void MessagesChosen(Control& menu) {
  switch (menu.List.Selection) {
    case 1:
      ClearMessages();
      break;
    case 2:
      SaveMessages();
      break;
    default:
      break;
  }
}

}  // namespace

void BuildMessagesMenu() {
  MessagesMenu = NewMenu("Messages:", MessagesChosen);
  AddItems({"clear messages", "save messages"});
}

void BuildMessagesWindow(Control& optionsMenu) {
  MessagesWindow = NewWindow("Messages", 351, 0, 288, 480, optionsMenu);
  MessageLog = toolkit::CreateControl(toolkit::LogPane);
  MessageLog->Pane.FillWidth = 1;
  MessageLog->Pane.FillHeight = 1;
  MessageLog->Popup = MessagesMenu;
}

}  // namespace app
