// The zarbnet command line: export a circuit file as a SPICE netlist, import a
// netlist as a circuit file of one program.
#pragma once

#include <string_view>

namespace zarb {

// What zarbnet --help prints; its manual page shows the same text.
std::string_view netUsage();

// Runs zarbnet with its arguments; returns the exit status (0 success, 1 a
// refused file or netlist, 2 a usage error).
int runNetCommand(int argc, char** argv);

}  // namespace zarb
