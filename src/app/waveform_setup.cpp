// Sample counts for a given span, from the roots of the circuit's denominator.
#include "app/waveform_setup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "circuit/waveforms.h"

namespace app {

namespace {

// A short span still gets a smooth picture.
constexpr long FewestSamples = 100;

}  // namespace

// When the roots can't be found, samples and underResolved keep the caller's values.
bool SamplesForSpan(const circuit::CircuitParameters& p, long double span, long maxSamples,
                    long& samples, bool& underResolved, std::string& reason) {
  circuit::CircuitRoots roots{};
  if (!circuit::FindCircuitRoots(p, roots, reason)) return false;
  // The modulus counts decay as well as oscillation, so a purely real root also demands samples;
  // with no roots this stays 0.
  long double fastest = 0;
  for (int i = 0; i < roots.Count; ++i) {
    fastest = std::max(fastest, std::hypot(roots.Root[i].Re, roots.Root[i].Im));
  }
  // A root of modulus 2π·1e6 per second over 1e-5 s gives 10 periods.
  const long double periods = span * fastest / (2 * std::numbers::pi_v<long double>);
  const long double wanted = std::ceil(SamplesPerPeriod * periods);
  underResolved = wanted > static_cast<long double>(maxSamples);
  // Comparing first keeps a huge wanted out of lround, where it could overflow long. A maxSamples
  // below FewestSamples lowers the floor too.
  samples = underResolved ? maxSamples
                          : std::max(std::min(FewestSamples, maxSamples), std::lround(wanted));
  return true;
}

// Holds for the capped count, when SamplesForSpan sets underResolved.
std::string UnderResolvedText(long samples) {
  return "The fastest mode is drawn under-resolved: " + std::to_string(samples) +
         " samples give fewer than " + std::to_string(SamplesPerPeriod) + " a period of it.";
}

}  // namespace app
