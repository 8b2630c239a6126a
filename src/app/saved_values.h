// The values file read without any window: shared by "Load saved values" and the command line.
#pragma once

#include <string>

namespace app {

// The values a values file keeps: R1 to k12; Vp, the title and Ki are not saved.
constexpr int SavedValueCount = 10;

// The start value of "Primary peak voltage ", which a values file does not keep: also the
// command line's Vp.
constexpr long double StartPeakVoltage = 10000.0L;

// Reads the ten values of a values file, in file order R1, L1, C1, R2, L2, C2, R3, L3, C3, k12.
// False when nothing was read; message is then the log line the program writes for it
// (e.g. "File x.kvr not found", "File x.kvr, line 4: not a number; no values read").
bool ReadValuesFile(const std::string& name, long double (&values)[SavedValueCount],
                    std::string& message);

}  // namespace app
