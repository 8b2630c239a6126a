// The command line's one option parser on a table of its own: the last use of an option counts
// unless it repeats, options of several values, joined values, and the faults in the order of
// the arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/gap_options.h"
#include "app/cli/options.h"

namespace {

using namespace app;

// Exercises the option parser inside the test process, first on this small table and then on the
// gap options. Parse turns a list of words into an argv and runs ParseArguments with CheckVp as
// the value check; Values then flattens the uses kept for one option, so a test can compare them
// in order. In a rule the number is how many values one use takes, and the flag tells whether
// every use is kept or just the last. The gap tests feed ReadGapOption single uses and
// ReadGapOptions a whole command line, and compare the resulting circuit and message.
constexpr OptionRule Table[] = {
    {"--vp", NumberOption, 1, false},
    {"--vary", WordOption, 4, true},  // NAME FROM TO N, kept at every use
    {"--help", HelpOption, 0, false},
};

// Refuses a --vp that is no number, so the first wrong argument is the one named.
bool CheckVp(const OptionUse& use, std::string& message) {
  // The name is tested first, so Values[0] is read just for --vp, whose rule promises one value; a
  // use without values would have no element to read.
  long double value = 0;
  if (std::string(use.Rule->Name) != "--vp" || ParseNumber(use.Values[0], value)) return true;
  message = "not a number: " + use.Values[0];
  return false;
}

// The words are taken by value because argv points into their buffers, which must stay alive and
// writable while ParseArguments runs.
CommandArguments Parse(std::vector<std::string> words, std::size_t maxOperands = 1) {
  // Slot 0 is the program name, so the words start at argv[1]. The cast only fits the literal to
  // main's argv type; nothing may write through this pointer.
  std::vector<char*> argv{const_cast<char*>("command")};
  for (std::string& word : words) argv.push_back(word.data());
  return ParseArguments(static_cast<int>(argv.size()), argv.data(), Table, maxOperands, CheckVp);
}

// Appends the values of each matching use in the order kept: two uses of --vary give one list of
// eight, and an option not given yields an empty list.
std::vector<std::string> Values(const CommandArguments& a, const char* name) {
  std::vector<std::string> values;
  for (const OptionUse& use : a.Uses) {
    if (std::string(use.Rule->Name) == name) values.insert(values.end(), use.Values.begin(),
                                                           use.Values.end());
  }
  return values;
}

TEST(CommandOptions, TheLastUseCountsUnlessTheOptionRepeats) {
  // Both spellings are mixed on purpose: --vary=R1 joins its first value and takes the other three
  // from the next words, so "file" is the first word left over as an operand.
  const CommandArguments a =
      Parse({"--vp", "1", "--vary=R1", "1", "2", "3", "file", "--vp=7", "--vary", "C1", "4", "5",
             "6"});
  ASSERT_EQ(a.Fault, NoArgumentFault) << a.Argument;
  EXPECT_EQ(a.Operands, std::vector<std::string>{"file"});
  EXPECT_EQ(Values(a, "--vp"), std::vector<std::string>{"7"});
  EXPECT_EQ(a.Last("--vp")->Values.front(), "7");
  EXPECT_EQ(Values(a, "--vary"),
            (std::vector<std::string>{"R1", "1", "2", "3", "C1", "4", "5", "6"}));
  EXPECT_EQ(a.Last("--vary")->Values.front(), "C1");
  EXPECT_FALSE(a.Has("--help"));
  EXPECT_FALSE(a.Help);
  // "-" and a single-dash word are operands; a value is taken as it stands, dashes and all.
  const CommandArguments dashes = Parse({"-", "--vary", "--vp", "-1", "--x", "-y"}, 2);
  // --vary takes the four words after it, so the --vp among them is a value and never reaches
  // CheckVp. Only "-" is left as an operand.
  ASSERT_EQ(dashes.Fault, NoArgumentFault) << dashes.Argument;
  EXPECT_EQ(dashes.Operands, (std::vector<std::string>{"-"}));
  EXPECT_EQ(Values(dashes, "--vary"), (std::vector<std::string>{"--vp", "-1", "--x", "-y"}));
}

TEST(CommandOptions, FaultsInTheOrderOfTheArguments) {
  // Each row holds one or more faults, and the expected one is the leftmost. Swapping "--vp=x" and
  // "--vpp" swaps the fault, so values must be checked as each use is read, not after all names
  // are known. The argument named leaves out a joined value: "--help=1" is reported as "--help".
  // With no operands allowed, a stray word counts as an unknown option rather than an extra
  // operand.
  const struct {
    std::vector<std::string> Words;
    std::size_t MaxOperands;
    ArgumentFault Fault;
    const char* Argument;
  } cases[] = {
      {{"--vpp", "1"}, 1, UnknownOption, "--vpp"},
      {{"--vp=x", "--vpp"}, 1, ValueRefused, "--vp"},
      {{"--vpp", "--vp=x"}, 1, UnknownOption, "--vpp"},
      {{"--help=1"}, 1, UnknownOption, "--help"},
      {{"--vp"}, 1, MissingValue, "--vp"},
      {{"--vary", "R1", "1", "2"}, 1, MissingValue, "--vary"},
      {{"a", "b", "--vpp"}, 1, ExtraOperand, "b"},
      {{"a"}, 0, UnknownOption, "a"},
  };
  for (const auto& c : cases) {
    const CommandArguments a = Parse(c.Words, c.MaxOperands);
    EXPECT_EQ(a.Fault, c.Fault) << c.Words[0];
    EXPECT_EQ(a.Argument, c.Argument) << c.Words[0];
  }
  // "1e" begins like a number but its exponent is missing, so the whole text must parse; the
  // message set by CheckVp comes back in the result.
  EXPECT_EQ(Parse({"--vp", "1e"}).Message, "not a number: 1e");
}

// After --help stand an unknown option and two operands where one is allowed; neither is a fault,
// because reading has stopped. What came before is kept.
TEST(CommandOptions, HelpEndsTheReading) {
  const CommandArguments a = Parse({"--vp", "1", "--help", "--vpp", "x", "y"});
  EXPECT_EQ(a.Fault, NoArgumentFault);
  EXPECT_TRUE(a.Help);
  EXPECT_EQ(Values(a, "--vp"), std::vector<std::string>{"1"});
}

// ParseNumber must use up the whole text, so "1 2" fails, and 1e5000 is beyond even an x86 long
// double (about 1.19e4932). ParseCount takes digits alone, without a sign, and the largest value
// accepted here has nine of them, which fits a 32-bit long.
TEST(CommandOptions, NumbersAndCounts) {
  long double x = 0;
  EXPECT_TRUE(ParseNumber("2.5e-3", x));
  EXPECT_EQ(x, 2.5e-3L);
  for (const char* text : {"", "abc", "1e5000", "1 2"}) EXPECT_FALSE(ParseNumber(text, x)) << text;
  long n = 0;
  EXPECT_TRUE(ParseCount("999999999", n));
  EXPECT_EQ(n, 999999999);
  for (const char* text : {"", "-1", "1000000000", "1.0", "+3"}) {
    EXPECT_FALSE(ParseCount(text, n)) << text;
  }
}

// The gap options read one use at a time: each value into its own member, the others kept, and
// every refused value named with its reason.
TEST(GapOptions, EachUseSetsItsValueOrIsRefusedByName) {
  // Refusals come from two stages: text that cannot be read gets the option's own message, while a
  // readable value the circuit rejects gets "--name value: " and the circuit's reason. Thus
  // --quench -2 fails as text but --quench 0 fails in the circuit check.
  const struct {
    const OptionRule* Rule;
    const char* Value;
    const char* Message;  // empty: taken
  } cases[] = {
      {&ArcOption, "120", ""},
      {&ArcOption, "0", ""},
      {&ArcOption, "-1", "--arc -1: Waveforms not reported: the arc voltage must be 0 or more."},
      {&ArcOption, "x", "--arc needs a number of volts, not 'x'"},
      {&ArcOption, "1e400", "--arc 1e400 is outside the range of a double (0, or 2.2e-308 to 1.8e+308 in size)"},
      {&QuenchOption, "never", ""},
      {&QuenchOption, "notch", ""},
      {&QuenchOption, "3", ""},
      {&QuenchOption, "0", "--quench 0: Waveforms not reported: the quench's zero of Il1 must be 1 or more."},
      {&QuenchOption, "-2", "--quench is never, notch or the number of a zero of Il1, not '-2'"},
      {&QuenchOption, "Notch", "--quench is never, notch or the number of a zero of Il1, not 'Notch'"},
      {&StreamerCOption, "3e-12", ""},
      {&StreamerCOption, "-1e-12", "--streamer-c -1e-12: Waveforms not reported: the streamer capacitance must be 0 or more."},
      {&StreamerROption, "1e5", ""},
      // Refused without a streamer too, so that the value at fault is the one named.
      {&StreamerROption, "0", "--streamer-r 0: Waveforms not reported: the streamer resistance must be greater than 0."},
      {&StreamerROption, "ohms", "--streamer-r needs a number of ohms, not 'ohms'"},
      {&BpsOption, "120", ""},
      {&BpsOption, "-5", "--bps -5: Waveforms not reported: the break rate must be 0 or more."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Rule->Name) + " " + c.Value);
    // A fresh linear circuit for each row, so no value depends on the row before.
    circuit::GapAndStreamer g = circuit::LinearCircuit;
    std::string message;
    const bool taken = ReadGapOption({c.Rule, {c.Value}}, circuit::ReportRefused, g, message);
    // An empty expected message means the value is taken, so the result and the message must
    // agree.
    EXPECT_EQ(taken, *c.Message == 0);
    EXPECT_EQ(message, c.Message);
    if (!taken) {
      EXPECT_EQ(g.StreamerR, circuit::LinearCircuit.StreamerR);  // a refusal changes nothing
    }
  }
  EXPECT_TRUE(IsGapOption(BpsOption));
  EXPECT_FALSE(IsGapOption({"--vp", NumberOption, 1, false}));
}

TEST(GapOptions, EveryUseReadInOrderFromTheLinearCircuit) {
  constexpr OptionRule table[] = {{"--vp", NumberOption, 1, false}, ArcOption, QuenchOption,
                                  StreamerCOption, StreamerROption, BpsOption};
  // --vp stands among the gap options and must be passed over, and --quench comes twice, so 7 must
  // give way to notch.
  std::vector<std::string> words{"command", "--arc", "80", "--quench=7", "--streamer-c",
                                 "2e-12", "--vp", "5", "--streamer-r", "3.3e5", "--bps",
                                 "400", "--quench", "notch"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  const CommandArguments given =
      ParseArguments(static_cast<int>(argv.size()), argv.data(), table, 0, nullptr);
  ASSERT_EQ(given.Fault, NoArgumentFault) << given.Argument;
  // Starts as zeros rather than as the linear circuit, and is reused below with the first call's
  // values still in it, so the last checks pass only if ReadGapOptions sets its own starting
  // point.
  circuit::GapAndStreamer g{};
  std::string message;
  ASSERT_TRUE(ReadGapOptions(given, circuit::WaveformsRefused, g, message)) << message;
  EXPECT_EQ(g.ArcVoltage, 80);
  EXPECT_EQ(g.Quench, circuit::QuenchAtNotch);  // the last --quench
  EXPECT_EQ(g.StreamerC, 2e-12L);
  EXPECT_EQ(g.StreamerR, 3.3e5L);
  EXPECT_EQ(g.BreakRate, 400);
  // A count of 1 hides all the words after the program name, which makes this a command line
  // without options.
  const CommandArguments none = ParseArguments(1, argv.data(), table, 0, nullptr);
  ASSERT_TRUE(ReadGapOptions(none, circuit::WaveformsRefused, g, message));
  EXPECT_TRUE(circuit::IsLinear(g));
  EXPECT_EQ(g.StreamerR, circuit::LinearCircuit.StreamerR);
  EXPECT_EQ(g.BreakRate, 0);
}

}  // namespace
