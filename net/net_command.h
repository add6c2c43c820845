// The zarbnet command line: export a circuit file as a SPICE netlist, import a
// netlist as a circuit file of one program.
#pragma once

namespace zarb {

// Runs zarbnet with its arguments; returns the exit status (0 success, 1 a
// refused file or netlist, 2 a usage error).
int runNetCommand(int argc, char** argv);

}  // namespace zarb
