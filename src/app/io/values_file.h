// The values file read without any window: shared by "Load saved values" and the command line.
#pragma once

#include <string>

namespace app {

// The values of a values file, in file order; Vp, the title and Ki are not saved.
constexpr int ValueCount = 10;
extern const char* const ValueNames[ValueCount];  // R1, L1, C1, R2, L2, C2, R3, L3, C3, k12

// Reads the ten values of a values file, in file order R1, L1, C1, R2, L2, C2, R3, L3, C3, k12.
// False when nothing was read; message is then the log line the program writes for it
// (e.g. "File x.kvr not found", "File x.kvr, line 4: not a number; no values read").
bool ReadValuesFile(const std::string& name, long double (&values)[ValueCount],
                    std::string& message);

}  // namespace app
