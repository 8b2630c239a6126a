// Round copper wire at a frequency: the Kelvin functions, the skin effect's internal impedance,
// the proximity effect of a transverse field, and from them the inductance of a turn and the AC
// resistance of the wound coil and of the primary. Lengths in metres, frequencies in hertz.
#pragma once

#include "circuit/coil.h"

namespace circuit {

// Annealed copper at 20 degrees C (the International Annealed Copper Standard), ohm metres.
constexpr long double CopperResistivity = 1.7241e-8L;

// ber x, bei x and their derivatives: ber x + i bei x = J0(x e^(3 pi i / 4)), x >= 0.
struct Kelvin {
  long double ber, bei, berPrime, beiPrime;
};
Kelvin KelvinFunctions(long double x);

// The skin depth of copper at a frequency above 0, and the wire's parameter x = sqrt(2) a / delta
// of a wire of that diameter (x = 0 at 0 Hz).
long double SkinDepth(long double frequency);
long double SkinParameter(long double wireDiameter, long double frequency);

// The internal impedance of a straight round wire against its value at 0 Hz, for the parameter x:
// resistance R/R0 from 1 up to x / (2 sqrt 2) + 1/4 + ..., internal inductance Li/Li0 from 1 down
// to 2 sqrt 2 / x (Li0 = mu0 / (8 pi) per metre).
struct SkinRatio {
  long double resistance, inductance;
};
SkinRatio InternalImpedance(long double x);

// The eddy loss of a round wire in a uniform transverse field of peak H, per metre, as
// (R0 / 2) (2 pi a H)^2 G: G rises as x^4 / 16 and tends to x / sqrt 2.
long double ProximityFactor(long double x);

// The self-inductance of one circular turn (radius r to the wire's centre, wire radius rho) at a
// frequency: TurnSelfInductance's internal quarter scaled by the skin effect, so the term 7/4 of
// 0 Hz tends to 2.
long double TurnSelfInductanceAt(long double r, long double rho, long double frequency);

// The copper wire's resistance at 0 Hz and at a frequency, of a wound coil and of a primary that
// their checks accepted.
long double CoilWireLength(const HelicalCoil& coil);
long double CoilDcResistance(const HelicalCoil& coil);
long double CoilAcResistance(const HelicalCoil& coil, long double frequency);
long double PrimaryDcResistance(const Primary& primary);
long double PrimaryAcResistance(const Primary& primary, long double frequency);

}  // namespace circuit
