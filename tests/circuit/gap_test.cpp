// The circuit as it runs: the arc and the quench on the lone primary against its closed form,
// the streamer against a Runge-Kutta integration, the energy balance on lossy, arced and
// streamer-loaded circuits, the linear circuit unchanged and the refusals.
#include "circuit/gap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "circuit/gaprun.h"
#include "circuit/units.h"
#include "circuit/waveforms.h"
#include "support/circuit_fixtures.h"
#include "support/circuits.h"
#include "support/reference_run.h"

namespace {

using namespace circuit;
using namespace circuit_test;

GapAndStreamer Arc(long double va, QuenchKind quench = QuenchNever, long zero = 1) {
  GapAndStreamer g = LinearCircuit;
  g.ArcVoltage = va;
  g.Quench = quench;
  g.QuenchZero = zero;
  return g;
}

GapAndStreamer Streamer(long double cs, long double rs) {
  GapAndStreamer g = LinearCircuit;
  g.StreamerC = cs;
  g.StreamerR = rs;
  return g;
}

// The primary alone: no coupling, no loss in it.
CircuitParameters LonePrimary() {
  CircuitParameters p = DefaultParameters;
  p.k12 = 0;
  p.R1 = 0;
  return p;
}

// The whole run of a circuit over a span on the engine's own grid: its events; for a span of
// 0 the run started on the grid of a 40 us span.
GapRun RunOver(const CircuitParameters& p, const GapAndStreamer& g, long double span) {
  RunSystem s;
  Refusal refusal;
  EXPECT_TRUE(BuildRunSystem(p, g, s, refusal)) << Describe(refusal);
  const long double grid = span > 0 ? span : 4e-5L;
  long steps = 0;
  EXPECT_TRUE(RunStepsFor(s, grid, 1, steps, refusal)) << Describe(refusal);
  GapRun run;
  EXPECT_TRUE(StartGapRun(s, grid / static_cast<long double>(steps), 2 * grid, false, run));
  for (long i = 0; span > 0 && i < steps; ++i) AdvanceGapRun(run, nullptr);
  return run;
}

std::vector<WaveformSample> SampleWith(const CircuitParameters& p, const GapAndStreamer& g,
                                       long double span, long samples) {
  std::vector<WaveformSample> out;
  Refusal refusal;
  EXPECT_TRUE(SampleWaveforms(p, g, span, samples, out, refusal)) << Describe(refusal);
  return out;
}

TEST(Gap, TheArcTakesTwiceItsVoltageFromEachHalfPeriodOfTheLonePrimary) {
  // Between zeros of Il1 the lone LC sees the arc as a constant source: Vc1 swings about ±Va,
  // so each half period (π·√(L1·C1) exactly) the extreme of |Vc1| falls by 2·Va; the gap
  // goes out at the first zero where |Vc1| is not above Va and, with nothing coupled, stays
  // out.
  const CircuitParameters p = LonePrimary();
  const long double va = 700, half = Pi * std::sqrt(p.L1 * p.C1);
  const GapRun run = RunOver(p, Arc(va), 12 * half);
  const long outAt = static_cast<long>(std::ceil((p.Vp - va) / (2 * va)));  // 7
  ASSERT_EQ(run.Events.size(), static_cast<std::size_t>(outAt) + 1);
  for (long k = 1; k <= outAt; ++k) {
    const GapEvent& e = run.Events[static_cast<std::size_t>(k)];
    const long double expected =
        (k % 2 == 0 ? 1 : -1) * (p.Vp - 2 * static_cast<long double>(k) * va);
    EXPECT_EQ(e.Zero, k);
    EXPECT_LE(std::fabs(e.Time / half - (static_cast<long double>(k))), 1e-15L) << "zero " << k;
    EXPECT_LE(std::fabs(ReadOut(run.System.Readout.Response[ResponseVc1], e.Walker.Z) - (expected)),
              1e-12L * p.Vp)
        << "zero " << k;
    EXPECT_EQ(e.Walker.Gap, k < outAt ? (k % 2 == 0 ? ArcForward : ArcBackward) : GapOpen);
  }
  // The samples follow the closed form half period by half period.
  const long samples = 2400;
  const long double step = 12 * half / samples;
  const std::vector<WaveformSample> x = SampleWith(p, Arc(va), 12 * half, samples);
  const long double w = 1 / std::sqrt(p.L1 * p.C1);
  for (long i = 0; i <= samples; ++i) {
    const long double t = static_cast<long double>(i) * step;
    const long k = std::min(static_cast<long>(std::floor(t / half)), outAt);
    const long double start = (k % 2 == 0 ? 1 : -1) * (p.Vp - 2 * static_cast<long double>(k) * va);
    long double vc1 = start, il1 = 0;
    if (k < outAt) {
      const long double centre = (k % 2 == 0 ? 1 : -1) * va;
      vc1 = centre + (start - centre) * std::cos(w * (t - k * half));
      il1 = p.C1 * w * (start - centre) * std::sin(w * (t - k * half));
    }
    const WaveformSample& s = x[static_cast<std::size_t>(i)];
    ASSERT_LE(std::fabs(s.Value[ResponseVc1] - (vc1)), 1e-11L * p.Vp) << "sample " << i;
    ASSERT_LE(std::fabs(s.Value[ResponseIl1] - (il1)), 1e-11L * p.Vp * p.C1 * w) << "sample " << i;
    ASSERT_EQ(s.Value[ResponseVc3], 0) << "sample " << i;
  }
}

TEST(Gap, AQuenchAtTheFirstZeroFreezesC1) {
  // The lone primary quenched at its first zero keeps -(Vp - 2·Va) for good; coupled, C1
  // keeps its voltage at the quench and Il1 stays 0 while the secondary rings on.
  const long double va = 150;
  const CircuitParameters lone = LonePrimary();
  const long double half = Pi * std::sqrt(lone.L1 * lone.C1);
  const std::vector<WaveformSample> x = SampleWith(lone, Arc(va, QuenchAtZero, 1), 8 * half, 800);
  for (std::size_t i = 101; i < x.size(); ++i) {
    ASSERT_LE(std::fabs(x[i].Value[ResponseVc1] - (-(lone.Vp - 2 * va))), 1e-12L * lone.Vp) << i;
    ASSERT_EQ(x[i].Value[ResponseIl1], 0) << i;
  }
  const CircuitParameters& coupled = DefaultParameters;
  WaveformReport report{};
  Refusal refusal;
  ASSERT_TRUE(ComputeWaveformReport(coupled, Arc(va, QuenchAtZero, 1), 2e-5L, report, refusal))
      << Describe(refusal);
  ASSERT_TRUE(report.Quenched);
  const std::vector<WaveformSample> y = SampleWith(coupled, Arc(va, QuenchAtZero, 1), 2e-5L, 4000);
  const std::size_t after = static_cast<std::size_t>(std::ceil(report.QuenchTime / 2e-5L * 4000));
  const long double frozen = y[after].Value[ResponseVc1];
  EXPECT_LE(std::fabs(report.PrimaryEnergyAtQuench - (coupled.C1 * frozen * frozen / 2)),
            1e-12L * report.InitialEnergy);
  long double ringing = 0;
  for (std::size_t i = after; i < y.size(); ++i) {
    ASSERT_EQ(y[i].Value[ResponseVc1], frozen) << i;
    ASSERT_EQ(y[i].Value[ResponseIl1], 0) << i;
    ringing = std::fmax(ringing, std::fabs(y[i].Value[ResponseVc3]));
  }
  EXPECT_GT(ringing, 1000);
}

TEST(Gap, TheNotchIsTheFirstMinimumOfVc1AtTheZerosOfIl1) {
  // The start circuit with a 50 V arc: the zeros of the run that never quenches give |Vc1| at
  // each (the ninth, between two close zeros where Vc1 keeps its sign, is the first minimum);
  // the notch quenches at the first that is below both its neighbours.
  const CircuitParameters& p = DefaultParameters;
  const long double span = 4e-5L;
  const GapRun never = RunOver(p, Arc(50), span);
  std::vector<long double> vc1{p.Vp};
  std::vector<long double> times{0};
  for (const GapEvent& e : never.Events) {
    if (e.Zero == 0) continue;
    vc1.push_back(std::fabs(ReadOut(never.System.Readout.Response[ResponseVc1], e.Walker.Z)));
    times.push_back(e.Time);
  }
  std::size_t notch = 0;
  for (std::size_t k = 1; k + 1 < vc1.size() && notch == 0; ++k) {
    if (vc1[k] < vc1[k - 1] && vc1[k] < vc1[k + 1]) notch = k;
  }
  ASSERT_EQ(notch, 9U);
  const GapRun quenched = RunOver(p, Arc(50, QuenchAtNotch), span);
  ASSERT_TRUE(quenched.Quenched);
  EXPECT_EQ(quenched.QuenchTime, times[notch]);
  EXPECT_EQ(quenched.Events.back().Zero, static_cast<long>(notch));
  EXPECT_EQ(quenched.Events.back().Walker.Gap, GapStopped);
}

TEST(Gap, TwoZerosWithinOneStepAreBothFound) {
  // A dip of Il1 just below 0 between two grid nodes where it is above 0: a sign test at the
  // nodes misses both zeros. The start circuit, its zeros watched (no arc, a quench beyond
  // the span), taken at a shallow minimum of Il1 while the gap conducts forward and its state
  // moved along the row of Il1 until the minimum is 1e-4 A below 0.
  const CircuitParameters& p = DefaultParameters;
  GapRun run = RunOver(p, Arc(0, QuenchAtZero, 1000000), 0);
  const RunSystem& s = run.System;
  const long double step = run.Grid.Step;
  auto il1 = [&](const RunVector& z) { return ReadOut(s.Readout.Response[ResponseIl1], z); };
  long double before = 0, at = 0;
  for (bool found = false; !found;) {
    ASSERT_LT(run.Walker.Index, 2000);
    const RunVector last = run.Walker.Z;
    AdvanceGapRun(run, nullptr);
    const long double next = il1(run.Walker.Z);
    found = run.Walker.Gap == ArcForward && at > 0 && before > at && next > at && at < 2;
    before = at;
    at = next;
    if (found) {
      run.Walker.Z = last;  // the node before the minimum
      --run.Walker.Index;
    }
  }
  // The minimum over the two steps from there, on the exact state.
  auto lowest = [&](const RunVector& z, long double& when) {
    long double low = HUGE_VALL;
    for (int k = 0; k <= 4000; ++k) {
      RunVector x;
      StateAlong(s, ArcForward, z, 2 * step * k / 4000, x, nullptr);
      if (il1(x) < low) {
        low = il1(x);
        when = 2 * step * k / 4000;
      }
    }
    return low;
  };
  long double when = 0;
  lowest(run.Walker.Z, when);
  if (when > step) {
    AdvanceGapRun(run, nullptr);
    when -= step;
  }
  RunVector z = run.Walker.Z;
  for (int i = 0; i < 4; ++i) {
    const long double shift = lowest(z, when) + 1e-4L;
    for (int j = 0; j < RunStates; ++j) {
      z.v[j] -= shift * s.Readout.Response[ResponseIl1][j] / s.Il1Squared;
    }
  }
  ASSERT_LT(when, step);
  RunVector end;
  StateAlong(s, ArcForward, z, step, end, nullptr);
  ASSERT_GT(il1(z), 0);
  ASSERT_GT(il1(end), 0);
  run.Walker.Z = z;
  run.Walker.WatchKnown = false;
  const std::size_t events = run.Events.size();
  const long double start = static_cast<long double>(run.Walker.Index) * step;
  AdvanceGapRun(run, nullptr);
  ASSERT_EQ(run.Events.size(), events + 2);
  const GapEvent& first = run.Events[events];
  const GapEvent& second = run.Events[events + 1];
  EXPECT_EQ(first.Walker.Gap, ArcBackward);
  EXPECT_EQ(second.Walker.Gap, ArcForward);
  EXPECT_LT(first.Time, start + when);
  EXPECT_GT(second.Time, start + when);
  EXPECT_LT(second.Time, start + step);
  EXPECT_LE(std::fabs(il1(first.Walker.Z)), 1e-12L);
  EXPECT_LE(std::fabs(il1(second.Walker.Z)), 1e-12L);
}

TEST(Gap, ARunGoesOnFromAnyOfItsEvents) {
  // A late part of a run starts from the state kept at its last event: the same steps from
  // there give the same states, to the bit.
  const CircuitParameters& p = DefaultParameters;
  const long double span = 4e-5L;
  const GapRun whole = RunOver(p, Arc(50, QuenchAtNotch), span);
  ASSERT_GT(whole.Events.size(), 5U);
  for (const std::size_t k : {std::size_t{1}, whole.Events.size() / 2, whole.Events.size() - 1}) {
    GapRun late = whole;
    late.Walker = whole.Events[k].Walker;
    late.Events.resize(k + 1);
    while (late.Walker.Index < whole.Walker.Index) AdvanceGapRun(late, nullptr);
    EXPECT_EQ(late.Events.size(), whole.Events.size()) << "from event " << k;
    for (int i = 0; i < RunSize; ++i) {
      ASSERT_EQ(late.Walker.Z.v[i], whole.Walker.Z.v[i]) << "from event " << k;
    }
  }
}

// The seven states of the streamer-loaded circuit in physical units, (Il1, Il2, Il3, Vc1, Vc2,
// Vc3, Vcs), by the classical Runge-Kutta method.
struct State7 {
  long double x[7];
};

State7 Rate7(const CircuitParameters& p, const GapAndStreamer& g, const State7& s) {
  const long double M = std::sqrt(p.L1 * p.L2) * p.k12;
  const long double e1 = s.x[3] - p.R1 * s.x[0], e2 = -s.x[4] - p.R2 * s.x[1];
  const long double det = p.L1 * p.L2 - M * M;
  const long double is = (s.x[5] - s.x[6]) / g.StreamerR;
  return {{(p.L2 * e1 + M * e2) / det, (M * e1 + p.L1 * e2) / det,
           (s.x[4] - s.x[5] - p.R3 * s.x[2]) / p.L3, -s.x[0] / p.C1, (s.x[1] - s.x[2]) / p.C2,
           (s.x[2] - is) / p.C3, is / g.StreamerC}};
}

State7 Step7(const CircuitParameters& p, const GapAndStreamer& g, const State7& s, long double dt) {
  auto plus = [](const State7& a, const State7& b, long double f) {
    State7 r{};
    for (int i = 0; i < 7; ++i) r.x[i] = a.x[i] + f * b.x[i];
    return r;
  };
  const State7 k1 = Rate7(p, g, s), k2 = Rate7(p, g, plus(s, k1, dt / 2)),
               k3 = Rate7(p, g, plus(s, k2, dt / 2)), k4 = Rate7(p, g, plus(s, k3, dt));
  State7 r{};
  for (int i = 0; i < 7; ++i) {
    r.x[i] = s.x[i] + dt / 6 * (k1.x[i] + 2 * k2.x[i] + 2 * k3.x[i] + k4.x[i]);
  }
  return r;
}

TEST(Gap, TheStreamerLoadAgreesWithRungeKutta) {
  // 10 pF through 220 kohm and through 2 kohm (nearly a plain 10 pF more on C3); the RC pole
  // of the first is slower than the modes, that of the second far faster.
  for (const long double rs : {220e3L, 2e3L}) {
    const CircuitParameters& p = DefaultParameters;
    const GapAndStreamer g = Streamer(10e-12L, rs);
    const long double span = 2e-5L;
    const long samples = 2000;
    const std::vector<WaveformSample> x = SampleWith(p, g, span, samples);
    const Peaks peaks = PeaksOf(x);
    constexpr int substeps = 200;
    const long double dt = span / samples / substeps;
    State7 s{{0, 0, 0, p.Vp, 0, 0, 0}};
    for (long i = 0; i <= samples; ++i) {
      for (int r = 0; r < ResponseCount; ++r) {
        ASSERT_LE(std::fabs(x[static_cast<std::size_t>(i)].Value[r] - (s.x[r])),
                  1e-9L * peaks.Value[r])
            << "Rs " << static_cast<double>(rs) << " " << ResponseNames[r] << " sample " << i;
      }
      for (int j = 0; j < substeps; ++j) s = Step7(p, g, s, dt);
    }
  }
}

TEST(Gap, TheRunAgreesWithTheReferenceSolution) {
  // The reference solves the loop equations in physical units in 128-bit floats with its own
  // location of the gap's events: the engine's samples, events and balance against it, for an
  // arc through the notch, an arc that goes out and strikes again, and the streamer load.
  DesignValues design{};
  const CircuitParameters designed = LosslessDesign({1, 2, 3}, design);
  GapAndStreamer loaded = Arc(100, QuenchAtNotch);
  loaded.StreamerC = 10e-12L;
  loaded.StreamerR = 220e3L;
  const struct {
    const char* Name;
    CircuitParameters P;
    GapAndStreamer G;
    long double Span;
  } cases[] = {
      {.Name = "start circuit, 50 V arc, notch",
       .P = DefaultParameters,
       .G = Arc(50, QuenchAtNotch),
       .Span = 4e-5L},
      {.Name = "start circuit, 2 kV arc", .P = DefaultParameters, .G = Arc(2000), .Span = 4e-5L},
      // Two events within one grid step: 0.09 and 0.06 of a step apart.
      {.Name = "start circuit, 142.25 V arc",
       .P = DefaultParameters,
       .G = Arc(142.25L),
       .Span = 4e-5L},
      {.Name = "start circuit, 144.25 V arc",
       .P = DefaultParameters,
       .G = Arc(144.25L),
       .Span = 4e-5L},
      {.Name = "design, arc, notch, streamer", .P = designed, .G = loaded, .Span = 3e-5L},
      {.Name = "start circuit, streamer",
       .P = DefaultParameters,
       .G = Streamer(10e-12L, 22e3L),
       .Span = 3e-5L},
  };
  for (const auto& c : cases) {
    const ReferenceRun reference = SolveReference(c.P, c.G, c.Span);
    const long samples = 3000;
    const std::vector<WaveformSample> x = SampleWith(c.P, c.G, c.Span, samples);
    const std::vector<WaveformSample> expected = ReferenceSamples(reference, samples);
    const Peaks peaks = PeaksOf(expected);
    for (std::size_t i = 0; i < x.size(); ++i) {
      for (int r = 0; r < ResponseCount; ++r) {
        ASSERT_LE(std::fabs(x[i].Value[r] - expected[i].Value[r]), 1e-12L * peaks.Value[r])
            << c.Name << " " << ResponseNames[r] << " sample " << i;
      }
    }
    // Without an arc or a quench the engine does not watch the zeros of Il1.
    const GapRun run = RunOver(c.P, c.G, c.Span);
    const bool watched = c.G.ArcVoltage > 0 || c.G.Quench != QuenchNever;
    ASSERT_EQ(run.Events.size(), watched ? reference.Events.size() + 1 : 1) << c.Name;
    for (std::size_t k = 0; watched && k < reference.Events.size(); ++k) {
      EXPECT_LE(std::fabs(run.Events[k + 1].Time - reference.Events[k].Time), 1e-17L)
          << c.Name << " event " << k;
    }
    WaveformReport report{};
    Refusal refusal;
    ASSERT_TRUE(ComputeWaveformReport(c.P, c.G, c.Span, report, refusal)) << Describe(refusal);
    const EnergyBalance b = ReferenceBalanceAt(reference, report.AtPeak.Time);
    const long double e0 = report.InitialEnergy;
    const long double pairs[][2] = {
        {report.AtPeak.StoredC1, b.StoredC1}, {report.AtPeak.StoredC3, b.StoredC3},
        {report.AtPeak.StoredCs, b.StoredCs}, {report.AtPeak.StoredL12, b.StoredL12},
        {report.AtPeak.LostR1, b.LostR1},     {report.AtPeak.LostR2, b.LostR2},
        {report.AtPeak.LostR3, b.LostR3},     {report.AtPeak.LostRs, b.LostRs},
        {report.AtPeak.LostArc, b.LostArc}};
    for (const auto& pair : pairs) {
      EXPECT_LE(std::fabs(pair[0] - pair[1]), 1e-11L * e0) << c.Name;
    }
    EXPECT_EQ(report.Quenched, c.G.Quench != QuenchNever) << c.Name;
  }
}

TEST(Gap, TheAutomaticSpanHoldsTheFirstTransferOfTheRun) {
  // The span holds 1.25 times the first maximum of the resonator's energy that no time within
  // one period of the lowest mode before or after it exceeds: checked on the reference run.
  DesignValues design{};
  const CircuitParameters designed = LosslessDesign({1, 2, 3}, design);
  GapAndStreamer loaded = Arc(100, QuenchAtNotch);
  loaded.StreamerC = 10e-12L;
  for (const GapAndStreamer& g : {loaded, Streamer(10e-12L, 22e3L), Arc(300)}) {
    WaveformSpan span{};
    Refusal refusal;
    ASSERT_TRUE(AutomaticWaveformSpan(designed, g, 32767, span, refusal)) << Describe(refusal);
    ASSERT_FALSE(span.TransferMissing);
    CircuitModes modes{};
    ASSERT_TRUE(ComputeCircuitModes(designed, g, modes, refusal)) << Describe(refusal);
    long double lowest = HUGE_VALL;
    for (int k = 0; k < modes.Count; ++k) {
      if (modes.Mode[k].Kind == OscillatingMode)
        lowest = std::fmin(lowest, modes.Mode[k].Frequency);
    }
    const long double transfer = span.Transfer, period = 1 / lowest;
    const long double expected = std::fmax(2 * period, SpanPerTransferTime * transfer);
    EXPECT_LE(std::fabs(span.Span - expected), 1e-15L * expected);
    const ReferenceRun reference = SolveReference(designed, g, transfer + period);
    auto e3 = [&](long double t) {
      const ReferenceState x = ReferenceStateAt(reference, t);
      return designed.C3 * x.Value[ResponseVc3] * x.Value[ResponseVc3] / 2 +
             designed.L3 * x.Value[ResponseIl3] * x.Value[ResponseIl3] / 2;
    };
    const long double top = e3(transfer);
    for (int k = -2000; k <= 2000; ++k) {
      const long double t = transfer + period * k / 2000;
      ASSERT_LE(e3(t), top * (1 + 1e-9L)) << "at " << static_cast<double>(t);
    }
    EXPECT_EQ(span.Samples, [&] {
      long samples = 0;
      EXPECT_TRUE(SamplesForSpan(designed, g, span.Span, samples, refusal));
      return samples;
    }());
  }
}

TEST(Gap, TheEnergyBalanceClosesOnTheExactState) {
  DesignValues design{};
  const CircuitParameters designed = LosslessDesign({1, 2, 3}, design);
  GapAndStreamer everything = Arc(100, QuenchAtNotch);
  everything.StreamerC = 5e-12L;
  everything.StreamerR = 220e3L;
  struct Case {
    const char* Name;
    CircuitParameters P;
    GapAndStreamer G;
  };
  const Case cases[] = {
      {.Name = "lossy", .P = DefaultParameters, .G = LinearCircuit},
      {.Name = "lossy, zeros watched", .P = DefaultParameters, .G = Arc(0, QuenchAtZero, 1000)},
      {.Name = "lossy, arc", .P = DefaultParameters, .G = Arc(100)},
      {.Name = "lossless design, arc, quench at 3", .P = designed, .G = Arc(100, QuenchAtZero, 3)},
      {.Name = "lossy, streamer", .P = DefaultParameters, .G = Streamer(20e-12L, 220e3L)},
      {.Name = "design, arc, notch and streamer", .P = designed, .G = everything},
  };
  for (const Case& c : cases) {
    WaveformSpan span{};
    Refusal refusal;
    ASSERT_TRUE(AutomaticWaveformSpan(c.P, c.G, 32767, span, refusal)) << Describe(refusal);
    WaveformReport r{};
    ASSERT_TRUE(ComputeWaveformReport(c.P, c.G, span.Span, r, refusal)) << Describe(refusal);
    for (const EnergyBalance& b : {r.AtPeak, r.AtEnd}) {
      EXPECT_LE(std::fabs(b.Error), 1e-12L * r.InitialEnergy) << c.Name << " at " << b.Time;
      for (long double lost : {b.LostR1, b.LostR2, b.LostR3, b.LostRs, b.LostArc}) {
        EXPECT_GE(lost, 0) << c.Name;
      }
      EXPECT_EQ(b.LostArc > 0, c.G.ArcVoltage > 0) << c.Name;
      EXPECT_EQ(b.LostRs > 0, c.G.StreamerC > 0) << c.Name;
    }
    EXPECT_EQ(r.AtPeak.Time, r.Vc3.Time) << c.Name;
    EXPECT_EQ(r.AtEnd.Time, span.Span) << c.Name;
    // The stored energies at the peak from the responses there.
    std::vector<WaveformSample> at;
    ASSERT_TRUE(SampleWaveforms(c.P, c.G, r.Vc3.Time, 1, at, refusal)) << Describe(refusal);
    EXPECT_LE(std::fabs(r.AtPeak.StoredC3 - (c.P.C3 * r.Vc3.Value * r.Vc3.Value / 2)),
              1e-12L * r.InitialEnergy)
        << c.Name;
    EXPECT_LE(std::fabs(at[1].Value[ResponseVc3] - (r.Vc3.Value)), 1e-9L * r.IdealPeak) << c.Name;
  }
}

TEST(Gap, WithoutTheGapAndTheStreamerTheSamplesAreTheLinearCircuitsByteForByte) {
  DesignValues design{};
  for (const CircuitParameters& p : {DefaultParameters, LosslessDesign({1, 2, 3}, design)}) {
    std::vector<WaveformSample> linear, withGap;
    Refusal refusal;
    ASSERT_TRUE(SampleWaveforms(p, 2e-5L, 3000, linear, refusal));
    ASSERT_TRUE(SampleWaveforms(p, LinearCircuit, 2e-5L, 3000, withGap, refusal));
    ASSERT_EQ(linear.size(), withGap.size());
    for (std::size_t i = 0; i < linear.size(); ++i) {
      for (int r = 0; r < ResponseCount; ++r) {
        ASSERT_EQ(linear[i].Value[r], withGap[i].Value[r]) << i;
      }
    }
    WaveformSpan a{}, b{};
    ASSERT_TRUE(AutomaticWaveformSpan(p, 32767, a, refusal));
    ASSERT_TRUE(AutomaticWaveformSpan(p, LinearCircuit, 32767, b, refusal));
    EXPECT_EQ(a.Span, b.Span);
    EXPECT_EQ(a.Samples, b.Samples);
    WaveformReport old{}, now{};
    ASSERT_TRUE(ComputeWaveformReport(p, a.Span, old, refusal));
    ASSERT_TRUE(ComputeWaveformReport(p, LinearCircuit, a.Span, now, refusal));
    for (const auto& [x, y] :
         {std::pair{old.Vc3, now.Vc3}, {old.Il1, now.Il1}, {old.Vc2, now.Vc2}}) {
      EXPECT_EQ(x.Time, y.Time);
      EXPECT_EQ(x.Value, y.Value);
    }
    EXPECT_EQ(old.Efficiency, now.Efficiency);
  }
}

TEST(Gap, AGapThatChangesNothingRunsAsTheLinearCircuit) {
  // No arc and a quench past the span: the engine's run with its events watched against the
  // linear circuit's samples and report.
  const CircuitParameters& p = DefaultParameters;
  const GapAndStreamer late = Arc(0, QuenchAtZero, 1000000);
  const std::vector<WaveformSample> linear = SampleWith(p, LinearCircuit, 2e-5L, 3000);
  const std::vector<WaveformSample> run = SampleWith(p, late, 2e-5L, 3000);
  const Peaks peaks = PeaksOf(linear);
  for (std::size_t i = 0; i < linear.size(); ++i) {
    for (int r = 0; r < ResponseCount; ++r) {
      ASSERT_LE(std::fabs(run[i].Value[r] - (linear[i].Value[r])), 1e-14L * peaks.Value[r]) << i;
    }
  }
  WaveformReport a{}, b{};
  Refusal refusal;
  ASSERT_TRUE(ComputeWaveformReport(p, 2e-5L, a, refusal));
  ASSERT_TRUE(ComputeWaveformReport(p, late, 2e-5L, b, refusal));
  EXPECT_LE(std::fabs(b.Vc3.Value - (a.Vc3.Value)), 1e-13L * a.IdealPeak);
  EXPECT_LE(std::fabs(b.Vc3.Time - (a.Vc3.Time)), 1e-15L);
  EXPECT_LE(std::fabs(b.Il1.Value - (a.Il1.Value)), 1e-13L * std::fabs(a.Il1.Value));
  EXPECT_LE(std::fabs(b.Vc2.Value - (a.Vc2.Value)), 1e-13L * std::fabs(a.Vc2.Value));
  EXPECT_FALSE(b.Quenched);
}

TEST(Gap, TheStreamGivesTheRunInBlocksWithinItsBounds) {
  const CircuitParameters& p = DefaultParameters;
  GapAndStreamer g = Arc(100, QuenchAtNotch);
  g.StreamerC = 5e-12L;
  const std::vector<WaveformSample> whole = SampleWith(p, g, 2e-5L, 5000);
  WaveformStream stream{};
  Refusal refusal;
  ASSERT_TRUE(StartWaveformStream(p, g, 2e-5L, 5000, stream, refusal)) << Describe(refusal);
  std::vector<WaveformSample> blocks(whole.size());
  std::size_t at = 0;
  for (long n; (n = NextWaveformSamples(stream, blocks.data() + at, 333)) > 0;) {
    at += static_cast<std::size_t>(n);
  }
  ASSERT_EQ(at, whole.size());
  for (std::size_t i = 0; i < at; ++i) {
    for (int r = 0; r < ResponseCount; ++r) ASSERT_EQ(blocks[i].Value[r], whole[i].Value[r]);
  }
  for (const WaveformSample& x : whole) {
    for (int r = 0; r < ResponseCount; ++r) {
      ASSERT_LE(std::fabs(x.Value[r]), stream.Bound[r] * (1 + StreamRounding));
    }
  }
}

TEST(Gap, TheRatingsAgreeWithTheSamples) {
  // The peaks on the exact state are at least the sampled ones and within a fine grid's
  // miss of them; ∫Il1² dt against the trapezoid rule on fine samples.
  const CircuitParameters& p = DefaultParameters;
  GapAndStreamer g = Arc(100, QuenchAtNotch);
  g.BreakRate = 400;
  const long double span = 2e-5L;
  WaveformReport r{};
  Refusal refusal;
  ASSERT_TRUE(ComputeWaveformReport(p, g, span, r, refusal)) << Describe(refusal);
  const long samples = 200000;
  const std::vector<WaveformSample> x = SampleWith(p, g, span, samples);
  long double il1 = 0, il2 = 0, il3 = 0, vc2 = 0, resonator = 0, reverse = 0, i2t = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const long double* v = x[i].Value;
    il1 = std::fmax(il1, std::fabs(v[ResponseIl1]));
    il2 = std::fmax(il2, std::fabs(v[ResponseIl2]));
    il3 = std::fmax(il3, std::fabs(v[ResponseIl3]));
    vc2 = std::fmax(vc2, std::fabs(v[ResponseVc2]));
    resonator = std::fmax(resonator, std::fabs(v[ResponseVc2] - v[ResponseVc3]));
    reverse = std::fmax(reverse, -v[ResponseVc1]);
    const long double weight = i == 0 || i + 1 == x.size() ? 0.5L : 1;
    i2t += weight * v[ResponseIl1] * v[ResponseIl1] * span / samples;
  }
  const WaveformRatings& q = r.Ratings;
  const struct {
    const char* Name;
    long double Exact, Sampled;
  } peaks[] = {
      {.Name = "Il1", .Exact = std::fabs(q.PeakIl1.Value), .Sampled = il1},
      {.Name = "Il2", .Exact = std::fabs(q.PeakIl2.Value), .Sampled = il2},
      {.Name = "Il3", .Exact = std::fabs(q.PeakIl3.Value), .Sampled = il3},
      {.Name = "Vc2", .Exact = std::fabs(q.PeakVc2.Value), .Sampled = vc2},
      {.Name = "Vc2 - Vc3", .Exact = std::fabs(q.PeakResonatorVoltage.Value), .Sampled = resonator},
      {.Name = "-Vc1", .Exact = q.PeakReverseVc1, .Sampled = reverse}};
  for (const auto& k : peaks) {
    EXPECT_GE(k.Exact, k.Sampled * (1 - 1e-15L)) << k.Name;
    EXPECT_LE(k.Exact, k.Sampled * (1 + 1e-6L)) << k.Name;
  }
  EXPECT_LE(std::fabs(q.PeakDvdtC1 - (il1 / p.C1)), 1e-6L * il1 / p.C1);
  EXPECT_LE(std::fabs(q.I2tIl1 - (i2t)), 1e-6L * i2t);
  EXPECT_LE(std::fabs(q.IrmsIl1 - (std::sqrt(i2t * 400))), 1e-6L * std::sqrt(i2t * 400));
  EXPECT_EQ(q.I2tIl1 * p.R1, r.AtEnd.LostR1);
}

TEST(Gap, ReportsOnManyThreadsAreThoseOnOne) {
  // The engine keeps no state of its own: reports computed at once on eight threads equal,
  // bit for bit, the same reports computed one after another.
  constexpr int threads = 8;
  auto gapOf = [](int k) {
    GapAndStreamer g = Arc(25 * k, k % 2 == 0 ? QuenchAtNotch : QuenchNever);
    g.StreamerC = k % 3 == 0 ? 5e-12L : 0;
    return g;
  };
  WaveformReport alone[threads], together[threads];
  Refusal refusal;
  for (int k = 0; k < threads; ++k) {
    ASSERT_TRUE(ComputeWaveformReport(DefaultParameters, gapOf(k), 3e-5L, alone[k], refusal));
  }
  std::vector<std::thread> workers;
  for (int k = 0; k < threads; ++k) {
    workers.emplace_back([&, k] {
      Refusal own;
      ComputeWaveformReport(DefaultParameters, gapOf(k), 3e-5L, together[k], own);
    });
  }
  for (std::thread& t : workers) t.join();
  for (int k = 0; k < threads; ++k) {
    EXPECT_EQ(alone[k].Vc3.Value, together[k].Vc3.Value) << k;
    EXPECT_EQ(alone[k].AtEnd.LostArc, together[k].AtEnd.LostArc) << k;
    EXPECT_EQ(alone[k].AtEnd.Error, together[k].AtEnd.Error) << k;
    EXPECT_EQ(alone[k].Ratings.I2tIl1, together[k].Ratings.I2tIl1) << k;
    EXPECT_EQ(alone[k].QuenchTime, together[k].QuenchTime) << k;
  }
}

TEST(Gap, RefusalsSayWhy) {
  const CircuitParameters& p = DefaultParameters;
  GapAndStreamer streamerWithoutR = Streamer(5e-12L, 0);
  GapAndStreamer noZero = Arc(0, QuenchAtZero, 0);
  GapAndStreamer badRate = LinearCircuit;
  badRate.BreakRate = -1;
  const struct {
    GapAndStreamer G;
    RefusalCause Cause;
  } cases[] = {{.G = Arc(-1), .Cause = ArcVoltageNegative},
               {.G = Arc(NAN), .Cause = ArcVoltageNegative},
               {.G = Streamer(-1e-12L, 1e3L), .Cause = StreamerCNegative},
               {.G = streamerWithoutR, .Cause = StreamerRNotPositive},
               {.G = noZero, .Cause = QuenchZeroBelowOne},
               {.G = badRate, .Cause = BreakRateNegative}};
  for (const auto& c : cases) {
    Refusal refusal;
    std::vector<WaveformSample> out;
    WaveformReport report{};
    WaveformSpan span{};
    long samples = 0;
    EXPECT_FALSE(SampleWaveforms(p, c.G, 2e-5L, 100, out, refusal));
    EXPECT_EQ(refusal.Cause, c.Cause);
    EXPECT_FALSE(ComputeWaveformReport(p, c.G, 2e-5L, report, refusal));
    EXPECT_EQ(refusal.Cause, c.Cause);
    EXPECT_FALSE(AutomaticWaveformSpan(p, c.G, 1000, span, refusal));
    EXPECT_EQ(refusal.Cause, c.Cause);
    EXPECT_FALSE(SamplesForSpan(p, c.G, 2e-5L, samples, refusal));
    EXPECT_EQ(refusal.Cause, c.Cause);
  }
  GapAndStreamer often = Arc(100);
  often.BreakRate = 1e5L;  // 10 us between bangs, shorter than the span
  WaveformReport report{};
  Refusal refusal;
  EXPECT_FALSE(ComputeWaveformReport(p, often, 2e-5L, report, refusal));
  EXPECT_EQ(refusal.Cause, SpanLongerThanBreak);
  EXPECT_EQ(refusal.Number, 1e-5L);
}

}  // namespace
