// The application's one text file, FileVar: opened and closed within a single action, written
// byte for byte in binary mode with CR LF line ends. Every operation records the first failure
// (the operation and the system's error code) instead of ending the program, so that an action
// can stop, report it in one log line and leave the program running.
//
// A file is never replaced by a cut one: it is written to a temporary file beside it, which
// takes the old file's place only when it was written and closed without error. Where the
// directory lets no file take another's place (a sticky one, over another user's file), the
// finished text is copied into the old file in place. The temporary is named to the platform
// (KeepTemporary) while it exists, so that no way the program ends leaves it behind. Only
// regular files are read or written; a directory, a FIFO or a device at the name is refused,
// so no action ever blocks on one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace app {

struct TextFile {
  std::FILE* Handle = nullptr;
  std::string Name;            // as the user named it, for the log
  std::string Target;          // the file written: Name with its symbolic links followed
  std::string Temporary;       // the file being written in Target's place; empty: in place
  const char* Operation = "";  // the step that failed: create, write, close, rename, write in
                               // place; open, read
  int Error = 0;               // its error code (NotRegularFile, or errno); 0: no failure
};

// The recorded error of a name that is there but is no regular file.
constexpr int NotRegularFile = -1;

extern TextFile FileVar;

// Create (or replace) for writing, or open for reading. False on failure.
bool CreateFile(TextFile& file, const std::string& name);
bool OpenFile(TextFile& file, const std::string& name);

// Each is followed by the input/output check: false when the write failed, and the file is
// then closed and the file of its name left as it was.
bool WriteBytes(TextFile& file, const char* bytes, std::size_t count);
bool WriteLine(TextFile& file, const std::string& line);  // the line and CR LF
bool WriteLines(TextFile& file, const std::vector<std::string>& lines);

// The next character, or EOF at the end of the file or on a failure (then recorded).
int ReadChar(TextFile& file);

// Closes the file; a created one then takes the place of the file of its name. False when the
// close (and so the last writes) failed: the file of that name is then as it was.
bool CloseFile(TextFile& file);
// Closes a created file and drops what was written: the file of its name stays as it was.
void DiscardFile(TextFile& file);

// The log line for the recorded failure: the file, the operation, the code and its text.
std::string FileErrorText(const TextFile& file);

}  // namespace app
