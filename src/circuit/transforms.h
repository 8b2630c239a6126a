// The normalised Laplace transforms of the magnifier: the denominator and six numerators.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/refusal.h"
#include "circuit/values.h"

namespace circuit {

enum TransformRow : std::uint8_t { RowD, RowIl1, RowIl2, RowIl3, RowVc1, RowVc2, RowVc3 };

constexpr int TransformRowCount = 7;

// Degree of each row, indexed by TransformRow; entries above it are never written or read.
inline constexpr std::int16_t RowDegree[TransformRowCount] = {6, 4, 4, 2, 5, 3, 1};

// Entry i of a row is the coefficient of s to the power i.
struct TransformBlock {
  long double Row[TransformRowCount][7];
};

extern TransformBlock TransformTable;

// One transform file: its row, name extension, degree and the description for the log, in
// the order in which a Save writes them (the currents first).
struct TransformFileEntry {
  TransformRow Row;
  const char* Extension;
  std::int16_t Degree;
  const char* Description;
};

extern const TransformFileEntry TransformFiles[TransformRowCount];

// From the unscaled parameters in CircuitValues (FillCircuitValues) and the current scaling
// factor Ki: scales the L and C slots by h, sets h, M, W and Kw, and fills TransformTable.
// Refuses, leaving CircuitValues and TransformTable as they were, when an L or C is not above
// 0, k12 is not strictly between -1 and 1, or a result is not finite; refusal then says why
// (a TransformsRefused).
bool ComputeTransforms(long double Ki, Refusal& refusal);

// The same computation on given unscaled values, into scaled and table, touching no global
// state, refused alike.
bool ComputeTransformsOf(const CircuitBlock& values, long double Ki, CircuitBlock& scaled,
                         TransformBlock& table, Refusal& refusal);

}  // namespace circuit
