// Sweeps and tolerance runs: the points against reports computed alone, the designs' optimum at
// their nominal values, the generator against its published vectors, the statistics against
// distributions known in closed form, and the same points on any number of threads.
#include "circuit/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/circuits.h"

namespace {

using namespace circuit;
using circuit_test::Describe;

// Builds a plan with one axis over the linear circuit; the fields not set here stay zero. With
// relative set, from and to are factors on the nominal value, otherwise the parameter's own
// values. The time span is still missing, so a plan goes through Prepared before it is run.
SweepPlan GridPlan(const CircuitParameters& p, SweepParameter which, long double from,
                   long double to, long points, bool relative) {
  SweepPlan plan{};
  plan.Kind = GridSweep;
  plan.Nominal = {p, LinearCircuit};
  plan.Axes = 1;
  plan.Axis[0] = {which, from, to, points};
  plan.Relative = relative;
  return plan;
}

// Takes the plan by value because PrepareSweep fills in fields such as Span, and the caller needs
// the completed copy. The check is an EXPECT since a gtest ASSERT cannot be used in a function
// that returns a value; a refused plan is therefore reported but still returned.
SweepPlan Prepared(SweepPlan plan) {
  SweepFault fault{};
  int axis = 0;
  Refusal refusal;
  EXPECT_TRUE(PrepareSweep(plan, fault, axis, refusal)) << fault << " " << Describe(refusal);
  return plan;
}

// Runs the whole sweep to its end and returns a copy of the points, in plan order, so the run
// itself can go out of scope.
std::vector<SweepPoint> SweepPoints(const SweepPlan& plan, unsigned jobs) {
  SweepRun run;
  RunSweep(run, plan, jobs);
  return run.Points;
}

CircuitParameters Design123() {
  DesignValues design{};
  return circuit_test::LosslessDesign({1, 2, 3}, design);
}

// Compares with exact equality, not a tolerance: the same circuit over the same span must give the
// same bits, whichever thread computed it. The fields are a sample from different parts of the
// report.
void ExpectSameReport(const WaveformReport& a, const WaveformReport& b) {
  EXPECT_EQ(a.Efficiency, b.Efficiency);
  EXPECT_EQ(a.Vc3.Value, b.Vc3.Value);
  EXPECT_EQ(a.Vc3.Time, b.Vc3.Time);
  EXPECT_EQ(a.Il1.Value, b.Il1.Value);
  EXPECT_EQ(a.AtEnd.Error, b.AtEnd.Error);
  EXPECT_EQ(a.AtEnd.LostR2, b.AtEnd.LostR2);
  EXPECT_EQ(a.Ratings.PeakIl3.Value, b.Ratings.PeakIl3.Value);
}

TEST(SweepGenerator, MatchesThePublishedVectors) {
  // SplitMix64 advances this state on each call, so the expected values hold only in this order.
  std::uint64_t state = 1234567;
  const std::uint64_t splitmix[] = {6457827717110365317u, 3203168211198807973u,
                                    9817491932198370423u, 4593380528125082431u,
                                    16408922859458223821u};
  for (const std::uint64_t expected : splitmix) EXPECT_EQ(SplitMix64(state), expected);
  // The first two outputs can be followed by hand. The second word, 2, gives 2·5 = 10, rotated
  // left by 7 is 1280, times 9 is 11520. The step then turns that word into 2 ^ (3 ^ 1) = 0, so
  // the next output is 0.
  Xoshiro256 x{{1, 2, 3, 4}};
  const std::uint64_t xoshiro[] = {11520u,
                                   0u,
                                   1509978240u,
                                   1215971899390074240u,
                                   1216172134540287360u,
                                   607988272756665600u,
                                   16172922978634559625u,
                                   8476171486693032832u,
                                   10595114339597558777u,
                                   2904607092377533576u};
  for (const std::uint64_t expected : xoshiro) EXPECT_EQ(NextXoshiro(x), expected);
}

TEST(SweepGenerator, OwnLogAgreesWithTheLibrary) {
  // The two values near 0.7071 are neighbouring doubles on either side of sqrt(1/2); 1.0 checks
  // the zero of the logarithm.
  for (const double x : {1e-300, 1e-17, 0.001, 0.3, 0.70710678118654746, 0.7071067811865476,
                         0.999999, 1.0, 1.5, 1e6}) {
    // The tolerance is relative where |log x| is above 1 and absolute below, so x = 1 does not ask
    // for a relative error of 0. For 1e-300 the logarithm is about -690.8, which allows about
    // 2.8e-13.
    EXPECT_NEAR(OwnLog(x), std::log(x), 4e-16 * std::fmax(1.0, std::fabs(std::log(x)))) << x;
  }
}

// The normal cut at ±3 has mean 0 and variance 1 - 6φ(3)/(2Φ(3) - 1) = 0.97333...; the
// uniform factors fill 1 ± t with mean 1 and variance t²/3.
TEST(SweepGenerator, DrawsFollowTheirDistributions) {
  // The seed is fixed, so these statistical limits give the same verdict on every run. With 400000
  // draws the standard error of the mean is about 0.0016, a third of the 0.005 allowed below.
  Xoshiro256 x = RunGenerator(42, 0);
  const int n = 400000;
  double sum = 0, squares = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    const double z = CutNormalDraw(x);
    sum += z;
    squares += z * z;
    largest = std::fmax(largest, std::fabs(z));
  }
  // φ(3) is about 0.00443, with acos(-1) standing for π; erf(3/√2) below equals 2Φ(3) - 1, about
  // 0.9973.
  const double phi3 = std::exp(-4.5) / std::sqrt(2 * std::acos(-1.0));
  EXPECT_NEAR(sum / n, 0, 0.005);
  EXPECT_NEAR(squares / n, 1 - 6 * phi3 / std::erf(3 / std::sqrt(2.0)), 0.006);
  EXPECT_LE(largest, 3);
  // About one draw in a thousand of the cut normal lies beyond 2.9, some 400 here, so a smaller
  // largest value would mean the cut sits too low.
  EXPECT_GT(largest, 2.9);

  // Spread keeps its zero value, which gives the uniform factors; the next test asks for the
  // normal ones.
  SweepPlan plan{};
  plan.Kind = ToleranceRun;
  plan.Tolerance = 0.05L;
  plan.Seed = 7;
  long double mean = 0, var = 0;
  const long runs = 20000;
  for (long r = 0; r < runs; ++r) {
    long double f[TolerancePartCount];
    ToleranceFactors(plan, r, f);
    for (const long double v : f) {
      EXPECT_LE(std::fabs(v - 1), 0.05L);
      mean += v;
      // The variance is taken about the true mean 1, not the sample mean, and pooled over all
      // parts and runs. The expected value is 0.05²/3, about 8.33e-4.
      var += (v - 1) * (v - 1);
    }
  }
  mean /= runs * TolerancePartCount;
  var /= runs * TolerancePartCount;
  EXPECT_NEAR(static_cast<double>(mean), 1, 2e-4);
  EXPECT_NEAR(static_cast<double>(var), 0.05 * 0.05 / 3, 2e-5);
}

TEST(SweepGenerator, TheSameSeedGivesTheSameRunsInAnyOrder) {
  SweepPlan plan{};
  plan.Kind = ToleranceRun;
  plan.Tolerance = 0.1L;
  plan.Spread = NormalSpread;
  plan.Seed = 2026;
  long double late[TolerancePartCount], early[TolerancePartCount], again[TolerancePartCount];
  // Run 999 is drawn before and after run 0: a generator that carried its state from one run to
  // the next would give different factors the second time.
  ToleranceFactors(plan, 999, late);
  ToleranceFactors(plan, 0, early);
  ToleranceFactors(plan, 999, again);
  for (int j = 0; j < TolerancePartCount; ++j) EXPECT_EQ(late[j], again[j]);
  EXPECT_NE(late[0], early[0]);
  plan.Seed = 2027;
  ToleranceFactors(plan, 999, again);
  EXPECT_NE(late[0], again[0]);
}

TEST(SweepStatistics, NearestRankPicksTheRankedValue) {
  struct Case {
    int Count;
    // For n = 101 the ranks are 5.05, 50.5 and 95.95, rounded up to 6, 51 and 96. For n = 20 they
    // are exactly 1, 10 and 19, so a rounding error that pushed one just above its integer would
    // show.
    long double Minimum, P5, Median, P95, Maximum;
  };
  // The values 1..n: rank ceil(P·n/100).
  for (const Case& c :
       {Case{.Count = 1, .Minimum = 1, .P5 = 1, .Median = 1, .P95 = 1, .Maximum = 1},
        Case{.Count = 4, .Minimum = 1, .P5 = 1, .Median = 2, .P95 = 4, .Maximum = 4},
        Case{.Count = 20, .Minimum = 1, .P5 = 1, .Median = 10, .P95 = 19, .Maximum = 20},
        Case{.Count = 101, .Minimum = 1, .P5 = 6, .Median = 51, .P95 = 96, .Maximum = 101}}) {
    std::vector<long double> values;
    // Each value equals its rank, and they go in from largest to smallest, so the result cannot
    // lean on sorted input.
    for (int i = c.Count; i >= 1; --i) values.push_back(i);
    const Distribution d = NearestRankDistribution(values);
    EXPECT_EQ(d.Minimum, c.Minimum) << c.Count;
    EXPECT_EQ(d.P5, c.P5) << c.Count;
    EXPECT_EQ(d.Median, c.Median) << c.Count;
    EXPECT_EQ(d.P95, c.P95) << c.Count;
    EXPECT_EQ(d.Maximum, c.Maximum) << c.Count;
  }
}

// y = x1 + 2·x2² + x3·x4 with x uniform on (-1, 1): Var = 1/3 + 16/45 + 1/9, the first two
// parts' shares 15/36 and 16/36, the product's parts none alone; the shares sum to 31/36, the
// rest is the interaction.
TEST(SweepStatistics, CorrelationRatiosAreTheFirstOrderVarianceShares) {
  Xoshiro256 g = RunGenerator(1, 0);
  const int n = 40000;
  std::vector<long double> x[4], y;
  for (int i = 0; i < n; ++i) {
    long double v[4];
    // The assignment inside push_back keeps the draw in v as well, for y below.
    for (int j = 0; j < 4; ++j) x[j].push_back(v[j] = 2 * UniformDraw(g) - 1);
    y.push_back(v[0] + 2 * v[1] * v[1] + v[2] * v[3]);
  }
  // The total variance is 15/45 + 16/45 + 5/45 = 36/45, hence the 36ths. The second part acts only
  // through its square, so a linear correlation would miss it, while the mean of y given x2 still
  // varies.
  const long double expected[4] = {15.0L / 36, 16.0L / 36, 0, 0};
  long double sum = 0;
  for (int j = 0; j < 4; ++j) {
    const long double share = CorrelationRatio(x[j], y);
    EXPECT_NEAR(static_cast<double>(share), static_cast<double>(expected[j]), 0.01) << j;
    sum += share;
  }
  EXPECT_NEAR(static_cast<double>(sum), 31.0 / 36, 0.015);
  // A constant y has no variance to share out, and the ratio must come out as 0 rather than as
  // 0/0.
  EXPECT_EQ(CorrelationRatio(x[0], std::vector<long double>(n, 2.5L)), 0);
}

TEST(Sweep, PointsAreTheReportsOfTheirCircuitsOverTheNominalSpan) {
  CircuitParameters p = StartParameters;
  // Four relative steps from 0.5 to 2 are the factors 0.5, 1, 1.5 and 2, the same as 0.5 + 0.5·i
  // in the loop below.
  const SweepPlan plan = Prepared(GridPlan(p, SweepC2, 0.5L, 2, 4, true));
  WaveformSpan span{};
  Refusal refusal;
  // The span comes from the nominal circuit and is shared by all points. Reports computed over a
  // span of their own would not match.
  ASSERT_TRUE(AutomaticWaveformSpan(p, LinearCircuit, MaxWaveformSamples, span, refusal));
  EXPECT_EQ(plan.Span, span.Span);
  const std::vector<SweepPoint> points = SweepPoints(plan, 2);
  ASSERT_EQ(points.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // Scaled from StartParameters each time, not from p, so the factors do not compound.
    p.C2 = StartParameters.C2 * (0.5L + 0.5L * i);
    WaveformReport report{};
    ASSERT_TRUE(ComputeWaveformReport(p, LinearCircuit, span.Span, report, refusal));
    ASSERT_TRUE(points[static_cast<std::size_t>(i)].Computed);
    EXPECT_EQ(points[static_cast<std::size_t>(i)].Circuit.P.C2, p.C2);
    ExpectSameReport(points[static_cast<std::size_t>(i)].Report, report);
    CircuitModes modes{};
    ASSERT_TRUE(ComputeCircuitModes(p, modes, refusal));
    EXPECT_EQ(points[static_cast<std::size_t>(i)].Oscillating, 3);
    EXPECT_EQ(points[static_cast<std::size_t>(i)].Frequency[2], modes.Mode[2].Frequency);
  }
}

TEST(Sweep, LogarithmicAndTwoParameterGridsStepAsAsked) {
  SweepPlan plan = Prepared(GridPlan(StartParameters, SweepR2, 1, 1000, 4, false));
  plan.Log = true;
  // Four logarithmic points over 1 to 1000 have the ratio 1000^(1/3) = 10. The last one must be
  // the given end exactly, not a rounded power.
  EXPECT_NEAR(static_cast<double>(AxisStep(plan, 0, 1)), 10, 1e-15);
  EXPECT_NEAR(static_cast<double>(AxisStep(plan, 0, 2)), 100, 1e-13);
  EXPECT_EQ(AxisStep(plan, 0, 3), 1000);
  plan.Log = false;
  plan.Axes = 2;
  plan.Axis[1] = {SweepArcVoltage, 0, 100, 3};
  // Prepared again because the plan now has a second axis; the grid has 4·3 = 12 points.
  plan = Prepared(plan);
  ASSERT_EQ(SweepPointCount(plan), 12u);
  // The second axis runs fastest: 7 = 2·3 + 1. Row 2 gives R2 = 1 + 2·333 = 667, column 1 an arc
  // voltage of 50.
  const SweepCircuit c = SweepPointCircuit(plan, 7);  // row 2, column 1
  EXPECT_NEAR(static_cast<double>(c.P.R2), 667, 1e-12);
  EXPECT_EQ(c.G.ArcVoltage, 50);
}

// The design transfers all of C1's energy: its efficiency peaks at 1 at the nominal values of
// the parts that set the modes, and falls off to both sides.
TEST(Sweep, ALosslessDesignPeaksAtItsNominalValues) {
  const CircuitParameters p = Design123();
  for (const SweepParameter which : {SweepL1, SweepK12, SweepC3}) {
    // 21 points from 0.9 to 1.1 step by 0.01, so index 10 is the nominal circuit.
    const SweepPlan plan = Prepared(GridPlan(p, which, 0.9L, 1.1L, 21, true));
    const std::vector<SweepPoint> points = SweepPoints(plan, 0);
    std::size_t best = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_TRUE(points[i].Computed) << Describe(points[i].Refused);
      if (points[i].Report.Efficiency > points[best].Report.Efficiency) best = i;
    }
    EXPECT_NEAR(static_cast<double>(points[10].Report.Efficiency), 1, 1e-12)
        << SweepParameterNames[which];
    // The curve is flat at its peak, so the largest computed value may fall one step beside the
    // nominal point.
    EXPECT_LE(std::abs(static_cast<long>(best) - 10), 1) << SweepParameterNames[which];
    EXPECT_LT(points[0].Report.Efficiency, 0.999L) << SweepParameterNames[which];
    EXPECT_LT(points[20].Report.Efficiency, 0.999L) << SweepParameterNames[which];
  }
}

// The largest efficiency over the span is the largest of a function continuous in the
// parameters: the curve has kinks where the time of the largest |Vc3| jumps, but no step, so on
// a fine grid no difference of neighbours stands far above the others.
TEST(Sweep, TheEfficiencyIsContinuousInTheParameter) {
  const CircuitParameters p = Design123();
  for (const SweepParameter which : {SweepK12, SweepC2}) {
    const SweepPlan plan = Prepared(GridPlan(p, which, 0.6L, 1.4L, 201, true));
    const std::vector<SweepPoint> points = SweepPoints(plan, 0);
    long double largest = 0, sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      ASSERT_TRUE(points[i].Computed) << i << " " << Describe(points[i].Refused);
      const long double step = std::fabs(points[i].Report.Efficiency -
                                         points[i - 1].Report.Efficiency);
      largest = std::max(largest, step);
      sum += step;
    }
    // 201 points have 200 differences, so sum / 200 is their mean. A jump counts in that mean too:
    // it fails the test once it exceeds about 4 % of the curve's remaining rise and fall.
    EXPECT_LT(largest, 8 * sum / 200) << SweepParameterNames[which];
  }
}

TEST(Sweep, ARefusedPointKeepsItsReasonAndTheSweepGoesOn) {
  const SweepPlan plan = Prepared(GridPlan(StartParameters, SweepK12, 0.5L, 1.5L, 5, false));
  const std::vector<SweepPoint> points = SweepPoints(plan, 3);
  // The couplings are 0.5, 0.75, 1, 1.25 and 1.5. The limit itself is refused, so only the first
  // two are computed.
  const bool computed[5] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) {
    const SweepPoint& point = points[static_cast<std::size_t>(i)];
    EXPECT_EQ(point.Computed, computed[i]) << i;
    if (!computed[i]) {
      EXPECT_EQ(point.Refused.Cause, CouplingOutsideRange) << i;
    }
  }
}

TEST(Sweep, PlansThatCannotRunNameTheirFault) {
  struct Case {
    const char* What;
    SweepPlan Plan;
    SweepFault Fault;
    int Axis;
  };
  CircuitParameters lossless = StartParameters;
  lossless.R1 = 0;
  // Both axes sweep L1; the fault is reported on the second, axis 1.
  SweepPlan two = GridPlan(StartParameters, SweepL1, 1, 2, 3, false);
  two.Axes = 2;
  two.Axis[1] = {SweepL1, 1, 2, 3};
  SweepPlan many = two;
  // 3·100000 points: the fault lies in the product of the axes.
  many.Axis[1] = {SweepL2, 1, 2, 100000};
  // The range from -1 to 2 crosses 0, where no logarithmic spacing exists.
  SweepPlan log = GridPlan(StartParameters, SweepR1, -1, 2, 3, false);
  log.Log = true;
  SweepPlan tolerance{};
  tolerance.Kind = ToleranceRun;
  tolerance.Nominal = {StartParameters, LinearCircuit};
  tolerance.Runs = 10;
  // A tolerance of 1 would let a factor reach 0. The runs plan copied below sets it back to 0.05,
  // leaving the run count as its only fault.
  tolerance.Tolerance = 1;
  SweepPlan runs = tolerance;
  runs.Tolerance = 0.05L;
  runs.Runs = 0;
  CircuitParameters coupled = StartParameters;
  // The nominal circuit itself is refused at k12 = 1, so no span can be found, although the swept
  // parameter is L1.
  coupled.k12 = 1;
  const Case cases[] = {
      {"points", GridPlan(StartParameters, SweepL1, 1, 2, 0, false), SweepPointsBelowOne, 0},
      {"factor of 0", GridPlan(lossless, SweepR1, 0.9L, 1.1L, 3, true), SweepFactorOfZero, 0},
      {"log", log, SweepLogNotOneSign, 0},
      {"twice", two, SweepSameParameterTwice, 1},
      {"too many", many, SweepTooManyPoints, 0},
      {"tolerance", tolerance, SweepToleranceOutOfRange, 0},
      {"runs", runs, SweepRunsOutOfRange, 0},
      {"span", GridPlan(coupled, SweepL1, 1, 2, 3, false), SweepSpanRefused, 0},
  };
  for (const Case& c : cases) {
    SweepPlan plan = c.Plan;
    SweepFault fault{};
    // Starts at -1 so that an expected axis of 0 proves PrepareSweep wrote it.
    int axis = -1;
    Refusal refusal;
    EXPECT_FALSE(PrepareSweep(plan, fault, axis, refusal)) << c.What;
    EXPECT_EQ(fault, c.Fault) << c.What;
    EXPECT_EQ(axis, c.Axis) << c.What;
  }
}

TEST(Sweep, AnyNumberOfThreadsGivesTheSamePoints) {
  SweepPlan plan = GridPlan(StartParameters, SweepL1, 0.8L, 1.2L, 7, true);
  plan.Axes = 2;
  plan.Axis[1] = {SweepK12, 0.5L, 1.5L, 5};
  plan = Prepared(plan);
  const std::vector<SweepPoint> one = SweepPoints(plan, 1), many = SweepPoints(plan, 16);
  ASSERT_EQ(one.size(), many.size());
  for (std::size_t k = 0; k < one.size(); ++k) {
    EXPECT_EQ(one[k].Computed, many[k].Computed) << k;
    // A refused point has no report to compare; that both runs refuse the same points is checked
    // just above.
    if (one[k].Computed) ExpectSameReport(one[k].Report, many[k].Report);
  }
}

TEST(Sweep, AStoppedRunKeepsThePointsItComputed) {
  const SweepPlan plan = Prepared(GridPlan(StartParameters, SweepC3, 0.5L, 2, 400, true));
  SweepRun run;
  StartSweep(run, plan, 2);
  // Waiting for point 3 before stopping guarantees the lower bound of four points below; 400
  // points leave enough work for the stop to cut the run short.
  ASSERT_TRUE(AwaitSweepPoint(run, 3));
  StopSweep(run);
  // Counts the unbroken row of computed points from the start. After the stop, AwaitSweepPoint has
  // to return false for a point that was not computed, or this loop would not end there.
  std::size_t kept = 0;
  while (kept < run.Points.size() && AwaitSweepPoint(run, kept)) ++kept;
  EXPECT_GE(kept, 4u);
  EXPECT_LT(kept, 400u);
  // The last point kept is computed again alone, to show that the stop left it whole.
  const SweepPoint again = ComputeSweepPoint(plan, kept - 1);
  ExpectSameReport(run.Points[kept - 1].Report, again.Report);
}

// Each swing is the report with that part alone at p·(1 ± t); the shares of a lossy circuit's
// parts sum to at most 1 (less the interactions, within their sampling error).
TEST(Tolerance, SwingsAreTheOneAtATimeReportsAndTheSharesSumToAtMostOne) {
  SweepPlan plan{};
  plan.Kind = ToleranceRun;
  plan.Nominal = {StartParameters, LinearCircuit};
  plan.Tolerance = 0.05L;
  plan.Runs = 400;
  plan.Seed = 11;
  plan = Prepared(plan);
  const std::vector<SweepPoint> points = SweepPoints(plan, 0);
  ToleranceSummary s{};
  ASSERT_TRUE(SummariseTolerance(plan, points, points.size(), s));
  EXPECT_EQ(s.Refused, 0);
  for (int j = 0; j < TolerancePartCount; ++j) {
    for (int high = 0; high < 2; ++high) {
      // A fresh copy of the nominal circuit each time, so only one part is off its value.
      SweepCircuit c = plan.Nominal;
      // The cast relies on the toleranced parts being the first TolerancePartCount values of
      // SweepParameter, in the order of the swing arrays.
      const SweepParameter which = static_cast<SweepParameter>(j);
      SetSweepValue(c, which, SweepValue(c, which) * (high != 0 ? 1.05L : 0.95L));
      WaveformReport report{};
      Refusal refusal;
      ASSERT_TRUE(ComputeWaveformReport(c.P, c.G, plan.Span, report, refusal));
      EXPECT_EQ(high != 0 ? s.SwingHigh[j] : s.SwingLow[j], report.Efficiency) << j;
    }
    EXPECT_GE(s.Share[j], 0);
  }
  // The extra 0.05 is room for the sampling error of 400 runs.
  EXPECT_LE(s.ShareSum, 1.05L);
  EXPECT_GT(s.ShareSum, 0);
  EXPECT_LE(s.Efficiency.Minimum, s.Efficiency.P5);
  EXPECT_LE(s.Efficiency.P95, s.Efficiency.Maximum);
  // That the nominal efficiency lies between the extremes belongs to this circuit, not to the
  // summary: a design already at its peak could have every run below it.
  EXPECT_LE(s.Efficiency.Minimum, s.NominalEfficiency);
  EXPECT_GE(s.Efficiency.Maximum, s.NominalEfficiency);
}

}  // namespace
