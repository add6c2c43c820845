// The AC program's run: the connectivity check, the phasor solution and the
// sub-menu with its voltage and current pages and listing file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/console/profile.h"

namespace zarb {

struct Session;
struct DeviceList;
struct NodalSolution;

// The main menu's R (after the shell found a circuit).
void acMenu(Session& session);

// Before the analysis: warns about unused or floating nodes, ties the lowest
// missing node to ground and asks whether to go on. True: go on.
bool checkConnectivity(Session& session);

// The voltage ('V') or current ('C') table as records, devices first to last.
std::vector<std::string> phasorTable(const DeviceList& list, const NodalSolution& solution, char kind, int first,
                                     int last);

// Both tables as CSV: per device (and winding) its nodes and the magnitude
// and phase of its voltage and current, in full double precision.
std::string phasorCsv(const DeviceList& list, const NodalSolution& solution);

}  // namespace zarb
