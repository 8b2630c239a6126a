// The options that give the spark gap and the streamer load to the commands that compute the
// circuit as it runs: --arc, --quench, --streamer-c, --streamer-r and --bps.
#pragma once

#include <string>

#include "app/cli/options.h"
#include "circuit/gap.h"
#include "circuit/refusal.h"

namespace app {

constexpr OptionRule ArcOption{"--arc", NumberOption, 1, false};           // V
constexpr OptionRule QuenchOption{"--quench", WordOption, 1, false};       // never, notch, N
constexpr OptionRule StreamerCOption{"--streamer-c", NumberOption, 1, false};  // F
constexpr OptionRule StreamerROption{"--streamer-r", NumberOption, 1, false};  // ohms
constexpr OptionRule BpsOption{"--bps", NumberOption, 1, false};           // bangs a second

// Whether an option is one of the five above.
bool IsGapOption(const OptionRule& rule);

// Reads one use of a gap option into g, leaving the rest of g as it is. A value that is no
// number (or for --quench none of never, notch and a whole number) is refused naming it, as
// every option's value is; a number that the circuit refuses (CheckGapAndStreamer, as the
// computation `of`) is refused with the circuit's reason after it: "--arc -1: Waveforms not
// computed: the arc voltage must be 0 or more.". --streamer-r is refused at 0 or below even
// without --streamer-c, so that the refusal names the value at fault.
bool ReadGapOption(const OptionUse& use, circuit::RefusedComputation of,
                   circuit::GapAndStreamer& g, std::string& message);

// The gap and streamer of every gap option given, in order, from circuit::LinearCircuit.
bool ReadGapOptions(const CommandArguments& given, circuit::RefusedComputation of,
                    circuit::GapAndStreamer& g, std::string& message);

}  // namespace app
