// The reference solution of the circuit as it runs, checked on its own: the linear circuit
// against closed forms and the exact linear engine, the primary alone with an arc against the
// linear decrement, the quench, and its energy balance.
#include "support/reference_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/design.h"
#include "circuit/waveforms.h"
#include "support/circuits.h"

namespace {

using namespace circuit;
using namespace circuit_test;

// The primary alone: no coupling, the secondary and the resonator at rest.
CircuitParameters PrimaryAlone(long double R1, long double Vp) {
  CircuitParameters p = DefaultParameters;
  p.R1 = R1;
  p.k12 = 0;
  p.Vp = Vp;
  return p;
}

GapAndStreamer Arc(long double va, QuenchKind quench = QuenchNever, long zero = 1) {
  GapAndStreamer g = LinearCircuit;
  g.ArcVoltage = va;
  g.Quench = quench;
  g.QuenchZero = zero;
  return g;
}

long double Off(long double a, long double b) { return std::fabs(a - b); }

long double LargestError(const std::vector<WaveformSample>& a, const std::vector<WaveformSample>& b,
                         int r) {
  long double largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    largest = std::fmax(largest, std::fabs(a[i].Value[r] - b[i].Value[r]));
  }
  return largest;
}

TEST(ReferenceRun, PrimaryAloneFollowsItsClosedForm) {
  // Vc1 = Vp·e^(-αt)·(cos ωd·t + α/ωd·sin ωd·t), Il1 = Vp/(ωd·L1)·e^(-αt)·sin ωd·t with
  // α = R1/(2·L1), ωd = √(1/(L1·C1) - α²): lossless (the cosine) and heavily damped, over
  // twenty periods; the secondary never moves.
  for (const long double R1 : {0.0L, 0.1L, 20.0L}) {
    const CircuitParameters p = PrimaryAlone(R1, 10000);
    const long double alpha = R1 / (2 * p.L1);
    const long double wd = std::sqrt(1 / (p.L1 * p.C1) - alpha * alpha);
    const long double span = 20 * 2 * Pi / wd;
    const ReferenceRun run = SolveReference(p, LinearCircuit, span);
    EXPECT_EQ(run.Events.size(), 40U) << R1;  // the zeros of Il1, the arc reversing at 0 V
    long double worst[2] = {0, 0};
    for (int i = 0; i <= 1000; ++i) {
      const long double t = span * i / 1000;
      const long double decay = std::exp(-alpha * t);
      const ReferenceState x = ReferenceStateAt(run, t);
      const long double vc1 = p.Vp * decay * (std::cos(wd * t) + alpha / wd * std::sin(wd * t));
      const long double il1 = p.Vp / (wd * p.L1) * decay * std::sin(wd * t);
      worst[0] = std::fmax(worst[0], std::fabs(x.Value[ResponseVc1] - vc1) / p.Vp);
      worst[1] = std::fmax(worst[1], std::fabs(x.Value[ResponseIl1] - il1) * wd * p.L1 / p.Vp);
      for (const int r :
           {int{ResponseIl2}, int{ResponseIl3}, int{ResponseVc2}, int{ResponseVc3}, ReferenceVcs}) {
        ASSERT_EQ(x.Value[r], 0) << R1 << " " << r;
      }
    }
    // The closed form itself is good to the rounding of ωd·t (about 1e-19 of 250 radians).
    EXPECT_LE(worst[0], 1e-16L) << R1;
    EXPECT_LE(worst[1], 1e-16L) << R1;
  }
}

TEST(ReferenceRun, LinearCircuitMatchesTheExactLinearEngine) {
  // The linear engine sums the exact matrix exponential: the two agree to the engine's
  // rounding, 1e-16 of each response's largest value, over tens of periods of the lowest mode.
  DesignValues design{};
  const CircuitParameters lossless = LosslessDesign(ModeTriple{1, 2, 3}, design);
  CircuitParameters lossy = lossless;
  lossy.R1 = 0.5L;
  lossy.R2 = 40;
  lossy.R3 = 150;
  const struct {
    CircuitParameters p;
    long double span;
    const char* what;
  } cases[] = {{.p = lossless, .span = 20 * 2 * Pi / design.w0, .what = "lossless (1,2,3)"},
               {.p = lossy, .span = 20 * 2 * Pi / design.w0, .what = "lossy (1,2,3)"},
               {.p = DefaultParameters, .span = 40e-6L, .what = "start values"}};
  for (const auto& c : cases) {
    const long samples = 2000;
    std::vector<WaveformSample> engine;
    Refusal refusal;
    ASSERT_TRUE(SampleWaveforms(c.p, c.span, samples, engine, refusal)) << Describe(refusal);
    const ReferenceRun run = SolveReference(c.p, LinearCircuit, c.span);
    const std::vector<WaveformSample> reference = ReferenceSamples(run, samples);
    const Peaks peaks = PeaksOf(reference);
    for (int r = 0; r < ResponseCount; ++r) {
      EXPECT_LE(LargestError(engine, reference, r), 1e-16L * peaks.Value[r])
          << c.what << " " << ResponseNames[r];
    }
  }
}

TEST(ReferenceRun, LosslessDesignTransfersAllEnergyAtItsTransferTime) {
  // At π/w0 a lossless design has Vc3 = ±Vp·√(C1/C3) and every other response at 0.
  DesignValues design{};
  const CircuitParameters p = LosslessDesign(ModeTriple{1, 2, 3}, design);
  const long double t = Pi / design.w0;
  const ReferenceRun run = SolveReference(p, LinearCircuit, t);
  const ReferenceState x = ReferenceStateAt(run, t);
  const long double ideal = p.Vp * std::sqrt(p.C1 / p.C3);
  EXPECT_LE(Off(std::fabs(x.Value[ResponseVc3]) / ideal, 1), 1e-17L);
  const long double scale[ResponseCount] = {
      p.Vp * std::sqrt(p.C1 / p.L1), p.Vp * std::sqrt(p.C1 / p.L2),
      p.Vp * std::sqrt(p.C1 / p.L3), p.Vp,
      p.Vp * std::sqrt(p.C1 / p.C2), ideal};
  for (int r = 0; r < ResponseCount; ++r) {
    if (r != ResponseVc3) {
      EXPECT_LE(std::fabs(x.Value[r]), 1e-16L * scale[r]) << ResponseNames[r];
    }
  }
}

TEST(ReferenceRun, ArcTakesTwiceItsVoltageOffEachHalfPeriod) {
  // The primary alone with an arc Va: each half period is a cosine about ±Va, so the |Vc1|
  // extreme at the n-th zero of Il1 is Vp - 2·n·Va, the zeros lie π·√(L1·C1) apart, and the
  // gap goes out at the first zero where |Vc1| is below Va (1050 - 10·100 = 50 V, the fifth).
  const CircuitParameters p = PrimaryAlone(0, 1050);
  const long double va = 100;
  const long double half = Pi * std::sqrt(p.L1 * p.C1);
  const ReferenceRun run = SolveReference(p, Arc(va), 8 * half);
  ASSERT_EQ(run.Events.size(), 5U);
  for (std::size_t n = 1; n <= 5; ++n) {
    const ReferenceEvent& e = run.Events[n - 1];
    EXPECT_EQ(e.Kind, n < 5 ? ArcReversed : GapWentOut) << n;
    EXPECT_LE(Off(e.Time, static_cast<long double>(n) * half), 1e-18L * e.Time) << n;
    const long double extreme = (n % 2 ? -1 : 1) * (p.Vp - 2 * static_cast<long double>(n) * va);
    EXPECT_LE(Off(e.State.Value[ResponseVc1], extreme), 1e-16L * p.Vp) << n;
  }
  // Within the third half period Vc1 = -Va + (Vp - 4·Va + Va)·cos(ω·(t - t2)); after the last
  // zero C1 keeps its 50 V and no current flows.
  const long double w = 1 / std::sqrt(p.L1 * p.C1);
  for (const long double f : {0.1L, 0.5L, 0.9L}) {
    const long double t = (2 + f) * half;
    const ReferenceState x = ReferenceStateAt(run, t);
    const long double vc1 = va + (p.Vp - 4 * va - va) * std::cos(w * (t - 2 * half));
    EXPECT_LE(Off(x.Value[ResponseVc1], vc1), 1e-16L * p.Vp) << f;
  }
  const ReferenceState end = ReferenceStateAt(run, 8 * half);
  EXPECT_LE(Off(end.Value[ResponseVc1], -50), 1e-16L * p.Vp);
  EXPECT_EQ(end.Value[ResponseIl1], 0);
}

TEST(ReferenceRun, QuenchAtTheFirstZeroFreezesC1) {
  // Quenched at the first zero of Il1, C1 keeps -(Vp - 2·Va) for good; coupled to the
  // secondary it keeps the value it had there while the secondary rings on.
  const long double va = 100;
  {
    const CircuitParameters p = PrimaryAlone(0, 10000);
    const long double half = Pi * std::sqrt(p.L1 * p.C1);
    const ReferenceRun run = SolveReference(p, Arc(va, QuenchAtZero, 1), 10 * half);
    ASSERT_EQ(run.Events.size(), 1U);
    EXPECT_EQ(run.Events[0].Kind, GapQuenched);
    EXPECT_LE(Off(run.Events[0].Time, half), 1e-18L * half);
    for (const long double t : {1.5L * half, 10 * half}) {
      const ReferenceState x = ReferenceStateAt(run, t);
      EXPECT_LE(Off(x.Value[ResponseVc1], -(p.Vp - 2 * va)), 1e-16L * p.Vp);
      EXPECT_EQ(x.Value[ResponseIl1], 0);
    }
  }
  DesignValues design{};
  const CircuitParameters p = LosslessDesign(ModeTriple{1, 2, 3}, design);
  const long double span = 10 * 2 * Pi / design.w0;
  const ReferenceRun run = SolveReference(p, Arc(va, QuenchAtZero, 3), span);
  ASSERT_EQ(run.Events.size(), 3U);
  EXPECT_EQ(run.Events[2].Kind, GapQuenched);
  const ReferenceState end = ReferenceStateAt(run, span);
  EXPECT_EQ(end.Value[ResponseVc1], run.Events[2].State.Value[ResponseVc1]);
  EXPECT_EQ(end.Value[ResponseIl1], 0);
  EXPECT_NE(end.Value[ResponseVc2], 0);
}

TEST(ReferenceRun, NotchIsTheFirstZeroBelowItsNeighbours) {
  // Quench at the notch: the run is the unquenched one up to the first zero of Il1 whose |Vc1|
  // is below that at the zero before (Vp at t = 0 for the first) and the zero after.
  DesignValues design{};
  const CircuitParameters p = LosslessDesign(ModeTriple{1, 2, 3}, design);
  const long double span = 4 * 2 * Pi / design.w0;
  const ReferenceRun free = SolveReference(p, Arc(100), span);
  const ReferenceRun notch = SolveReference(p, Arc(100, QuenchAtNotch), span);
  std::vector<long double> zeros = {p.Vp};
  for (const ReferenceEvent& e : free.Events) {
    if (e.Kind != GapStruck) zeros.push_back(std::fabs(e.State.Value[ResponseVc1]));
  }
  std::size_t at = 1;
  while (at + 1 < zeros.size() && !(zeros[at] < zeros[at - 1] && zeros[at] < zeros[at + 1])) {
    ++at;
  }
  ASSERT_LT(at + 1, zeros.size()) << "no notch within the span";
  ASSERT_EQ(notch.Events.size(), at);
  EXPECT_EQ(notch.Events.back().Kind, GapQuenched);
  EXPECT_EQ(notch.Events.back().Time, free.Events[at - 1].Time);
  const ReferenceState end = ReferenceStateAt(notch, span);
  EXPECT_EQ(end.Value[ResponseIl1], 0);
  EXPECT_EQ(end.Value[ResponseVc1], notch.Events.back().State.Value[ResponseVc1]);
}

TEST(ReferenceRun, OpenGapStrikesWhereItsVoltageReachesTheArc) {
  // A large arc puts the gap out early; the secondary's ringing then strikes it again. At each
  // event Il1 is 0 to the rounding, and Vgap = Vc1 - M·(Vc2 + R2·Il2)/L2 is at ±Va on a
  // strike, within ±Va where it went out and beyond it where the arc reversed.
  DesignValues design{};
  CircuitParameters p = LosslessDesign(ModeTriple{1, 2, 3}, design);
  p.R2 = 50;
  const long double va = 2500;
  const ReferenceRun run = SolveReference(p, Arc(va), 10 * 2 * Pi / design.w0);
  const long double m = p.k12 * std::sqrt(p.L1 * p.L2);
  const long double peakIl1 = p.Vp * std::sqrt(p.C1 / p.L1);
  int kinds[4] = {0, 0, 0, 0};
  for (const ReferenceEvent& e : run.Events) {
    const long double* x = e.State.Value;
    const long double vgap = x[ResponseVc1] - m * (x[ResponseVc2] + p.R2 * x[ResponseIl2]) / p.L2;
    ++kinds[e.Kind];
    EXPECT_LE(std::fabs(x[ResponseIl1]), 1e-25L * peakIl1) << e.Time;
    if (e.Kind == GapStruck) {
      EXPECT_LE(Off(std::fabs(vgap), va), 1e-15L * p.Vp) << e.Time;
    } else if (e.Kind == GapWentOut) {
      EXPECT_LE(std::fabs(vgap), va) << e.Time;
    } else if (e.Kind == ArcReversed) {
      EXPECT_GT(std::fabs(vgap), va) << e.Time;
    }
  }
  EXPECT_GT(kinds[GapWentOut], 0);
  EXPECT_GT(kinds[GapStruck], 0);
}

TEST(ReferenceRun, EnergyBalanceClosesOnArcedLossyAndStreamerLoadedCircuits) {
  // The losses are integrated on their own: stored plus lost is E0 to 1e-25 of E0 anywhere.
  DesignValues design{};
  const CircuitParameters lossless = LosslessDesign(ModeTriple{1, 2, 3}, design);
  CircuitParameters lossy = lossless;
  lossy.R1 = 0.5L;
  lossy.R2 = 40;
  lossy.R3 = 150;
  GapAndStreamer streamer = Arc(100);
  streamer.StreamerC = 5e-12L;
  GapAndStreamer streamerNotch = streamer;
  streamerNotch.Quench = QuenchAtNotch;
  const struct {
    CircuitParameters p;
    GapAndStreamer g;
    const char* what;
  } cases[] = {{.p = lossless, .g = LinearCircuit, .what = "lossless"},
               {.p = lossy, .g = LinearCircuit, .what = "lossy"},
               {.p = lossless, .g = Arc(100), .what = "arc"},
               {.p = lossy, .g = Arc(100, QuenchAtZero, 2), .what = "quench 2"},
               {.p = lossless, .g = streamer, .what = "streamer"},
               {.p = lossy, .g = streamerNotch, .what = "streamer, notch"},
               {.p = DefaultParameters, .g = Arc(300), .what = "start values, arc"}};
  for (const auto& c : cases) {
    const long double span = 20 * 2 * Pi / design.w0;
    const ReferenceRun run = SolveReference(c.p, c.g, span);
    long double lost = 0;
    for (int i = 0; i <= 50; ++i) {
      const EnergyBalance b = ReferenceBalanceAt(run, span * i / 50);
      EXPECT_LE(std::fabs(b.Error), 1e-25L * run.InitialEnergy) << c.what << " at " << i;
      lost = b.LostR1 + b.LostR2 + b.LostR3 + b.LostRs + b.LostArc;
    }
    if (c.p.R1 > 0 || c.g.ArcVoltage > 0 || c.g.StreamerC > 0) {
      EXPECT_GT(lost, 0) << c.what;
    }
  }
}

}  // namespace
