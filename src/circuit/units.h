// π, the constants of free space and the unit factors the circuit's texts and the application's windows share. Each factor
// is applied as its name says (multiply by a "per" factor, divide by a unit), so that every
// text rounds the same way wherever it is written.
#pragma once

namespace circuit {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

constexpr long double Mu0 = 1.25663706212e-6L;       // vacuum permeability, H/m
constexpr long double Epsilon0 = 8.8541878128e-12L;  // vacuum permittivity, F/m

constexpr long double MillimetresPerMetre = 1000.0L;
constexpr long double MillihenriesPerHenry = 1000.0L;
constexpr long double Picofarad = 1e-12L;    // in farads
constexpr long double Microsecond = 1e-06L;  // in seconds

}  // namespace circuit
