// The circuit as it runs against the reference solution (support/reference_run.h), through the
// functions the application calls: the samples and the report of the (1,2,3) design with a
// 100 V arc quenching never, at the first zero and at the notch, with a streamer of 5 pF
// through 220 kohm, and lossy circuits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/design.h"
#include "circuit/gap.h"
#include "circuit/units.h"
#include "circuit/waveforms.h"
#include "support/circuits.h"
#include "support/reference_run.h"

namespace {

using namespace circuit;
using namespace circuit_test;

// Tolerances. The reference is exact to far below the engine (1e-30), so what they measure is
// the engine's own error. It keeps its state in 64-bit significands and advances it by one
// matrix exponential a step: its rounding, 1e-19 a step, grows over the few thousand steps of
// these spans to 1e-16 of each response's largest value (9e-17 seen), and its energies, sums of
// such states, to 3e-17 of E0: both are held to 1e-15. It locates each event to the rounding
// of its time (1e-18 of it seen): 1e-16 of it. A peak's time lies where |x| is flat, so a value
// good to 1e-16 puts it within √(2e-16)/ω, 2e-9 of a period (1.5e-10 seen): 1e-8 of the
// fastest mode's period.
constexpr long double SampleTolerance = 1e-15L;
constexpr long double EnergyTolerance = 1e-15L;
constexpr long double EventTimeShare = 1e-16L;  // of the event's time
constexpr long double PeakTimeShare = 1e-8L;    // of the fastest period

// An arc of va volts quenching as given, a streamer of cs farads through 220 kohm (0: none) and
// bps bangs a second (0: none).
GapAndStreamer Gap(long double va, QuenchKind quench, long zero, long double cs, long double bps) {
  GapAndStreamer g = LinearCircuit;
  g.ArcVoltage = va;
  g.Quench = quench;
  g.QuenchZero = zero;
  g.StreamerC = cs;
  g.BreakRate = bps;
  return g;
}

struct Case {
  const char* Name;
  CircuitParameters P;
  GapAndStreamer G;
};

// The (1,2,3) design with a 100 V arc quenching never, at the first zero and at the notch, with
// and without a streamer; its lossy copy, also with an arc that goes out and strikes again;
// the start values (lossy).
std::vector<Case> Cases(DesignValues& design) {
  const CircuitParameters lossless = LosslessDesign(ModeTriple{1, 2, 3}, design);
  CircuitParameters lossy = lossless;
  lossy.R1 = 0.5L;
  lossy.R2 = 40;
  lossy.R3 = 150;
  return {
      {.Name = "design, 100 V arc", .P = lossless, .G = Gap(100, QuenchNever, 1, 0, 0)},
      {.Name = "design, 100 V arc, quench at zero 1",
       .P = lossless,
       .G = Gap(100, QuenchAtZero, 1, 0, 0)},
      {.Name = "design, 100 V arc, notch", .P = lossless, .G = Gap(100, QuenchAtNotch, 1, 0, 0)},
      {.Name = "design, 100 V arc, notch, streamer",
       .P = lossless,
       .G = Gap(100, QuenchAtNotch, 1, 5e-12L, 0)},
      {.Name = "lossy design, 100 V arc, notch, streamer",
       .P = lossy,
       .G = Gap(100, QuenchAtNotch, 1, 5e-12L, 400)},
      {.Name = "lossy design, 100 V arc, quench at zero 3",
       .P = lossy,
       .G = Gap(100, QuenchAtZero, 3, 0, 400)},
      {.Name = "lossy design, 2.5 kV arc going out and striking again",
       .P = lossy,
       .G = Gap(2500, QuenchNever, 1, 0, 400)},
      {.Name = "start values, 100 V arc",
       .P = DefaultParameters,
       .G = Gap(100, QuenchNever, 1, 0, 400)},
  };
}

// Ten periods of the design's lowest mode: the transfer, the notch and a few bangs after it.
long double SpanOf(const DesignValues& design) { return 10 * 2 * Pi / design.w0; }

// The reference on a grid over its span, for its peaks.
struct ReferenceGrid {
  const ReferenceRun* Run;
  long double Step;
  std::vector<ReferenceState> State;
};

ReferenceGrid GridOf(const ReferenceRun& run, long points) {
  ReferenceGrid grid{&run, run.Span / static_cast<long double>(points), {}};
  for (long i = 0; i <= points; ++i) {
    grid.State.push_back(ReferenceStateAt(run, grid.Step * static_cast<long double>(i)));
  }
  return grid;
}

// The largest |f(x(t))| of the reference from 0 to end: the best of the grid, then golden
// sections about it.
template <typename F>
WaveformPeak ReferencePeak(const ReferenceGrid& grid, long double end, F f) {
  std::size_t best = 0;
  long double largest = 0;
  for (std::size_t i = 0; i < grid.State.size() && grid.Step * static_cast<long double>(i) <= end;
       ++i) {
    const long double v = f(grid.State[i]);
    if (std::fabs(v) > std::fabs(largest)) {
      largest = v;
      best = i;
    }
  }
  const ReferenceRun& run = *grid.Run;
  const long double at = grid.Step * static_cast<long double>(best);
  long double lo = std::fmax(0, at - grid.Step), hi = std::fmin(end, at + grid.Step);
  const long double ratio = (std::sqrt(5.0L) - 1) / 2;
  for (int i = 0; i < 120; ++i) {
    const long double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    if (std::fabs(f(ReferenceStateAt(run, a))) < std::fabs(f(ReferenceStateAt(run, b)))) {
      lo = a;
    } else {
      hi = b;
    }
  }
  const long double t = (lo + hi) / 2;
  const long double v = f(ReferenceStateAt(run, t));
  return std::fabs(v) >= std::fabs(largest) ? WaveformPeak{t, v} : WaveformPeak{at, largest};
}

// The time of the fastest mode's period.
long double FastestPeriod(const CircuitParameters& p, const GapAndStreamer& g) {
  CircuitModes modes{};
  Refusal refusal;
  EXPECT_TRUE(ComputeCircuitModes(p, g, modes, refusal)) << Describe(refusal);
  long double fastest = 0;
  for (int i = 0; i < modes.Count; ++i) {
    if (modes.Mode[i].Kind == OscillatingMode) {
      fastest = std::fmax(fastest, modes.Mode[i].Frequency);
    }
  }
  return 1 / fastest;
}

TEST(GapReference, SamplesFollowTheReferenceSolution) {
  DesignValues design{};
  for (const Case& c : Cases(design)) {
    const long double s = SpanOf(design);
    const long samples = 4000;
    std::vector<WaveformSample> engine;
    Refusal refusal;
    ASSERT_TRUE(SampleWaveforms(c.P, c.G, s, samples, engine, refusal)) << Describe(refusal);
    const ReferenceRun run = SolveReference(c.P, c.G, s);
    const std::vector<WaveformSample> reference = ReferenceSamples(run, samples);
    const Peaks peaks = PeaksOf(reference);
    for (int r = 0; r < ResponseCount; ++r) {
      long double worst = 0;
      for (std::size_t i = 0; i < engine.size(); ++i) {
        worst = std::fmax(worst, std::fabs(engine[i].Value[r] - reference[i].Value[r]));
      }
      EXPECT_LE(worst, SampleTolerance * peaks.Value[r]) << c.Name << " " << ResponseNames[r];
    }
  }
}

TEST(GapReference, ReportFollowsTheReferenceSolution) {
  // The report's peaks, quench, balances and ratings against the same quantities of the
  // reference, found on it apart from the engine: its peaks on a grid of 200 points a period of
  // the fastest mode refined by golden sections; C1's extremes at the zeros of Il1 (Vc1' is
  // -Il1/C1) or at t = 0; ∫Il1² dt as the energy lost in R1 over R1.
  DesignValues design{};
  for (const Case& c : Cases(design)) {
    const long double span = SpanOf(design);
    WaveformReport report{};
    Refusal refusal;
    ASSERT_TRUE(ComputeWaveformReport(c.P, c.G, span, report, refusal)) << Describe(refusal);
    const ReferenceRun run = SolveReference(c.P, c.G, span);
    const long double e0 = run.InitialEnergy;
    const long double fastest = FastestPeriod(c.P, c.G);
    const ReferenceGrid grid = GridOf(run, static_cast<long>(200 * span / fastest));
    auto peak = [&](int r, long double end) {
      return ReferencePeak(grid, end, [r](const ReferenceState& x) { return x.Value[r]; });
    };
    auto expectPeak = [&](const WaveformPeak& engine, const WaveformPeak& reference,
                          const char* what) {
      EXPECT_LE(std::fabs(engine.Value - reference.Value),
                SampleTolerance * std::fabs(reference.Value))
          << c.Name << " " << what;
      EXPECT_LE(std::fabs(engine.Time - reference.Time), PeakTimeShare * fastest)
          << c.Name << " " << what;
    };

    const WaveformPeak vc3 = peak(ResponseVc3, span);
    expectPeak(report.Vc3, vc3, "largest Vc3");
    expectPeak(report.Il1, peak(ResponseIl1, vc3.Time), "Il1 up to the largest Vc3");
    expectPeak(report.Vc2, peak(ResponseVc2, vc3.Time), "Vc2 up to the largest Vc3");
    const long double efficiency = c.P.C3 * vc3.Value * vc3.Value / (c.P.C1 * c.P.Vp * c.P.Vp);
    EXPECT_LE(std::fabs(report.Efficiency - efficiency), 2 * SampleTolerance * efficiency)
        << c.Name;

    const ReferenceEvent* quench = nullptr;
    long double reverse = 0;
    for (const ReferenceEvent& e : run.Events) {
      if (e.Kind == GapQuenched) quench = &e;
      reverse = std::fmax(reverse, -e.State.Value[ResponseVc1]);
    }
    ASSERT_EQ(report.Quenched, quench != nullptr) << c.Name;
    if (quench) {
      EXPECT_LE(std::fabs(report.QuenchTime - quench->Time), EventTimeShare * quench->Time)
          << c.Name;
      const long double vc1 = quench->State.Value[ResponseVc1];
      const long double primary = c.P.C1 * vc1 * vc1 / 2;
      EXPECT_LE(std::fabs(report.PrimaryEnergyAtQuench - primary), EnergyTolerance * e0) << c.Name;
    }

    for (const EnergyBalance* b : {&report.AtPeak, &report.AtEnd}) {
      const EnergyBalance r = ReferenceBalanceAt(run, b->Time);
      const long double pairs[][2] = {
          {b->StoredC1, r.StoredC1}, {b->StoredC2, r.StoredC2},   {b->StoredC3, r.StoredC3},
          {b->StoredCs, r.StoredCs}, {b->StoredL12, r.StoredL12}, {b->StoredL3, r.StoredL3},
          {b->LostR1, r.LostR1},     {b->LostR2, r.LostR2},       {b->LostR3, r.LostR3},
          {b->LostRs, r.LostRs},     {b->LostArc, r.LostArc}};
      for (const auto& pair : pairs) {
        EXPECT_LE(std::fabs(pair[0] - pair[1]), EnergyTolerance * e0)
            << c.Name << " at " << b->Time << " term " << (&pair - pairs);
      }
      EXPECT_LE(std::fabs(b->Error), 1e-12L * e0) << c.Name;
    }
    EXPECT_EQ(report.AtEnd.Time, span) << c.Name;

    const WaveformRatings& rating = report.Ratings;
    EXPECT_LE(std::fabs(rating.PeakReverseVc1 - reverse), SampleTolerance * c.P.Vp) << c.Name;
    const WaveformPeak il1 = peak(ResponseIl1, span);
    expectPeak(rating.PeakIl1, il1, "peak Il1");
    EXPECT_LE(std::fabs(rating.PeakDvdtC1 - std::fabs(il1.Value) / c.P.C1),
              SampleTolerance * std::fabs(il1.Value) / c.P.C1)
        << c.Name;
    if (c.P.R1 > 0) {
      const long double end = quench ? quench->Time : span;
      const long double i2t = ReferenceBalanceAt(run, end).LostR1 / c.P.R1;
      EXPECT_LE(std::fabs(rating.I2tIl1 - i2t), EnergyTolerance * e0 / c.P.R1) << c.Name;
      const long double irms = std::sqrt(c.G.BreakRate * i2t);
      EXPECT_LE(std::fabs(rating.IrmsIl1 - irms), SampleTolerance * irms) << c.Name;
    }
    expectPeak(rating.PeakVc2, peak(ResponseVc2, span), "peak Vc2");
    expectPeak(rating.PeakIl2, peak(ResponseIl2, span), "peak Il2");
    expectPeak(rating.PeakIl3, peak(ResponseIl3, span), "peak Il3");
    expectPeak(rating.PeakResonatorVoltage,
               ReferencePeak(grid, span,
                             [](const ReferenceState& x) {
                               return x.Value[ResponseVc2] - x.Value[ResponseVc3];
                             }),
               "peak Vc2 - Vc3");
  }
}

}  // namespace
