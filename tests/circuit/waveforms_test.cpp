// The sampled responses: against the transforms' residues, closed forms, a Runge-Kutta
// integration and the energy balance; the automatic span and the refusals.
#include "circuit/waveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "circuit/transforms.h"
#include "support/circuit_fixtures.h"
#include "support/circuits.h"

namespace {

using namespace circuit;
using namespace circuit_test;
using Complex = std::complex<long double>;

std::vector<WaveformSample> Sample(const CircuitParameters& p, long double span, long samples) {
  std::vector<WaveformSample> out;
  Refusal refusal;
  EXPECT_TRUE(SampleWaveforms(p, span, samples, out, refusal)) << Describe(refusal);
  EXPECT_EQ(out.size(), static_cast<std::size_t>(samples) + 1);
  return out;
}

// Each response within tolerance·(its peak) of the reference at every sample.
template <typename Reference>
void ExpectAgreement(const std::vector<WaveformSample>& samples, long double step,
                     long double tolerance, Reference reference, const std::string& what) {
  const Peaks peaks = PeaksOf(samples);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const WaveformSample expected = reference(static_cast<long double>(i) * step, i);
    for (int r = 0; r < ResponseCount; ++r) {
      ASSERT_LE(std::fabs(samples[i].Value[r] - expected.Value[r]), tolerance * peaks.Value[r])
          << what << " " << ResponseNames[r] << " at sample " << i;
    }
  }
}

// The inverse transforms by residues: each response is the sum over the simple roots s_j of
// D of N(s_j)/D'(s_j)·e^(s_j·h·t); the currents' rows carry Ki.
WaveformSample FromResidues(const CircuitRoots& roots, long double t) {
  const TransformRow rows[ResponseCount] = {RowIl1, RowIl2, RowIl3, RowVc1, RowVc2, RowVc3};
  const long double h = CircuitValues.h;
  WaveformSample x{};
  for (int j = 0; j < roots.Count; ++j) {
    const Complex s(roots.Root[j].Re / h, roots.Root[j].Im / h);
    Complex dD = 0;
    for (int i = 6; i >= 1; --i)
      dD = dD * s + static_cast<long double>(i) * TransformTable.Row[RowD][i];
    for (int r = 0; r < ResponseCount; ++r) {
      Complex n = 0;
      for (int i = RowDegree[rows[r]]; i >= 0; --i) n = n * s + TransformTable.Row[rows[r]][i];
      x.Value[r] += (n / dD * std::exp(s * h * t)).real();
    }
  }
  for (int r = ResponseIl1; r <= ResponseIl3; ++r) x.Value[r] /= DefaultKi;
  return x;
}

TEST(Waveforms, AreTheInverseTransforms) {
  // The start values, a negative k12 and a heavily damped primary: every response is the sum
  // of the residues of its transform, currents in amperes. Limited by the roots (1e-17) and
  // the rounding of the residue sums, which cancel to a few hundredths of their terms.
  CircuitParameters heavy = DefaultParameters;
  heavy.R1 = 20;
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.5L;
  for (const CircuitParameters& p : {DefaultParameters, negative, heavy}) {
    CircuitRoots roots{};
    Refusal refusal;
    ASSERT_TRUE(FindCircuitRoots(p, roots, refusal)) << Describe(refusal);
    FillCircuitValues(p);
    ASSERT_TRUE(ComputeTransforms(DefaultKi, refusal)) << Describe(refusal);
    const long double span = 2e-5L;
    const long samples = 400;
    ExpectAgreement(
        Sample(p, span, samples), span / samples, 1e-13L,
        [&](long double t, std::size_t) { return FromResidues(roots, t); },
        "k12 " + std::to_string(static_cast<double>(p.k12)) + " R1 " +
            std::to_string(static_cast<double>(p.R1)));
  }
}

TEST(Waveforms, LosslessDesignTransfersAllEnergyToC3AtTheTransferTime) {
  // At π/w0 every mode of a design is back in phase with Vc3 at its peak Vp·√(C1/C3) and
  // the rest at 0. The sign is that of the transform Vc3 = c·s/D(s) with D the product of
  // (s² + ωj²): the sum of c·cos(ωj·t)/∏(ωi² - ωj²) with cos(kj·π) = ±1.
  for (const ModeTriple modes : {ModeTriple{1, 2, 3}, ModeTriple{1, 2, 5}, ModeTriple{2, 5, 8},
                                 ModeTriple{3, 4, 9}, ModeTriple{1, 4, 11}}) {
    DesignValues design{};
    const CircuitParameters p = LosslessDesign(modes, design);
    const std::string what =
        std::to_string(modes.k) + "," + std::to_string(modes.l) + "," + std::to_string(modes.m);
    const long samples = 20L * modes.m;  // 40 a period of the fastest mode
    const std::vector<WaveformSample> out = Sample(p, Pi / design.w0, samples);

    const int k[3] = {modes.k, modes.l, modes.m};
    long double sum = 0;
    for (int j = 0; j < 3; ++j) {
      long double product = 1;
      for (int i = 0; i < 3; ++i) {
        if (i != j) product *= static_cast<long double>(k[i] * k[i] - k[j] * k[j]);
      }
      sum += (k[j] % 2 ? -1 : 1) / product;
    }
    const long double sign = (p.k12 > 0) == (sum > 0) ? 1 : -1;
    const long double ideal = sign * p.Vp * std::sqrt(p.C1 / p.C3);
    const WaveformSample& last = out.back();
    EXPECT_LE(std::fabs(last.Value[ResponseVc3] / ideal - 1), 1e-12L) << what;
    const Peaks peaks = PeaksOf(out);
    for (int r = 0; r < ResponseCount; ++r) {
      if (r != ResponseVc3) {
        EXPECT_LE(std::fabs(last.Value[r]), 1e-9L * peaks.Value[r])
            << what << " " << ResponseNames[r];
      }
    }
  }
}

TEST(Waveforms, LosslessCircuitKeepsItsEnergy) {
  // A hundred transfer times of designs, and the start values without resistance for either
  // sign of k12: the energy stays ½·C1·Vp², limited only by rounding (1e-19 a step).
  struct Case {
    CircuitParameters p;
    long double span;
    long samples;
  };
  std::vector<Case> cases;
  for (const ModeTriple modes : {ModeTriple{1, 2, 3}, ModeTriple{2, 5, 8}, ModeTriple{1, 2, 99}}) {
    DesignValues design{};
    const CircuitParameters p = LosslessDesign(modes, design);
    cases.push_back({p, 100 * Pi / design.w0, 100 * 20L * modes.m});
  }
  for (const long double k12 : {0.5L, -0.5L}) {
    CircuitParameters p = DefaultParameters;
    p.R1 = p.R2 = p.R3 = 0;
    p.k12 = k12;
    cases.push_back({p, 1e-3L, 200000});
  }
  for (const Case& c : cases) {
    const long double initial = c.p.C1 * c.p.Vp * c.p.Vp / 2;
    const std::vector<WaveformSample> out = Sample(c.p, c.span, c.samples);
    long double worst = 0;
    for (const WaveformSample& x : out) {
      worst = std::fmax(worst, std::fabs(StoredEnergy(c.p, x) / initial - 1));
    }
    EXPECT_LE(worst, 1e-12L) << "L1 " << static_cast<double>(c.p.L1) << " k12 "
                             << static_cast<double>(c.p.k12);
  }
}

// The stream gives SampleWaveforms' samples exactly in blocks of any size, and each response's
// bound is the initial energy in that element alone, ½·C1·Vp² = ½·C·V² or ½·L'·I² with L'
// the inductance left when the coupled loop's current is free, L·(1 - k12²); the lossless
// design reaches its Vc3 bound at the transfer time, the others stay within theirs. A negative
// resistance leaves the responses unbounded.
TEST(Waveforms, TheStreamGivesTheSamplesInBlocksWithinTheirBounds) {
  DesignValues design{};
  const CircuitParameters lossless = LosslessDesign(ModeTriple{1, 2, 3}, design);
  struct Case {
    CircuitParameters p;
    long double span;
    long samples;
    bool reachesVc3;
  };
  for (const Case& c : {Case{DefaultParameters, 1e-4L, 1000, false},
                        Case{lossless, 100 * Pi / design.w0, 6000, true}}) {
    const std::vector<WaveformSample> whole = Sample(c.p, c.span, c.samples);
    for (const long block : {1L, 7L, 256L, 5000L}) {
      WaveformStream stream{};
      Refusal refusal;
      ASSERT_TRUE(StartWaveformStream(c.p, c.span, c.samples, stream, refusal))
          << Describe(refusal);
      std::vector<WaveformSample> part(static_cast<std::size_t>(block));
      std::size_t at = 0, wrong = 0;
      while (const long n = NextWaveformSamples(stream, part.data(), block)) {
        for (long k = 0; k < n; ++k, ++at) {
          for (int r = 0; r < ResponseCount; ++r) {
            const long double v = part[static_cast<std::size_t>(k)].Value[r];
            wrong += at >= whole.size() || v != whole[at].Value[r];
          }
        }
      }
      EXPECT_EQ(at, whole.size()) << block;
      EXPECT_EQ(wrong, 0u) << block;
      EXPECT_EQ(NextWaveformSamples(stream, part.data(), block), 0);

      const CircuitParameters& p = c.p;
      const long double energy = p.C1 * p.Vp * p.Vp, free = 1 - p.k12 * p.k12;
      long double expected[ResponseCount];
      expected[ResponseVc1] = std::sqrt(energy / p.C1);
      expected[ResponseVc2] = std::sqrt(energy / p.C2);
      expected[ResponseVc3] = std::sqrt(energy / p.C3);
      expected[ResponseIl1] = std::sqrt(energy / (p.L1 * free));
      expected[ResponseIl2] = std::sqrt(energy / (p.L2 * free));
      expected[ResponseIl3] = std::sqrt(energy / p.L3);
      const Peaks peaks = PeaksOf(whole);
      for (int r = 0; r < ResponseCount; ++r) {
        EXPECT_LE(std::fabs(stream.Bound[r] / expected[r] - 1), 1e-15L) << ResponseNames[r];
        EXPECT_LE(peaks.Value[r], stream.Bound[r] * (1 + StreamRounding)) << ResponseNames[r];
      }
      if (c.reachesVc3) {
        EXPECT_GE(peaks.Value[ResponseVc3], stream.Bound[ResponseVc3] * (1 - 1e-12L));
      }
    }
  }
  CircuitParameters growing = DefaultParameters;
  growing.R3 = -1;
  WaveformStream stream{};
  Refusal refusal;
  ASSERT_TRUE(StartWaveformStream(growing, 1e-4L, 10, stream, refusal)) << Describe(refusal);
  for (const long double bound : stream.Bound) EXPECT_EQ(bound, HUGE_VALL);
}

TEST(Waveforms, UncoupledPrimaryIsTheSeriesRlcAndTheRestStaysAtZero) {
  // With k12 = 0 the primary rings (or creeps) alone: i = Vp/(ωd·L1)·e^(-αt)·sin(ωd·t),
  // Vc1 = Vp·e^(-αt)·(cos(ωd·t) + α/ωd·sin(ωd·t)), α = R1/(2·L1), and with sinh and cosh
  // when overdamped. Limited by the rounding of the closed form's exponent and phase.
  for (const long double R1 : {0.0L, 0.1L, 50.0L, 1000.0L}) {
    CircuitParameters p = DefaultParameters;
    p.k12 = 0;
    p.R1 = R1;
    const long double a = R1 / (2 * p.L1), w2 = 1 / (p.L1 * p.C1) - a * a;
    const long double span = 1e-4L;
    const long samples = 4000;
    const std::vector<WaveformSample> out = Sample(p, span, samples);
    ExpectAgreement(
        out, span / samples, 1e-13L,
        [&](long double t, std::size_t i) {
          WaveformSample x = out[i];  // the other four are checked below
          const long double w = std::sqrt(std::fabs(w2));
          const long double s = w2 > 0 ? std::sin(w * t) : std::sinh(w * t);
          const long double c = w2 > 0 ? std::cos(w * t) : std::cosh(w * t);
          x.Value[ResponseIl1] = p.Vp / (w * p.L1) * std::exp(-a * t) * s;
          x.Value[ResponseVc1] = p.Vp * std::exp(-a * t) * (c + a / w * s);
          return x;
        },
        "R1 " + std::to_string(static_cast<double>(R1)));
    for (const WaveformSample& x : out) {
      for (int r : {ResponseIl2, ResponseIl3, ResponseVc2, ResponseVc3}) ASSERT_EQ(x.Value[r], 0);
    }
  }
}

// The loop equations integrated directly in SI units by the classical fourth-order
// Runge-Kutta method: L1·Il1' - M·Il2' = Vc1 - R1·Il1, L2·Il2' - M·Il1' = -Vc2 - R2·Il2,
// L3·Il3' = Vc2 - Vc3 - R3·Il3, C1·Vc1' = -Il1, C2·Vc2' = Il2 - Il3, C3·Vc3' = Il3.
struct State {
  long double x[6];
};

State Derivative(const CircuitParameters& p, const State& s) {
  const long double M = std::sqrt(p.L1 * p.L2) * p.k12;
  const long double e1 = s.x[3] - p.R1 * s.x[0], e2 = -s.x[4] - p.R2 * s.x[1];
  const long double det = p.L1 * p.L2 - M * M;
  return {{(p.L2 * e1 + M * e2) / det, (M * e1 + p.L1 * e2) / det,
           (s.x[4] - s.x[5] - p.R3 * s.x[2]) / p.L3, -s.x[0] / p.C1, (s.x[1] - s.x[2]) / p.C2,
           s.x[2] / p.C3}};
}

State Advance(const CircuitParameters& p, const State& s, long double dt) {
  auto plus = [](const State& a, const State& b, long double f) {
    State r{};
    for (int i = 0; i < 6; ++i) r.x[i] = a.x[i] + f * b.x[i];
    return r;
  };
  const State k1 = Derivative(p, s), k2 = Derivative(p, plus(s, k1, dt / 2)),
              k3 = Derivative(p, plus(s, k2, dt / 2)), k4 = Derivative(p, plus(s, k3, dt));
  State r{};
  for (int i = 0; i < 6; ++i)
    r.x[i] = s.x[i] + dt / 6 * (k1.x[i] + 2 * k2.x[i] + 2 * k3.x[i] + k4.x[i]);
  return r;
}

TEST(Waveforms, AgreeWithRungeKutta) {
  // 64 steps a sample, a few thousand a period of the fastest mode: the method's error
  // (ω·dt)⁴/120 a radian stays below 1e-11 of each peak over the span.
  CircuitParameters lossless = DefaultParameters;
  lossless.R1 = lossless.R2 = lossless.R3 = 0;
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.3L;
  DesignValues design{};
  const CircuitParameters designed = LosslessDesign({2, 5, 8}, design);
  for (const CircuitParameters& p : {DefaultParameters, lossless, negative, designed}) {
    WaveformSpan span{};
    Refusal refusal;
    ASSERT_TRUE(AutomaticWaveformSpan(p, 32767, span, refusal)) << Describe(refusal);
    const long double step = span.Span / static_cast<long double>(span.Samples);
    constexpr int substeps = 64;
    std::vector<State> reference(1, State{{0, 0, 0, p.Vp, 0, 0}});
    for (long i = 0; i < span.Samples; ++i) {
      State s = reference.back();
      for (int j = 0; j < substeps; ++j) s = Advance(p, s, step / substeps);
      reference.push_back(s);
    }
    ExpectAgreement(
        Sample(p, span.Span, span.Samples), step, 1e-9L,
        [&](long double, std::size_t i) {
          WaveformSample x{};
          for (int r = 0; r < ResponseCount; ++r) x.Value[r] = reference[i].x[r];
          return x;
        },
        "L1 " + std::to_string(static_cast<double>(p.L1)) + " k12 " +
            std::to_string(static_cast<double>(p.k12)));
  }
}

// The real roots of D(s) for a circuit whose roots are all real, found by sign changes of D
// along the negative axis and bisection.
std::vector<long double> RealRootsOfD(const CircuitParameters& p) {
  FillCircuitValues(p);
  Refusal refusal;
  EXPECT_TRUE(ComputeTransforms(DefaultKi, refusal)) << Describe(refusal);
  auto D = [](long double s) {
    long double v = 0;
    for (int i = 6; i >= 0; --i) v = v * s + TransformTable.Row[RowD][i];
    return v;
  };
  std::vector<long double> roots;
  for (long double x = 1e-12L; x < 1e12L; x *= 1.0001L) {
    long double lo = -x, hi = -x * 1.0001L;
    if ((D(lo) > 0) == (D(hi) > 0)) continue;
    for (int i = 0; i < 200; ++i) {
      const long double mid = (lo + hi) / 2;
      ((D(mid) > 0) == (D(lo) > 0) ? lo : hi) = mid;
    }
    roots.push_back(-lo * CircuitValues.h);  // a decay rate in 1/s
  }
  return roots;
}

TEST(Waveforms, AutomaticSpan) {
  // Designs: two periods of the lowest mode (four transfer times for k = 1) and 40 samples a
  // period of the fastest, capped with UnderResolved.
  struct Case {
    ModeTriple modes;
    long maxSamples;
    long samples;
    bool under;
  };
  for (const Case c : {Case{{1, 2, 3}, 32767, 240, false}, Case{{2, 5, 8}, 32767, 320, false},
                       Case{{1, 2, 99}, 32767, 7920, false}, Case{{1, 2, 99}, 5000, 5000, true},
                       Case{{1, 2, 3}, 240, 240, false}, Case{{1, 2, 3}, 239, 239, true}}) {
    DesignValues design{};
    const CircuitParameters p = LosslessDesign(c.modes, design);
    WaveformSpan span{};
    Refusal refusal;
    ASSERT_TRUE(AutomaticWaveformSpan(p, c.maxSamples, span, refusal)) << Describe(refusal);
    EXPECT_LE(std::fabs(span.Span / (4 * Pi / (c.modes.k * design.w0)) - 1), 1e-15L);
    EXPECT_EQ(span.Samples, c.samples) << c.modes.m << " " << c.maxSamples;
    EXPECT_EQ(span.UnderResolved, c.under) << c.modes.m << " " << c.maxSamples;
  }
  // No oscillating mode: five of the slowest time constant, 40 samples per 2π of the fastest.
  const CircuitParameters creeping = {1000, 1e-4L,   1e-8L,    2e4L, 1e-3L, 1e-10L,
                                      1e5L, 0.0217L, 4.4e-11L, 0,    10000};
  const std::vector<long double> rates = RealRootsOfD(creeping);
  ASSERT_EQ(rates.size(), 6u);
  WaveformSpan span{};
  Refusal refusal;
  ASSERT_TRUE(AutomaticWaveformSpan(creeping, 1000000, span, refusal)) << Describe(refusal);
  EXPECT_LE(std::fabs(span.Span * rates.front() / 5 - 1), 1e-15L);
  EXPECT_EQ(span.Samples, static_cast<long>(std::ceil(40 * span.Span * rates.back() / (2 * Pi))));
}

// The angular frequencies of the lowest and the fastest oscillating mode, rad/s.
struct ModeRange {
  long double Lowest, Fastest;
};

ModeRange OscillatingModes(const CircuitParameters& p) {
  CircuitRoots roots{};
  Refusal refusal;
  EXPECT_TRUE(FindCircuitRoots(p, roots, refusal)) << Describe(refusal);
  ModeRange range{HUGE_VALL, 0};
  for (int j = 0; j < roots.Count; ++j) {
    const long double w = std::fabs(roots.Root[j].Im);
    if (w == 0) continue;
    range.Lowest = std::fmin(range.Lowest, w);
    range.Fastest = std::fmax(range.Fastest, w);
  }
  return range;
}

long double ResonatorEnergy(const CircuitParameters& p, const WaveformSample& x) {
  const long double v = x.Value[ResponseVc3], i = x.Value[ResponseIl3];
  return (p.C3 * v * v + p.L3 * i * i) / 2;
}

// The first transfer by brute force: the first sample of a dense sampling at which E3 is at a
// local maximum and at least as large as every sample within one period of the lowest mode
// either way.
long double FirstTransferByDenseSampling(const CircuitParameters& p, long double length,
                                         long samples, long double period) {
  const std::vector<WaveformSample> out = Sample(p, length, samples);
  const long double step = length / static_cast<long double>(samples);
  const long window = static_cast<long>(period / step);
  std::vector<long double> e(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) e[i] = ResonatorEnergy(p, out[i]);
  for (long i = 1; i + window < samples; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (!(e[at] >= e[at - 1] && e[at] > e[at + 1])) continue;
    bool highest = true;
    for (long k = std::max(0L, i - window); k <= i + window && highest; ++k) {
      highest = e[static_cast<std::size_t>(k)] <= e[at] * (1 + 1e-9L);
    }
    if (highest) return static_cast<long double>(i) * step;
  }
  ADD_FAILURE() << "no transfer within " << static_cast<double>(length);
  return 0;
}

TEST(Waveforms, TheAutomaticSpanHoldsTheFirstTransfer) {
  // Two periods of the lowest mode, or 5/4 of the time of the first maximum of E3's envelope
  // when that is longer. The start values transfer 0.899 of their energy at 26.76 us, twice
  // two periods; designs whose transfer lies beyond two periods (k above 3) are lengthened
  // too, those below keep two periods. The ripple at 1.3 us and the shoulders of a design's
  // rising E3 are no transfer.
  CircuitParameters weak = DefaultParameters;
  weak.k12 = 0.3L;
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.5L;
  DesignValues design{};
  struct Case {
    CircuitParameters p;
    long double length;      // of the dense sampling
    long double efficiency;  // at least, somewhere in the span
  };
  const Case cases[] = {
      {DefaultParameters, 60e-6L, 0.89L},
      {weak, 100e-6L, 0.85L},
      {negative, 60e-6L, 0.89L},
      {LosslessDesign({1, 2, 3}, design), 30e-6L, 1 - 1e-9L},
      {LosslessDesign({3, 4, 9}, design), 30e-6L, 1 - 1e-9L},
      {LosslessDesign({5, 6, 7}, design), 30e-6L, 1 - 1e-9L},
      {LosslessDesign({10, 11, 12}, design), 50e-6L, 1 - 1e-9L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("k12 " + std::to_string(static_cast<double>(c.p.k12)) + " L1 " +
                 std::to_string(static_cast<double>(c.p.L1)));
    const ModeRange modes = OscillatingModes(c.p);
    const long double period = 2 * Pi / modes.Lowest;
    constexpr long dense = 1000000;
    const long double transfer = FirstTransferByDenseSampling(c.p, c.length, dense, period);
    WaveformSpan span{};
    Refusal refusal;
    ASSERT_TRUE(AutomaticWaveformSpan(c.p, 32767, span, refusal)) << Describe(refusal);
    EXPECT_FALSE(span.TransferMissing);
    EXPECT_LE(std::fabs(span.Span - std::fmax(2 * period, 1.25L * transfer)),
              1.25L * c.length / dense);
    const long double wanted = 40 * span.Span * modes.Fastest / (2 * Pi);  // a whole count or more
    EXPECT_GE(static_cast<long double>(span.Samples), wanted * (1 - 1e-12L));
    EXPECT_LT(static_cast<long double>(span.Samples), wanted + 1);
    long double best = 0;
    for (const WaveformSample& x : Sample(c.p, span.Span, 100000)) {
      best = std::fmax(best, c.p.C3 * x.Value[ResponseVc3] * x.Value[ResponseVc3]);
    }
    EXPECT_GE(best / (c.p.C1 * c.p.Vp * c.p.Vp), c.efficiency);
  }
}

TEST(Waveforms, TheAutomaticSpanSaysWhenItFindsNoTransfer) {
  // Uncoupled, the resonator never takes energy: sought over 200 periods of the lowest mode,
  // the span stays at two. A circuit without an oscillating mode, and one whose fastest mode
  // is too fast to follow over two periods of the lowest, are not searched.
  CircuitParameters uncoupled = DefaultParameters;
  uncoupled.k12 = 0;
  const long double period = 2 * Pi / OscillatingModes(uncoupled).Lowest;
  WaveformSpan span{};
  Refusal refusal;
  ASSERT_TRUE(AutomaticWaveformSpan(uncoupled, 32767, span, refusal)) << Describe(refusal);
  EXPECT_TRUE(span.TransferMissing);
  EXPECT_LE(std::fabs(span.SearchedSpan / (200 * period) - 1), 1e-15L);
  EXPECT_LE(std::fabs(span.Span / (2 * period) - 1), 1e-15L);

  CircuitParameters fast = DefaultParameters;
  fast.C2 = 1e-19L;
  const CircuitParameters creeping = {1000, 1e-4L,   1e-8L,    2e4L, 1e-3L, 1e-10L,
                                      1e5L, 0.0217L, 4.4e-11L, 0,    10000};
  for (const CircuitParameters& p : {fast, creeping}) {
    ASSERT_TRUE(AutomaticWaveformSpan(p, 32767, span, refusal)) << Describe(refusal);
    EXPECT_FALSE(span.TransferMissing);
    EXPECT_EQ(span.SearchedSpan, 0);
  }
}

TEST(Waveforms, AnOverdampedFastestRootIsNoUnderResolvedMode) {
  // A primary far past critical damping decays at 1e9/s and faster, while the secondary and
  // the resonator still ring: the count follows the fastest ringing mode, 40 a period. Without
  // a ringing mode, the count follows the fastest decay as far as OverdampedSamples.
  CircuitParameters damped = DefaultParameters;
  damped.R1 = 1e5L;
  CircuitRoots roots{};
  Refusal refusal;
  ASSERT_TRUE(FindCircuitRoots(damped, roots, refusal)) << Describe(refusal);
  const ModeRange modes = OscillatingModes(damped);
  long double fastestDecay = 0;
  for (int j = 0; j < roots.Count; ++j) {
    if (roots.Root[j].Im == 0) fastestDecay = std::fmax(fastestDecay, std::fabs(roots.Root[j].Re));
  }
  ASSERT_GT(fastestDecay, 1e9L);
  ASSERT_GT(fastestDecay, 100 * modes.Fastest);
  WaveformSpan span{};
  ASSERT_TRUE(AutomaticWaveformSpan(damped, 32767, span, refusal)) << Describe(refusal);
  EXPECT_FALSE(span.UnderResolved);
  EXPECT_EQ(span.Samples, static_cast<long>(std::ceil(40 * span.Span * modes.Fastest / (2 * Pi))));
  long samples = 0;
  ASSERT_TRUE(SamplesForSpan(damped, 1e-4L, samples, refusal)) << Describe(refusal);
  EXPECT_EQ(samples, static_cast<long>(std::ceil(40 * 1e-4L * modes.Fastest / (2 * Pi))));

  const CircuitParameters creeping = {1e5L, 1e-4L,   1e-8L,    2e6L, 1e-3L, 1e-10L,
                                      1e7L, 0.0217L, 4.4e-11L, 0,    10000};
  ASSERT_TRUE(AutomaticWaveformSpan(creeping, 32767, span, refusal)) << Describe(refusal);
  EXPECT_FALSE(span.UnderResolved);
  EXPECT_EQ(span.Samples, OverdampedSamples);
  ASSERT_TRUE(SamplesForSpan(creeping, span.Span, samples, refusal)) << Describe(refusal);
  EXPECT_EQ(samples, OverdampedSamples);
}

// The largest |response| over [0, until] by brute force: a dense sampling, then golden-section
// search on the state reached in one step, between the samples next to the largest.
WaveformPeak LargestByDenseSampling(const CircuitParameters& p, WaveformResponse r,
                                    long double until, long samples) {
  const std::vector<WaveformSample> out = Sample(p, until, samples);
  std::size_t best = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (std::fabs(out[i].Value[r]) > std::fabs(out[best].Value[r])) best = i;
  }
  const long double step = until / static_cast<long double>(samples);
  const auto at = [&](long double t) {
    if (t <= 0) return std::fabs(out[0].Value[r]);
    return std::fabs(Sample(p, t, 1)[1].Value[r]);
  };
  long double a = step * static_cast<long double>(best == 0 ? 0 : best - 1);
  long double b = std::fmin(until, step * static_cast<long double>(best + 1));
  constexpr long double g = 0.618033988749894848204586834365638118L;
  for (int i = 0; i < 80; ++i) {
    const long double c = b - g * (b - a), d = a + g * (b - a);
    (at(c) >= at(d) ? b : a) = at(c) >= at(d) ? d : c;
  }
  const long double t = (a + b) / 2;
  return {t, t <= 0 ? out[0].Value[r] : Sample(p, t, 1)[1].Value[r]};
}

TEST(Waveforms, TheReportFindsItsPeaksOnTheExactState) {
  // Against a dense sampling refined on the exact state: the largest |Vc3| over the span, and
  // |Il1| and |Vc2| up to then, to the rounding of the state and of the references' search.
  CircuitParameters heavy = DefaultParameters;
  heavy.R1 = 20;
  CircuitParameters negative = DefaultParameters;
  negative.k12 = -0.3L;
  const struct {
    CircuitParameters p;
    long double span;
  } cases[] = {{DefaultParameters, 100e-6L}, {heavy, 40e-6L}, {negative, 60e-6L}};
  for (const auto& c : cases) {
    SCOPED_TRACE("R1 " + std::to_string(static_cast<double>(c.p.R1)) + " k12 " +
                 std::to_string(static_cast<double>(c.p.k12)));
    WaveformReport report{};
    Refusal refusal;
    ASSERT_TRUE(ComputeWaveformReport(c.p, c.span, report, refusal)) << Describe(refusal);
    const WaveformPeak vc3 = LargestByDenseSampling(c.p, ResponseVc3, c.span, 1000000);
    EXPECT_LE(std::fabs(report.Vc3.Value / vc3.Value - 1), 1e-13L);
    // At a peak the value fixes the time only to about the root of the rounding.
    EXPECT_LE(std::fabs(report.Vc3.Time - vc3.Time), 1e-9L * c.span);
    const long double efficiency = c.p.C3 * vc3.Value * vc3.Value / (c.p.C1 * c.p.Vp * c.p.Vp);
    EXPECT_LE(std::fabs(report.Efficiency / efficiency - 1), 1e-13L);
    EXPECT_EQ(report.InitialEnergy, c.p.C1 * c.p.Vp * c.p.Vp / 2);
    EXPECT_EQ(report.IdealPeak, c.p.Vp * std::sqrt(c.p.C1 / c.p.C3));
    for (const auto& [response, peak] : {std::pair{ResponseIl1, report.Il1},
                                         std::pair{ResponseVc2, report.Vc2}}) {
      const WaveformPeak expected = LargestByDenseSampling(c.p, response, vc3.Time, 1000000);
      EXPECT_LE(std::fabs(peak.Value / expected.Value - 1), 1e-13L) << ResponseNames[response];
      EXPECT_LE(peak.Time, report.Vc3.Time) << ResponseNames[response];
    }
  }
}

TEST(Waveforms, TheReportOfRepeatedTransfersTakesTheEarliest) {
  // A lossless design transfers all of its energy at pi/w0 and again every 2 pi/w0; over 100
  // transfer times all of those peaks are equal to rounding, and the first is reported. With
  // Vp = 0 nothing moves: every peak is 0 at t = 0.
  for (const ModeTriple modes : {ModeTriple{1, 2, 3}, ModeTriple{2, 5, 8}}) {
    DesignValues design{};
    const CircuitParameters p = LosslessDesign(modes, design);
    WaveformReport report{};
    Refusal refusal;
    ASSERT_TRUE(ComputeWaveformReport(p, 100 * Pi / design.w0, report, refusal))
        << Describe(refusal);
    EXPECT_LE(std::fabs(report.Vc3.Time * design.w0 / Pi - 1), 1e-12L) << modes.l;
    EXPECT_LE(std::fabs(std::fabs(report.Vc3.Value) / (p.Vp * std::sqrt(p.C1 / p.C3)) - 1),
              1e-13L);
    EXPECT_LE(std::fabs(report.Efficiency - 1), 1e-12L);
  }
  CircuitParameters still = DefaultParameters;
  still.Vp = 0;
  WaveformReport report{};
  Refusal refusal;
  ASSERT_TRUE(ComputeWaveformReport(still, 1e-5L, report, refusal)) << Describe(refusal);
  EXPECT_EQ(report.Vc3.Time, 0);
  EXPECT_EQ(report.Vc3.Value, 0);
  EXPECT_EQ(report.Efficiency, 0);
  EXPECT_EQ(report.Il1.Value, 0);
  EXPECT_EQ(report.Vc2.Value, 0);
}

TEST(Waveforms, TheReportHoldsAtTheEdgesOfTheRangeOfNumbers) {
  // C1 = Vp = 1e300: E0 = 5e899 J and the scaled state near 1e450, far inside the range of
  // extended reals. A lossless design of that C1 still transfers all of its energy; C1 raised
  // alone makes the primary a stiff source, whose resonator takes the same energy whatever C1,
  // so that the efficiency falls as 1/C1 (about 5e-310 for the start values), not by underflow.
  DesignValues design{};
  ComputeDesignRatios({1, 2, 3});
  DesignInputs inputs = DefaultDesignInputs;
  inputs.C1 = 1e300L;
  Refusal refusal;
  ASSERT_TRUE(ComputeDesignValues(inputs, design, refusal)) << Describe(refusal);
  const CircuitParameters designed = {0, design.L1, design.C1, 0,          design.L2,
                                      design.C2, 0, design.L3, design.C3, design.k12, 1e300L};
  WaveformReport report{};
  ASSERT_TRUE(ComputeWaveformReport(designed, 2 * Pi / design.w0, report, refusal))
      << Describe(refusal);
  EXPECT_LE(std::fabs(report.Efficiency - 1), 1e-12L);
  EXPECT_LE(std::fabs(std::fabs(report.Vc3.Value) / report.IdealPeak - 1), 1e-12L);
  long double resonatorEnergy[3];
  for (int k = 0; k < 3; ++k) {
    CircuitParameters stiff = DefaultParameters;
    stiff.C1 = std::pow(10.0L, 100 * (k + 1));
    stiff.Vp = 1e300L;
    ASSERT_TRUE(ComputeWaveformReport(stiff, 2e-5L, report, refusal)) << Describe(refusal);
    resonatorEnergy[k] = report.Efficiency * report.InitialEnergy;
    EXPECT_GT(report.Efficiency, 0);
  }
  EXPECT_LE(std::fabs(resonatorEnergy[2] / resonatorEnergy[0] - 1), 1e-12L);
  EXPECT_LE(std::fabs(resonatorEnergy[1] / resonatorEnergy[0] - 1), 1e-12L);
}

TEST(Waveforms, RefusalsSayWhy) {
  const auto with = [](auto change) {
    CircuitParameters p = DefaultParameters;
    change(p);
    return p;
  };
  const long double nan = std::nanl("");
  const Refusal notPositive = Refused(WaveformsRefused, SpanNotPositive);
  const Refusal beyondRange = Refused(WaveformsRefused, ResponsesBeyondRange);
  const Refusal sampleCount = Refused(WaveformsRefused, SampleCountOutsideRange, "", 1000000);
  const Refusal notFinite = Refused(WaveformsRefused, TransformsNotFinite);
  const struct {
    CircuitParameters p;
    long double span;
    long samples;
    Refusal refusal;
  } cases[] = {
      {with([](auto& p) { p.L1 = 0; }), 1e-5L, 100,
       Refused(WaveformsRefused, ComponentNotPositive, "L1")},
      {with([](auto& p) { p.C2 = -1e-10L; }), 1e-5L, 100,
       Refused(WaveformsRefused, ComponentNotPositive, "C2")},
      {with([](auto& p) { p.k12 = 1; }), 1e-5L, 100,
       Refused(WaveformsRefused, CouplingOutsideRange)},
      {with([](auto& p) { p.R2 = HUGE_VALL; }), 1e-5L, 100, notFinite},
      {with([](auto& p) { p.Vp = std::nanl(""); }), 1e-5L, 100, notFinite},
      {DefaultParameters, 0, 100, notPositive},
      {DefaultParameters, -1e-5L, 100, notPositive},
      {DefaultParameters, nan, 100, notPositive},
      {DefaultParameters, HUGE_VALL, 100, notPositive},
      {DefaultParameters, 1e-5L, 0, sampleCount},
      {DefaultParameters, 1e-5L, MaxWaveformSamples + 1, sampleCount},
      // A negative resistance grows without bound: refused, never infinite samples.
      {with([](auto& p) { p.R1 = -10; }), 10, 1000, beyondRange},
      {with([](auto& p) { p.R1 = -10; }), 10, 1, beyondRange},
  };
  for (const auto& c : cases) {
    std::vector<WaveformSample> out(3);
    Refusal refusal;
    EXPECT_FALSE(SampleWaveforms(c.p, c.span, c.samples, out, refusal)) << Describe(c.refusal);
    EXPECT_TRUE(refusal == c.refusal) << Describe(refusal) << " for " << Describe(c.refusal);
    EXPECT_TRUE(out.empty()) << Describe(c.refusal);
  }
  WaveformSpan span{};
  Refusal refusal;
  EXPECT_FALSE(AutomaticWaveformSpan(with([](auto& p) { p.L3 = 0; }), 100, span, refusal));
  EXPECT_TRUE(refusal == Refused(WaveformsRefused, ComponentNotPositive, "L3"))
      << Describe(refusal);
  EXPECT_FALSE(AutomaticWaveformSpan(DefaultParameters, 0, span, refusal));
  EXPECT_TRUE(refusal == Refused(WaveformsRefused, LargestSampleCountBelowOne))
      << Describe(refusal);

  WaveformReport report{};
  const struct {
    CircuitParameters p;
    long double span;
    Refusal refusal;
  } reports[] = {
      {with([](auto& p) { p.C3 = 0; }), 1e-5L,
       Refused(WaveformsRefused, ComponentNotPositive, "C3")},
      {DefaultParameters, 0, notPositive},
      {DefaultParameters, nan, notPositive},
      // 12501 periods of the fastest mode, 599 kHz.
      {DefaultParameters, 12501 / 599254.136883954906L,
       Refused(ReportRefused, SpanHoldsTooManyPeriods, "", 12500)},
      {with([](auto& p) { p.R1 = -1e5L; }), 5e-5L, beyondRange},
      // The state stays finite, its energies do not.
      {with([](auto& p) { p.R1 = -1e5L; }), 5e-6L, beyondRange},
  };
  for (const auto& c : reports) {
    EXPECT_FALSE(ComputeWaveformReport(c.p, c.span, report, refusal)) << Describe(c.refusal);
    EXPECT_TRUE(refusal == c.refusal) << Describe(refusal) << " for " << Describe(c.refusal);
  }
}

}  // namespace
