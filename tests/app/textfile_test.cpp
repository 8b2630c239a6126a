// The safe write of FileVar where the system gets in its way: a rename refused by a sticky
// directory, a rename that fails otherwise, the file-size limit, and the program ending while
// a temporary is being written. Each case that must survive an ending runs in a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/io/textfile.h"
#include "gfx/graph.h"
#include "platform/temporary.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// Users that own nothing on the machine: the writer, and the owner of the file it replaces.
constexpr uid_t Writer = 64000, Owner = 64001;



// The names in a directory, hidden ones (a temporary) included.
std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Lines of text beyond any buffer: most of them reach the file before it is closed.
std::vector<std::string> ManyLines() {
  return std::vector<std::string>(4000, std::string(98, 'x'));
}

class TextFile : public ::testing::Test {
 protected:
  fs::path Directory;
  void SetUp() override {
    char name[] = "/tmp/korvane-textfile-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Directory = name;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(Directory, ignored);
  }
};

// A child's body: it ends with the code it returns and may tell the test a log line.
using ChildBody = int (*)(const fs::path& target);
// What the test changes while a child waits at PauseForTheTest.
using Change = void (*)(const fs::path& target);

int LogFd = -1, ReadyFd = -1, GoFd = -1;

void Tell(const std::string& text) {
  const ssize_t written = write(LogFd, text.data(), text.size());
  (void)written;
}

void PauseForTheTest() {
  char byte = 'r';
  if (write(ReadyFd, &byte, 1) != 1 || read(GoFd, &byte, 1) != 1) _exit(7);
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs body in a child process, making change when the child pauses for it; the wait status
// and the log line told come back.
int InChild(ChildBody body, const fs::path& target, std::string* log, Change change = nullptr) {
  int logPipe[2], readyPipe[2], goPipe[2];
  if (pipe(logPipe) != 0 || pipe(readyPipe) != 0 || pipe(goPipe) != 0) return -1;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    LogFd = logPipe[1];
    ReadyFd = readyPipe[1];
    GoFd = goPipe[0];
    _exit(body(target));
  }
  for (int fd : {logPipe[1], readyPipe[1], goPipe[0]}) close(fd);
  char byte = 0;
  if (change != nullptr && read(readyPipe[0], &byte, 1) == 1) {
    change(target);
    if (write(goPipe[1], &byte, 1) != 1) ADD_FAILURE() << "the child did not wait";
  }
  *log = ReadAll(logPipe[0]);
  for (int fd : {logPipe[0], readyPipe[0], goPipe[1]}) close(fd);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// Root gives up its rights to be the writer; any other user is one already.
bool BecomeWriter() { return geteuid() != 0 || (setgid(Writer) == 0 && setuid(Writer) == 0); }

// A save of two lines: 0 when it succeeded, else 1 with its log line told.
int Save(const fs::path& target) {
  using namespace app;
  if (CreateFile(FileVar, target) && WriteLines(FileVar, {"new", "text"}) && CloseFile(FileVar)) {
    return 0;
  }
  Tell(FileErrorText(FileVar));
  return 1;
}

int SaveAsWriter(const fs::path& target) { return BecomeWriter() ? Save(target) : 9; }

// The same, pausing for the test before the file is closed.
int SaveAsWriterWithAPause(const fs::path& target) {
  using namespace app;
  if (!BecomeWriter()) return 9;
  if (!CreateFile(FileVar, target) || !WriteLines(FileVar, {"new"})) return 8;
  PauseForTheTest();
  if (CloseFile(FileVar)) return 0;
  Tell(FileErrorText(FileVar));
  return 1;
}

// A sticky directory of the writer's test, holding kvr.kvr of another user that all may write.
fs::path SharedFile(const fs::path& directory) {
  chmod(directory.c_str(), 0755);  // the writer reaches the directory inside
  const fs::path sticky = directory / "shared";
  fs::create_directory(sticky);
  chmod(sticky.c_str(), 01777);
  const fs::path target = sticky / "kvr.kvr";
  support::WriteFile(target, "old text of another user, longer than the new\r\n");
  chown(target.c_str(), Owner, Owner);
  chmod(target.c_str(), 0666);
  return target;
}

// In a sticky directory the writer may not rename over another user's file, though that file
// lets it write: the text goes into the file in place, which keeps its owner and mode.
TEST_F(TextFile, ARefusedRenameInAStickyDirectoryWritesInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const fs::path target = SharedFile(Directory);
  std::string log;
  const int status = InChild(SaveAsWriter, target, &log);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_EQ(support::ReadFile(target), "new\r\ntext\r\n");
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, Owner);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"kvr.kvr"});
}

// Each failing step of the close is named in the log line, and none leaves a temporary: the
// rename fails when a directory has taken the file's name meanwhile, the write in place when
// the other user's file was made read-only meanwhile.
void MakeADirectoryOfTheTarget(const fs::path& target) {
  fs::remove(target);
  fs::create_directory(target);
}

void MakeTheTargetReadOnly(const fs::path& target) { chmod(target.c_str(), 0444); }

TEST_F(TextFile, AFailedStepOfTheCloseIsNamedAndLeavesNoTemporary) {
  struct Case {
    bool Sticky;
    Change Meanwhile;
    const char* Log;
  };
  const Case cases[] = {
      {.Sticky = false, .Meanwhile = MakeADirectoryOfTheTarget,
       .Log = ": rename failed, error 21 (Is a directory)"},
      {.Sticky = true, .Meanwhile = MakeTheTargetReadOnly,
       .Log = ": write in place failed, error 13 (Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Log);
    if (c.Sticky && geteuid() != 0) continue;  // only root can give a file to another user
    fs::remove_all(Directory / "shared");
    const fs::path target = SharedFile(Directory);
    if (!c.Sticky) chmod(target.parent_path().c_str(), 0777);
    std::string log;
    const int status = InChild(SaveAsWriterWithAPause, target, &log, c.Meanwhile);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(log, "File " + target.string() + c.Log);
    EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"kvr.kvr"});
  }
}

// With the program's start guards, a write past the file-size limit fails as a write to a full
// disk does: the program goes on, the old file stays and no temporary is left.
int SaveManyLinesUnderALimit(const fs::path& target) {
  using namespace app;
  platform::GuardFileWrites();
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = 1000;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
  if (CreateFile(FileVar, target) && WriteLines(FileVar, ManyLines()) && CloseFile(FileVar)) {
    return 0;
  }
  Tell(FileErrorText(FileVar));
  return 1;
}

TEST_F(TextFile, AWritePastTheFileSizeLimitFailsLikeAFullDisk) {
  const fs::path target = Directory / "kvr.klm";
  support::WriteFile(target, "old\r\n");
  std::string log;
  const int status = InChild(SaveManyLinesUnderALimit, target, &log);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(log, "File " + target.string() + ": write failed, error 27 (File too large)");
  EXPECT_EQ(support::ReadFile(target), "old\r\n");
  EXPECT_EQ(NamesIn(Directory), std::vector<std::string>{"kvr.klm"});
}

// The ways the program ends while a temporary is being written: signals sent, a fault of its
// own, and a fatal error of the graphics device. Each removes the temporary first.
void Fault() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

void (*EndOfTheChild)() = nullptr;

int EndWhileWriting(const fs::path& target) {
  using namespace app;
  std::signal(SIGQUIT, SIG_DFL);  // as a program started from a terminal has it
  platform::GuardFileWrites();
  if (!CreateFile(FileVar, target) || !WriteLines(FileVar, ManyLines())) return 8;
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 7;  // the fatal error's message
  EndOfTheChild();
  return 0;
}

TEST_F(TextFile, NoEndingOfTheProgramLeavesTheTemporary) {
  struct Case {
    const char* Name;
    void (*End)();
    bool Signalled;  // else: exit code 1
  };
  const Case cases[] = {
      {.Name = "SIGQUIT", .End = [] { raise(SIGQUIT); }, .Signalled = true},
      {.Name = "SIGUSR1", .End = [] { raise(SIGUSR1); }, .Signalled = true},
      {.Name = "abort", .End = [] { std::abort(); }, .Signalled = true},
      {.Name = "a fault", .End = Fault, .Signalled = true},
      {.Name = "out of memory", .End = [] { gfx::OutOfMemory(); }, .Signalled = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path target = Directory / "kvr.klm";
    support::WriteFile(target, "old\r\n");
    EndOfTheChild = c.End;
    std::string log;
    const int status = InChild(EndWhileWriting, target, &log);
    if (c.Signalled) {
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    EXPECT_EQ(support::ReadFile(target), "old\r\n");
    EXPECT_EQ(NamesIn(Directory), std::vector<std::string>{"kvr.klm"});
  }
}

}  // namespace
