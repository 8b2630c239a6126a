// The option parser, the number parser and the checked end that every command shares.
#include "app/cli/options.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/words/json_text.h"
#include "numtext/numtext.h"

namespace app {

namespace {

// The first failure of a write to standard output (its errno); 0: none.
int OutputError = 0;

// "korvane COMMAND", or "korvane" for the program's own options.
std::string ErrorPrefix(const char* command) {
  // An empty command name, not a null one, selects the bare program name: the pointer is
  // dereferenced without a test.
  return *command != 0 ? std::string("korvane ") + command : std::string("korvane");
}

// The range of a double in its sizes, for the reasons.
std::string DoubleRangeText(bool withLeast) {
  // With IEEE doubles the longer text is "0, or 2.2e-308 to 1.8e+308 in size", 34 characters, so
  // it fits with its terminator.
  char text[64];
  if (withLeast) {
    std::snprintf(text, sizeof text, "0, or %.2g to %.2g in size", DBL_MIN, DBL_MAX);
  } else {
    std::snprintf(text, sizeof text, "at most %.2g in size", DBL_MAX);
  }
  return text;
}

// The pointer returned points into the caller's table and is kept in OptionUse::Rule, so the table
// must outlive the CommandArguments read with it.
const OptionRule* FindRule(std::span<const OptionRule> table, const std::string& name) {
  for (const OptionRule& rule : table) {
    if (name == rule.Name) return &rule;
  }
  return nullptr;
}

// Returns false so that ReadOption can record a fault and fail in one statement.
bool Refused(CommandArguments& a, ArgumentFault fault, const std::string& argument) {
  a.Fault = fault;
  a.Argument = argument;
  return false;
}

// The use of the option that argv[i] names, its values taken from the arguments after it;
// i is left at its last value.
bool ReadOption(int argc, char** argv, int& i, std::span<const OptionRule> table,
                OptionCheck check, CommandArguments& a) {
  const std::string argument = argv[i];
  const std::size_t equals = argument.find('=');
  const bool joined = equals != std::string::npos;
  // Without '=' the position is npos and substr takes the whole argument. Only the first '='
  // splits, so "--name=a=b" gives the value "a=b".
  const std::string name = argument.substr(0, equals);
  const OptionRule* rule = FindRule(table, name);
  // A value joined to an option that takes none, as in "--help=x", is refused like an unknown
  // name.
  if (rule == nullptr || (joined && rule->Values == 0)) return Refused(a, UnknownOption, name);
  if (rule->Kind == HelpOption) {
    a.Help = true;
    return true;
  }
  OptionUse use{rule, {}};
  if (joined) use.Values.push_back(argument.substr(equals + 1));
  // A joined value already counts, even an empty one from "--name=". Arguments are taken as they
  // stand, so "-1" or a text beginning with "--" can be a value. Advancing i here keeps
  // ParseArguments from reading them again.
  while (use.Values.size() < rule->Values) {
    if (i + 1 >= argc) return Refused(a, MissingValue, name);
    use.Values.emplace_back(argv[++i]);
  }
  // The check runs before the use is stored, so a use that a later one would replace must pass it
  // too.
  if (check != nullptr && !check(use, a.Message)) return Refused(a, ValueRefused, name);
  if (!rule->Repeats) {
    // Rules are compared by address, which works because both uses were looked up in the same
    // table. The replacement goes to the end: "--arc 5 --bps 100 --arc 7" leaves --bps 100, then
    // --arc 7.
    std::erase_if(a.Uses, [rule](const OptionUse& u) { return u.Rule == rule; });
  }
  a.Uses.push_back(std::move(use));
  return true;
}

}  // namespace

// The pointer is into Uses and holds only until Uses is changed.
const OptionUse* CommandArguments::Last(const char* name) const {
  for (auto use = Uses.rbegin(); use != Uses.rend(); ++use) {
    if (std::strcmp(use->Rule->Name, name) == 0) return &*use;
  }
  return nullptr;
}

CommandArguments ParseArguments(int argc, char** argv, std::span<const OptionRule> table,
                                std::size_t maxOperands, OptionCheck check) {
  CommandArguments a;
  for (int i = 1; i < argc && !a.Help; ++i) {
    const std::string argument = argv[i];
    // A single dash does not make an option: "-5" standing alone counts as an operand.
    if (argument.size() >= 2 && argument.compare(0, 2, "--") == 0) {
      if (!ReadOption(argc, argv, i, table, check, a)) break;
    } else if (a.Operands.size() < maxOperands) {
      a.Operands.push_back(argument);
    } else {
      Refused(a, maxOperands == 0 ? UnknownOption : ExtraOperand, argument);
      break;
    }
  }
  return a;
}

// The finite test reads value only after a successful parse. A false return may still have changed
// value.
bool ParseNumber(const std::string& text, long double& value) {
  return !text.empty() && numtext::ParseReal(text, value) == 0 && std::isfinite(value);
}

bool ParseCount(const std::string& text, long& value) {
  // Nine digits reach at most 999999999, which fits even a 32-bit long, so std::stol cannot throw.
  // Signs and spaces are refused; leading zeros pass.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  value = std::stol(text);
  return true;
}

bool CheckGivenNumber(const std::string& what, long double value, std::string& error) {
  const long double size = std::fabs(value);
  // The bounds matter because a long double can hold more than a double on some platforms: 1e400
  // is refused here, as is the subnormal 1e-310. NaN fails every comparison and is refused too.
  if (value == 0 || (size >= DBL_MIN && size <= DBL_MAX)) return true;
  error = what + " is outside the range of a double (" + DoubleRangeText(true) + ")";
  return false;
}

bool CheckResultNumber(const std::string& what, long double value, std::string& error) {
  // There is no lower bound, unlike in CheckGivenNumber, so tiny results pass. Infinity and NaN
  // fail the comparison.
  if (std::fabs(value) <= DBL_MAX) return true;
  error = what + " is beyond the range of a double (" + DoubleRangeText(false) + ")";
  return false;
}

bool CheckArgumentFault(const CommandArguments& given, const std::string& help,
                        std::string& error) {
  switch (given.Fault) {
    case UnknownOption:
      error = "unknown option '" + given.Argument + "'; see " + help;
      return false;
    case MissingValue:
      error = given.Argument + " needs a value";
      return false;
    case ExtraOperand:
      error = "one values file only, '" + given.Argument + "' is one too many";
      return false;
    case ValueRefused:
      error = given.Message;
      return false;
    case NoArgumentFault:
      break;
  }
  return true;
}

bool ReadFormatValue(const std::string& text, OutputFormat& format, std::string& message) {
  if (text == "text" || text == "json") {
    format = text == "json" ? JsonFormat : TextFormat;
    return true;
  }
  message = "--format is text or json, not '" + text + "'";
  return false;
}

bool ReadFormat(const CommandArguments& given, OutputFormat& format, std::string& message) {
  format = TextFormat;
  const OptionUse* use = given.Last(FormatOption.Name);
  // Values.front() exists because the parser stores a use only once it has all the values its rule
  // asks for, here one.
  return use == nullptr || ReadFormatValue(use->Values.front(), format, message);
}

namespace {

std::string ValueText(const NamedValue& v) {
  return v.RoundTrip ? numtext::RoundTripText(v.Value) : numtext::NumberText(v.Value);
}

// JSON has no number that is not finite: JsonNumber writes null for it.
std::string JsonValue(const NamedValue& v) {
  // A non-empty Text wins over the number, and RoundTrip is then ignored.
  if (!v.Text.empty()) return JsonString(v.Text);
  return v.RoundTrip && std::isfinite(v.Value) ? ValueText(v) : JsonNumber(v.Value);
}

}  // namespace

bool WriteNamedValues(OutputFormat format, const std::vector<NamedValue>& values) {
  std::string text;
  if (format == JsonFormat) {
    std::vector<JsonMember> members;
    for (const NamedValue& v : values) {
      members.push_back({v.Name, JsonValue(v)});
    }
    text = JsonObject(members) + "\n";
  } else {
    for (const NamedValue& v : values) {
      text += v.Name + "=" + (v.Text.empty() ? ValueText(v) : v.Text) + "\n";
    }
  }
  return WriteOutput(text);
}

int RefuseCommand(const char* command, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", ErrorPrefix(command).c_str(), message.c_str());
  return CommandFailed;
}

// True means only that the stream accepted the text. Buffered output can still fail at the flush
// in FinishCommand, so a command has to end there.
bool WriteOutput(const std::string& text) {
  if (OutputError != 0) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
  // errno was cleared first so that an old error is not reported; EIO stands in when the failed
  // write sets none.
  OutputError = errno != 0 ? errno : EIO;
  return false;
}

int FinishCommand(const char* command, int status, const std::vector<std::string>& notes) {
  errno = 0;
  // Flushing comes before the ferror test so that errors in buffered text show up. The first
  // failure recorded is kept, since it is the one reported.
  if (std::fflush(stdout) != 0 && OutputError == 0) OutputError = errno != 0 ? errno : EIO;
  if (std::ferror(stdout) != 0 && OutputError == 0) OutputError = EIO;
  // A failed write overrides status and drops the notes, leaving one error line.
  if (OutputError != 0) {
    return RefuseCommand(command, std::string("cannot write the result: ") +
                                      std::strerror(OutputError));
  }
  for (const std::string& note : notes) {
    std::fprintf(stderr, "%s: %s\n", ErrorPrefix(command).c_str(), note.c_str());
  }
  return status;
}

}  // namespace app
