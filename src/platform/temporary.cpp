// The temporary being written, kept where a signal handler can remove it.
#include "platform/temporary.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

// The name is whole whenever Kept is set: it is written before Kept is set and Kept cleared
// before the name is changed.
char KeptName[PATH_MAX];
volatile std::sig_atomic_t Kept = 0;

// The signals whose default action ends the program, but for SIGTERM, SIGINT and SIGHUP: the
// window program catches those (CatchQuitSignals) and takes them at a poll, where no file is
// half written, and a command writes no file.
constexpr int EndingSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGPIPE,
                                 SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGPROF, SIGVTALRM};
constexpr std::size_t EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
struct sigaction Before[EndingSignalCount];

std::size_t IndexOf(int signal) {
  std::size_t i = 0;
  while (EndingSignals[i] != signal) ++i;
  return i;
}

bool IsFault(int signal, const siginfo_t& info) {
  const bool faultSignal =
      signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
  return faultSignal && info.si_code > 0;  // raised by an instruction, not sent
}

// Removes the temporary and hands the signal on to the action it had before (a sanitizer's
// report, or the default end): a fault is taken again by its instruction when this returns,
// any other signal is raised again.
void RemoveAndPassOn(int signal, siginfo_t* info, void*) {
  RemoveTemporary();
  sigaction(signal, &Before[IndexOf(signal)], nullptr);
  if (!IsFault(signal, *info)) raise(signal);
}

}  // namespace

void KeepTemporary(const char* path) {
  Kept = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::strncpy(KeptName, path, sizeof KeptName - 1);
  KeptName[sizeof KeptName - 1] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  Kept = 1;
}

void ForgetTemporary() { Kept = 0; }

void RemoveTemporary() {
  if (!Kept) return;
  Kept = 0;
  unlink(KeptName);
}

void GuardFileWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_sigaction = RemoveAndPassOn;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < EndingSignalCount; ++i) {
    sigaction(EndingSignals[i], nullptr, &Before[i]);
    // A signal ignored from the start stays ignored (nohup, a background job of a shell).
    if (Before[i].sa_handler == SIG_IGN) continue;
    sigaction(EndingSignals[i], &action, nullptr);
  }
}

}  // namespace platform
