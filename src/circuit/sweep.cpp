// Sweeps and tolerance runs: the points of a plan, the generator of the runs, their statistics
// and the worker pool that computes the points.
#include "circuit/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace circuit {

// Turns a plan into an indexed list of circuits and computes a report for each, either over a grid
// of one or two parameters or over randomly drawn part values. PrepareSweep must accept the plan
// first, because the span it sets is used by every point. StartSweep then hands out indices
// through one shared counter, and a point depends only on the plan and its index, so thread timing
// cannot change a result. Callers wait for single points or for the whole run, and a tolerance run
// can then be condensed into distributions and variance shares.
const char* const SweepParameterNames[SweepParameterCount] = {
    "R1", "L1", "C1", "R2", "L2", "C2", "R3", "L3", "C3", "k12", "Vp", "Va", "Cs", "Rs"};

// The match is exact and case-sensitive; which is left untouched when nothing matches.
bool FindSweepParameter(const char* name, SweepParameter& which) {
  for (int i = 0; i < SweepParameterCount; ++i) {
    if (std::strcmp(name, SweepParameterNames[i]) == 0) {
      which = static_cast<SweepParameter>(i);
      return true;
    }
  }
  return false;
}

namespace {

// The slot of a parameter in a circuit, const or not.
template <typename Circuit>
auto* ValueSlot(Circuit& c, SweepParameter which) {
  auto& p = c.P;
  // Indexed by the enumerator's value, so this order must match SweepParameter and
  // SweepParameterNames. The decltype makes the slots pointers to const for a const circuit, which
  // lets one table serve both reading and writing.
  decltype(&p.R1) const slots[SweepParameterCount] = {
      &p.R1, &p.L1, &p.C1,  &p.R2, &p.L2,           &p.C2,          &p.R3,
      &p.L3, &p.C3, &p.k12, &p.Vp, &c.G.ArcVoltage, &c.G.StreamerC, &c.G.StreamerR};
  return slots[which];
}

}  // namespace

long double SweepValue(const SweepCircuit& c, SweepParameter which) { return *ValueSlot(c, which); }

void SetSweepValue(SweepCircuit& c, SweepParameter which, long double value) {
  *ValueSlot(c, which) = value;
}

// ---- The points -----------------------------------------------------------------------------

namespace {

bool Refused(SweepFault& fault, SweepFault why, int& axis, int which) {
  fault = why;
  axis = which;
  return false;
}

bool CheckAxes(const SweepPlan& plan, SweepFault& fault, int& axis) {
  // Multiplied as long double so that two huge axes cannot overflow an integer before the limit is
  // checked.
  long double points = 1;
  for (int a = 0; a < plan.Axes; ++a) {
    const SweepAxis& x = plan.Axis[a];
    if (x.Points < 1) return Refused(fault, SweepPointsBelowOne, axis, a);
    points *= static_cast<long double>(x.Points);
    // Factors of a zero nominal value would give 0 at every step, so the axis would vary nothing.
    if (plan.Relative && SweepValue(plan.Nominal, x.Parameter) == 0) {
      return Refused(fault, SweepFactorOfZero, axis, a);
    }
    // Written as a negation so that a NaN end is refused too. Two negative ends pass, since their
    // ratio is positive.
    if (plan.Log && !(x.From * x.To > 0)) return Refused(fault, SweepLogNotOneSign, axis, a);
  }
  if (points > MostSweepPoints) return Refused(fault, SweepTooManyPoints, axis, 0);
  if (plan.Axes == 2 && plan.Axis[0].Parameter == plan.Axis[1].Parameter) {
    return Refused(fault, SweepSameParameterTwice, axis, 1);
  }
  return true;
}

bool CheckTolerance(const SweepPlan& plan, SweepFault& fault, int& axis) {
  if (!(plan.Tolerance >= 0 && plan.Tolerance < 1)) {
    return Refused(fault, SweepToleranceOutOfRange, axis, 0);
  }
  if (plan.Runs < 1 || plan.Runs > MostToleranceRuns) {
    return Refused(fault, SweepRunsOutOfRange, axis, 0);
  }
  return true;
}

}  // namespace

bool PrepareSweep(SweepPlan& plan, SweepFault& fault, int& axis, Refusal& refusal) {
  fault = NoSweepFault;
  axis = 0;
  const bool fits =
      plan.Kind == GridSweep ? CheckAxes(plan, fault, axis) : CheckTolerance(plan, fault, axis);
  if (!fits) return false;
  // SpanGiven stays false when the span is derived here, so preparing the plan again derives it
  // afresh from the nominal circuit.
  if (plan.SpanGiven) return true;
  WaveformSpan span{};
  if (!AutomaticWaveformSpan(plan.Nominal.P, plan.Nominal.G, MaxWaveformSamples, span, refusal)) {
    fault = SweepSpanRefused;
    return false;
  }
  plan.Span = span.Span;
  return true;
}

std::size_t SweepPointCount(const SweepPlan& plan) {
  // For 1000 runs this is 1000 + 20 + 1 = 1021 points; the cap on Runs keeps the total within
  // MostSweepPoints.
  if (plan.Kind == ToleranceRun) {
    return static_cast<std::size_t>(plan.Runs) + 2 * TolerancePartCount + 1;
  }
  std::size_t points = 1;
  for (int a = 0; a < plan.Axes; ++a) points *= static_cast<std::size_t>(plan.Axis[a].Points);
  return points;
}

long double AxisStep(const SweepPlan& plan, int axis, long i) {
  const SweepAxis& x = plan.Axis[axis];
  // Both ends are returned as given, free of rounding, and a single point never reaches the
  // division by Points - 1 = 0.
  if (i == 0 || x.Points == 1) return x.From;
  if (i == x.Points - 1) return x.To;
  const long double share = static_cast<long double>(i) / static_cast<long double>(x.Points - 1);
  // From 1 to 100 in 3 points, step 1 has share 0.5: 10 with Log, 50.5 without.
  return plan.Log ? x.From * std::pow(x.To / x.From, share) : x.From + (x.To - x.From) * share;
}

SweepCircuit SweepPointCircuit(const SweepPlan& plan, std::size_t k) {
  SweepCircuit c = plan.Nominal;
  if (plan.Kind == GridSweep) {
    const long inner = plan.Axes == 2 ? plan.Axis[1].Points : 1;
    // The second axis steps fastest: with 3 inner points, k = 7 gives steps 2 and 1. With one axis
    // inner is 1, so step[0] is k itself.
    const long step[2] = {static_cast<long>(k) / inner, static_cast<long>(k) % inner};
    for (int a = 0; a < plan.Axes; ++a) {
      const SweepParameter which = plan.Axis[a].Parameter;
      const long double v = AxisStep(plan, a, step[a]);
      // The factor is applied to the plan's nominal value, not to the copy being changed.
      SetSweepValue(c, which, plan.Relative ? SweepValue(plan.Nominal, which) * v : v);
    }
    return c;
  }
  if (k == NominalPoint) return c;
  long double factor[TolerancePartCount];
  if (k >= FirstRunPoint) {
    ToleranceFactors(plan, static_cast<long>(k - FirstRunPoint), factor);
  } else {
    // Inverts SwingPoint: k = 6 gives swing 5, hence part 2 (C1) at 1 + t, with the other factors
    // left at 1.
    const std::size_t swing = k - SwingPoint(0, 0);
    std::fill(std::begin(factor), std::end(factor), 1.0L);
    factor[swing / 2] = swing % 2 == 0 ? 1 - plan.Tolerance : 1 + plan.Tolerance;
  }
  for (int j = 0; j < TolerancePartCount; ++j) {
    // The cast relies on the first TolerancePartCount enumerators being exactly the parts that a
    // tolerance run varies.
    const SweepParameter which = static_cast<SweepParameter>(j);
    SetSweepValue(c, which, SweepValue(plan.Nominal, which) * factor[j]);
  }
  return c;
}

SweepPoint ComputeSweepPoint(const SweepPlan& plan, std::size_t k) {
  SweepPoint point{};
  point.Circuit = SweepPointCircuit(plan, k);
  CircuitModes modes{};
  // The modes are computed only if the report succeeds, so Refused comes from the first step that
  // failed. A point whose modes are refused counts as not computed even though its report was
  // filled.
  point.Computed = ComputeWaveformReport(point.Circuit.P, point.Circuit.G, plan.Span, point.Report,
                                         point.Refused) &&
                   ComputeCircuitModes(point.Circuit.P, point.Circuit.G, modes, point.Refused);
  if (!point.Computed) return point;
  // The bound of 3 is the size of SweepPoint::Frequency.
  for (int m = 0; m < modes.Count && point.Oscillating < 3; ++m) {
    if (modes.Mode[m].Kind == OscillatingMode) {
      point.Frequency[point.Oscillating++] = modes.Mode[m].Frequency;
    }
  }
  return point;
}

// ---- The generator --------------------------------------------------------------------------

namespace {

constexpr std::uint64_t SplitMixGamma = 0x9e3779b97f4a7c15u;

std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

std::uint64_t SplitMix64(std::uint64_t& state) {
  // The state advances before it is mixed, so adding 4r gammas to the seed skips exactly 4r
  // outputs; RunGenerator relies on this.
  std::uint64_t z = (state += SplitMixGamma);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

std::uint64_t NextXoshiro(Xoshiro256& x) {
  std::uint64_t* s = x.S;
  const std::uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = RotateLeft(s[3], 45);
  return result;
}

Xoshiro256 RunGenerator(std::uint64_t seed, long run) {
  // SplitMix64's state after 4r outputs is the seed plus 4r gammas (modulo 2^64).
  std::uint64_t state = seed + 4 * static_cast<std::uint64_t>(run) * SplitMixGamma;
  Xoshiro256 x{};
  for (std::uint64_t& s : x.S) s = SplitMix64(state);
  return x;
}

// 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and rounding never reaches 1.
double UniformDraw(Xoshiro256& x) { return static_cast<double>(NextXoshiro(x) >> 11) * 0x1.0p-53; }

double OwnLog(double x) {
  // x = m·2^e with m in [1/√2, √2); ln m = 2·atanh(z), z = (m - 1)/(m + 1), |z| < 0.172.
  int e = 0;
  double m = std::frexp(x, &e);
  // frexp returns m in [0.5, 1); doubling the low part centres m on 1, where the series converges
  // fast. For x = 8, m = 0.5 and e = 4 become 1 and 3, so z is 0 and the result is 3 ln 2.
  if (m < 0.70710678118654752) {
    m *= 2;
    --e;
  }
  const double z = (m - 1) / (m + 1), z2 = z * z;
  double term = z, sum = 0;
  for (int k = 1; k < 40 && term != 0; k += 2) {
    sum += term / k;
    term *= z2;
  }
  return 2 * sum + e * 0.69314718055994530942;
}

double CutNormalDraw(Xoshiro256& x) {
  for (;;) {
    // Separate declarators fix the order, u drawn before v; within one expression the order could
    // differ between compilers and change the runs of a seed.
    const double u = 2 * UniformDraw(x) - 1, v = 2 * UniformDraw(x) - 1;
    const double s = u * u + v * v;
    // Points outside the unit disc are rejected, and s = 0 would take the logarithm of 0 and
    // divide by it.
    if (s >= 1 || s == 0) continue;
    const double z = u * std::sqrt(-2 * OwnLog(s) / s);
    if (std::fabs(z) <= 3) return z;
  }
}

void ToleranceFactors(const SweepPlan& plan, long run, long double (&factor)[TolerancePartCount]) {
  Xoshiro256 x = RunGenerator(plan.Seed, run);
  const double t = static_cast<double>(plan.Tolerance);
  // The parts share one stream in index order, and a normal draw may consume a varying number of
  // outputs, so reordering the parts changes every seed's runs. With t = 0.05, a uniform draw of
  // 0.75 gives the factor 1.025.
  for (long double& f : factor) {
    const double d =
        plan.Spread == UniformSpread ? t * (2 * UniformDraw(x) - 1) : t / 3 * CutNormalDraw(x);
    f = 1 + static_cast<long double>(d);
  }
}

// ---- Statistics -----------------------------------------------------------------------------

Distribution NearestRankDistribution(std::vector<long double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const auto rank = [&values, n](long percent) {
    // Integer ceiling of percent · n / 100: for n = 30, the 5 % rank is 249 / 100 = 2, the second
    // smallest value.
    const std::size_t r = (static_cast<std::size_t>(percent) * n + 99) / 100;
    return values[std::max<std::size_t>(r, 1) - 1];
  };
  return {values.front(), rank(5), rank(50), rank(95), values.back()};
}

long double CorrelationRatio(const std::vector<long double>& x, const std::vector<long double>& y) {
  const std::size_t n = y.size();
  const auto [least, most] = std::minmax_element(y.begin(), y.end());
  // The size test comes first so that an empty y is never dereferenced. From n = 4 on there are at
  // least 2 bins and n - bins is above 0.
  if (n < 4 || *least == *most) return 0;
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Stable, so runs with equal x keep their order and the result is reproducible.
  std::stable_sort(order.begin(), order.end(),
                   [&x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  long double mean = 0;
  for (const long double v : y) mean += v;
  mean /= static_cast<long double>(n);
  long double total = 0;
  for (const long double v : y) total += (v - mean) * (v - mean);
  const std::size_t bins = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  long double between = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    // The edges cover every run once even when n is not a multiple of bins: 10 runs in 3 bins
    // split at 0, 3, 6 and 10.
    const std::size_t first = b * n / bins, last = (b + 1) * n / bins;
    long double binMean = 0;
    for (std::size_t i = first; i < last; ++i) binMean += y[order[i]];
    binMean /= static_cast<long double>(last - first);
    between += static_cast<long double>(last - first) * (binMean - mean) * (binMean - mean);
  }
  const long double within = (total - between) / static_cast<long double>(n - bins);
  // With y in x order 1, 1, 3, 3, between and total are both 4 and within is 0, giving 1. With 1,
  // 3, 1, 3, between is 0 and within 2, so -0.5 is raised to 0.
  return std::max(0.0L, (between - static_cast<long double>(bins - 1) * within) / total);
}

bool SummariseTolerance(const SweepPlan& plan, const std::vector<SweepPoint>& points,
                        std::size_t kept, ToleranceSummary& s) {
  s = {};
  // Unsigned subtraction, so kept must be at least FirstRunPoint. The count includes the refused
  // runs.
  s.Runs = static_cast<long>(kept - FirstRunPoint);
  std::vector<long double> efficiency, peak, factor[TolerancePartCount];
  for (std::size_t k = FirstRunPoint; k < kept; ++k) {
    const SweepPoint& point = points[k];
    // A refused run is left out of every vector alike, which keeps factor[j][i] and efficiency[i]
    // on the same run.
    if (!point.Computed) {
      ++s.Refused;
      continue;
    }
    efficiency.push_back(point.Report.Efficiency);
    peak.push_back(std::fabs(point.Report.Vc3.Value));
    for (int j = 0; j < TolerancePartCount; ++j) {
      const SweepParameter which = static_cast<SweepParameter>(j);
      const long double nominal = SweepValue(plan.Nominal, which);
      factor[j].push_back(nominal != 0 ? SweepValue(point.Circuit, which) / nominal : 1);
    }
  }
  for (int j = 0; j < TolerancePartCount; ++j) {
    for (int high = 0; high < 2; ++high) {
      const SweepPoint& swing = points[SwingPoint(j, high)];
      s.SwingComputed[j][high] = swing.Computed;
      (high != 0 ? s.SwingHigh : s.SwingLow)[j] = swing.Computed ? swing.Report.Efficiency : 0;
    }
  }
  const SweepPoint& nominal = points[NominalPoint];
  s.NominalComputed = nominal.Computed;
  if (nominal.Computed) {
    s.NominalEfficiency = nominal.Report.Efficiency;
    s.NominalLargestVc3 = std::fabs(nominal.Report.Vc3.Value);
  }
  // The swings and the nominal results are already stored by now, so they are valid even when
  // false is returned.
  if (efficiency.empty()) return false;
  s.Efficiency = NearestRankDistribution(efficiency);
  s.LargestVc3 = NearestRankDistribution(peak);
  for (int j = 0; j < TolerancePartCount; ++j) {
    s.Share[j] = CorrelationRatio(factor[j], efficiency);
    s.ShareSum += s.Share[j];
  }
  return true;
}

// ---- The worker pool ------------------------------------------------------------------------

unsigned SweepJobs(unsigned jobs) {
  // hardware_concurrency may return 0 when the count is unknown, hence the fallback to 1.
  const unsigned n = jobs != 0 ? jobs : std::thread::hardware_concurrency();
  return n != 0 ? n : 1;
}

namespace {

// Takes the next point and computes it; false when none is left or the run stops.
bool ComputeNextPoint(SweepRun& run) {
  // Tested before an index is taken, so an index once taken is still computed. After a stop and
  // the joins, the computed points are therefore an unbroken run from index 0.
  if (run.Stopping.load(std::memory_order_relaxed)) return false;
  const std::size_t k = run.Next.fetch_add(1);
  if (k >= run.Points.size()) return false;
  run.Points[k] = ComputeSweepPoint(run.Plan, k);
  // The release store publishes Points[k]; it pairs with the acquire load in AwaitSweepPoint and
  // must stay after the assignment.
  run.Done[k].store(1, std::memory_order_release);
  run.Done[k].notify_all();
  return true;
}

void ComputePoints(SweepRun& run) {
  while (ComputeNextPoint(run)) {
  }
}

}  // namespace

// Points and Done get their full size before a thread starts, since workers index them without a
// lock. Workers from an earlier run must have been joined, because destroying a joinable
// std::thread terminates the program. The run must stay in place while threads hold a reference to
// it.
void StartSweep(SweepRun& run, const SweepPlan& plan, unsigned jobs) {
  run.Plan = plan;
  const std::size_t count = SweepPointCount(plan);
  run.Points.assign(count, SweepPoint{});
  run.Done = std::vector<std::atomic<std::uint8_t>>(count);
  run.Next = 0;
  run.Stopping = false;
  run.Workers.clear();
  const std::size_t threads = std::min<std::size_t>(SweepJobs(jobs), count);
  try {
    while (run.Workers.size() < threads) run.Workers.emplace_back(ComputePoints, std::ref(run));
  } catch (const std::system_error&) {
  }
}

bool AwaitSweepPoint(SweepRun& run, std::size_t k) {
  while (run.Done[k].load(std::memory_order_acquire) == 0) {
    if (run.Stopping.load()) return false;
    // Without workers nobody would ever set Done[k], so the caller computes points in index order
    // until k is reached.
    if (run.Workers.empty()) {
      if (!ComputeNextPoint(run)) return false;
      continue;
    }
    run.Done[k].wait(0, std::memory_order_acquire);
  }
  return true;
}

void StopSweep(SweepRun& run) {
  run.Stopping = true;
  // Once joined, no worker writes any more, so the points can be read without further
  // synchronisation.
  for (std::thread& worker : run.Workers) worker.join();
  run.Workers.clear();
}

void RunSweep(SweepRun& run, const SweepPlan& plan, unsigned jobs) {
  StartSweep(run, plan, jobs);
  for (std::thread& worker : run.Workers) worker.join();
  run.Workers.clear();
  // Finds nothing left if the workers took every point; otherwise, as when no thread could be
  // started, the caller computes the rest.
  while (ComputeNextPoint(run)) {
  }
}

}  // namespace circuit
