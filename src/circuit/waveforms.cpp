// The time responses of the circuit after C1 is released: x' = A·x sampled through the
// matrix exponential of one sampling step, in a scaled state where A is well conditioned.
#include "circuit/waveforms.h"

#include <cmath>

#include "circuit/design.h"
#include "circuit/roots.h"

namespace circuit {

namespace {

constexpr int N = ResponseCount;

struct Matrix {
  long double a[N][N];
};

Matrix Product(const Matrix& x, const Matrix& y) {
  Matrix m{};
  for (int i = 0; i < N; ++i) {
    for (int k = 0; k < N; ++k) {
      const long double xik = x.a[i][k];
      for (int j = 0; j < N; ++j) m.a[i][j] += xik * y.a[k][j];
    }
  }
  return m;
}

// a·x + b·y + c·z + d·I
Matrix Combination(long double a, const Matrix& x, long double b, const Matrix& y, long double c,
                   const Matrix& z, long double d) {
  Matrix m{};
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) m.a[i][j] = a * x.a[i][j] + b * y.a[i][j] + c * z.a[i][j];
    m.a[i][i] += d;
  }
  return m;
}

long double OneNorm(const Matrix& m) {
  long double largest = 0;
  for (int j = 0; j < N; ++j) {
    long double sum = 0;
    for (int i = 0; i < N; ++i) sum += std::fabs(m.a[i][j]);
    if (!(sum <= largest)) largest = sum;  // a NaN column wins too
  }
  return largest;
}

// Solves p·x = q for x by Gaussian elimination with partial pivoting; p is overwritten.
bool Solve(Matrix& p, Matrix& q) {
  for (int c = 0; c < N; ++c) {
    int pivot = c;
    for (int r = c + 1; r < N; ++r) {
      if (std::fabs(p.a[r][c]) > std::fabs(p.a[pivot][c])) pivot = r;
    }
    if (!(p.a[pivot][c] != 0)) return false;
    for (int j = 0; j < N; ++j) {
      std::swap(p.a[c][j], p.a[pivot][j]);
      std::swap(q.a[c][j], q.a[pivot][j]);
    }
    for (int r = c + 1; r < N; ++r) {
      const long double f = p.a[r][c] / p.a[c][c];
      for (int j = c; j < N; ++j) p.a[r][j] -= f * p.a[c][j];
      for (int j = 0; j < N; ++j) q.a[r][j] -= f * q.a[c][j];
    }
  }
  for (int c = N - 1; c >= 0; --c) {
    for (int j = 0; j < N; ++j) {
      long double v = q.a[c][j];
      for (int k = c + 1; k < N; ++k) v -= p.a[c][k] * q.a[k][j];
      q.a[c][j] = v / p.a[c][c];
    }
  }
  return true;
}

// The coefficients of the [13/13] Padé approximant of the exponential.
constexpr long double Pade[14] = {
    64764752532480000.0L, 32382376266240000.0L, 7771770303897600.0L, 1187353796428800.0L,
    129060195264000.0L,   10559470521600.0L,    670442572800.0L,     33522128640.0L,
    1323241920.0L,        40840800.0L,          960960.0L,           16380.0L,
    182.0L,               1.0L};
// The largest 1-norm for which the [13/13] approximant is exact to a 64-bit significand
// (Higham's 5.37 is the double-precision bound; this one keeps a wide margin below 3.8).
constexpr long double PadeNormLimit = 3.0L;

// e^A by scaling and squaring with the [13/13] Padé approximant.
bool Exponential(Matrix a, Matrix& result) {
  const long double norm = OneNorm(a);
  if (!std::isfinite(norm)) return false;
  int squarings = 0;
  if (norm > PadeNormLimit) {
    squarings = static_cast<int>(std::ceil(std::log2(norm / PadeNormLimit)));
    for (auto& row : a.a) {
      for (long double& x : row) x = std::ldexp(x, -squarings);
    }
  }
  const Matrix a2 = Product(a, a), a4 = Product(a2, a2), a6 = Product(a4, a2);
  const Matrix zero{};
  const Matrix oddHigh = Product(a6, Combination(Pade[13], a6, Pade[11], a4, Pade[9], a2, 0));
  const Matrix oddLow = Combination(Pade[7], a6, Pade[5], a4, Pade[3], a2, Pade[1]);
  const Matrix u = Product(a, Combination(1, oddHigh, 1, oddLow, 0, zero, 0));
  const Matrix evenHigh = Product(a6, Combination(Pade[12], a6, Pade[10], a4, Pade[8], a2, 0));
  const Matrix vFull = Combination(
      1, evenHigh, 1, Combination(Pade[6], a6, Pade[4], a4, Pade[2], a2, Pade[0]), 0, zero, 0);
  Matrix denominator = Combination(1, vFull, -1, u, 0, zero, 0);
  result = Combination(1, vFull, 1, u, 0, zero, 0);
  if (!Solve(denominator, result)) return false;
  for (int i = 0; i < squarings; ++i) result = Product(result, result);
  return OneNorm(result) < HUGE_VALL;
}

// The circuit in the state y = (U·i, √C·v), U the Cholesky factor of the inductance matrix
// (Uᵀ·U = L), in the normalised time h·t and with the scaled L and C of the transforms: the
// stored energy is |y|²/2 and the lossless A is skew-symmetric.
struct ScaledSystem {
  Matrix A;
  long double y0[N];
  // x from y: the currents by the upper triangular U⁻¹, the voltages by 1/√C.
  long double I1FromY1, I1FromY2, I2FromY2, I3FromY3, VFromY[3];
};

ScaledSystem BuildSystem(const CircuitBlock& v) {
  // Uᵀ·U = [[L1, -M], [-M, L2]] and L3; U = [[a, b], [0, c]].
  const long double a = std::sqrt(v.L1);
  const long double b = -v.M / a;
  const long double c = std::sqrt(v.L2) * std::sqrt((1 - v.k12) * (1 + v.k12));
  const long double d = std::sqrt(v.L3);
  // Lower triangular U⁻ᵀ, mapping loop voltages to dy/dτ.
  const long double inverseT[3][3] = {{1 / a, 0, 0}, {-b / (a * c), 1 / c, 0}, {0, 0, 1 / d}};
  // The loop voltages from the capacitor voltages: Vc1, -Vc2, Vc2 - Vc3.
  const long double loop[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 1, -1}};
  const long double rootC[3] = {std::sqrt(v.C1), std::sqrt(v.C2), std::sqrt(v.C3)};
  const long double resistance[3] = {v.R1, v.R2, v.R3};

  ScaledSystem s{};
  // G = U⁻ᵀ·B·C^(-1/2) couples the voltages into the currents, -Gᵀ back.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double g = 0;
      for (int k = 0; k < 3; ++k) g += inverseT[i][k] * loop[k][j];
      s.A.a[i][3 + j] = g / rootC[j];
      s.A.a[3 + j][i] = -s.A.a[i][3 + j];
    }
  }
  // The losses -U⁻ᵀ·R·U⁻¹, symmetric.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double r = 0;
      for (int k = 0; k < 3; ++k) r += inverseT[i][k] * resistance[k] * inverseT[j][k];
      s.A.a[i][j] = -r;
    }
  }
  s.y0[3] = v.Vp * rootC[0];
  s.I1FromY1 = 1 / a;
  s.I1FromY2 = -b / (a * c);
  s.I2FromY2 = 1 / c;
  s.I3FromY3 = 1 / d;
  for (int j = 0; j < 3; ++j) s.VFromY[j] = 1 / rootC[j];
  return s;
}

// For a lossless circuit A is skew-symmetric and Φ orthogonal: two Newton-Schulz steps
// Φ·(3I - ΦᵀΦ)/2 take Φ to the nearest orthogonal matrix, removing the rounding that the
// squarings gathered, so that the energy stays constant over any number of steps.
void Orthogonalise(Matrix& phi) {
  for (int step = 0; step < 2; ++step) {
    Matrix gram{};
    for (int i = 0; i < N; ++i) {
      for (int j = 0; j < N; ++j) {
        for (int k = 0; k < N; ++k) gram.a[i][j] += phi.a[k][i] * phi.a[k][j];
      }
    }
    const Matrix zero{};
    phi = Product(phi, Combination(-0.5L, gram, 0, zero, 0, zero, 1.5L));
  }
}

bool SampleFinite(const WaveformSample& x) {
  for (long double v : x.Value) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The rate that sets the sampling of a root: its frequency, or for a real root its decay.
long double RootRate(const CircuitRoot& r) { return r.Im != 0 ? std::fabs(r.Im) : std::fabs(r.Re); }

long SamplesFor(const CircuitRoots& roots, long double span) {
  long double fastest = 0;
  for (int j = 0; j < roots.Count; ++j) fastest = std::fmax(fastest, RootRate(roots.Root[j]));
  // 40 a period; the small allowance keeps a whole count from rounding up to the next.
  const long double wanted = SamplesPerPeriod * span * fastest / (2 * Pi) * (1 - 1e-12L);
  if (!(wanted < static_cast<long double>(MaxWaveformSamples))) return MaxWaveformSamples + 1L;
  return std::max(1L, static_cast<long>(std::ceil(wanted)));
}

}  // namespace

bool AutomaticWaveformSpan(const CircuitParameters& p, long maxSamples, WaveformSpan& span,
                           std::string& reason) {
  span = {0, 0, false};
  if (maxSamples < 1) {
    reason = "Waveforms not computed: the largest number of samples must be at least 1.";
    return false;
  }
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, roots, reason)) {
    reason.replace(0, reason.find(':'), "Waveforms not computed");
    return false;
  }
  long double lowest = 0, slowestDecay = 0;
  for (int j = 0; j < roots.Count; ++j) {
    const CircuitRoot& r = roots.Root[j];
    if (r.Im != 0 && (lowest == 0 || std::fabs(r.Im) < lowest)) lowest = std::fabs(r.Im);
    if (r.Im == 0 && (slowestDecay == 0 || std::fabs(r.Re) < slowestDecay)) {
      slowestDecay = std::fabs(r.Re);
    }
  }
  // Two periods of the lowest mode, or five of the slowest time constant.
  span.Span = lowest > 0 ? 4 * Pi / lowest : OverdampedTimeConstants / slowestDecay;
  const long cap = std::min(maxSamples, MaxWaveformSamples);
  span.Samples = SamplesFor(roots, span.Span);
  if (span.Samples > cap) {
    span.Samples = cap;
    span.UnderResolved = true;
  }
  return true;
}

bool SamplesForSpan(const CircuitParameters& p, long double span, long& samples,
                    std::string& reason) {
  samples = 0;
  if (!(span > 0 && std::isfinite(span))) {
    reason = "Waveforms not computed: the time span must be greater than 0.";
    return false;
  }
  CircuitRoots roots{};
  if (!FindCircuitRoots(p, roots, reason)) {
    reason.replace(0, reason.find(':'), "Waveforms not computed");
    return false;
  }
  samples = SamplesFor(roots, span);
  return true;
}

bool SampleWaveforms(const CircuitParameters& p, long double span, long samples,
                     std::vector<WaveformSample>& out, std::string& reason) {
  out.clear();
  ScaledCircuit circuit{};
  std::string cause;
  if (!ScaleCircuit(p, circuit, cause)) {
    reason = "Waveforms not computed: " + cause + ".";
    return false;
  }
  if (!(span > 0 && std::isfinite(span))) {
    reason = "Waveforms not computed: the time span must be greater than 0.";
    return false;
  }
  if (samples < 1 || samples > MaxWaveformSamples) {
    reason = "Waveforms not computed: the number of samples must lie between 1 and " +
             std::to_string(MaxWaveformSamples) + ".";
    return false;
  }
  const ScaledSystem s = BuildSystem(circuit.Scaled);
  Matrix step = s.A;
  const long double tau = circuit.Scaled.h * (span / static_cast<long double>(samples));
  for (auto& row : step.a) {
    for (long double& x : row) x *= tau;
  }
  Matrix phi{};
  const char* tooLarge =
      "Waveforms not computed: the responses grow beyond the range of numbers over this span.";
  if (!Exponential(step, phi)) {
    reason = tooLarge;
    return false;
  }
  if (p.R1 == 0 && p.R2 == 0 && p.R3 == 0) Orthogonalise(phi);
  out.resize(static_cast<std::size_t>(samples) + 1);
  long double y[N];
  for (int i = 0; i < N; ++i) y[i] = s.y0[i];
  for (WaveformSample& x : out) {
    x.Value[ResponseIl1] = s.I1FromY1 * y[0] + s.I1FromY2 * y[1];
    x.Value[ResponseIl2] = s.I2FromY2 * y[1];
    x.Value[ResponseIl3] = s.I3FromY3 * y[2];
    x.Value[ResponseVc1] = s.VFromY[0] * y[3];
    x.Value[ResponseVc2] = s.VFromY[1] * y[4];
    x.Value[ResponseVc3] = s.VFromY[2] * y[5];
    long double next[N];
    for (int i = 0; i < N; ++i) {
      const long double* row = phi.a[i];
      next[i] = row[0] * y[0] + row[1] * y[1] + row[2] * y[2] + row[3] * y[3] + row[4] * y[4] +
                row[5] * y[5];
    }
    for (int i = 0; i < N; ++i) y[i] = next[i];
  }
  for (const WaveformSample& x : out) {
    if (!SampleFinite(x)) {
      out.clear();
      reason = tooLarge;
      return false;
    }
  }
  return true;
}

}  // namespace circuit
