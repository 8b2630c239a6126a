// FileVar: the application's one text file and its checked operations.
#include "app/io/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/temporary.h"

namespace app {

TextFile FileVar;

namespace {

// Large writes, such as a design table of many lines, go out in few system calls. One buffer
// serves, since at most one file is open at a time; once it is closed, the same buffer carries
// the copy of a temporary whose rename was refused.
constexpr std::size_t WriteBufferSize = 1 << 16;
char WriteBuffer[WriteBufferSize];

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int MaxLinksFollowed = 40;

int LastError() { return errno != 0 ? errno : EIO; }

// Closes what is open; a temporary file goes, so the file of the name stays as it was.
void Drop(TextFile& file) {
  if (file.Handle != nullptr) std::fclose(file.Handle);
  file.Handle = nullptr;
  if (!file.Temporary.empty()) unlink(file.Temporary.c_str());
  platform::ForgetTemporary();
  file.Temporary.clear();
}

bool FailWith(TextFile& file, const char* operation, int error) {
  file.Operation = operation;
  file.Error = error;
  Drop(file);
  return false;
}

bool Fail(TextFile& file, const char* operation) {
  return FailWith(file, operation, LastError());
}

void Begin(TextFile& file, const std::string& name) {
  Drop(file);
  file.Name = name;
  file.Target = name;
  file.Operation = "";
  file.Error = 0;
  errno = 0;
}

bool Attach(TextFile& file, int fd, const char* mode, const char* operation) {
  file.Handle = fdopen(fd, mode);
  if (file.Handle == nullptr) {
    const int error = LastError();
    close(fd);
    return FailWith(file, operation, error);
  }
  std::setvbuf(file.Handle, WriteBuffer, _IOFBF, WriteBufferSize);
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name with its symbolic links followed to the file they lead to, which need not exist.
// False (errno ELOOP) when the links go round.
bool FollowLinks(std::string& path) {
  for (int links = 0; links <= MaxLinksFollowed; ++links) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return true;
    const std::string link(target, static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The old file's owner where the system allows it (for root), and its permissions; a set-user
// or set-group bit only with the owner it was given for.
void KeepOwnerAndPermissions(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  const bool sameOwner = old.st_uid == geteuid() && old.st_gid == getegid();
  if (!sameOwner && fchown(fd, old.st_uid, old.st_gid) != 0) mode &= ~mode_t{S_ISUID | S_ISGID};
  fchmod(fd, mode);
}

// A new file in the target's directory, with the old file's owner and permissions when there
// is one; -1 when the directory takes none.
int CreateTemporary(TextFile& file, const struct stat* old) {
  std::string base = file.Target.substr(file.Target.rfind('/') + 1);
  if (base.size() > 200) base.resize(200);  // room for the marks within a name's 255 bytes
  std::string name = DirectoryOf(file.Target) + "/." + base + "-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  file.Temporary = name;
  platform::KeepTemporary(name.c_str());
  if (old != nullptr) {
    KeepOwnerAndPermissions(fd, *old);
  } else {
    fchmod(fd, CreationMode());
  }
  return fd;
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Writes all of count bytes, or fails with errno set.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyAll(int from, int to) {
  for (;;) {
    const ssize_t count = read(from, WriteBuffer, WriteBufferSize);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count == 0;
    if (!WriteAll(to, WriteBuffer, static_cast<std::size_t>(count))) return false;
  }
}

// Copies the temporary's text over the target's: 0, or the error. The target is opened without
// being created (a sticky directory refuses that too) and must still be a regular file.
int CopyTemporaryIntoTarget(const TextFile& file) {
  const int from = open(file.Temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return LastError();
  const int to = open(file.Target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  int error = 0;
  if (to < 0 || fstat(to, &status) != 0) {
    error = LastError();
  } else if (!S_ISREG(status.st_mode)) {
    error = NotRegularFile;
  } else if (ftruncate(to, 0) != 0 || !CopyAll(from, to) || fsync(to) != 0) {
    error = LastError();
  }
  if (to >= 0 && close(to) != 0 && error == 0) error = LastError();
  close(from);
  return error;
}

// The written temporary takes the target's place. Where the rename is refused (a sticky
// directory keeps a file of another user from being replaced) but the target is writable, its
// text is written in place as when no temporary could be made; the temporary then goes.
bool PutInPlace(TextFile& file) {
  if (rename(file.Temporary.c_str(), file.Target.c_str()) == 0) {
    platform::ForgetTemporary();
    file.Temporary.clear();
    return true;
  }
  if (!IsPermissionError(errno)) return Fail(file, "rename");
  errno = 0;
  const int error = CopyTemporaryIntoTarget(file);
  if (error != 0) return FailWith(file, "write in place", error);
  Drop(file);
  return true;
}

}  // namespace

bool CreateFile(TextFile& file, const std::string& name) {
  Begin(file, name);
  if (!FollowLinks(file.Target)) return Fail(file, "create");
  struct stat old {};
  const bool exists = stat(file.Target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return FailWith(file, "create", EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return FailWith(file, "create", NotRegularFile);
  // A write-protected file is refused as before, though its directory would take a new one.
  if (exists && access(file.Target.c_str(), W_OK) != 0) return Fail(file, "create");
  int fd = CreateTemporary(file, exists ? &old : nullptr);
  if (fd < 0 && !IsPermissionError(errno)) return Fail(file, "create");
  if (fd < 0) {
    // The directory takes no new file, but the file itself may be writable: it is written in
    // place, as it was before temporaries.
    errno = 0;
    fd = open(file.Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(file, "create");
  }
  return Attach(file, fd, "wb", "create");
}

bool OpenFile(TextFile& file, const std::string& name) {
  Begin(file, name);
  // Only a regular file is opened: reading a FIFO or a device could block for ever.
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return Fail(file, "open");
  if (!S_ISREG(status.st_mode)) return FailWith(file, "open", NotRegularFile);
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(file, "open");
  // The name may have changed in between; what was opened is checked again.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return FailWith(file, "open", NotRegularFile);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return Attach(file, fd, "rb", "open");
}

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

int ReadChar(TextFile& file) {
  if (file.Handle == nullptr) return EOF;
  errno = 0;
  const int c = std::getc(file.Handle);
  if (c == EOF && std::ferror(file.Handle) != 0) Fail(file, "read");
  return c;
}

bool CloseFile(TextFile& file) {
  if (file.Handle == nullptr) return false;
  errno = 0;
  if (file.Temporary.empty()) {
    const int result = std::fclose(file.Handle);
    file.Handle = nullptr;
    return result == 0 || Fail(file, "close");
  }
  // Everything must be on the disk before the new file takes the old one's place.
  if (std::fflush(file.Handle) != 0 || fsync(fileno(file.Handle)) != 0) return Fail(file, "close");
  const int result = std::fclose(file.Handle);
  file.Handle = nullptr;
  if (result != 0) return Fail(file, "close");
  return PutInPlace(file);
}

void DiscardFile(TextFile& file) {
  const bool inPlace = file.Handle != nullptr && file.Temporary.empty();
  Drop(file);
  // A file written in place has lost its old text already; what is left of it goes too.
  if (inPlace) unlink(file.Target.c_str());
}

std::string FileErrorText(const TextFile& file) {
  if (file.Error == NotRegularFile) {
    return "File " + file.Name + ": " + file.Operation + " refused, not a regular file";
  }
  return "File " + file.Name + ": " + file.Operation + " failed, error " +
         std::to_string(file.Error) + " (" + std::strerror(file.Error) + ")";
}

}  // namespace app
