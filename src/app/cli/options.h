// What every command of the command line shares: its table of options and the one parser that
// reads them, the one number parser, the checks of the numbers given and written, and the
// checked end that turns a failed write into exit status 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace app {

// Exit codes of the commands.
constexpr int CommandOk = 0;
constexpr int CommandFailed = 2;  // a bad file, option or circuit: one line on stderr

// What an option's values are. The parser only counts them; the command reads each with the
// parser of its kind (ParseNumber, ParseCount) and words its own refusal.
enum OptionKind : std::uint8_t {
  NumberOption,  // a real number
  CountOption,   // a whole number
  WordOption,    // a text, such as a shape or D1xD2
  HelpOption,    // no value: the command shows its help, whatever follows
};

// One row of a command's option table: each option is named once. An option given again
// replaces what it was given before (the last one counts) unless it Repeats, when every use
// is kept in order.
struct OptionRule {
  const char* Name;  // "--vp"
  OptionKind Kind;
  std::uint8_t Values;  // how many values follow it; the first may be joined as --name=value
  bool Repeats;
};

// One use of an option on the command line.
struct OptionUse {
  const OptionRule* Rule;
  std::vector<std::string> Values;
};

// Why the arguments were refused, for the command to word.
enum ArgumentFault : std::uint8_t {
  NoArgumentFault,
  UnknownOption,  // Argument: the name, as given before any '='
  MissingValue,   // Argument: the option's name
  ExtraOperand,   // Argument: the operand past the most the command takes
  ValueRefused,   // the command's check refused a value: Message says why
};

// A check a command runs on each use as it is read, so that its refusals come in the order of
// the arguments; false with the message.
using OptionCheck = bool (*)(const OptionUse& use, std::string& message);

struct CommandArguments {
  std::vector<std::string> Operands;  // the arguments that are no option, in order
  std::vector<OptionUse> Uses;        // in the order given, each non-repeating option once
  bool Help = false;                  // a HelpOption was given: the rest was not read
  ArgumentFault Fault = NoArgumentFault;
  std::string Argument;  // what the fault names
  std::string Message;   // the check's reason of a ValueRefused

  // The last use of an option, or null.
  const OptionUse* Last(const char* name) const;
  bool Has(const char* name) const { return Last(name) != nullptr; }
};

// Reads argv[1..argc) against the table: "--name value...", "--name=value value...", and up to
// maxOperands operands (arguments that do not begin with "--"; with none allowed, an operand
// is an UnknownOption). Stops at the first fault, which it records; check, when given, is run
// on each use as it is read.
CommandArguments ParseArguments(int argc, char** argv, std::span<const OptionRule> table,
                                std::size_t maxOperands, OptionCheck check);

// A number given to a command: a finite real in the number text of the windows.
bool ParseNumber(const std::string& text, long double& value);
// A whole number of at most nine digits.
bool ParseCount(const std::string& text, long& value);

// The one line of the fault the arguments of a command with one VALUES-FILE operand have, its
// unknown options pointed to help ("korvane --help", or a command's own); true without one.
bool CheckArgumentFault(const CommandArguments& given, const std::string& help,
                        std::string& error);

// A number a command is given, as an option or in a values file, is 0 or a double of
// normal size, so that what is written from it reads back in any program that reads
// doubles. False with the reason, which begins with what.
bool CheckGivenNumber(const std::string& what, long double value, std::string& error);

// A result is written only within the largest double: a reader takes a larger one as
// infinity. False with the reason, which begins with what.
bool CheckResultNumber(const std::string& what, long double value, std::string& error);

// How a command writes its result: name=value lines, or one JSON object with the same names
// and values (--format json).
enum OutputFormat : std::uint8_t { TextFormat, JsonFormat };

// The option every command with a result of named values declares in its table.
constexpr OptionRule FormatOption{"--format", WordOption, 1, false};

// The format of the last --format given (TextFormat without one); false with the reason when
// it is neither text nor json.
bool ReadFormat(const CommandArguments& given, OutputFormat& format, std::string& message);
// The same check of one use, for a command's OptionCheck.
bool ReadFormatValue(const std::string& text, OutputFormat& format, std::string& message);

// One named result, a number; its name is the same in both formats.
struct NamedValue {
  std::string Name;
  long double Value;
  std::string Text = "";  // a word in place of the number, when not empty (units=in)
  bool RoundTrip = false;  // the number in the 17 digits that give back the same double
};

// A command's result in its format: one "name=value" line each, or one JSON object of the
// same names and numbers in the same number text, on one line. Written as WriteOutput writes.
bool WriteNamedValues(OutputFormat format, const std::vector<NamedValue>& values);

// The one error line of a command: "korvane COMMAND: MESSAGE"; CommandFailed.
int RefuseCommand(const char* command, const std::string& message);

// Writes text to standard output; after a failed write nothing more is written and
// FinishCommand reports the failure.
bool WriteOutput(const std::string& text);

// The end of every command, --help and --version: standard output is flushed and checked.
// A failed write gives the one line of its reason and CommandFailed; otherwise the notes go
// to standard error and status is returned.
int FinishCommand(const char* command, int status, const std::vector<std::string>& notes);

}  // namespace app
