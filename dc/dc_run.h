// The DC program's run: model, solve, and the result pages with their listing file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/console/profile.h"

namespace zarb {

struct Session;
struct DeviceList;
struct NodalSolution;

// The main menu's R.
void runDC(Session& session);

// The first steps of R and of F (dc_formulas.h): an empty circuit refused,
// then the circuit modelled and solved. False, with the message printed and
// runAborted set, when a step failed.
bool solveDcCircuit(Session& session);

// The result table as records, devices first to last.
std::vector<std::string> dcResultTable(const DeviceList& list, const NodalSolution& solution, int first, int last);

// The result table as CSV: device, code, nodes, voltage and current of
// every device, in full double precision.
std::string dcResultCsv(const DeviceList& list, const NodalSolution& solution);

// The first device of the next result page (11 to 20 devices page 1, 11, 1, ...).
int nextResultPage(int pageStart, int deviceCount);

}  // namespace zarb
