// What an idle program costs on the SDL host: the event loop's polls (key test, pointer poll)
// with the arrow shown and nothing happening, over 20 s of wall time. Besides the CPU it counts
// the wake-ups (context switches) of every thread of the process but the bench's own timer.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "gfx/graph.h"
#include "platform/pc.h"
#include "platform/sdl_host.h"
#include "pointer/pointer.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Voluntary and involuntary context switches of every thread but one.
long Switches(pid_t except) {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(except)) continue;
    std::ifstream status(task.path() / "status");
    std::string key;
    long value = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        status >> value;
        total += value;
      }
    }
  }
  return total;
}

void Wake() {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

void BM_SdlHostIdle(benchmark::State& state) {
  sdlhost::Start();
  std::int16_t driver = gfx::Detect, mode = 0;
  gfx::InitGraph(driver, mode, "");
  if (gfx::GraphResult() != gfx::grOk) {
    state.SkipWithError("no display");
    return;
  }
  pointer::StartPointer();
  gfx::SetFillStyle(gfx::XHatchFill, 3);
  gfx::Bar(0, 0, gfx::GetMaxX(), gfx::GetMaxY());
  pointer::ShowPointer();
  // An idle poll sleeps until an event: the events pushed here get the first frame out.
  for (int i = 0; i < 100; ++i) {
    Wake();
    pointer::PollPointer();
  }
  SDL_Delay(500);
  while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) pointer::PollPointer();

  const auto seconds = std::chrono::seconds(state.range(0));
  long polls = 0, switches = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    // The loop sleeps in the host until an event comes: the timer's event ends it.
    std::atomic<pid_t> timerId = 0;
    std::atomic<bool> done = false;
    std::thread timer([&] {
      timerId = gettid();
      std::this_thread::sleep_for(seconds);
      done = true;
      Wake();
    });
    while (timerId == 0) std::this_thread::yield();
    long switchesStart = Switches(timerId);
    double cpuStart = ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    while (!done) {
      if (pointer::KeyWaiting()) platform::ReadKey();
      pointer::PollPointer();
      ++polls;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessCpuSeconds() - cpuStart;
    switches += Switches(timerId) - switchesStart;
    timer.join();
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
  state.counters["polls_per_second"] = static_cast<double>(polls) / wall;
  state.counters["wakeups_per_second"] = static_cast<double>(switches) / wall;
  gfx::RestoreCrtMode();
}
BENCHMARK(BM_SdlHostIdle)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
