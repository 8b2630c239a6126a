// Round wire at a frequency, by the Kelvin functions: Kelvin's skin effect, the eddy loss of a
// transverse field, and Butterworth's proximity effect in a single-layer coil.
#include "circuit/wire.h"

#include <cmath>
#include <complex>

#include "circuit/units.h"

namespace circuit {

namespace {

using Complex = std::complex<long double>;

// Up to here the power series, whose terms reach e^x against a result of e^(x / sqrt 2): at
// x = 35 it loses 4 of its 19 digits. Above it the Hankel expansion, which leaves out the
// other Hankel function's part, e^(-sqrt 2 x) or below 4e-22 of the result.
constexpr long double SeriesLimit = 35;

// ber + i bei = sum over k of i^k q^k / (k!)^2, q = x^2 / 4; the derivative's terms are 2k / x
// times those (x above 0).
struct KelvinPair {
  Complex value, derivative;
};

KelvinPair KelvinSeries(long double x) {
  const long double q = x * x / 4;
  Complex value = 1, derivative = 0;
  Complex power = 1;  // i^k
  long double term = 1;
  // The terms rise up to k = x / 2, then fall faster than geometrically.
  for (int k = 1; k <= 4 || k <= x || term > 1e-24L * std::abs(value); ++k) {
    const long double n = static_cast<long double>(k);
    term *= q / (n * n);
    power *= Complex(0, 1);
    value += power * term;
    derivative += power * (term * 2 * n / x);
  }
  return {value, derivative};
}

// The Hankel sums P -+ iQ of order nu: sum over k of (-i)^k a_k(nu) / z^k,
// a_k = (4 nu^2 - 1)(4 nu^2 - 9)...(4 nu^2 - (2k - 1)^2) / (k! 8^k), to their smallest term.
Complex HankelSum(int nu, Complex z) {
  const long double mu = 4.0L * nu * nu;
  Complex sum = 1, term = 1;
  long double last = 1;
  for (int k = 1; k < 200; ++k) {
    const long double odd = 2.0L * k - 1;
    term *= Complex(0, -1) * ((mu - odd * odd) / (8.0L * k)) / z;
    const long double size = std::abs(term);
    if (size > last) break;
    sum += term;
    last = size;
    if (size < 1e-22L) break;
  }
  return sum;
}

Complex Rotation(long double angle) { return std::polar(1.0L, angle); }

// T' / T, T = ber x + i bei x: for large x, J1 / J0 at z = x e^(3 pi i / 4) is i S1 / S0.
Complex KelvinLogDerivative(long double x) {
  if (x <= SeriesLimit) {
    const KelvinPair k = KelvinSeries(x);
    return k.derivative / k.value;
  }
  const Complex z = x * Rotation(3 * Pi / 4);
  return Rotation(Pi / 4) * HankelSum(1, z) / HankelSum(0, z);
}

}  // namespace

Kelvin KelvinFunctions(long double x) {
  if (x <= 0) return {1, 0, 0, 0};
  if (x <= SeriesLimit) {
    const KelvinPair k = KelvinSeries(x);
    return {k.value.real(), k.value.imag(), k.derivative.real(), k.derivative.imag()};
  }
  // J0 = (H0(1) + H0(2)) / 2 ~ sqrt(2 / (pi z)) e^(-i (z - pi/4)) S0 / 2, and
  // T' = -e^(3 pi i / 4) J1(z).
  const Complex z = x * Rotation(3 * Pi / 4);
  const Complex front = std::sqrt(2.0L / (Pi * z)) / 2.0L;
  const Complex j0 = front * std::exp(Complex(0, -1) * (z - Pi / 4)) * HankelSum(0, z);
  const Complex j1 = front * std::exp(Complex(0, -1) * (z - 3 * Pi / 4)) * HankelSum(1, z);
  const Complex derivative = -Rotation(3 * Pi / 4) * j1;
  return {j0.real(), j0.imag(), derivative.real(), derivative.imag()};
}

long double SkinDepth(long double frequency) {
  return std::sqrt(CopperResistivity / (Pi * frequency * Mu0));
}

long double SkinParameter(long double wireDiameter, long double frequency) {
  if (frequency <= 0) return 0;
  return std::sqrt(2.0L) * (wireDiameter / 2) / SkinDepth(frequency);
}

// Z / R0 = i (x / 2) T / T' (Kelvin); the internal inductance's part is (x^2 / 8) Li / Li0.
SkinRatio InternalImpedance(long double x) {
  if (x <= 0) return {1, 1};
  const Complex z = Complex(0, x / 2) / KelvinLogDerivative(x);
  return {z.real(), z.imag() * 8 / (x * x)};
}

// The field inside is A = C I1(kappa r) sin(theta), matched to the uniform field and its dipole
// outside; the loss integral of |I1|^2 by Lommel's formula leaves G = x Re(T' / T).
long double ProximityFactor(long double x) {
  if (x <= 0) return 0;
  return x * KelvinLogDerivative(x).real();
}

long double TurnSelfInductanceAt(long double r, long double rho, long double frequency) {
  const SkinRatio skin = InternalImpedance(SkinParameter(2 * rho, frequency));
  return Mu0 * r * (std::log(8.0L * r / rho) - 2.0L + skin.inductance / 4.0L);
}

namespace {

long double DcResistance(long double wireDiameter, long double wireLength) {
  return CopperResistivity * wireLength / (Pi * wireDiameter * wireDiameter / 4);
}

// Butterworth (Experimental Wireless, 1926) for a long single-layer coil: each turn carries the
// skin effect of its own current and lies in the transverse field I / (2p) of the others, the
// field at a current sheet of pitch p, so the ratio is F + (pi d / (2p))^2 G. It takes the field
// as uniform over the wire and the coil as long: a close-wound or short coil loses less
// (Medhurst, 1947, measured up to some half of the proximity term less).
long double ButterworthRatio(long double wireDiameter, long double pitch, long double frequency) {
  const long double x = SkinParameter(wireDiameter, frequency);
  const long double spread = Pi * wireDiameter / (2 * pitch);
  return InternalImpedance(x).resistance + spread * spread * ProximityFactor(x);
}

}  // namespace

long double CoilWireLength(const HelicalCoil& coil) {
  const long double pitch = WindingLength(coil) / coil.turns;
  const long double around = Pi * CoilDiameter(coil);
  return coil.turns * std::sqrt(around * around + pitch * pitch);
}

long double CoilDcResistance(const HelicalCoil& coil) {
  return DcResistance(coil.wireDiameter, CoilWireLength(coil));
}

long double CoilAcResistance(const HelicalCoil& coil, long double frequency) {
  return CoilDcResistance(coil) *
         ButterworthRatio(coil.wireDiameter, WindingLength(coil) / coil.turns, frequency);
}

// The turns as circles: a flat spiral's grow by two spacings a turn.
long double PrimaryDcResistance(const Primary& primary) {
  long double length = 0;
  for (int i = 0; i < static_cast<int>(primary.turns); ++i) {
    const long double grown = primary.shape == FlatSpiral ? 2 * primary.spacing * i : 0;
    length += Pi * (primary.innerDiameter + grown);
  }
  return DcResistance(primary.wireDiameter, length);
}

// One turn has no neighbour; a few turns flat or upright are taken as a long coil of their
// spacing, which overstates the proximity of a primary's outer turns.
long double PrimaryAcResistance(const Primary& primary, long double frequency) {
  const long double dc = PrimaryDcResistance(primary);
  if (primary.turns < 2) {
    return dc * InternalImpedance(SkinParameter(primary.wireDiameter, frequency)).resistance;
  }
  return dc * ButterworthRatio(primary.wireDiameter, primary.spacing, frequency);
}

}  // namespace circuit
