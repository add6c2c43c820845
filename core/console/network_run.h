// The shared first half of the DC and AC runs: the circuit is rewritten into
// its modelled network and solved, or the run ends with a one-line message.
#pragma once

#include <memory>

#include "core/circuit/device_list.h"
#include "core/console/format.h"
#include "core/console/profile.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"

namespace zarb {

class Console;
struct Session;

// The working tables of a program that solves one modelled network per run.
struct NetworkStorage : AnalysisStorage {
  ModelNetwork network;
  NodalSystem nodal;
  NodalSolution solution;
};

std::unique_ptr<AnalysisStorage> allocateNetworkStorage();
NetworkStorage& networkStorage(Session& session);

// Builds and solves the session's circuit. On failure prints the message,
// sets runAborted and returns false.
bool buildAndSolve(Session& session, Domain domain, const NetworkLimits& limits);

// A number of the result tables as an output item: its exact digits where the
// solution keeps them (its double could round otherwise), else its double.
FormatItem printedItem(const NodalSolution& solution, int k, PrintedValue value);

void reportModelFailure(Console& con, const DeviceList& list, const ModelOutcome& outcome);
void reportSolveFailure(Console& con, SolveStatus status);

}  // namespace zarb
