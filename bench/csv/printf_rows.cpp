// printf-rows ROWS: the yardstick of the CSV benchmark, the writer a user would write in C:
// ROWS rows of seven doubles, one printf("%.17g") per number, to standard output.
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const long rows = std::atol(argv[1]);
  // Values of every sign and scale, like a waveform's: a slow turn of a phasor, decaying.
  double c = 1, s = 0, size = 1000;
  const double turnC = std::cos(0.01), turnS = std::sin(0.01);
  for (long i = 0; i < rows; ++i) {
    std::printf("%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", 1e-10 * static_cast<double>(i),
                size * c, size * s, -size * c * s, 1e-3 * s, 3e-4 * c, -7e-5 * s * s);
    const double next = c * turnC - s * turnS;
    s = s * turnC + c * turnS;
    c = next;
    size *= 0.999999;
  }
  return 0;
}
