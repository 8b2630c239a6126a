// "korvane coil": inductance, self-capacitance, coupling, top-load capacitance, the resonator
// as a distributed winding over the floor and the wire's AC resistance from a geometry given on
// the command line, written for scripts as name=value lines or one JSON object.
#include "app/cli/coil_command.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "app/cli/options.h"
#include "app/io/coil_file.h"
#include "app/io/textfile.h"
#include "app/words/refusal_text.h"
#include "circuit/capacitance.h"
#include "circuit/coil.h"
#include "circuit/units.h"
#include "circuit/winding.h"
#include "circuit/wire.h"
#include "numtext/numtext.h"

namespace app {

namespace {

// RunCoilCommand writes this text for --help. It is typed by hand apart from CoilOptions, so an
// option added to the table, or a default that changes, has to be changed here too.
constexpr const char* HelpText =
    "Usage: korvane coil [OPTION]...\n"
    "Computes what a coil geometry gives. Lengths in millimetres (or inches with --units in);\n"
    "results in henries and farads, heights in the lengths' unit, one name=value line each.\n"
    "A wire diameter may be an AWG gauge instead: 22awg, 0000awg (0000 to 40).\n"
    "\n"
    "The wound coil (a secondary or a resonator, single layer):\n"
    "  --form MM           form diameter\n"
    "  --wire MM           wire diameter\n"
    "  --turns N           number of turns\n"
    "  --length MM         winding length (default: close wound, turns times wire)\n"
    "  --inductance H      the wanted inductance: finds the turns, instead of --turns\n"
    "The primary (its coupling needs the wound coil too):\n"
    "  --primary SHAPE     flat (a flat spiral) or helical\n"
    "  --inner MM          diameter of its innermost turn, to the wire's centre\n"
    "  --primary-wire MM   its wire diameter\n"
    "  --primary-turns N   its whole number of turns\n"
    "  --spacing MM        centre-to-centre distance of its turns (default: the wire)\n"
    "  --height MM         its lowest turn above the coil's winding bottom (default 0)\n"
    "  --k12 K             the wanted coupling: finds the height, instead of --height\n"
    "The top load:\n"
    "  --sphere MM         a sphere of this diameter\n"
    "  --toroid D1xD2      a toroid of outer diameter D1 and tube diameter D2\n"
    "The wound coil as a resonator over the floor, with the top load if given (any of these):\n"
    "  --base-height MM    its winding's bottom above the floor (default 0: standing on it)\n"
    "  --top-height MM     the top load's centre above the winding's top (default: the top\n"
    "                      load's half height, resting on it)\n"
    "  --sections N        cut the winding into N sections (default: 32, doubled up to 128\n"
    "                      until the first frequency changes by less than 1e-4)\n"
    "  --profile FILE      write the first mode along the winding as CSV: height (in the\n"
    "                      lengths' unit), voltage (per volt at the top), current (A per volt)\n"
    "  --frequency HZ      of the turns' inductance and the AC resistances (default: the\n"
    "                      resonator's first frequency)\n"
    "Units and saved geometry:\n"
    "  --units UNIT        mm (the default) or in: every length given, and the heights written\n"
    "  --from FILE         the geometry of a coil file saved by the window (TITLE.coil)\n"
    "  --part PART         its part: primary, secondary, resonator or top-load; the options\n"
    "                      given with it take the place of the file's\n"
    "  --format FORMAT     text (the default, name=value lines) or json (one object)\n"
    "  --help              show this text\n"
    "\n"
    "Output: turns, inductance, self_capacitance (Medhurst) of the wound coil;\n"
    "primary_inductance, mutual_inductance, k12, height; top_load_capacitance (in free\n"
    "space, exact); units (mm or in, of the heights) with --units or --from; with a\n"
    "frequency, ac_resistance of the wound coil and primary_ac_resistance (copper, skin and\n"
    "proximity effect). As a resonator: sections, frequency, self_capacitance_distributed,\n"
    "f1_bare, f2_bare, f3_bare, l3_effective, c3_effective (the lumped pair with its first\n"
    "frequency and stored energy), ac_resistance; with a top load also\n"
    "top_load_capacitance_over_floor, f1_loaded, f2_loaded, f3_loaded and breakout_voltage\n"
    "(Peek's corona onset at 101.325 kPa, 20 C, peak volts at the top). The capacitances\n"
    "leave out the primary and the secondary.\n"
    "Every number given lies within the range of a double; a result beyond it is refused.\n"
    "Exit 0 on success, 1 when no height gives the wanted k12 (k12_largest and\n"
    "height_of_largest are then written), 2 for a wrong option or geometry, a result\n"
    "beyond the range of a double or a result that cannot be written.\n";

// Every option of the command, named once; a repeated one counts as given last.
constexpr OptionRule CoilOptions[] = {
    {"--form", NumberOption, 1, false},          {"--wire", NumberOption, 1, false},
    {"--turns", NumberOption, 1, false},         {"--length", NumberOption, 1, false},
    {"--inductance", NumberOption, 1, false},    {"--primary", WordOption, 1, false},
    {"--inner", NumberOption, 1, false},         {"--primary-wire", NumberOption, 1, false},
    {"--primary-turns", NumberOption, 1, false}, {"--spacing", NumberOption, 1, false},
    {"--height", NumberOption, 1, false},        {"--k12", NumberOption, 1, false},
    {"--sphere", NumberOption, 1, false},        {"--toroid", WordOption, 1, false},
    {"--units", WordOption, 1, false},           {"--from", WordOption, 1, false},
    {"--part", WordOption, 1, false},            FormatOption,
    {"--base-height", NumberOption, 1, false},   {"--top-height", NumberOption, 1, false},
    {"--frequency", NumberOption, 1, false},     {"--sections", NumberOption, 1, false},
    {"--profile", WordOption, 1, false},         {"--help", HelpOption, 0, false},
};

constexpr int NoHeightForK12 = 1;  // a result, not a refusal: the largest k12 is written

// Millimetres per unit of the lengths given and of the heights written: --units.
long double UnitLength = 1;

// Every length from the command line passes through here on its way into a geometry record, which
// holds metres. With the default unit 100 becomes 100 * 1 / 1000 = 0.1. UnitLength must be set
// before the first call, which ExpandArguments sees to.
long double Metres(long double length) {
  return length * UnitLength / circuit::MillimetresPerMetre;
}
// The inverse of Metres, for the heights that are written: 0.1 m gives 100 in millimetres again.
long double LengthsInUnit(long double metres) {
  return metres * circuit::MillimetresPerMetre / UnitLength;
}

// Gives the command's exit status, so that a caller can end with "return Refuse(...)". The
// functions below only fill in a message and return false; RunCoilCommand alone turns that into a
// refusal.
int Refuse(const std::string& message) { return RefuseCommand("coil", message); }

// A thin reader over the parsed arguments. Text follows the pointer that Last returns and takes
// its first value without a test, so call it only after Has(name) was true, and only for an option
// that takes a value.
struct Options {
  CommandArguments given;
  bool Has(const char* name) const { return given.Has(name); }
  const std::string& Text(const char* name) const { return given.Last(name)->Values.front(); }
};

// A number option; false with the message set when it is not a number or beyond a double.
bool Number(const Options& options, const char* name, long double& value, std::string& message) {
  // The option must have been given: callers test Has first, or have Require do it. The value
  // stays in the unit it was typed in; lengths are converted later by Metres.
  const std::string& text = options.Text(name);
  if (!ParseNumber(text, value)) {
    message = std::string("not a number for ") + name + ": " + text;
    return false;
  }
  // The inner parentheses make " " + text a std::string first. Without them the expression would
  // begin by adding two character pointers, which does not compile.
  return CheckGivenNumber(name + (" " + text), value, message);
}

// A wire diameter, in the unit of the lengths, given as a length or as an AWG gauge ("22awg").
bool WireDiameter(const Options& options, const char* name, long double& value,
                  std::string& message) {
  // A text that does not end in lower-case "awg" is read as a plain number. For "22awg" n is 5,
  // the last three characters match and "22" goes to GaugeDiameter. The test n < 3 comes first
  // because n - 3 is unsigned and would wrap round for a shorter text.
  const std::string& text = options.Text(name);
  const std::size_t n = text.size();
  if (n < 3 || text.compare(n - 3, 3, "awg") != 0) return Number(options, name, value, message);
  long double millimetres = 0;
  if (!GaugeDiameter(text.substr(0, n - 3), millimetres)) {
    message = std::string("no AWG gauge from 0000 to 40 for ") + name + ": " + text;
    return false;
  }
  // The gauge gives millimetres whatever --units says, while callers pass the result to Metres,
  // which multiplies by UnitLength. Dividing here cancels that, so a gauge means the same wire in
  // both units.
  value = millimetres / UnitLength;
  return true;
}

// Tests the names in the order of the list and reports the first one missing, as in "the wound
// coil needs --wire". It looks only at presence; the values are read afterwards.
bool Require(const Options& options, std::initializer_list<const char*> names, const char* part,
             std::string& message) {
  for (const char* name : names) {
    if (!options.Has(name)) {
      message = std::string(part) + " needs " + name;
      return false;
    }
  }
  return true;
}

// Written only once everything is computed, so that a refusal leaves standard output empty.
struct Output {
  // The results in the order of their Add calls, which is the order they are written in.
  std::vector<NamedValue> values;
  std::vector<std::string> notes;  // for standard error
  // Add only records trouble and lets the computation go on. RunCoilCommand looks at this field
  // and at beyondRange before it writes anything, and a new way out that writes values must do the
  // same.
  std::string unusable;            // the first value that is not finite (or not above 0)
  std::string beyondRange;         // the first value beyond a double: the refusal
  void Add(const std::string& name, long double value, bool positive = true) {
    // The condition is written as a negation so that a NaN is caught as well. Heights pass
    // positive = false, since 0 is a proper height: Add("height", 0, false) is accepted, while
    // Add("k12", 0) makes "k12" the unusable name. Only the first such name is kept.
    if (unusable.empty() && !(std::isfinite(value) && (value > 0 || !positive))) unusable = name;
    values.push_back({name, value});
    if (beyondRange.empty()) {
      // The returned verdict is not needed, because a refusal leaves its text in beyondRange. The
      // test matters where long double reaches further than double: 1e400 can be finite here and
      // still not fit the range promised for the output.
      CheckResultNumber(name + "=" + numtext::NumberText(value), value, beyondRange);
    }
  }
};

// Fills the coil in metres and adds its own results. The turns come from --turns or are solved
// from --inductance; after that both ways share the same check and the same output.
bool ReadCoil(const Options& o, circuit::HelicalCoil& coil, Output& out, std::string& message) {
  if (!Require(o, {"--form", "--wire"}, "the wound coil", message)) return false;
  // The two answers are equal when both options are given and when neither is, so this one test
  // refuses both cases.
  if (o.Has("--turns") == o.Has("--inductance")) {
    message = "the wound coil needs one of --turns and --inductance";
    return false;
  }
  long double form = 0, wire = 0, length = 0;
  if (!Number(o, "--form", form, message) || !WireDiameter(o, "--wire", wire, message)) {
    return false;
  }
  if (o.Has("--length") && !Number(o, "--length", length, message)) return false;
  // Turns are 0 until one of the branches below sets them. A length of 0 stands for "not given",
  // which means close wound.
  coil = {Metres(form), Metres(wire), 0, Metres(length)};
  if (o.Has("--turns")) {
    if (!Number(o, "--turns", coil.turns, message)) return false;
  } else {
    long double wanted = 0;
    if (!Number(o, "--inductance", wanted, message)) return false;
    circuit::Refusal refusal;
    // The solved number goes straight into coil.turns, so the geometry is complete when
    // CheckHelicalCoil sees it. The rest of the coil has to be filled in before this call.
    if (!Worded(circuit::TurnsForInductance(coil, wanted, coil.turns, refusal), refusal, message)) {
      return false;
    }
  }
  circuit::Refusal refusal;
  // The check stands before the first formula, so that HelicalInductance and the later coupling
  // and resonator steps get a coil that passed it.
  if (!Worded(circuit::CheckHelicalCoil(coil, refusal), refusal, message)) return false;
  out.Add("turns", coil.turns);
  out.Add("inductance", circuit::HelicalInductance(coil));
  long double c = 0;
  // A refusal here does not end the command. The line self_capacitance is left out, a note for
  // standard error gives the reason, and the other results are still written.
  if (circuit::MedhurstCapacitance(coil, c, refusal)) {
    out.Add("self_capacitance", c);
  } else {
    out.notes.push_back("no self_capacitance: " + RefusalText(refusal));
  }
  return true;
}

// Reads and checks the primary but adds no results; RunCoilCommand does that. The turns are a
// plain count and go into the record directly, while the four lengths pass through Metres.
bool ReadPrimary(const Options& o, circuit::Primary& primary, std::string& message) {
  if (!Require(o, {"--primary", "--inner", "--primary-wire", "--primary-turns"}, "the primary",
               message)) {
    return false;
  }
  const std::string& shape = o.Text("--primary");
  if (shape != "flat" && shape != "helical") {
    message = "--primary is flat or helical, not " + shape;
    return false;
  }
  long double inner = 0, wire = 0, spacing = 0, height = 0;
  if (!Number(o, "--inner", inner, message) || !WireDiameter(o, "--primary-wire", wire, message) ||
      !Number(o, "--primary-turns", primary.turns, message)) {
    return false;
  }
  // The default is set before --spacing is looked at, so that a given value simply replaces it.
  // Both are in the unit of the lengths at this point, also for a wire given as a gauge.
  spacing = wire;
  if (o.Has("--spacing") && !Number(o, "--spacing", spacing, message)) return false;
  if (o.Has("--height") && !Number(o, "--height", height, message)) return false;
  primary.shape = shape == "flat" ? circuit::FlatSpiral : circuit::HelicalPrimary;
  primary.innerDiameter = Metres(inner);
  primary.wireDiameter = Metres(wire);
  primary.spacing = Metres(spacing);
  primary.height = Metres(height);
  circuit::Refusal refusal;
  return Worded(circuit::CheckPrimary(primary, refusal), refusal, message);
}

// The top load's reasons stand in lower case on the command line, like its own; false.
bool LowerFirst(const circuit::Refusal& refusal, std::string& message) {
  // The result is false in every case, which lets the caller refuse and set the message in one
  // return statement. The cast to unsigned char is needed because tolower is undefined for
  // negative character values.
  message = RefusalText(refusal);
  message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  return false;
}

// One of --sphere and --toroid must have been given: without --sphere the code goes on to read the
// text of --toroid untested. RunCoilCommand calls this only when topLoadGiven is true.
bool ReadTopLoad(const Options& o, circuit::TopLoad& top, Output& out, std::string& message) {
  if (o.Has("--sphere") && o.Has("--toroid")) {
    message = "one top load: --sphere or --toroid";
    return false;
  }
  if (o.Has("--sphere")) {
    long double d = 0;
    if (!Number(o, "--sphere", d, message)) return false;
    circuit::Refusal refusal;
    if (!circuit::CheckSphere(d, refusal)) return LowerFirst(refusal, message);
    // The last number is the centre's height above the winding's top, half the diameter for a
    // sphere resting on it: 300 mm gives 0.3, 0 and 0.15 m. AddResonator replaces it when
    // --top-height is given.
    top = {circuit::SphereTopLoad, Metres(d), 0, Metres(d) / 2};
    out.Add("top_load_capacitance", circuit::SphereCapacitance(top.size));
    return true;
  }
  const std::string& text = o.Text("--toroid");
  // The text is split at its first "x": "300x80" gives d1 = 300 and d2 = 80. Without an "x" the
  // find fails, and this is tested before the substr calls use the position.
  const std::size_t x = text.find('x');
  long double d1 = 0, d2 = 0;
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), d1) ||
      !ParseNumber(text.substr(x + 1), d2)) {
    message = std::string("--toroid takes D1xD2 in ") +
              (UnitLength == 1 ? "millimetres" : "inches") + ", not " + text;
    return false;
  }
  if (!CheckGivenNumber("--toroid " + text, d1, message) ||
      !CheckGivenNumber("--toroid " + text, d2, message)) {
    return false;
  }
  circuit::Refusal refusal;
  if (!circuit::CheckToroid(d1, d2, refusal)) return LowerFirst(refusal, message);
  // A toroid rests on its tube, so its centre lies half a tube diameter up: 300x80 in millimetres
  // gives 0.3, 0.08 and 0.04 m.
  top = {circuit::ToroidTopLoad, Metres(d1), Metres(d2), Metres(d2) / 2};
  out.Add("top_load_capacitance", circuit::FreeToroidCapacitance(top.size, top.tube));
  return true;
}

// The coupling at the primary's height, or at the lowest height that gives --k12; reached is
// false when no height does, and the largest k12 is written instead.
bool AddCoupling(const Options& o, circuit::Primary& primary, const circuit::HelicalCoil& coil,
                 Output& out, bool& reached, std::string& message) {
  // The return value and reached say different things. False means a refusal with a message; true
  // with reached = false means that the search ran and found no height, which still writes
  // results.
  circuit::Refusal refusal;
  if (!Worded(circuit::CheckCoupling(primary, coil, refusal), refusal, message)) return false;
  if (o.Has("--k12")) {
    long double wanted = 0;
    if (!Number(o, "--k12", wanted, message)) return false;
    // Written as a negation, so that a NaN is refused too.
    if (!(wanted > 0 && wanted < 1)) {
      message = "--k12 must lie strictly between 0 and 1";
      return false;
    }
    if (!Worded(circuit::CheckHeightSearch(primary, coil, refusal), refusal, message)) return false;
    const circuit::HeightSearch found = circuit::FindHeightForCoupling(primary, coil, wanted);
    if (found.heights.empty()) {
      // Returns true so that RunCoilCommand goes on to the top load, the resonator and the output,
      // and only the exit status tells the difference. No height, mutual_inductance or k12 line is
      // added in this case.
      reached = false;
      out.Add("k12_largest", found.best);
      out.Add("height_of_largest", LengthsInUnit(found.bestHeight), false);
      return true;
    }
    // This changes the caller's primary as well, so the height written below and the record used
    // afterwards agree.
    primary.height = found.heights.front();
  }
  out.Add("height", LengthsInUnit(primary.height), false);
  out.Add("mutual_inductance", circuit::MutualInductance(primary, coil));
  out.Add("k12", circuit::CouplingCoefficient(primary, coil));
  return true;
}

// The first mode along the winding as CSV through the safe write: height in the lengths'
// unit, voltage over the top voltage, current in amperes per volt of top voltage.
bool WriteProfile(const std::string& name, const circuit::ResonatorModes& modes,
                  std::string& message) {
  // The three lists of modes are read side by side, with heights giving the count, so voltage and
  // current must be at least as long.
  std::vector<std::string> lines{"height,voltage,current"};
  for (std::size_t i = 0; i < modes.heights.size(); ++i) {
    lines.push_back(numtext::RoundTripText(LengthsInUnit(modes.heights[i])) + "," +
                    numtext::RoundTripText(modes.voltage[i]) + "," +
                    numtext::RoundTripText(modes.current[i]));
  }
  // Each step runs only when the one before it succeeded, and FileErrorText reads the state that
  // the failed step left in the shared FileVar. Do not use FileVar for anything else in between.
  if (CreateFile(FileVar, name) && WriteLines(FileVar, lines) && CloseFile(FileVar)) return true;
  message = FileErrorText(FileVar);
  return false;
}

// The wound coil standing over the floor with the top load: its modes, the lumped pair that
// stands for it and the breakout voltage. frequency is 0 when not given and is then set to
// the resonator's own.
bool AddResonator(const Options& o, const circuit::HelicalCoil& coil, const circuit::TopLoad& top,
                  long double& frequency, Output& out, std::string& message) {
  // Options that are not given leave the record's own defaults in place. The coil and the top load
  // must already be read and checked, as RunCoilCommand's order of calls ensures.
  circuit::Resonator resonator;
  resonator.coil = coil;
  resonator.top = top;
  resonator.frequency = frequency;
  long double value = 0;
  if (o.Has("--base-height")) {
    if (!Number(o, "--base-height", value, message)) return false;
    resonator.base = Metres(value);
  }
  if (o.Has("--top-height")) {
    // The shape tells whether there is a load at all. The height given here replaces the resting
    // height that ReadTopLoad worked out.
    if (top.shape == circuit::NoTopLoad) {
      message = "--top-height needs a top load";
      return false;
    }
    if (!Number(o, "--top-height", value, message)) return false;
    resonator.top.height = Metres(value);
  }
  if (o.Has("--sections")) {
    if (!Number(o, "--sections", value, message)) return false;
    // The comparison with floor refuses 2.5, and a NaN fails every part of the test. The upper
    // bound must hold before the cast below, because converting a number too large for an int is
    // undefined.
    if (!(value >= 1 && value == std::floor(value) && value <= circuit::MostWindingTurns)) {
      message = "--sections takes a whole number from 1, not " + o.Text("--sections");
      return false;
    }
    resonator.sections = static_cast<int>(value);
  }
  circuit::Refusal refusal;
  if (!Worded(circuit::CheckResonator(resonator, refusal), refusal, message)) return false;
  circuit::ResonatorModes modes;
  circuit::ResonatorNaturalModes(resonator, modes);
  // Handed back to RunCoilCommand, whose AC resistances are worked out at this frequency when
  // --frequency was not given. This is why the resonator comes before them.
  frequency = modes.frequency;
  const bool loaded = top.shape != circuit::NoTopLoad;
  out.Add("sections", modes.sections);
  out.Add("frequency", modes.frequency);
  if (loaded) out.Add("top_load_capacitance_over_floor", modes.topOverFloor);
  // The capacitance that would resonate with the coil's inductance at the first bare frequency, C
  // = 1 / (w^2 L). For 200 kHz and 20 mH, w is about 1.257e6 and C about 31.7 pF.
  const long double w = 2 * circuit::Pi * modes.bare[0];
  out.Add("self_capacitance_distributed", 1 / (w * w * circuit::HelicalInductance(coil)));
  const char* bare[] = {"f1_bare", "f2_bare", "f3_bare"};
  const char* withTop[] = {"f1_loaded", "f2_loaded", "f3_loaded"};
  for (int i = 0; i < 3; ++i) out.Add(bare[i], modes.bare[i]);
  for (int i = 0; loaded && i < 3; ++i) out.Add(withTop[i], modes.loaded[i]);
  out.Add("l3_effective", modes.l3Effective);
  out.Add("c3_effective", modes.c3Effective);
  if (loaded) out.Add("breakout_voltage", modes.breakoutVoltage);
  out.notes.push_back("the resonator's capacitances leave out the primary and the secondary");
  // A solve that did not settle is still a result: the values are written, and the note tells how
  // much the last doubling changed.
  if (!modes.converged) {
    out.notes.push_back("doubling the sections to " + std::to_string(modes.sections) +
                        " changed the first frequency by " + numtext::NumberText(modes.change));
  }
  if (!modes.capacitancesConverged) {
    out.notes.push_back("the capacitances stopped short of their tolerance at " +
                        std::to_string(modes.panels) + " panels");
  }
  if (o.Has("--profile") && !WriteProfile(o.Text("--profile"), modes, message)) return false;
  return true;
}

// The options that give one part of a coil file, in the unit of the lengths: the file keeps
// millimetres. A coil's turns 0 (found for L2 or L3 in the window) and its length 0 (close
// wound) give no option.
std::vector<std::string> PartOptions(const CoilGeometry& g, int part) {
  // The same fields mean different things by part. For the primary, size is the inner diameter and
  // length the spacing of the turns; for a toroid, wire is the tube diameter. Parts count from 1,
  // in the order primary, secondary, resonator, top load.
  const CoilPartGeometry& p = g.Parts[part];
  // These texts are parsed again as if typed, in the unit of --units, so the file's millimetres
  // are converted first: 254 mm becomes "10" with inches.
  auto length = [](long double mm) { return numtext::NumberText(mm / UnitLength); };
  if (part == 1) {
    return {"--primary",       p.shape == 2 ? "helical" : "flat",
            "--inner",         length(p.size),
            "--primary-wire",  length(p.wire),
            "--primary-turns", numtext::NumberText(p.turns),
            "--spacing",       length(p.length),
            "--height",        length(p.height)};
  }
  if (part == 4) {
    if (p.shape == 1) return {"--sphere", length(p.size)};
    return {"--toroid", length(p.size) + "x" + length(p.wire)};
  }
  std::vector<std::string> options{"--form", length(p.size), "--wire", length(p.wire)};
  if (p.turns > 0) options.insert(options.end(), {"--turns", numtext::NumberText(p.turns)});
  if (p.length > 0) options.insert(options.end(), {"--length", length(p.length)});
  // Only the resonator's height is its base above the floor. Adding this option also turns on the
  // distributed winding in RunCoilCommand, as if the user had typed --base-height.
  if (part == 3 && p.height > 0) options.insert(options.end(), {"--base-height", length(p.height)});
  return options;
}

// The arguments with the options of --from's part before the ones given, which so take their
// place; false with the message for a wrong unit, part or file.
bool ExpandArguments(const Options& given, std::vector<std::string>& arguments,
                     std::string& message) {
  // The unit is settled first, because PartOptions below divides by UnitLength.
  if (given.Has("--units")) {
    const std::string& unit = given.Text("--units");
    if (unit != "mm" && unit != "in") {
      message = "--units is mm or in, not " + unit;
      return false;
    }
    UnitLength = unit == "in" ? MillimetresPerInch : 1;
  }
  if (given.Has("--part") != given.Has("--from")) {
    message = "--from and --part go together";
    return false;
  }
  if (!given.Has("--from")) return true;
  const std::string& partName = given.Text("--part");
  // Counts up to the matching name; 5 after the loop means that none matched. The bound is tested
  // before the name is read, so the list is not read past entry 4.
  int part = 1;
  while (part <= 4 && partName != CoilPartNames[part]) ++part;
  if (part > 4) {
    message = "--part is primary, secondary, resonator or top-load, not " + partName;
    return false;
  }
  CoilGeometry geometry{};
  std::vector<std::string> bad;
  if (!ReadCoilFile(given.Text("--from"), geometry, bad, message)) return false;
  // The file was read but holds entries that were not accepted. The first of them becomes the
  // refusal, and nothing is computed from the rest.
  if (!bad.empty()) {
    message = bad.front();
    return false;
  }
  const std::vector<std::string> options = PartOptions(geometry, part);
  // Inserted behind argument 0 and before everything typed. As the last of a repeated option
  // counts, a file's "--turns 1000" followed by a typed "--turns 900" gives 900.
  arguments.insert(arguments.begin() + 1, options.begin(), options.end());
  return true;
}

}  // namespace

// Parses twice: once to find --units and --from, then again with the saved part's options put in.
// After that the order is fixed by what each step needs: coil, primary with its coupling, top
// load, frequency, resonator, AC resistances, and the output last.
int RunCoilCommand(int argc, char** argv) {
  // The unit is kept at namespace scope, so a second call in the same process would otherwise
  // inherit the inches of the first.
  UnitLength = 1;
  const Options given{ParseArguments(argc, argv, CoilOptions, 0, nullptr)};
  std::vector<std::string> arguments(argv, argv + argc);
  std::string expandMessage;
  // With a fault or --help the arguments stay as typed. The second parse then meets the same
  // fault, and the switch below reports it, so faults are worded in one place.
  if (given.given.Fault == NoArgumentFault && !given.given.Help &&
      !ExpandArguments(given, arguments, expandMessage)) {
    return Refuse(expandMessage);
  }
  // The pointers lead into the strings of arguments, which must not be changed or resized from
  // here on while they are in use.
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  const Options o{ParseArguments(static_cast<int>(pointers.size()), pointers.data(), CoilOptions,
                                 0, nullptr)};
  switch (o.given.Fault) {
    case UnknownOption:
      return Refuse("unknown option " + o.given.Argument + " (see --help)");
    case MissingValue:
      return Refuse(o.given.Argument + " needs a value");
    case ExtraOperand:
    case ValueRefused:  // no check: the values are read with the geometry
    case NoArgumentFault:
      break;
  }
  if (o.given.Help) {
    WriteOutput(HelpText);
    return FinishCommand("coil", CommandOk, {});
  }
  OutputFormat format = TextFormat;
  std::string formatError;
  if (!ReadFormat(o.given, format, formatError)) return Refuse(formatError);
  // One option of a group is enough to ask for the whole group. A lone --wire therefore reaches
  // ReadCoil, which names the missing --form, instead of being passed over.
  const bool coilGiven = o.Has("--form") || o.Has("--wire") || o.Has("--turns") ||
                         o.Has("--length") || o.Has("--inductance");
  const bool primaryGiven = o.Has("--primary") || o.Has("--inner") || o.Has("--primary-wire") ||
                            o.Has("--primary-turns") || o.Has("--spacing") ||
                            o.Has("--height") || o.Has("--k12");
  const bool topLoadGiven = o.Has("--sphere") || o.Has("--toroid");
  if (!coilGiven && !primaryGiven && !topLoadGiven) {
    return Refuse("nothing to compute: give a coil, a primary or a top load (see --help)");
  }
  Output out;
  std::string message;
  if (o.Has("--units") || o.Has("--from")) {
    // Put into the list directly, because this entry carries a word and its number is a mere 0,
    // which Add would record as unusable.
    out.values.push_back({"units", 0, UnitLength == 1 ? "mm" : "in"});
  }
  circuit::HelicalCoil coil{};
  circuit::Primary primary{};
  // The coil is read before the primary's coupling and before the resonator, since both take it as
  // an input.
  if (coilGiven && !ReadCoil(o, coil, out, message)) return Refuse(message);
  if (primaryGiven && !ReadPrimary(o, primary, message)) return Refuse(message);
  bool reached = true;
  if (primaryGiven) {
    out.Add("primary_inductance", circuit::PrimaryInductance(primary));
    if (o.Has("--k12") && o.Has("--height")) return Refuse("one of --k12 and --height");
    if (o.Has("--k12") && !coilGiven) return Refuse("--k12 needs the wound coil");
    if (coilGiven && !AddCoupling(o, primary, coil, out, reached, message)) {
      return Refuse(message);
    }
  }
  // Without --sphere or --toroid this keeps its default state, and AddResonator compares the shape
  // with NoTopLoad to leave out the loaded results.
  circuit::TopLoad top;
  if (topLoadGiven && !ReadTopLoad(o, top, out, message)) return Refuse(message);
  // 0 stands for "not given". That is why a given frequency must be above 0: a typed 0 could not
  // be told apart from none.
  long double frequency = 0;
  if (o.Has("--frequency")) {
    if (!Number(o, "--frequency", frequency, message)) return Refuse(message);
    if (!(frequency > 0)) return Refuse("--frequency must be above 0");
  }
  const bool windingGiven = o.Has("--base-height") || o.Has("--top-height") ||
                            o.Has("--sections") || o.Has("--profile");
  if (windingGiven && !coilGiven) return Refuse("the resonator's options need the wound coil");
  // The distributed winding's solves take seconds: asked for by its own options only.
  const bool resonatorGiven = windingGiven;
  if (coilGiven && resonatorGiven &&
      !AddResonator(o, coil, top, frequency, out, message)) {
    return Refuse(message);
  }
  // Above 0 here means either typed or set by AddResonator. With neither, both resistance lines
  // are left out without a note.
  if (coilGiven && frequency > 0) {
    out.Add("ac_resistance", circuit::CoilAcResistance(coil, frequency));
  }
  if (primaryGiven && frequency > 0) {
    out.Add("primary_ac_resistance", circuit::PrimaryAcResistance(primary, frequency));
  }
  // Both refusals stand before WriteNamedValues. A value that is not finite is reported by its
  // name here, ahead of the range message.
  if (!out.unusable.empty()) {
    return Refuse("the geometry gives no finite " + out.unusable + " above 0");
  }
  if (!out.beyondRange.empty()) return Refuse(out.beyondRange);
  WriteNamedValues(format, out.values);
  // Added after the values are written: k12_largest and height_of_largest go to standard output,
  // and this sentence goes with the notes while the exit status becomes 1.
  if (!reached) out.notes.push_back("no height gives the wanted k12");
  return FinishCommand("coil", reached ? CommandOk : NoHeightForK12, out.notes);
}

}  // namespace app
