// The child process runner of the tests.
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace support {

namespace {

// The child's side: its descriptors in place, then the program; 127 when it cannot start.
[[noreturn]] void StartChild(const std::string& program, const std::vector<std::string>& arguments,
                             const ProcessOptions& options, int out, int err) {
  // The pointers borrow the strings of the caller, which stay alive in the child until execv
  // replaces its memory.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (!options.StdoutFile.empty()) {
    // Opened before the chdir below, so a relative path counts from the parent's working
    // directory, while a relative program path counts from the new one.
    out = open(options.StdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  // The copies made by dup2 do not inherit close-on-exec, so descriptors 1 and 2 outlive execv
  // while the pipe's original ends close.
  if (out < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  if (!options.Directory.empty() && chdir(options.Directory.c_str()) != 0) _exit(127);
  if (options.InChild != nullptr) options.InChild();
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Appends what the descriptor has; false at its end.
bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  // An interrupted read counts as still open, and the caller polls again.
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Reads both pipes until each ends; standard output is closed early at its limit.
void Collect(int out, int err, long limit, ProcessRun& run) {
  // poll skips negative descriptors, so -1 marks a finished stream, or standard output that goes
  // to a file.
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::string& into = i == 0 ? run.Out : run.Err;
      const bool open = ReadSome(fds[i].fd, into);
      // A read can overshoot the limit: with 5000, two full reads give 8192 bytes, which are cut
      // back to 5000.
      const bool full = i == 0 && limit >= 0 && into.size() >= static_cast<std::size_t>(limit);
      if (!open || full) {
        if (full) into.resize(static_cast<std::size_t>(limit));
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
}

}  // namespace

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const ProcessOptions& options) {
  ProcessRun run{-1, 0, "", ""};
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  const bool piped = options.StdoutFile.empty();
  if ((piped && pipe2(out, O_CLOEXEC) != 0) || pipe2(err, O_CLOEXEC) != 0) {
    run.Err = "no pipe";
    return run;
  }
  const pid_t child = fork();
  if (child == 0) StartChild(program, arguments, options, out[1], err[1]);
  // The parent must drop its own write ends, or the pipes would never report their end and Collect
  // would wait forever.
  if (piped) close(out[1]);
  close(err[1]);
  if (child < 0) {
    if (piped) close(out[0]);
    close(err[0]);
    run.Err = "not started";
    return run;
  }
  // Reading comes before waiting, since a child blocked on a full pipe would never exit.
  Collect(piped ? out[0] : -1, err[0], options.StdoutLimit, run);
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    run.Err = "not started";
    return run;
  }
  // Just one of the two changes: exit code 3 gives Status 3 and Signal 0, while SIGKILL leaves
  // Status at -1 and sets Signal to 9.
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  return run;
}

}  // namespace support
