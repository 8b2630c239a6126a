// The spark gap's and the streamer's options, read one use at a time.
#include "app/cli/gap_options.h"

#include <cstring>

#include "app/words/refusal_text.h"

namespace app {

namespace {

bool Named(const OptionRule& rule, const OptionRule& option) {
  return std::strcmp(rule.Name, option.Name) == 0;
}

// The number of a use; needs says what it takes when the text is no number.
bool TakeGapNumber(const OptionUse& use, const char* needs, long double& value,
                   std::string& message) {
  const std::string& text = use.Values.front();
  if (!ParseNumber(text, value)) {
    message = std::string(use.Rule->Name) + " needs " + needs + ", not '" + text + "'";
    return false;
  }
  return CheckGivenNumber(std::string(use.Rule->Name) + " " + text, value, message);
}

// never, notch or the number of the zero of Il1.
bool TakeQuench(const std::string& text, circuit::GapAndStreamer& g, std::string& message) {
  long zero = 0;
  if (text == "never" || text == "notch") {
    g.Quench = text == "never" ? circuit::QuenchNever : circuit::QuenchAtNotch;
  } else if (ParseCount(text, zero)) {
    g.Quench = circuit::QuenchAtZero;
    g.QuenchZero = zero;
  } else {
    message = "--quench is never, notch or the number of a zero of Il1, not '" + text + "'";
    return false;
  }
  return true;
}

bool TakeGapValue(const OptionUse& use, circuit::GapAndStreamer& g, std::string& message) {
  const OptionRule& rule = *use.Rule;
  if (Named(rule, QuenchOption)) return TakeQuench(use.Values.front(), g, message);
  if (Named(rule, ArcOption)) return TakeGapNumber(use, "a number of volts", g.ArcVoltage, message);
  if (Named(rule, StreamerCOption)) {
    return TakeGapNumber(use, "a number of farads", g.StreamerC, message);
  }
  if (Named(rule, StreamerROption)) {
    return TakeGapNumber(use, "a number of ohms", g.StreamerR, message);
  }
  return TakeGapNumber(use, "a number of bangs a second", g.BreakRate, message);
}

}  // namespace

bool IsGapOption(const OptionRule& rule) {
  return Named(rule, ArcOption) || Named(rule, QuenchOption) || Named(rule, StreamerCOption) ||
         Named(rule, StreamerROption) || Named(rule, BpsOption);
}

bool ReadGapOption(const OptionUse& use, circuit::RefusedComputation of,
                   circuit::GapAndStreamer& g, std::string& message) {
  circuit::GapAndStreamer value = g;
  if (!TakeGapValue(use, value, message)) return false;
  // The resistance is checked as if a streamer were there, so that its own value is named.
  circuit::GapAndStreamer checked = value;
  if (Named(*use.Rule, StreamerROption) && checked.StreamerC == 0) checked.StreamerC = 1;
  circuit::Refusal refusal;
  if (!circuit::CheckGapAndStreamer(checked, of, refusal)) {
    message = std::string(use.Rule->Name) + " " + use.Values.front() + ": " +
              RefusalText(refusal);
    return false;
  }
  g = value;
  return true;
}

bool ReadGapOptions(const CommandArguments& given, circuit::RefusedComputation of,
                    circuit::GapAndStreamer& g, std::string& message) {
  g = circuit::LinearCircuit;
  for (const OptionUse& use : given.Uses) {
    if (IsGapOption(*use.Rule) && !ReadGapOption(use, of, g, message)) return false;
  }
  return true;
}

}  // namespace app
