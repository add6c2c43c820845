// A device list as the DC and AC programs run it in the tests: modelled,
// then solved.
#pragma once

#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"

namespace zarb::test {

struct Solved {
  ModelNetwork network;
  NodalSystem system;
  NodalSolution solution;
  ModelStatus model = ModelStatus::Ok;
  SolveStatus status = SolveStatus::Ok;
  ComplexValue voltage(int slot) const { return solution.branchVoltage[static_cast<std::size_t>(slot)]; }
  ComplexValue current(int slot) const { return solution.branchCurrent[static_cast<std::size_t>(slot)]; }
};

inline Solved solve(const DeviceList& list, Domain domain) {
  Solved r;
  const NetworkLimits& limits = domain == Domain::DC ? kDcNetworkLimits : kAcNetworkLimits;
  r.model = buildModelNetwork(list, domain, limits, r.network).status;
  if (r.model == ModelStatus::Ok) r.status = solveNodal(r.network, list, domain, limits, r.system, r.solution);
  return r;
}

}  // namespace zarb::test
