// The CPU an idle program takes on the SDL host: the event loop's polls (key test, pointer
// poll) with the arrow shown and nothing happening, over a few seconds of wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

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

void BM_SdlHostIdleCpu(benchmark::State& state) {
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
  for (int i = 0; i < 100; ++i) pointer::PollPointer();  // the first frame is out

  const auto seconds = std::chrono::seconds(state.range(0));
  long polls = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double cpuStart = ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < seconds) {
      if (pointer::KeyWaiting()) platform::ReadKey();
      pointer::PollPointer();
      ++polls;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessCpuSeconds() - cpuStart;
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
  state.counters["polls_per_second"] = static_cast<double>(polls) / wall;
  gfx::RestoreCrtMode();
}
BENCHMARK(BM_SdlHostIdleCpu)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
