// The one-line messages with which an analysis run ends when the circuit cannot
// be modelled or solved.
#pragma once

#include "core/circuit/device_list.h"
#include "core/network/model_network.h"
#include "core/network/nodal.h"

namespace zarb {

class Console;

void reportModelFailure(Console& con, const DeviceList& list, const ModelOutcome& outcome);
void reportSolveFailure(Console& con, SolveStatus status);

}  // namespace zarb
