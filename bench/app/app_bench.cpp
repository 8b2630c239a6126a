// Benchmarks of the application: writing a design table of 500,000 lines through "Write table"
// beside fprintf-table, a plain program writing the same lines with fprintf, a table of
// 2,000,000 lines on 1, 2, 4 and 8 workers, and the time from the start of a process to its
// first presented frame on the headless host.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/design_table.h"
#include "app/korvane.h"
#include "app/messages.h"
#include "app/options.h"
#include "circuit/design.h"
#include "gfx/graph.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "toolkit/startup.h"

extern char** environ;

namespace {

// 10000 values of k, l - k in 1, 3, ... 9 and m - l in 1, 3, ... 19: 10000 x 5 x 10 lines.
constexpr std::int16_t MaxK = 10000, MaxLk = 9, MaxMl = 19;
constexpr long TableLines = 10000L * 5 * 10;

// A table for the workers: 20000 x 5 x 20 lines, enough for each worker count to run a second
// or more.
constexpr std::int16_t WideMaxK = 20000, WideMaxLk = 9, WideMaxMl = 39;
constexpr long WideTableLines = 20000L * 5 * 20;

std::string TablePath() {
  // On a file system in memory where there is one, so that the disk does not set the pace.
  const std::filesystem::path memory = "/dev/shm";
  const std::filesystem::path folder =
      std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
  return (folder / ("korvane-bench-" + std::to_string(getpid()))).string();
}

long long MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Both writers are timed on the wall clock, start to end of the whole table, and their rate is
// counted from that time.
void CountLines(benchmark::State& state, long lines, double seconds, const std::string& path) {
  state.counters["lines/s"] =
      static_cast<double>(lines) * static_cast<double>(state.iterations()) / seconds;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

// Writes the table of the range through "Write table" in every iteration.
void WriteTables(benchmark::State& state, std::int16_t maxK, std::int16_t maxLk, std::int16_t maxMl,
                 long lines) {
  headless::Start();
  // The table looks at its input now and then: idle polls, so that no quit request comes.
  headless::Idle(1 << 30);
  toolkit::StartGraphics(gfx::Detect, 0);
  toolkit::LogBufferSize = app::MessageLogSize;
  app::BuildRecords();
  app::MaxKField->Fld.IntValue = maxK;
  app::MaxLkField->Fld.IntValue = maxLk;
  app::MaxMlField->Fld.IntValue = maxMl;
  const std::string path = TablePath();
  app::TableFileField->Fld.ValueText = path;
  double seconds = 0;
  for (auto _ : state) {
    const long long start = MonotonicNanoseconds();
    app::WriteTableAction(*app::WriteTableButton);
    const double elapsed = static_cast<double>(MonotonicNanoseconds() - start) * 1e-9;
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  CountLines(state, lines, seconds, path);
}

// On one worker per core of the machine.
void BM_WriteTableAction(benchmark::State& state) {
  WriteTables(state, MaxK, MaxLk, MaxMl, TableLines);
}
BENCHMARK(BM_WriteTableAction)->UseManualTime()->Unit(benchmark::kMillisecond);

// On as many workers as the argument: their lines a second against those of one worker.
void BM_WriteTable(benchmark::State& state) {
  app::TableWorkers = static_cast<unsigned>(state.range(0));
  WriteTables(state, WideMaxK, WideMaxLk, WideMaxMl, WideTableLines);
  app::TableWorkers = 0;
}
BENCHMARK(BM_WriteTable)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The path of a program built beside this one.
std::string SiblingProgram(const char* name) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = '\0';
  return (std::filesystem::path(self).parent_path() / name).string();
}

// The same designs and lines written by fprintf-table, a plain program with one fprintf per
// line, timed from its start to its exit.
void BM_FprintfTable(benchmark::State& state) {
  const std::string program = SiblingProgram("fprintf-table");
  const std::string path = TablePath();
  char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                             nullptr};
  double seconds = 0;
  for (auto _ : state) {
    const long long start = MonotonicNanoseconds();
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("fprintf-table did not write the table");
      return;
    }
    const double elapsed = static_cast<double>(MonotonicNanoseconds() - start) * 1e-9;
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  CountLines(state, TableLines, seconds, path);
}
BENCHMARK(BM_FprintfTable)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr const char* FirstFrameArgument = "--first-frame";

// The child: Korvane on the headless host. The first scenario step is delivered at the first
// poll that waits for input, just after that poll has presented the frame drawn so far.
[[noreturn]] void ReportFirstFrame() {
  std::printf("%lld\n", MonotonicNanoseconds());
  std::fflush(stdout);
  std::_Exit(0);
}

int RunFirstFrameChild() {
  headless::Start();
  headless::Call(ReportFirstFrame);
  return app::RunKorvane();
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    state.SkipWithError("cannot find the benchmark program");
    return;
  }
  self[length] = '\0';
  char* const arguments[] = {self, const_cast<char*>(FirstFrameArgument), nullptr};
  for (auto _ : state) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const long long start = MonotonicNanoseconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char text[64] = {};
    const ssize_t got = spawned == 0 ? read(pipeEnds[0], text, sizeof text - 1) : -1;
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    if (got <= 0) {
      state.SkipWithError("the child reported no frame");
      return;
    }
    state.SetIterationTime(static_cast<double>(std::atoll(text) - start) * 1e-9);
  }
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], FirstFrameArgument) == 0) return RunFirstFrameChild();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
