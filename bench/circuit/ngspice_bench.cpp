// Korvane's waveforms beside ngspice's, whole process against whole process at equal accuracy:
// `korvane waveforms VALUES --span S --samples N > file` (exact to the rounding of its
// digits) against `ngspice -b deck.cir` writing the same six responses, with the largest step
// of a ladder that keeps ngspice within Accuracy of each response's largest |value| at every
// one of its own time points, checked against the exact state at those times. Both, and `korvane --version` (the program's start-up alone), run by
// turns in every round; the figures are medians over the rounds.
// Usage: ngspice_bench [KORVANE [ROUNDS]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/design.h"
#include "circuit/filetext.h"
#include "circuit/netlist.h"
#include "circuit/waveforms.h"

extern char** environ;

namespace {

using namespace circuit;

constexpr long double Accuracy = 1e-4L;

// One curve: the circuit as `korvane` reads it back from its values file, and the span.
struct Curve {
  const char* Name;
  CircuitParameters P;
  long double Span;
  long Samples;
};

// The rungs of ngspice's settings, from the netlist's own down: the trapezoidal rule at the
// netlist's tolerances, its largest step times 2^(-k/4). The error is the rule's phase error,
// which goes as the step squared: ten times tighter tolerances leave it as it is, and Gear's
// method at any order and tolerance is further off for as many points.
constexpr int LadderRungs = 25;
long double StepFactor(int rung) { return std::pow(2.0L, -rung / 4.0L); }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "ngspice_bench: %s\n", why.c_str());
  std::exit(1);
}

std::string WorkDirectory() {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("korvane-ngspice-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
  if (!out) Fail("cannot write " + path);
}

// The values file of p, and p as read back from it, which is what the engine computes.
CircuitParameters WriteValuesFile(const std::string& path, const CircuitParameters& p) {
  const std::vector<std::string> lines = ValuesFileLines(p);
  WriteLines(path, lines);
  CircuitParameters read = p;
  long double* slots[] = {&read.R1, &read.L1, &read.C1, &read.R2, &read.L2,
                          &read.C2, &read.R3, &read.L3, &read.C3, &read.k12};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    *slots[i] = std::strtold(lines[i].c_str(), nullptr);
  }
  return read;
}

// Wall-clock seconds of one process with standard output (and error) to a file.
double RunSeconds(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    Fail(arguments[0] + " " + arguments[1] + " failed (see " + output + ")");
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) +
         static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

std::string Number(long double x) { return RoundTripNumber(x); }

// The netlist with its largest step times stepFactor, and a control block that runs it and
// writes ngspice's own time points (no interpolation) with the six responses.
std::vector<std::string> Deck(const Curve& c, long double stepFactor, const std::string& data) {
  std::vector<std::string> deck;
  for (const std::string& line : NetlistLines(c.P, c.Span, c.Name)) {
    if (line == ".end") continue;
    if (line.rfind(".tran ", 0) != 0) {
      deck.push_back(line);
      continue;
    }
    std::istringstream words(line.substr(6));
    std::string print, stop, start, step;
    words >> print >> stop >> start >> step;
    deck.push_back(".tran " + print + " " + stop + " " + start + " " +
                   Number(std::strtold(step.c_str(), nullptr) * stepFactor) + " uic");
  }
  for (const char* line : {".control", "run", "set wr_singlescale", "option numdgt=17"}) {
    deck.emplace_back(line);
  }
  deck.push_back("wrdata " + data + " v(vc1) v(vc2) v(vc3) i(vil1) i(vil2) i(vil3)");
  for (const char* line : {"quit", ".endc", ".end"}) deck.emplace_back(line);
  return deck;
}

// The exact state at t: the last of the samples over [0, t].
WaveformSample ExactAt(const CircuitParameters& p, long double t) {
  std::vector<WaveformSample> out;
  Refusal refusal;
  if (!SampleWaveforms(p, t, 1, out, refusal)) Fail("the engine refused a time point");
  return out.back();
}

// ngspice's largest error over its time points after 0 (its point at 0 is no solved point:
// with uic its branch currents there are not the initial state), in each response's largest
// |value|, worst over the responses; and the number of points.
struct NgspiceAccuracy {
  long double Error;
  long Points;
};

NgspiceAccuracy NgspiceError(const Curve& c, const std::string& data) {
  std::vector<WaveformSample> engine;
  Refusal refusal;
  if (!SampleWaveforms(c.P, c.Span, c.Samples, engine, refusal)) Fail("the engine refused");
  long double largest[ResponseCount] = {};
  for (const WaveformSample& s : engine) {
    for (int r = 0; r < ResponseCount; ++r) {
      largest[r] = std::fmax(largest[r], std::fabs(s.Value[r]));
    }
  }
  std::ifstream in(data);
  std::vector<std::pair<long double, WaveformSample>> points;
  long double t, v[6];
  while (in >> t >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
    if (t > 0) points.push_back({t, {{v[3], v[4], v[5], v[0], v[1], v[2]}}});
  }
  if (points.empty()) Fail("ngspice wrote no points to " + data);
  long double deviation[ResponseCount] = {};
  for (const auto& [time, spice] : points) {
    const WaveformSample exact = ExactAt(c.P, time);
    for (int r = 0; r < ResponseCount; ++r) {
      largest[r] = std::fmax(largest[r], std::fabs(exact.Value[r]));
      deviation[r] = std::fmax(deviation[r], std::fabs(spice.Value[r] - exact.Value[r]));
    }
  }
  long double worst = 0;
  for (int r = 0; r < ResponseCount; ++r) {
    if (largest[r] > 0) worst = std::fmax(worst, deviation[r] / largest[r]);
  }
  return {worst, static_cast<long>(points.size())};
}

// The rows of the engine's CSV: its header and one a sample.
long LineCount(const std::string& path) {
  std::ifstream in(path);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The start values over their automatic span, and the lossless (1, 2, 3) design over four
// of its transfer times, each at the engine's automatic samples for the span.
std::vector<Curve> Curves(const std::string& dir) {
  WaveformSpan span{};
  Refusal refusal;
  const CircuitParameters start = WriteValuesFile(dir + "/start.kvr", StartParameters);
  if (!AutomaticWaveformSpan(start, 32767, span, refusal)) Fail("no span for the start values");
  ComputeDesignRatios({1, 2, 3});
  DesignValues d{};
  if (!ComputeDesignValues(StartDesignInputs, d, refusal)) Fail("no (1, 2, 3) design");
  const CircuitParameters design = WriteValuesFile(
      dir + "/design.kvr", {0, d.L1, d.C1, 0, d.L2, d.C2, 0, d.L3, d.C3, d.k12,
                            StartParameters.Vp});
  const long double designSpan = 4 * TransferTime(d);
  long designSamples = 0;
  if (!SamplesForSpan(design, designSpan, designSamples, refusal)) Fail("no samples");
  return {{"start", start, span.Span, span.Samples},
          {"design", design, designSpan, designSamples}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string korvane = argc > 1 ? argv[1] : KORVANE_PROGRAM;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  if (std::system("command -v ngspice > /dev/null 2>&1") != 0) Fail("ngspice is not installed");
  const std::string dir = WorkDirectory();
  const std::string log = dir + "/log.txt";

  std::printf("Each response's largest error in its largest |value| at ngspice's own points; "
              "goal <= %.0Le\n",
              Accuracy);
  for (const Curve& c : Curves(dir)) {
    const std::string values = dir + "/" + c.Name + ".kvr", csv = dir + "/" + c.Name + ".csv";
    const std::string deck = dir + "/" + c.Name + ".cir", data = dir + "/" + c.Name + ".txt";
    const std::vector<std::string> engine = {korvane, "waveforms", values, "--span",
                                             Number(c.Span), "--samples",
                                             std::to_string(c.Samples)};
    const std::vector<std::string> spice = {"ngspice", "-b", deck};
    std::printf("\n%s: span %.6Le s, %ld samples\n", c.Name, c.Span, c.Samples);
    bool reached = false;
    for (int rung = 0; rung < LadderRungs && !reached; ++rung) {
      WriteLines(deck, Deck(c, StepFactor(rung), data));
      std::filesystem::remove(data);
      const double seconds = RunSeconds(spice, log);
      const NgspiceAccuracy a = NgspiceError(c, data);
      std::printf("  max step x %.4Lf: %ld points, error %.2Le, %.1f ms\n", StepFactor(rung),
                  a.Points, a.Error, seconds * 1e3);
      reached = a.Error <= Accuracy;
    }
    if (!reached) Fail(std::string(c.Name) + ": no rung of the ladder reaches the accuracy");
    std::vector<double> ours, theirs, start, paired;
    for (int r = 0; r < rounds; ++r) {
      ours.push_back(RunSeconds(engine, csv));
      theirs.push_back(RunSeconds(spice, log));
      start.push_back(RunSeconds({korvane, "--version"}, log));
      paired.push_back(theirs.back() / ours.back());
    }
    if (LineCount(csv) != c.Samples + 2) Fail("korvane wrote another count of rows to " + csv);
    const double engineMs = Median(ours) * 1e3, startMs = Median(start) * 1e3;
    const double spiceMs = Median(theirs) * 1e3;
    std::printf("  median of %d rounds: korvane %.2f ms, ngspice %.2f ms: ngspice / korvane "
                "%.2f (paired %.2f), goal >= 10\n",
                rounds, engineMs, spiceMs, spiceMs / engineMs, Median(paired));
    std::printf("  korvane --version %.2f ms; korvane net of it %.2f ms\n", startMs,
                engineMs - startMs);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
