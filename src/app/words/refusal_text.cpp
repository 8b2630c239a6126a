// The words of the circuit's refusals.
#include "app/words/refusal_text.h"

#include "numtext/numtext.h"

namespace app {

namespace {

using namespace circuit;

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
  }
  return "Not computed";
}

std::string Whole(long double number) { return std::to_string(static_cast<long>(number)); }

std::string UncertainText(const std::string& what) {
  return what + " is not determined to 1 part in 1E+12; two modes lie too close together";
}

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
      return "the number of samples must lie between 1 and " + Whole(r.Number);
    case ResponsesBeyondRange:
      return "the responses grow beyond the range of numbers over this span";
    case SpanHoldsTooManyPeriods:
      return "the span holds more than " + Whole(r.Number) + " periods of the fastest mode";
  }
  return "no cause";
}

}  // namespace

std::string RefusalText(const Refusal& refusal) {
  return ComputationText(refusal.Of) + (": " + CauseText(refusal)) +
         (refusal.Of == TransformsRefused ? "" : ".");
}

}  // namespace app
