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
  DesignRefused,      // the optimum design
  CoilRefused,        // a coil's values, its coupling or its top load: the cause says which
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
  // The spark gap and the streamer load.
  ArcVoltageNegative,          // the arc voltage below 0 or not finite
  StreamerCNegative,           // the streamer capacitance below 0 or not finite
  StreamerRNotPositive,        // a streamer capacitance without a resistance above 0
  QuenchZeroBelowOne,          // the quench's zero of Il1 below 1
  BreakRateNegative,           // the break rate below 0 or not finite
  SpanLongerThanBreak,         // Number: 1/BPS (s), shorter than the span
  // The optimum design.
  DesignC1Zero,                 // C1 must not be 0
  DesignC3Zero,                 // C3 must not be 0
  DesignCapacitanceSigns,       // C1 and C3 of other signs
  DesignNegativeK12Squared,     // the mode numbers give a negative k12 squared
  DesignW0Zero,                 // w0 must not be 0
  DesignL3Zero,                 // L3 must not be 0
  DesignL3C3Signs,              // L3 and C3 of other signs
  DesignNotFinite,              // the values are not finite
  // Coil geometry; lengths in metres.
  LengthsOutOfScale,            // a diameter below SmallestLength or a length above LargestLength
  CoilWithoutDiameters,         // the form and the wire need diameters above 0
  CoilWithoutTurns,             // fewer than one turn
  CoilTooManyTurns,             // more than MostTurns
  TurnsDoNotFit,                // Number: the winding length the turns need
  WindingTooShort,              // Number: length/diameter, below ShortestSheet
  WantedInductanceNotPositive,  // the wanted inductance is not above 0
  NoTurnFits,                   // not one turn fits the winding length
  OneTurnTooMuch,               // one turn has more than the wanted inductance
  FewestTurnsTooMuch,           // Number: the fewest turns the sheet formula takes
  WantedTurnsTooMany,           // more than MostWantedTurns turns
  WantedTurnsDoNotFit,          // Number: the turns that fit the winding length
  OutsideMedhurst,              // Number: length/diameter outside Medhurst's measurements
  PrimaryWithoutDiameters,      // the primary's inner and wire diameters not above 0
  PrimaryTurnsNotWhole,         // not a whole number from 1 to MostPrimaryTurns
  PrimaryTurnsOverlap,          // the spacing below the wire diameter
  PrimaryWireTooThick,          // the wire not thinner than the inner diameter
  CouplingTooManyPairs,         // more than MostCouplingPairs pairs of turns
  PrimaryReachesSecondary,      // the primary's turns cross the secondary's winding radius
  SearchTooManyHeights,         // Number: the heights the search would scan
  SearchTooManyPairs,           // Number: the pairs the search would sum
  SphereWithoutDiameter,        // the sphere needs a diameter above 0
  ToroidTubeOutOfRange,         // the tube not above 0 and below the outer diameter
  WindingTooManyTurns,          // Number: more turns than the distributed winding takes
  SectionsOutOfRange,           // Number: the sections are not from 1 to these turns
  ResonatorPlacement,           // the base below the floor, a height or frequency not a number
  TopLoadMeetsWinding,          // the top load meets the winding or the floor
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
