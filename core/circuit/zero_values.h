// The transfer-function program replaces a device whose value is exactly 0 by
// what it then is, in the circuit itself, before its analysis; the netlist
// tool writes the same replacements, so its netlist shows the circuit the
// program solves.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"

namespace zarb {

// What was zero, in the order of the program's warnings.
enum class ZeroValue : std::uint8_t { Capacitance, Inductance, Resistance, VoltageSourceGain, CurrentSourceGain, Gbp };

struct ZeroReplacement {
  DeviceKind kind;
  std::string_view replacement;  // "OCR" or "SCR"
  std::string_view what;         // "zero capacitance", ...
  ZeroValue value;
};

// Replaces d in place when its value is exactly 0 (a NOA: its GBP); a NOA of
// zero GBP becomes a short from its output node to ground. Returns the rule
// it applied, or nullptr when d keeps its code.
const ZeroReplacement* replaceZeroValue(Device& d);

}  // namespace zarb
