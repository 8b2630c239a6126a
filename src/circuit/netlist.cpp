// The circuit as a SPICE netlist.
#include "circuit/netlist.h"

namespace circuit {

std::vector<std::string> NetlistLines(const CircuitParameters&, long double,
                                      const std::string& title) {
  return {"* " + title, ".end"};
}

}  // namespace circuit
