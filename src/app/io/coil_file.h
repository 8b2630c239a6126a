// The coil file, TITLE.coil: the Coil window's geometry of all four parts and its unit, saved
// by "Save" beside the values file and read by "Load saved values" and `korvane coil --from`.
// One `name=value` line each, CR LF; lengths always in millimetres, whatever unit is shown:
//   units=mm                 (or in: the unit the Coil window shows)
//   primary.size=240         inner diameter; secondary, resonator: form diameter;
//                            top-load: outer diameter
//   primary.wire=6           wire diameter; top-load: tube diameter
//   primary.turns=8          turns (0 for a coil: found for L2 or L3)
//   primary.length=12        primary: turn spacing; coils: winding length (0: close wound)
//   primary.height=0         primary: height above the secondary's bottom; resonator: its base
//                            above the floor; top-load: its centre above the resonator's top
//   primary.shape=flat       flat or helical; top-load: sphere or toroid
// and the same for secondary, resonator and top-load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// One part as the Coil window keeps it, lengths in millimetres; shape is the Selection of the
// part's shape Choice (1 flat or sphere, 2 helical or toroid; 0 for the coils).
struct CoilPartGeometry {
  long double size, wire, turns, length, height;
  std::int16_t shape;
};

constexpr std::int16_t CoilMillimetres = 1, CoilInches = 2;
constexpr long double MillimetresPerInch = 25.4L;

// Parts 1 to 4: primary, secondary, resonator, top load (slot 0 unused).
struct CoilGeometry {
  CoilPartGeometry Parts[5];
  std::int16_t Units;
};

// "primary", "secondary", "resonator", "top-load" by part 1 to 4.
extern const char* const CoilPartNames[5];

std::vector<std::string> CoilFileLines(const CoilGeometry& geometry);

// Writes the file through the safe write; false with the log line of the failure.
bool WriteCoilFile(const std::string& name, const CoilGeometry& geometry, std::string& message);

// Reads the file over geometry: each good line sets its value, each bad one (unknown name, a
// value that is no finite number, a negative length, an unknown shape or unit) leaves it and
// adds a log line to bad. False, with the log line, when the file cannot be read; geometry is
// then as it was.
bool ReadCoilFile(const std::string& name, CoilGeometry& geometry, std::vector<std::string>& bad,
                  std::string& message);

// The diameter of an AWG gauge, "0000" to "40" (00 is -1, 000 -2, 0000 -3), in millimetres:
// 0.127 mm times 92^((36 - n) / 39). False for any other text.
bool GaugeDiameter(const std::string& gauge, long double& millimetres);

}  // namespace app
