// The views of the waveforms: a part of the span against the samples of the whole (the linear
// circuit's transforms, the run's own stream on another grid), late views started from the
// gap's events, the cursor, where the energy is, and the refusals.
#include "circuit/waveform_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "circuit/waveforms.h"
#include "support/circuit_fixtures.h"

namespace {

using namespace circuit;
using namespace circuit_test;

constexpr long double Span = 40e-6L;

GapAndStreamer ArcQuenched(long double va, QuenchKind quench) {
  GapAndStreamer g = LinearCircuit;
  g.ArcVoltage = va;
  g.Quench = quench;
  return g;
}

GapAndStreamer WithStreamer(GapAndStreamer g) {
  g.StreamerC = 5e-12L;
  g.StreamerR = 220e3L;
  return g;
}

WaveformViewSource SourceOf(const CircuitParameters& p, const GapAndStreamer& g) {
  WaveformViewSource v;
  Refusal refusal;
  EXPECT_TRUE(StartWaveformView(p, g, Span, v, refusal)) << Describe(refusal);
  return v;
}

// The largest |value| of each response over samples, the scale a difference is judged on.
void Largest(const std::vector<WaveformSample>& xs, long double (&size)[ResponseCount]) {
  for (long double& s : size) s = 0;
  for (const WaveformSample& x : xs) {
    for (int j = 0; j < ResponseCount; ++j) size[j] = std::fmax(size[j], std::fabs(x.Value[j]));
  }
}

struct ViewCase {
  const char* Name;
  GapAndStreamer Gap;
};

class ViewAgainstStream : public ::testing::TestWithParam<ViewCase> {};

// A view of samples 400..600 of 1000 (every fifth of them, then each in a late view after the
// source has run further) equals the stream's samples at those times: the same exact state
// reached on other grids.
TEST_P(ViewAgainstStream, PartOfTheSpanIsTheStreamsSamples) {
  const CircuitParameters p = DefaultParameters;
  const GapAndStreamer g = GetParam().Gap;
  Refusal refusal;
  std::vector<WaveformSample> whole;
  ASSERT_TRUE(SampleWaveforms(p, g, Span, 1000, whole, refusal)) << Describe(refusal);
  long double size[ResponseCount];
  Largest(whole, size);
  WaveformViewSource v = SourceOf(p, g);
  for (const long first : {700L, 400L, 990L}) {
    std::vector<ViewSample> view;
    const long double from = Span * static_cast<long double>(first) / 1000;
    const long count = first == 990 ? 10 : 200;
    ASSERT_TRUE(SampleWaveformView(v, from, Span * static_cast<long double>(count) / 1000, count,
                                   true, view, refusal))
        << Describe(refusal);
    ASSERT_EQ(view.size(), static_cast<std::size_t>(count + 1));
    for (long i = 0; i <= count; ++i) {
      const ViewSample& x = view[static_cast<std::size_t>(i)];
      const WaveformSample& y = whole[static_cast<std::size_t>(first + i)];
      EXPECT_NEAR(static_cast<double>(x.Time), static_cast<double>(Span * (first + i) / 1000),
                  1e-18);
      for (int j = 0; j < ResponseCount; ++j) {
        EXPECT_NEAR(static_cast<double>(x.Value[j]), static_cast<double>(y.Value[j]),
                    static_cast<double>(1e-10L * size[j]))
            << "response " << j << " at sample " << first + i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Circuits, ViewAgainstStream,
    ::testing::Values(ViewCase{"Linear", LinearCircuit},
                      ViewCase{"Arc", ArcQuenched(100, QuenchNever)},
                      ViewCase{"ArcNotch", ArcQuenched(100, QuenchAtNotch)},
                      ViewCase{"Streamer", WithStreamer(ArcQuenched(30, QuenchNever))}),
    [](const auto& info) { return std::string(info.param.Name); });

// A zoomed view is drawn from the exact state, not from the span's samples: a view narrower
// than one step of the span's grid still follows the state, against the linear circuit's
// transforms at each of its times.
TEST(WaveformView, ZoomBelowTheGridFollowsTheExactState) {
  const CircuitParameters p = DefaultParameters;
  WaveformViewSource v = SourceOf(p, LinearCircuit);
  const long double from = 12.3456e-6L, width = v.Run.Grid.Step / 7;
  std::vector<ViewSample> view;
  Refusal refusal;
  ASSERT_TRUE(SampleWaveformView(v, from, width, 9, true, view, refusal)) << Describe(refusal);
  for (const std::size_t i : {0UL, 4UL, 9UL}) {
    std::vector<WaveformSample> upTo;
    ASSERT_TRUE(SampleWaveforms(p, view[i].Time, 1, upTo, refusal));
    for (int j = 0; j < ResponseCount; ++j) {
      const long double exact = upTo.back().Value[j];
      EXPECT_NEAR(static_cast<double>(view[i].Value[j]), static_cast<double>(exact),
                  static_cast<double>(1e-11L * std::fmax(1, std::fabs(exact))))
          << "response " << j;
    }
  }
}

// Every event of the gap the source's run passed is a place a later view starts from, with the
// engine's own state after it.
TEST(WaveformView, LateViewsStartFromTheGapsEvents) {
  WaveformViewSource v = SourceOf(DefaultParameters, ArcQuenched(100, QuenchNever));
  std::vector<ViewSample> view;
  Refusal refusal;
  ASSERT_TRUE(SampleWaveformView(v, 30e-6L, 1e-6L, 100, true, view, refusal)) << Describe(refusal);
  long zeros = 0;
  for (const GapEvent& e : v.Run.Events) {
    if (e.Zero == 0) continue;
    ++zeros;
    bool kept = false;
    for (const ViewCheckpoint& c : v.Checkpoints) {
      kept = kept || (c.Walker.Zeros == e.Zero && c.Walker.Offset == e.Walker.Offset &&
                      c.Walker.Index == e.Walker.Index);
    }
    EXPECT_TRUE(kept) << "zero " << e.Zero;
  }
  EXPECT_GT(zeros, 10);
  EXPECT_LE(static_cast<long double>(v.Run.Walker.Index) * v.Run.Grid.Step, 30e-6L);
}

// The cursor's state is the view's at the same time, between samples too.
TEST(WaveformView, CursorIsTheViewsState) {
  WaveformViewSource v = SourceOf(DefaultParameters, ArcQuenched(100, QuenchAtNotch));
  std::vector<ViewSample> view;
  Refusal refusal;
  ASSERT_TRUE(SampleWaveformView(v, 5e-6L, 20e-6L, 400, true, view, refusal)) << Describe(refusal);
  for (const std::size_t i : {0UL, 123UL, 399UL, 400UL}) {
    ViewSample at;
    ASSERT_TRUE(WaveformViewAt(v, view[i].Time, at, refusal)) << Describe(refusal);
    for (int j = 0; j < ResponseCount; ++j) {
      EXPECT_NEAR(static_cast<double>(at.Value[j]), static_cast<double>(view[i].Value[j]),
                  1e-9 * (j < 3 ? 100 : 1e5))
          << "response " << j << " at " << static_cast<double>(view[i].Time);
    }
    EXPECT_NEAR(static_cast<double>(at.Energy[EnergyLost]),
                static_cast<double>(view[i].Energy[EnergyLost]),
                static_cast<double>(1e-12L * v.InitialEnergy));
  }
}

// The energy: stored plus lost is E0 at every sample, the lost energy at the span's end is
// the report's (integrated on the report's own grid), and without a loss the sum is flat.
TEST(WaveformView, EnergyStoredAndLostIsTheInitialEnergy) {
  for (const GapAndStreamer& g :
       {LinearCircuit, ArcQuenched(100, QuenchAtNotch), WithStreamer(ArcQuenched(50, QuenchNever))}) {
    const CircuitParameters p = DefaultParameters;
    WaveformViewSource v = SourceOf(p, g);
    std::vector<ViewSample> view;
    Refusal refusal;
    ASSERT_TRUE(SampleWaveformView(v, 10e-6L, 30e-6L, 3000, true, view, refusal)) << Describe(refusal);
    const long double e0 = p.C1 * p.Vp * p.Vp / 2;
    for (const ViewSample& x : view) {
      const long double* e = x.Energy;
      EXPECT_NEAR(static_cast<double>(e[EnergySum] + e[EnergyLost]), static_cast<double>(e0),
                  static_cast<double>(1e-12L * e0))
          << static_cast<double>(x.Time);
      EXPECT_NEAR(static_cast<double>(e[EnergySum]),
                  static_cast<double>(e[EnergyC1] + e[EnergyC2] + e[EnergyC3] + e[EnergyCs] +
                                      e[EnergyL12] + e[EnergyL3]),
                  static_cast<double>(1e-15L * e0));
      EXPECT_NEAR(static_cast<double>(e[EnergyC3]),
                  static_cast<double>(p.C3 * x.Value[ResponseVc3] * x.Value[ResponseVc3] / 2),
                  static_cast<double>(1e-12L * e0));
    }
    WaveformReport report;
    ASSERT_TRUE(ComputeWaveformReport(p, g, Span, report, refusal)) << Describe(refusal);
    const EnergyBalance& b = report.AtEnd;
    EXPECT_NEAR(static_cast<double>(view.back().Energy[EnergyLost]),
                static_cast<double>(b.LostR1 + b.LostR2 + b.LostR3 + b.LostRs + b.LostArc),
                static_cast<double>(1e-12L * e0));
  }
  CircuitParameters lossless = DefaultParameters;
  lossless.R1 = lossless.R2 = lossless.R3 = 0;
  WaveformViewSource v = SourceOf(lossless, LinearCircuit);
  std::vector<ViewSample> view;
  Refusal refusal;
  ASSERT_TRUE(SampleWaveformView(v, 0, Span, 2000, true, view, refusal));
  for (const ViewSample& x : view) {
    EXPECT_EQ(x.Energy[EnergyLost], 0);
    EXPECT_NEAR(static_cast<double>(x.Energy[EnergySum]), static_cast<double>(v.InitialEnergy),
                static_cast<double>(1e-12L * v.InitialEnergy));
  }
}

TEST(WaveformView, Refusals) {
  WaveformViewSource v = SourceOf(DefaultParameters, LinearCircuit);
  std::vector<ViewSample> view;
  ViewSample at;
  Refusal refusal;
  EXPECT_FALSE(SampleWaveformView(v, -1e-6L, 1e-6L, 10, true, view, refusal));
  EXPECT_TRUE(refusal == Refused(WaveformsRefused, SpanNotPositive)) << Describe(refusal);
  EXPECT_FALSE(SampleWaveformView(v, 0, 0, 10, true, view, refusal));
  EXPECT_FALSE(SampleWaveformView(v, 0, 1e-6L, 0, true, view, refusal));
  EXPECT_EQ(refusal.Cause, SampleCountOutsideRange);
  EXPECT_TRUE(view.empty());
  EXPECT_FALSE(WaveformViewAt(v, NAN, at, refusal));
  EXPECT_FALSE(StartWaveformView(DefaultParameters, LinearCircuit, 0, v, refusal));
  EXPECT_TRUE(refusal == Refused(WaveformsRefused, SpanNotPositive)) << Describe(refusal);
  long samples = 0;
  ASSERT_TRUE(ViewSampleCount(SourceOf(DefaultParameters, LinearCircuit), 1e-6L, 1, 32767,
                              samples, refusal));
  CircuitModes modes;
  ASSERT_TRUE(ComputeCircuitModes(DefaultParameters, modes, refusal));
  const long double fastest = modes.Mode[modes.Count - 1].Frequency;
  EXPECT_GE(static_cast<long double>(samples), 40 * 1e-6L * fastest);
  EXPECT_LT(static_cast<long double>(samples), 40 * 1e-6L * fastest + 2);
  ASSERT_TRUE(ViewSampleCount(SourceOf(DefaultParameters, LinearCircuit), 1e-6L, 600, 32767,
                              samples, refusal));
  EXPECT_EQ(samples, 600);
}

}  // namespace
