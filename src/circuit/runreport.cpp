// The report of the circuit as it runs: its peaks, where the energy went and what a builder
// sizes the parts from, all on the exact state of the run.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "circuit/gaprun.h"
#include "circuit/waveforms.h"

namespace circuit {

namespace {

// Maxima equal to this (relative, in the squared measures) count as one height.
constexpr long double EqualPeaks = 2e-12L;

struct RunPeak {
  long double Time, Value;
  RunVector State;
  RunLosses Losses;  // up to Time, for the peaks that keep them
};

// A quantity whose largest value is sought: (row·z)², or row·z itself when Signed; the maxima
// found, the largest value met and the measure's value and rate at the end of the latest piece.
// The row's entries that are not 0 (one or two: each response reads one or two states) are
// kept apart, for the test at every step.
struct PeakSearch {
  long double Row[RunSize];
  int Terms, Index[RunSize];
  long double Entry[RunSize];
  bool Signed, KeepsLosses;
  std::vector<RunPeak> Found;
  long double Highest, LastRate, LastValue;
};

long double RowOn(const PeakSearch& m, const RunVector& z) {
  long double sum = 0;
  for (int k = 0; k < m.Terms; ++k) sum += m.Entry[k] * z.v[m.Index[k]];
  return sum;
}

long double MeasureOf(const PeakSearch& m, const RunVector& z) {
  const long double v = RowOn(m, z);
  return m.Signed ? v : v * v;
}

long double MeasureRate(const PeakSearch& m, const RunVector& z, const RunVector& rate) {
  const long double d = RowOn(m, rate);
  return m.Signed ? d : RowOn(m, z) * d;
}

// A search of the row that reads `response` (Vc2 - Vc3 for ResponseCount).
PeakSearch SearchFor(const RunSystem& s, int response, long double sign, bool signedValue) {
  PeakSearch m{};
  const RunReadout& r = s.Readout;
  for (int i = 0; i < RunSize; ++i) {
    m.Row[i] = response < ResponseCount ? sign * r.Response[response][i]
                                        : r.Response[ResponseVc2][i] - r.Response[ResponseVc3][i];
  }
  for (int i = 0; i < RunSize; ++i) {
    if (m.Row[i] == 0) continue;
    m.Index[m.Terms] = i;
    m.Entry[m.Terms++] = m.Row[i];
  }
  m.Signed = signedValue;
  return m;
}

void AddPeak(PeakSearch& m, long double time, const RunVector& z, const RunLosses& losses) {
  RunPeak peak{time, MeasureOf(m, z), z, losses};
  if (m.Found.empty() || peak.Value > m.Highest) m.Highest = peak.Value;
  m.Found.push_back(peak);
}

// The losses so far: over the whole steps from their sums, over the pieces of steps as
// integrated.
struct LossesSoFar {
  RunLossSums Sums;
  RunLosses Pieces;
};

// A piece's series, made when a search first needs it and shared by the rest.
struct SharedSeries {
  bool Made;
  RunSeries Q;
};

const RunSeries& SeriesFor(const GapRun& run, const RunPiece& piece, SharedSeries& shared) {
  if (!shared.Made) PieceSeries(run.System, piece, shared.Q);
  shared.Made = true;
  return shared.Q;
}

// The maxima of one piece: a kink where the rate falls across an event, and a maximum inside
// that the piece's ends bracket, refined when it may come near the largest so far (its ends
// within 20 % of it, far more than the grid can miss of a peak).
// A piece that goes on from the latest one's end (carried) starts with its value and rate.
void SearchPiece(const GapRun& run, const RunPiece& piece, bool carried, const RunVector& rate0,
                 const RunVector& rate1, const LossesSoFar& so, SharedSeries& shared,
                 PeakSearch& m) {
  auto before = [&] { return m.KeepsLosses ? LossesOf(run, so.Sums, so.Pieces) : RunLosses{}; };
  const long double d0 = carried ? m.LastRate : MeasureRate(m, piece.Z, rate0);
  const long double d1 = MeasureRate(m, piece.End, rate1);
  if (m.LastRate >= 0 && d0 < 0) AddPeak(m, piece.Start, piece.Z, before());
  const long double v0 = carried ? m.LastValue : MeasureOf(m, piece.Z);
  const long double v1 = MeasureOf(m, piece.End);
  // A signed value is refined always until it has been above 0, as below 0 the scale of
  // "near the largest" is lost.
  const bool near = (m.Signed && !(m.Highest > 0)) || v0 >= 0.8L * m.Highest ||
                    v1 >= 0.8L * m.Highest;
  if (d0 >= 0 && d1 < 0 && near) {
    const RunSeries& q = SeriesFor(run, piece, shared);
    RunVector at;
    const long double t = MaximumAlong(q, piece.Length, m.Row, at);
    RunLosses losses = before();
    if (m.KeepsLosses) AddPieceLosses(run, q, piece.Gap, t, losses);
    AddPeak(m, piece.Start + t, at, losses);
  }
  if (v1 > m.Highest) m.Highest = v1;
  m.LastRate = d1;
  m.LastValue = v1;
}

// Of the maxima up to `until` (all when negative) within EqualPeaks of the largest, the
// earliest.
const RunPeak& EarliestLargest(const PeakSearch& m, long double until) {
  long double best = -HUGE_VALL;
  for (const RunPeak& x : m.Found) {
    if (until < 0 || x.Time <= until) best = std::fmax(best, x.Value);
  }
  const long double limit = best - std::fabs(best) * EqualPeaks;
  for (const RunPeak& x : m.Found) {
    if ((until < 0 || x.Time <= until) && x.Value >= limit) return x;
  }
  return m.Found.front();
}

WaveformPeak PeakOf(const PeakSearch& m, const RunPeak& peak) {
  return {peak.Time, m.Signed ? peak.Value : RowOn(m, peak.State)};
}

EnergyBalance BalanceOf(const RunSystem& s, long double time, const RunVector& z,
                        const RunLosses& lost) {
  const CircuitParameters& p = s.Parameters;
  const long double twoH = 2 * s.h;
  EnergyBalance b{};
  b.Time = time;
  b.StoredL12 = (z.v[0] * z.v[0] + z.v[1] * z.v[1]) / twoH;
  b.StoredL3 = z.v[2] * z.v[2] / twoH;
  b.StoredC1 = z.v[3] * z.v[3] / twoH;
  b.StoredC2 = z.v[4] * z.v[4] / twoH;
  b.StoredC3 = z.v[5] * z.v[5] / twoH;
  b.StoredCs = z.v[6] * z.v[6] / twoH;
  b.LostR1 = p.R1 * lost.Il1Squared;
  b.LostR2 = p.R2 * lost.Il2Squared;
  b.LostR3 = p.R3 * lost.Il3Squared;
  b.LostRs = s.Gap.StreamerC > 0 ? lost.StreamerSquared / s.Gap.StreamerR : 0;
  b.LostArc = s.ArcVoltage * lost.Arc;
  b.Error = b.StoredC1 + b.StoredC2 + b.StoredC3 + b.StoredCs + b.StoredL12 + b.StoredL3 +
            b.LostR1 + b.LostR2 + b.LostR3 + b.LostRs + b.LostArc - p.C1 * p.Vp * p.Vp / 2;
  return b;
}

bool StateFinite(const RunVector& z) {
  for (long double x : z.v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

// Every number of a report within the range of numbers: the state may stay finite where the
// energies and the integrals of its squares do not.
bool ReportFinite(const WaveformReport& r) {
  for (const EnergyBalance* b : {&r.AtPeak, &r.AtEnd}) {
    for (long double v : {b->StoredC1, b->StoredC2, b->StoredC3, b->StoredCs, b->StoredL12,
                          b->StoredL3, b->LostR1, b->LostR2, b->LostR3, b->LostRs, b->LostArc,
                          b->Error}) {
      if (!std::isfinite(v)) return false;
    }
  }
  for (long double v : {r.InitialEnergy, r.IdealPeak, r.Efficiency, r.PrimaryEnergyAtQuench,
                        r.Ratings.PeakDvdtC1, r.Ratings.I2tIl1, r.Ratings.IrmsIl1}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The report of the run.
bool ReportOfRun(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                 WaveformReport& report, Refusal& refusal) {
  report = {};
  RunSystem s;
  if (!BuildRunSystem(p, g, s, refusal)) return false;
  if (!(span > 0 && std::isfinite(span))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  if (g.BreakRate > 0 && span > 1 / g.BreakRate) {
    refusal = Refuse(ReportRefused, SpanLongerThanBreak, 1 / g.BreakRate);
    return false;
  }
  long steps = 0;
  if (!RunStepsWithin(s, span, MaxReportSteps, ReportRefused, steps, refusal)) return false;
  GapRun run;
  const Refusal tooLarge = Refuse(WaveformsRefused, ResponsesBeyondRange);
  if (!StartGapRun(s, span / static_cast<long double>(steps), 2 * span, true, run)) {
    refusal = tooLarge;
    return false;
  }
  enum { Vc3, Il1, Vc2, Il2, Il3, Resonator, ReverseVc1, Searches };
  PeakSearch m[Searches] = {
      SearchFor(s, ResponseVc3, 1, false), SearchFor(s, ResponseIl1, 1, false),
      SearchFor(s, ResponseVc2, 1, false), SearchFor(s, ResponseIl2, 1, false),
      SearchFor(s, ResponseIl3, 1, false), SearchFor(s, ResponseCount, 1, false),
      SearchFor(s, ResponseVc1, -1, true)};
  m[Vc3].KeepsLosses = true;
  LossesSoFar so{};
  const RunLosses none{};
  RunVector rate;
  RateOf(s, run.Walker.Gap, run.Walker.Z, rate);
  for (PeakSearch& x : m) {
    AddPeak(x, 0, run.Walker.Z, none);
    x.LastRate = MeasureRate(x, run.Walker.Z, rate);
    x.LastValue = MeasureOf(x, run.Walker.Z);
  }
  std::vector<RunPiece> pieces;
  for (long i = 0; i < steps; ++i) {
    pieces.clear();
    AdvanceGapRun(run, &pieces);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const RunPiece& piece = pieces[k];
      // A step's first piece starts where the last step ended, in the same state of the gap.
      RunVector rate0 = rate, rate1;
      if (k > 0) RateOf(s, piece.Gap, piece.Z, rate0);
      RateOf(s, piece.Gap, piece.End, rate1);
      rate = rate1;
      SharedSeries shared;  // its series left unset until made
      shared.Made = false;
      for (PeakSearch& x : m) SearchPiece(run, piece, k == 0, rate0, rate1, so, shared, x);
      if (piece.WholeStep) {
        AddWholeStep(run, piece, so.Sums);
      } else {
        AddPieceLosses(run, SeriesFor(run, piece, shared), piece.Gap, piece.Length, so.Pieces);
      }
    }
    if (!StateFinite(run.Walker.Z)) {
      refusal = tooLarge;
      return false;
    }
  }
  const RunLosses lost = LossesOf(run, so.Sums, so.Pieces);
  for (PeakSearch& x : m) AddPeak(x, span, run.Walker.Z, lost);
  const RunPeak& top = EarliestLargest(m[Vc3], -1);
  AddPeak(m[Il1], top.Time, top.State, lost);
  AddPeak(m[Vc2], top.Time, top.State, lost);
  report.InitialEnergy = p.C1 * p.Vp * p.Vp / 2;
  report.IdealPeak = p.Vp * std::sqrt(p.C1 / p.C3);
  report.Vc3 = PeakOf(m[Vc3], top);
  if (report.InitialEnergy > 0) {
    report.Efficiency = p.C3 * report.Vc3.Value * report.Vc3.Value / (p.C1 * p.Vp * p.Vp);
  }
  report.Il1 = PeakOf(m[Il1], EarliestLargest(m[Il1], top.Time));
  report.Vc2 = PeakOf(m[Vc2], EarliestLargest(m[Vc2], top.Time));
  report.AtEnd = BalanceOf(s, span, run.Walker.Z, lost);
  report.AtPeak = BalanceOf(s, top.Time, top.State, top.Losses);
  report.Quenched = run.Quenched;
  report.QuenchTime = run.QuenchTime;
  report.PrimaryEnergyAtQuench = run.PrimaryEnergyAtQuench;
  WaveformRatings& r = report.Ratings;
  r.PeakReverseVc1 = std::fmax(0, EarliestLargest(m[ReverseVc1], -1).Value);
  r.PeakIl1 = PeakOf(m[Il1], EarliestLargest(m[Il1], -1));
  r.PeakDvdtC1 = std::fabs(r.PeakIl1.Value) / p.C1;
  r.I2tIl1 = lost.Il1Squared;
  r.IrmsIl1 = std::sqrt(r.I2tIl1 * g.BreakRate);
  r.PeakVc2 = PeakOf(m[Vc2], EarliestLargest(m[Vc2], -1));
  r.PeakIl2 = PeakOf(m[Il2], EarliestLargest(m[Il2], -1));
  r.PeakIl3 = PeakOf(m[Il3], EarliestLargest(m[Il3], -1));
  r.PeakResonatorVoltage = PeakOf(m[Resonator], EarliestLargest(m[Resonator], -1));
  if (!ReportFinite(report)) {
    refusal = tooLarge;
    return false;
  }
  return true;
}

}  // namespace

// The linear circuit's report is the run's without the gap and the streamer: its peaks, the
// efficiency and the two energies, nothing of the balance and the ratings.
bool ComputeWaveformReport(const CircuitParameters& p, long double span, WaveformReport& report,
                           Refusal& refusal) {
  report = {};
  WaveformReport run{};
  if (!ReportOfRun(p, LinearCircuit, span, run, refusal)) return false;
  report.InitialEnergy = run.InitialEnergy;
  report.IdealPeak = run.IdealPeak;
  report.Vc3 = run.Vc3;
  report.Efficiency = run.Efficiency;
  report.Il1 = run.Il1;
  report.Vc2 = run.Vc2;
  return true;
}

bool ComputeWaveformReport(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                           WaveformReport& report, Refusal& refusal) {
  return ReportOfRun(p, g, span, report, refusal);
}

}  // namespace circuit
