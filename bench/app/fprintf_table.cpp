// fprintf-table PATH: the anchor of the "Write table" benchmark, a plain C-style writer of the
// same design table (the same designs, the same lines) with one fprintf per line.
#include <cstdio>
#include <string>

#include "circuit/design.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  constexpr int MaxK = 10000, MaxLk = 9, MaxMl = 19;
  const circuit::DesignInputs inputs = circuit::StartDesignInputs;
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  circuit::DesignValues d{};
  circuit::Refusal refusal;
  for (int k = 1; k <= MaxK; ++k) {
    for (int l = k + 1; l <= k + MaxLk; l += 2) {
      for (int m = l + 1; m <= l + MaxMl; m += 2) {
        const circuit::ModeTriple modes{static_cast<std::int16_t>(k), static_cast<std::int16_t>(l),
                                        static_cast<std::int16_t>(m)};
        circuit::ComputeDesignRatios(modes);
        circuit::ComputeDesignValues(inputs, d, refusal);
        std::fprintf(file,
                     "Mode= %2d,%2d,%2d: L1=%7.5Lf mH L2=%7.3Lf mH L3=%7.3Lf mH C1=%6.1Lf pF "
                     "C2=%6.1Lf pF C3=%6.1Lf pF k12=%5.3Lf time: %7.2Lf us\r\n",
                     k, l, m, d.L1 * 1000.0L, d.L2 * 1000.0L, d.L3 * 1000.0L, d.C1 / 1e-12L,
                     d.C2 / 1e-12L, d.C3 / 1e-12L, d.k12, circuit::TransferTime(d) / 1e-06L);
      }
    }
  }
  std::fprintf(file, "Voltage gain: %7.2Lf\r\n", circuit::VoltageGain(d));
  return std::fclose(file) == 0 ? 0 : 1;
}
