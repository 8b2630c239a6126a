// The words of the circuit's numbers: every refusal's one sentence, as the log and standard
// error show it, and the lines of the "Modes" report from its records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"

namespace {

using namespace circuit;

Refusal Named(RefusedComputation of, RefusalCause cause, const char* name) {
  return {of, cause, name, 0};
}

TEST(Words, EveryRefusalInItsOneSentence) {
  const struct {
    Refusal refusal;
    const char* text;
  } cases[] = {
      {Named(TransformsRefused, ComponentNotPositive, "L1"),
       "Laplace transforms not computed: L1 must be greater than 0"},
      {Refuse(TransformsRefused, CouplingOutsideRange),
       "Laplace transforms not computed: k12 must lie strictly between -1 and 1"},
      {Refuse(TransformsRefused, TransformsNotFinite),
       "Laplace transforms not computed: they have no finite value for these parameters"},
      {Named(RootsRefused, ComponentNotPositive, "L1"),
       "Natural frequencies not computed: L1 must be greater than 0."},
      {Refuse(RootsRefused, RootsUnsettled),
       "Natural frequencies not computed: the search for the roots of D(s) did not settle."},
      {Refuse(ModesRefused, RootsUnsettled),
       "Modes not computed: the search for the roots of D(s) did not settle."},
      {Refuse(ModesRefused, UncertainTimeConstant, 9.99999999e-7L),
       "Modes not computed: a time constant near 9.99999999E-7 s is not determined to 1 part in "
       "1E+12; two modes lie too close together."},
      {Refuse(ModesRefused, UncertainFrequency, 159154.943091895L),
       "Modes not computed: a natural frequency near 159154.943091895 Hz is not determined to 1 "
       "part in 1E+12; two modes lie too close together."},
      {Named(WaveformsRefused, ComponentNotPositive, "C2"),
       "Waveforms not computed: C2 must be greater than 0."},
      {Refuse(WaveformsRefused, CouplingOutsideRange),
       "Waveforms not computed: k12 must lie strictly between -1 and 1."},
      {Refuse(WaveformsRefused, TransformsNotFinite),
       "Waveforms not computed: they have no finite value for these parameters."},
      {Refuse(WaveformsRefused, LargestSampleCountBelowOne),
       "Waveforms not computed: the largest number of samples must be at least 1."},
      {Refuse(WaveformsRefused, SpanNotPositive),
       "Waveforms not computed: the time span must be greater than 0."},
      {Refuse(WaveformsRefused, SampleCountOutsideRange, 1000000),
       "Waveforms not computed: the number of samples must lie between 1 and 1000000."},
      {Refuse(WaveformsRefused, ResponsesBeyondRange),
       "Waveforms not computed: the responses grow beyond the range of numbers over this span."},
      {Refuse(ReportRefused, SpanHoldsTooManyPeriods, 25000),
       "Waveforms not reported: the span holds more than 25000 periods of the fastest mode."},
  };
  for (const auto& c : cases) EXPECT_EQ(app::RefusalText(c.refusal), c.text);
}

TEST(Words, ModeLinesFromTheRecords) {
  CircuitModes modes{};
  modes.Count = 3;
  modes.Mode[0] = {true, 0, 0, false, 0, {1.01020514433644e-7L, 9.898979486e-6L}};
  modes.Mode[1] = {false, 158863.771223448902L, 0, true, 1, {}};
  modes.Mode[2] = {false, 516010.586425295067L, 342.65L, false, 3.248131799857449L, {}};
  EXPECT_EQ(app::ModeLines(modes),
            (std::vector<std::string>{
                "Mode 1: overdamped, time constants 1.01020514433644E-7 s and 0.000009898979486 s",
                "Mode 2: f=158863.771223448902 Hz, Q=INF, f/f1=1",
                "Mode 3: f=516010.586425295067 Hz, Q=342.65, f/f1=3.248131799857449"}));
  modes.Count = 0;
  EXPECT_TRUE(app::ModeLines(modes).empty());
}

}  // namespace
