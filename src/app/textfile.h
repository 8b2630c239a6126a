// The application's one text file, FileVar: opened and closed within a single action, written
// byte for byte in binary mode with CR LF line ends. Every operation records the first failure
// (the operation and the system's error code) instead of ending the program, so that an action
// can stop, report it in one log line and leave the program running.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace app {

struct TextFile {
  std::FILE* Handle = nullptr;
  std::string Name;
  const char* Operation = "";  // the operation that failed
  int Error = 0;               // its error code; 0 while nothing has failed
};

extern TextFile FileVar;

// Create (or replace) for writing, or open for reading. False on failure.
bool CreateFile(TextFile& file, const std::string& name);
bool OpenFile(TextFile& file, const std::string& name);

// Each is followed by the input/output check: false when the write failed, and the file is
// then closed.
bool WriteBytes(TextFile& file, const char* bytes, std::size_t count);
bool WriteLine(TextFile& file, const std::string& line);  // the line and CR LF
bool WriteLines(TextFile& file, const std::vector<std::string>& lines);

// The rest of the file from the current position.
bool ReadAll(TextFile& file, std::string& text);

// Closes the file; false when the close (and so the last writes) failed.
bool CloseFile(TextFile& file);

// The log line for the recorded failure: the file, the operation, the code and its text.
std::string FileErrorText(const TextFile& file);

}  // namespace app
