// The words of the circuit's numbers: every refusal's one sentence, as the log and standard
// error show it, the lines of the "Modes" report from its records, and the report's breakout line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/gap.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"
#include "numtext/numtext.h"

namespace {

using namespace circuit;

// The braces fill Refusal in its field order: computation, cause, name, number. Rows that must say
// which component is at fault use this helper with a number of 0. The other rows go through
// Refuse, which takes a number only where the sentence quotes one.
Refusal Named(RefusedComputation of, RefusalCause cause, const char* name) {
  return {of, cause, name, 0};
}

// The computation chooses the opening words and the closing stop, and the cause chooses the
// middle. RootsUnsettled therefore appears twice, once after "Natural frequencies not computed:"
// and once after "Modes not computed:", with the same ending. Sentences about the transforms end
// without a full stop, while those about roots, modes, waveforms and the report end with one.
TEST(Words, EveryRefusalInItsOneSentence) {
  const struct {
    Refusal refusal;
    // The whole sentence is written out, so the number's format is checked with the words:
    // 9.99999999e-7L must read 9.99999999E-7, while 1000000 must appear without an exponent.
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
      {Refuse(ReportRefused, SpanHoldsTooManyPeriods, 12500),
       "Waveforms not reported: the span holds more than 12500 periods of the fastest mode."},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows every
  // sentence that differs.
  for (const auto& c : cases) EXPECT_EQ(app::RefusalText(c.refusal), c.text);
}

// Design sentences open with "Design not computed:", but coil sentences stand alone without such
// an opening, and neither kind ends with a full stop. Some limits in the texts, such as 4000000
// pairs or 1E+6 heights, are not passed in by the row, so changing one of them means changing its
// sentence here too.
TEST(Words, EveryDesignAndCoilRefusalInItsOneSentence) {
  const struct {
    // A length is carried in metres and worded in millimetres: TurnsDoNotFit with 0.1 must read
    // "100 mm". Ratios and counts are shown as they are, such as 6.25E-12 or 7.
    Refusal refusal;
    const char* text;
  } cases[] = {
      {Refuse(DesignRefused, DesignC1Zero), "Design not computed: C1 must not be 0"},
      {Refuse(DesignRefused, DesignC3Zero), "Design not computed: C3 must not be 0"},
      {Refuse(DesignRefused, DesignCapacitanceSigns),
       "Design not computed: C1 and C3 must have the same sign"},
      {Refuse(DesignRefused, DesignNegativeK12Squared),
       "Design not computed: the mode numbers give a negative k12 squared"},
      {Refuse(DesignRefused, DesignW0Zero), "Design not computed: w0 must not be 0"},
      {Refuse(DesignRefused, DesignL3Zero), "Design not computed: L3 must not be 0"},
      {Refuse(DesignRefused, DesignL3C3Signs),
       "Design not computed: L3 and C3 must have the same sign"},
      {Refuse(DesignRefused, DesignNotFinite),
       "Design not computed: the design has no finite value for these inputs"},
      {Refuse(CoilRefused, LengthsOutOfScale),
       "Diameters must lie between 1E-90 mm and 1E+90 mm, and every other length within 1E+90 "
       "mm"},
      {Refuse(CoilRefused, CoilWithoutDiameters), "The form and the wire need diameters above 0"},
      {Refuse(CoilRefused, CoilWithoutTurns), "A coil needs at least one turn"},
      {Refuse(CoilRefused, CoilTooManyTurns), "A coil takes at most 1E+90 turns"},
      {Refuse(CoilRefused, TurnsDoNotFit, 0.1L),
       "The turns do not fit: they need a winding length of at least 100 mm"},
      {Refuse(CoilRefused, WindingTooShort, 6.25e-12L),
       "The winding is too short against its diameter for the current-sheet formula: "
       "length/diameter 6.25E-12 is below 0.0001"},
      {Refuse(CoilRefused, WantedInductanceNotPositive), "The wanted inductance must be above 0"},
      {Refuse(CoilRefused, NoTurnFits), "Not one turn of this wire fits the winding length"},
      {Refuse(CoilRefused, OneTurnTooMuch), "One turn already has more than the wanted inductance"},
      {Refuse(CoilRefused, FewestTurnsTooMuch, 7),
       "The fewest turns the sheet formula takes (7) already have more than the wanted "
       "inductance"},
      {Refuse(CoilRefused, WantedTurnsTooMany), "The wanted inductance needs more than 1e8 turns"},
      {Refuse(CoilRefused, WantedTurnsDoNotFit, 50),
       "The wanted inductance needs more turns than fit the winding length (50)"},
      {Refuse(CoilRefused, OutsideMedhurst, 55),
       "Length/diameter 55 is outside Medhurst's measurements (0.1 to 50)"},
      {Refuse(CoilRefused, PrimaryWithoutDiameters),
       "The primary needs an inner diameter and a wire diameter above 0"},
      {Refuse(CoilRefused, PrimaryTurnsNotWhole),
       "The primary's turns must be a whole number from 1 to 1000"},
      {Refuse(CoilRefused, PrimaryTurnsOverlap),
       "The primary's turns overlap: the spacing must be at least the wire diameter"},
      {Refuse(CoilRefused, PrimaryWireTooThick),
       "The primary's wire must be thinner than its inner diameter"},
      {Refuse(CoilRefused, CouplingTooManyPairs),
       "The coupling is summed turn by turn: at most 4000000 pairs of turns"},
      {Refuse(CoilRefused, PrimaryReachesSecondary),
       "The primary's turns reach the secondary's winding radius"},
      {Refuse(CoilRefused, SearchTooManyHeights, 7e10L),
       "The height search would scan 7E+10 heights, one secondary pitch apart; it scans at most "
       "1E+6"},
      {Refuse(CoilRefused, SearchTooManyPairs, 3.5e8L),
       "The height search would sum 3.5E+8 pairs of turns; it sums at most 8E+6"},
      {Refuse(CoilRefused, SphereWithoutDiameter), "The sphere needs a diameter above 0"},
      {Refuse(CoilRefused, ToroidTubeOutOfRange),
       "The toroid needs a tube diameter above 0 and below its outer diameter"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::RefusalText(c.refusal), c.text);
}

// The records are filled by hand, so this checks the wording alone, without solving a circuit. An
// entry's values are, in order, the kind, the frequency in Hz, Q, whether Q is infinite, f/f1, and
// up to two time constants in seconds.
TEST(Words, ModeLinesFromTheRecords) {
  CircuitModes modes{};
  modes.Count = 3;
  // An overdamped mode shows both time constants and none of the zeros before them. The pair also
  // covers both number styles: 1.01020514433644e-7 keeps an exponent, while 9.898979486e-6 is
  // written out as 0.000009898979486.
  modes.Mode[0] = {OverdampedMode, 0, 0, false, 0, {1.01020514433644e-7L, 9.898979486e-6L}};
  // The flag decides the text for Q: with it set the line says Q=INF, although the Q field holds
  // 0.
  modes.Mode[1] = {OscillatingMode, 158863.771223448902L, 0, true, 1, {}};
  // The ratio must come from the record. Dividing the two frequencies given here would yield about
  // 3.2481325, not the 3.2481318 that the line has to show.
  modes.Mode[2] = {OscillatingMode, 516010.586425295067L, 342.65L, false, 3.248131799857449L, {}};
  EXPECT_EQ(app::ModeLines(modes),
            (std::vector<std::string>{
                "Mode 1: overdamped, time constants 1.01020514433644E-7 s and 0.000009898979486 s",
                "Mode 2: f=158863.771223448902 Hz, Q=INF, f/f1=1",
                "Mode 3: f=516010.586425295067 Hz, Q=342.65, f/f1=3.248131799857449"}));
  // The same object is used again, so Mode[1] still holds the oscillating mode from above and only
  // the first entry is replaced.
  modes.Count = 2;
  // A real mode has a single time constant; the 0 in second place must not reach the text.
  modes.Mode[0] = {RealMode, 0, 0, false, 0, {5.70787329182532e-7L, 0}};
  EXPECT_EQ(app::ModeLines(modes)[0], "Mode 1: real, time constant 5.70787329182532E-7 s");
  // Count alone bounds the lines: the array still holds filled entries, yet none may be reported.
  modes.Count = 0;
  EXPECT_TRUE(app::ModeLines(modes).empty());
}

}  // namespace

// The report's last line weighs the largest |Vc3| of the start values (about 143 kV at the
// first transfer) against a breakout voltage above and below it; none without one.
TEST(Words, TheReportSaysWhetherTheTopLoadBreaksOut) {
  const CircuitParameters p = circuit::StartParameters;
  // The same 30 microseconds go to the direct computation and to each report below, so all of them
  // weigh the same largest |Vc3|.
  const long double span = 30e-6L;
  WaveformReport report{};
  Refusal refusal;
  // ASSERT ends the test here on a refusal, since the thresholds below are derived from this
  // report.
  ASSERT_TRUE(circuit::ComputeWaveformReport(p, circuit::LinearCircuit, span, report, refusal));
  // The extreme of Vc3 may be negative, and breakout depends on its magnitude.
  const long double largest = std::fabs(report.Vc3.Value);
  struct Case {
    long double Breakout;
    std::string Last;
  };
  // Twice and half the peak, roughly 286 kV and 71.5 kV for 143 kV, lie too far from it for
  // rounding to change the verdict. NumberText writes the computed voltages into the expected
  // lines, so their digits need not be fixed here.
  const Case cases[] = {
      {2 * largest, "Largest |Vc3| stays below the top load's breakout voltage " +
                        numtext::NumberText(2 * largest) + " V (Coil window)"},
      {largest / 2, "Largest |Vc3| exceeds the top load's breakout voltage " +
                        numtext::NumberText(largest / 2) +
                        " V (Coil window): the top load breaks out into corona"},
  };
  std::vector<std::string> without;
  std::string reason;
  // A breakout voltage of 0 stands for none given. This report's line count is the baseline for
  // both cases.
  ASSERT_TRUE(app::WaveformReportLines(p, circuit::LinearCircuit, span, 0, without, reason));
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    ASSERT_TRUE(app::WaveformReportLines(p, circuit::LinearCircuit, span, c.Breakout, lines,
                                         reason));
    // Exactly one line may be added. The check must also come before lines.back(), which is
    // undefined on an empty vector.
    ASSERT_EQ(lines.size(), without.size() + 1);
    EXPECT_EQ(lines.back(), c.Last);
  }
}
