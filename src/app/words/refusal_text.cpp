// The words of the circuit's refusals.
#include "app/words/refusal_text.h"

#include "circuit/coil.h"
#include "circuit/units.h"
#include "numtext/numtext.h"

namespace app {

namespace {

using namespace circuit;

// Turns a refusal of the circuit into one English sentence: the computation that was refused, a
// colon and the cause. The cause decides what the refusal's Number means, a limit, a count, a
// ratio or a quantity in SI units, so each case formats it in its own way. A coil's refusal is
// worded by its cause alone. Both switches go without a default and end in a general phrase, so
// that a value without a case still gives text.
const char* ComputationText(RefusedComputation of) {
  switch (of) {
    case TransformsRefused:
      return "Laplace transforms not computed";
    case RootsRefused:
      return "Natural frequencies not computed";
    case ModesRefused:
      return "Modes not computed";
    case WaveformsRefused:
      return "Waveforms not computed";
    case ReportRefused:
      return "Waveforms not reported";
    case DesignRefused:
      return "Design not computed";
    case CoilRefused:
      // RefusalText returns a coil's cause before it asks for this text, so no sentence starts
      // with the empty string.
      return "";
  }
  return "Not computed";
}

// The cast drops a fraction, 2.9 giving "2", and the number has to lie within the range of a long;
// it is used for limits and counts that are to read as plain integers.
std::string Whole(long double number) { return std::to_string(static_cast<long>(number)); }

// Lengths reach this point in metres and are worded in millimetres; the callers add the unit.
std::string Millimetres(long double metres) {
  return numtext::NumberText(metres * MillimetresPerMetre);
}

// The common ending of the two causes that name a mode, one by its frequency and one by its time
// constant.
std::string UncertainText(const std::string& what) {
  return what + " is not determined to 1 part in 1E+12; two modes lie too close together";
}

// Name is read for ComponentNotPositive only, and Number only in the cases that print it. The
// coil's causes start with a capital because they stand alone; the others follow a colon. None
// ends in a full stop, which RefusalText adds where it belongs.
std::string CauseText(const Refusal& r) {
  switch (r.Cause) {
    case NoRefusal:
      return "no cause";
    case ComponentNotPositive:
      return std::string(r.Name) + " must be greater than 0";
    case CouplingOutsideRange:
      return "k12 must lie strictly between -1 and 1";
    case TransformsNotFinite:
      return "they have no finite value for these parameters";
    case RootsUnsettled:
      return "the search for the roots of D(s) did not settle";
    case UncertainFrequency:
      return UncertainText("a natural frequency near " + numtext::NumberText(r.Number) + " Hz");
    case UncertainTimeConstant:
      return UncertainText("a time constant near " + numtext::NumberText(r.Number) + " s");
    case LargestSampleCountBelowOne:
      return "the largest number of samples must be at least 1";
    case SpanNotPositive:
      return "the time span must be greater than 0";
    case SampleCountOutsideRange:
      // The upper limit comes with the refusal, not from a constant here, so the sentence names
      // the limit that the computation applied.
      return "the number of samples must lie between 1 and " + Whole(r.Number);
    case ResponsesBeyondRange:
      return "the responses grow beyond the range of numbers over this span";
    case SpanHoldsTooManyPeriods:
      return "the span holds more than " + Whole(r.Number) + " periods of the fastest mode";
    case ArcVoltageNegative:
      return "the arc voltage must be 0 or more";
    case StreamerCNegative:
      return "the streamer capacitance must be 0 or more";
    case StreamerRNotPositive:
      return "the streamer resistance must be greater than 0";
    case QuenchZeroBelowOne:
      return "the quench's zero of Il1 must be 1 or more";
    case BreakRateNegative:
      return "the break rate must be 0 or more";
    case SpanLongerThanBreak:
      // Number is the time between bangs in seconds, not the break rate.
      return "the span is longer than the time between bangs, " + numtext::NumberText(r.Number) +
             " s";
    case DesignC1Zero:
      return "C1 must not be 0";
    case DesignC3Zero:
      return "C3 must not be 0";
    case DesignCapacitanceSigns:
      return "C1 and C3 must have the same sign";
    case DesignNegativeK12Squared:
      return "the mode numbers give a negative k12 squared";
    case DesignW0Zero:
      return "w0 must not be 0";
    case DesignL3Zero:
      return "L3 must not be 0";
    case DesignL3C3Signs:
      return "L3 and C3 must have the same sign";
    case DesignNotFinite:
      return "the design has no finite value for these inputs";
    case LengthsOutOfScale:
      // The bounds are taken from the constants, so the sentence follows them when they change.
      return "Diameters must lie between " + Millimetres(SmallestLength) + " mm and " +
             Millimetres(LargestLength) + " mm, and every other length within " +
             Millimetres(LargestLength) + " mm";
    case CoilWithoutDiameters:
      return "The form and the wire need diameters above 0";
    case CoilWithoutTurns:
      return "A coil needs at least one turn";
    case CoilTooManyTurns:
      return "A coil takes at most " + numtext::NumberText(MostTurns) + " turns";
    case TurnsDoNotFit:
      // Number is the winding length needed, in metres; the similar WantedTurnsDoNotFit carries a
      // number of turns instead.
      return "The turns do not fit: they need a winding length of at least " +
             Millimetres(r.Number) + " mm";
    case WindingTooShort:
      // Number is the ratio of length to diameter and has no unit; it is shown beside the smallest
      // ratio the formula takes.
      return "The winding is too short against its diameter for the current-sheet formula: "
             "length/diameter " +
             numtext::NumberText(r.Number) + " is below " + numtext::NumberText(ShortestSheet);
    case WantedInductanceNotPositive:
      return "The wanted inductance must be above 0";
    case NoTurnFits:
      return "Not one turn of this wire fits the winding length";
    case OneTurnTooMuch:
      return "One turn already has more than the wanted inductance";
    case FewestTurnsTooMuch:
      // Here Number is a count of turns, not an inductance.
      return "The fewest turns the sheet formula takes (" + numtext::NumberText(r.Number) +
             ") already have more than the wanted inductance";
    case WantedTurnsTooMany:
      // The sentence spells out 1e8, so a change of the constant stops the build until the words
      // are changed with it.
      static_assert(MostWantedTurns == 1e8L, "the sentence names the bound");
      return "The wanted inductance needs more than 1e8 turns";
    case WantedTurnsDoNotFit:
      return "The wanted inductance needs more turns than fit the winding length (" +
             numtext::NumberText(r.Number) + ")";
    case OutsideMedhurst:
      return "Length/diameter " + numtext::NumberText(r.Number) +
             " is outside Medhurst's measurements (" + numtext::NumberText(MedhurstShortest) +
             " to " + numtext::NumberText(MedhurstLongest) + ")";
    case PrimaryWithoutDiameters:
      return "The primary needs an inner diameter and a wire diameter above 0";
    case PrimaryTurnsNotWhole:
      return "The primary's turns must be a whole number from 1 to " + Whole(MostPrimaryTurns);
    case PrimaryTurnsOverlap:
      return "The primary's turns overlap: the spacing must be at least the wire diameter";
    case PrimaryWireTooThick:
      return "The primary's wire must be thinner than its inner diameter";
    case CouplingTooManyPairs:
      return "The coupling is summed turn by turn: at most " + Whole(MostCouplingPairs) +
             " pairs of turns";
    case PrimaryReachesSecondary:
      return "The primary's turns reach the secondary's winding radius";
    case SearchTooManyHeights:
      // NumberText takes the long double as it is, where Whole would first cast it to long, whose
      // range a very large count could exceed.
      return "The height search would scan " + numtext::NumberText(r.Number) +
             " heights, one secondary pitch apart; it scans at most " +
             numtext::NumberText(MostSearchHeights);
    case SearchTooManyPairs:
      return "The height search would sum " + numtext::NumberText(r.Number) +
             " pairs of turns; it sums at most " + numtext::NumberText(MostSearchPairs);
    case SphereWithoutDiameter:
      return "The sphere needs a diameter above 0";
    case ToroidTubeOutOfRange:
      return "The toroid needs a tube diameter above 0 and below its outer diameter";
    case WindingTooManyTurns:
      return "The distributed winding takes at most " + Whole(r.Number) + " turns";
    case SectionsOutOfRange:
      // Number is the winding's own count of turns, the most sections it can be cut into.
      return "The sections must be from 1 to the " + Whole(r.Number) + " turns";
    case ResonatorPlacement:
      return "The resonator needs a base height of 0 or more and finite heights and frequency";
    case TopLoadMeetsWinding:
      return "The top load meets the winding or the floor: raise it";
  }
  return "no cause";
}

}  // namespace

// With DesignRefused and DesignC1Zero the result is "Design not computed: C1 must not be 0",
// without a full stop, so that the caller can go on with the line; with WaveformsRefused the
// sentence is closed by one.
std::string RefusalText(const Refusal& refusal) {
  // A coil's cause is a sentence of its own; the transforms', the design's and the coil's
  // refusals are parts of longer lines.
  if (refusal.Of == CoilRefused) return CauseText(refusal);
  const bool part = refusal.Of == TransformsRefused || refusal.Of == DesignRefused;
  // The brackets join ": " to the cause's std::string first; from left to right the first two
  // operands would both be character pointers, which cannot be added.
  return ComputationText(refusal.Of) + (": " + CauseText(refusal)) + (part ? "" : ".");
}

// Hands done back unchanged, so that a caller can wrap the computation and return the result in
// one expression. After a success text keeps what it held, so it says nothing about whether the
// computation was refused.
bool Worded(bool done, const Refusal& refusal, std::string& text) {
  if (!done) text = RefusalText(refusal);
  return done;
}

}  // namespace app
