// FileVar: the application's one text file and its checked operations.
#include "app/textfile.h"

#include <cerrno>
#include <cstring>

namespace app {

// Runs C stdio calls so that a failure leaves a null handle and a record of what failed. Open
// resets that record, and failures while opening, writing, reading or closing go through Fail. The
// null handle then makes later writes, reads and closes return false without touching the record,
// so calls can be chained with && and FileErrorText asked once at the end.
TextFile FileVar;

namespace {

// Large writes, such as a design table of many lines, go out in few system calls. One buffer
// serves, since at most one file is open at a time.
constexpr std::size_t WriteBufferSize = 1 << 16;
char WriteBuffer[WriteBufferSize];

// A stdio call can fail without setting errno; EIO stands in, because an Error of 0 means no
// failure.
int LastError() { return errno != 0 ? errno : EIO; }

bool Fail(TextFile& file, const char* operation) {
  file.Operation = operation;
  // Taken before fclose, which may change errno.
  file.Error = LastError();
  if (file.Handle != nullptr) {
    std::fclose(file.Handle);
    file.Handle = nullptr;
  }
  return false;
}

bool Open(TextFile& file, const std::string& name, const char* mode, const char* operation) {
  if (file.Handle != nullptr) std::fclose(file.Handle);
  file.Handle = nullptr;
  file.Name = name;
  file.Operation = "";
  file.Error = 0;
  errno = 0;
  file.Handle = std::fopen(name.c_str(), mode);
  if (file.Handle == nullptr) return Fail(file, operation);
  // Must come before the first read or write on the stream.
  std::setvbuf(file.Handle, WriteBuffer, _IOFBF, WriteBufferSize);
  return true;
}

}  // namespace

bool CreateFile(TextFile& file, const std::string& name) {
  return Open(file, name, "wb", "create");
}

bool OpenFile(TextFile& file, const std::string& name) { return Open(file, name, "rb", "open"); }

bool WriteBytes(TextFile& file, const char* bytes, std::size_t count) {
  if (file.Handle == nullptr) return false;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file.Handle) != count || std::ferror(file.Handle) != 0) {
    return Fail(file, "write");
  }
  return true;
}

bool WriteLine(TextFile& file, const std::string& line) {
  return WriteBytes(file, line.data(), line.size()) && WriteBytes(file, "\r\n", 2);
}

bool WriteLines(TextFile& file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!WriteLine(file, line)) return false;
  }
  return true;
}

bool ReadAll(TextFile& file, std::string& text) {
  text.clear();
  if (file.Handle == nullptr) return false;
  char chunk[4096];
  errno = 0;
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.Handle);
    text.append(chunk, got);
    // A short read means end or error, which ferror below tells apart; a file of 4096 bytes takes
    // a second read, of 0.
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.Handle) != 0) return Fail(file, "read");
  return true;
}

bool CloseFile(TextFile& file) {
  if (file.Handle == nullptr) return false;
  errno = 0;
  const int result = std::fclose(file.Handle);
  // fclose ends the stream even when it fails, so clearing the handle keeps Fail from closing it
  // twice.
  file.Handle = nullptr;
  if (result != 0) return Fail(file, "close");
  return true;
}

std::string FileErrorText(const TextFile& file) {
  return "File " + file.Name + ": " + file.Operation + " failed, error " +
         std::to_string(file.Error) + " (" + std::strerror(file.Error) + ")";
}

}  // namespace app
