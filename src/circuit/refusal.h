// A computation's refusal as data: which computation stopped, why, and the name or number the
// reason needs. The circuit words none of it; the application turns a refusal into its one
// sentence (app::RefusalText), the same in the log and on standard error.
#pragma once

#include <cstdint>

namespace circuit {

// The computation that was not done.
enum RefusedComputation : std::uint8_t {
  TransformsRefused,  // the Laplace transforms
  RootsRefused,       // the natural frequencies
  ModesRefused,       // the modes
  WaveformsRefused,   // the waveforms, their span or their samples
  ReportRefused,      // the waveform report
};

enum RefusalCause : std::uint8_t {
  NoRefusal,
  ComponentNotPositive,        // Name: the L or C that is not above 0
  CouplingOutsideRange,        // k12 not strictly between -1 and 1
  TransformsNotFinite,         // no finite transforms for these parameters
  RootsUnsettled,              // the root search of D(s) did not settle
  UncertainFrequency,          // Number: the natural frequency (Hz) not determined to 1e-12
  UncertainTimeConstant,       // Number: the time constant (s) not determined to 1e-12
  LargestSampleCountBelowOne,  // the cap of the automatic samples is below 1
  SpanNotPositive,             // the time span is not above 0
  SampleCountOutsideRange,     // Number: the most samples
  ResponsesBeyondRange,        // the responses grow beyond the range of numbers
  SpanHoldsTooManyPeriods,     // Number: the most periods of the fastest mode
};

struct Refusal {
  RefusedComputation Of = TransformsRefused;
  RefusalCause Cause = NoRefusal;
  const char* Name = "";
  long double Number = 0;
};

// The refusal of a computation for a cause, with what it names.
inline Refusal Refuse(RefusedComputation of, RefusalCause cause, long double number = 0) {
  return {of, cause, "", number};
}

}  // namespace circuit
