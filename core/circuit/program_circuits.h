// What each program's circuits are: the extension of its circuit files and the
// limits of its editor, which a load checks as well. One row per program, read
// by the programs' profiles and by the netlist tool alike.
#pragma once

#include <span>
#include <string_view>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"

namespace zarb {

struct CircuitLimits {
  int deviceLimit;      // devices, or slots in the AC program
  int nodeLimit;        // highest node accepted at entry
  int contDeviceLimit;  // highest controlling-device number accepted at entry
};

struct ProgramCircuit {
  Program program;
  std::string_view word;       // "dc": the program's name on a command line
  std::string_view extension;  // ".CDC"
  CircuitLimits limits;

  std::string_view ext3() const { return extension.substr(1); }  // "CDC"
};

// All rows, in the order of Program.
std::span<const ProgramCircuit> programCircuits();
const ProgramCircuit& programCircuit(Program program);

// The row whose extension ends the file name (in any case), or nullptr.
const ProgramCircuit* programOfCircuitFile(std::string_view fileName);
// The row of a command-line word ("dc", "ac", "tf", "tr"), or nullptr.
const ProgramCircuit* programNamed(std::string_view word);

// An empty circuit with the program's capacity and limits.
DeviceList emptyCircuit(Program program);

}  // namespace zarb
