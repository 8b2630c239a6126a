// The views of the waveforms on the run's exact state (waveform_view.h).
#include "circuit/waveform_view.h"

#include <algorithm>
#include <cmath>

namespace circuit {

namespace {

bool Finite(const RunVector& z) {
  for (long double x : z.v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

long double TimeIn(const GapRun& run) {
  return static_cast<long double>(run.Walker.Index) * run.Grid.Step + run.Walker.Offset;
}

void AddLosses(RunLosses& sum, const RunLosses& more) {
  sum.Il1Squared += more.Il1Squared;
  sum.Il2Squared += more.Il2Squared;
  sum.Il3Squared += more.Il3Squared;
  sum.StreamerSquared += more.StreamerSquared;
  sum.Arc += more.Arc;
}

// The losses of the pieces of one step, into the whole steps' sums or the pieces' integrals.
void AddPieces(const GapRun& run, const std::vector<RunPiece>& pieces, RunLossSums& sums,
               RunLosses& parts) {
  for (const RunPiece& piece : pieces) {
    if (piece.WholeStep) {
      AddWholeStep(run, piece, sums);
    } else {
      AddPieceLosses(run, piece, parts);
    }
  }
}

// Advances the source's run by one step; a checkpoint after each event the step held (the
// engine's state after it, with the losses up to it) and every ViewCheckpointSteps steps.
void AdvanceSource(WaveformViewSource& v, std::vector<RunPiece>& pieces) {
  GapRun& run = v.Run;
  const std::size_t events = run.Events.size();
  pieces.clear();
  AdvanceGapRun(run, &pieces);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    AddPieces(run, {pieces[k]}, v.Sums, v.Pieces);
    const std::size_t event = events + k;
    // Every piece but a step's last ends at an event.
    if (k + 1 < pieces.size() && event < run.Events.size()) {
      v.Checkpoints.push_back({run.Events[event].Walker, LossesOf(run, v.Sums, v.Pieces)});
    }
  }
  if (run.Walker.Index % ViewCheckpointSteps == 0) {
    v.Checkpoints.push_back({run.Walker, LossesOf(run, v.Sums, v.Pieces)});
  }
}

// The response values of a state as the waveforms' stream reads them (the open gap holds Il1
// at 0) and, with the losses so far, where the energy is.
void SampleOf(const RunSystem& s, const RunWalker& w, const RunLosses* losses, long double time,
              ViewSample& x) {
  const RunReadout& r = s.Readout;
  const long double* y = w.Z.v;
  const bool open = w.Gap == GapOpen || w.Gap == GapStopped;
  x.Time = time;
  x.Value[ResponseIl1] = open ? 0 : r.Response[0][0] * y[0] + r.Response[0][1] * y[1];
  x.Value[ResponseIl2] = r.Response[1][1] * y[1];
  x.Value[ResponseIl3] = r.Response[2][2] * y[2];
  for (int j = 3; j < ResponseCount; ++j) x.Value[j] = r.Response[j][j] * y[j];
  if (losses == nullptr) return;
  const RunLosses& lost = *losses;
  const long double half = 1 / (2 * s.h);
  long double* e = x.Energy;
  e[EnergyL12] = (y[0] * y[0] + y[1] * y[1]) * half;
  e[EnergyL3] = y[2] * y[2] * half;
  e[EnergyC1] = y[3] * y[3] * half;
  e[EnergyC2] = y[4] * y[4] * half;
  e[EnergyC3] = y[5] * y[5] * half;
  e[EnergyCs] = y[6] * y[6] * half;
  e[EnergySum] = e[EnergyC1] + e[EnergyC2] + e[EnergyC3] + e[EnergyCs] + e[EnergyL12] +
                 e[EnergyL3];
  const CircuitParameters& p = s.Parameters;
  e[EnergyLost] = p.R1 * lost.Il1Squared + p.R2 * lost.Il2Squared + p.R3 * lost.Il3Squared +
                  s.ArcVoltage * lost.Arc +
                  (s.Gap.StreamerC > 0 ? lost.StreamerSquared / s.Gap.StreamerR : 0);
}

// The source's run, a copy of it started again at the last checkpoint at or before t, and
// advanced to the last step's end at or before t (the source's run advanced as far as needed).
struct Walked {
  GapRun Run;
  RunLosses Lost;
};

long double StepEnd(const GapRun& run) {
  return static_cast<long double>(run.Walker.Index + 1) * run.Grid.Step;
}

bool WalkTo(WaveformViewSource& v, long double t, Walked& out) {
  std::vector<RunPiece> pieces;
  const GapRun& base = v.Run;
  while (StepEnd(base) <= t) {
    AdvanceSource(v, pieces);
    if (!Finite(base.Walker.Z)) return false;
  }
  // Of the checkpoints before the step t lies in the last: the same one whatever later views
  // have added, so that a view is drawn the same at every return to it.
  const long step = static_cast<long>(std::floor(t / base.Grid.Step));
  auto after = std::upper_bound(
      v.Checkpoints.begin(), v.Checkpoints.end(), step, [](long k, const ViewCheckpoint& c) {
        return k < c.Walker.Index || (k == c.Walker.Index && c.Walker.Offset > 0);
      });
  const ViewCheckpoint& c = *(after - 1);
  out.Run.System = base.System;
  out.Run.Grid = base.Grid;
  out.Run.NotchLimit = base.NotchLimit;
  out.Run.Walker = c.Walker;
  RunLossSums sums{};
  RunLosses parts{};
  while (StepEnd(out.Run) <= t) {
    pieces.clear();
    AdvanceGapRun(out.Run, &pieces);
    AddPieces(out.Run, pieces, sums, parts);
  }
  out.Lost = LossesOf(out.Run, sums, parts);
  AddLosses(out.Lost, c.Lost);
  return true;
}

// A run on a grid of `step` whose time 0 is `from`, at the state of `walked` (at a time before
// from by less than one of the source's steps), its first step crossing the rest.
bool StartViewRun(const Walked& walked, long double from, long double step, bool losses,
                  GapRun& run) {
  const GapRun& w = walked.Run;
  if (!StartGapRun(w.System, step, w.NotchLimit - from, losses, run)) return false;
  run.Events.clear();
  run.Walker = w.Walker;
  run.Walker.WatchKnown = false;
  run.Walker.Index = -1;
  run.Walker.Offset = step - (from - TimeIn(w));
  return true;
}

// The states in use, N of them, advanced by the step m; without an arc the constant, last,
// does not act on them.
template <int N>
void Advance(const RunMatrix& m, RunVector& z) {
  long double next[static_cast<std::size_t>(N)];
  for (int i = 0; i < N; ++i) {
    long double sum = 0;
    for (int j = 0; j < N; ++j) sum += m.a[i][j] * z.v[j];
    next[i] = sum;
  }
  for (int i = 0; i < N; ++i) z.v[i] = next[i];
}

// One whole step of a run whose gap never acts (RunSystem::Events false: no arc, no quench):
// the exponential of the step, with no event to watch for, which is exact at any step.
void StepWithoutEvents(GapRun& run, bool losses, RunLossSums& sums) {
  RunWalker& w = run.Walker;
  const RunGrid& g = run.Grid;
  if (losses) AddWholeStep(run, {0, g.Step, w.Z, w.Z, w.Gap, true}, sums);
  const RunMatrix& m = w.Gap == ArcForward ? g.Forward : w.Gap == ArcBackward ? g.Backward : g.Open;
  if (run.System.States == RunStates) {
    Advance<RunStates>(m, w.Z);
  } else {
    Advance<RunStates - 1>(m, w.Z);
  }
  w.WatchKnown = false;
  ++w.Index;
}

}  // namespace

bool StartWaveformView(const CircuitParameters& p, const GapAndStreamer& g, long double span,
                       WaveformViewSource& source, Refusal& refusal) {
  source = WaveformViewSource{};
  if (!CheckGapAndStreamer(g, WaveformsRefused, refusal)) return false;
  RunSystem s;
  if (!BuildRunSystem(p, g, s, refusal)) return false;
  if (!(span > 0 && std::isfinite(span))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  long steps = 0;
  if (!RunStepsWithin(s, span, MaxWaveformSamples, WaveformsRefused, steps, refusal)) return false;
  if (!StartGapRun(s, span / static_cast<long double>(steps), 2 * span, true, source.Run)) {
    refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
    return false;
  }
  source.Span = span;
  source.InitialEnergy = p.C1 * p.Vp * p.Vp / 2;
  source.Checkpoints.push_back({source.Run.Walker, RunLosses{}});
  return true;
}

bool ViewSampleCount(const WaveformViewSource& source, long double width, long least, long most,
                     long& samples, Refusal& refusal) {
  samples = 0;
  if (!(width > 0 && std::isfinite(width))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  long steps = 0;
  if (!RunStepsFor(source.Run.System, width, 1, steps, refusal)) return false;
  samples = std::max(1L, std::min(most, std::max(least, steps)));
  return true;
}

bool SampleWaveformView(WaveformViewSource& source, long double from, long double width,
                        long samples, bool energies, std::vector<ViewSample>& out,
                        Refusal& refusal) {
  const bool losses = energies;
  if (!(from >= 0 && std::isfinite(from) && width > 0 && std::isfinite(from + width))) {
    out.clear();
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  if (samples < 1 || samples > MaxWaveformSamples) {
    out.clear();
    refusal = Refuse(WaveformsRefused, SampleCountOutsideRange,
                     static_cast<long double>(MaxWaveformSamples));
    return false;
  }
  // The view's grid: as fine as the engine's over the view, each sample a whole number of
  // steps, so that every step's series converges as on the engine's grid; without events the
  // exponential of a sample's step is exact, and the grid is the samples.
  long steps = 0;
  if (!RunStepsFor(source.Run.System, width, 1, steps, refusal)) {
    out.clear();
    return false;
  }
  const bool events = source.Run.System.Events;
  const long every = events ? std::max(1L, (steps + samples - 1) / samples) : 1;
  const long double step = width / static_cast<long double>(samples * every);
  Walked walked;
  GapRun run;
  const Refusal tooLarge = Refuse(WaveformsRefused, ResponsesBeyondRange);
  if (!WalkTo(source, from, walked) || !StartViewRun(walked, from, step, losses, run)) {
    out.clear();
    refusal = tooLarge;
    return false;
  }
  RunLossSums sums{};
  RunLosses parts{};
  std::vector<RunPiece> pieces;
  auto advance = [&] {
    if (!events && run.Walker.Index >= 0) {
      StepWithoutEvents(run, losses, sums);
      return;
    }
    if (!losses) {
      AdvanceGapRun(run, nullptr);
      return;
    }
    pieces.clear();
    AdvanceGapRun(run, &pieces);
    AddPieces(run, pieces, sums, parts);
  };
  advance();
  out.resize(static_cast<std::size_t>(samples + 1));
  const RunSystem& s = run.System;
  const long double spacing = width / static_cast<long double>(samples);
  for (long i = 0; i <= samples; ++i) {
    if (i > 0) {
      for (long k = 0; k < every; ++k) advance();
    }
    RunLosses lost{};
    if (losses) {
      lost = LossesOf(run, sums, parts);
      AddLosses(lost, walked.Lost);
    }
    const long double t = from + static_cast<long double>(i) * spacing;
    SampleOf(s, run.Walker, energies ? &lost : nullptr, t, out[static_cast<std::size_t>(i)]);
  }
  // A state that left the range of numbers stays out of it: the last one tells.
  if (!Finite(run.Walker.Z)) {
    out.clear();
    refusal = tooLarge;
    return false;
  }
  return true;
}

bool WaveformViewAt(WaveformViewSource& source, long double t, ViewSample& at,
                    Refusal& refusal) {
  at = ViewSample{};
  if (!(t >= 0 && std::isfinite(t))) {
    refusal = Refuse(WaveformsRefused, SpanNotPositive);
    return false;
  }
  Walked walked;
  GapRun run;
  if (!WalkTo(source, t, walked) ||
      !StartViewRun(walked, t, source.Run.Grid.Step, true, run)) {
    refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
    return false;
  }
  RunLossSums sums{};
  RunLosses parts{};
  std::vector<RunPiece> pieces;
  AdvanceGapRun(run, &pieces);
  AddPieces(run, pieces, sums, parts);
  if (!Finite(run.Walker.Z)) {
    refusal = Refuse(WaveformsRefused, ResponsesBeyondRange);
    return false;
  }
  RunLosses lost = LossesOf(run, sums, parts);
  AddLosses(lost, walked.Lost);
  SampleOf(run.System, run.Walker, &lost, t, at);
  return true;
}

}  // namespace circuit
