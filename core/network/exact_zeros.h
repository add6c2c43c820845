// Exact zeros of a nodal solution: the network solved once more modulo the
// prime p = 2^61 - 1 (over the field of p^2 elements a + b i for AC, since
// p = 3 mod 4), with every value of the modelled network taken as the exact
// binary fraction it holds. A quantity whose residue is 0 is exactly 0 (but
// for a chance of about 2^-55 that p divides a nonzero numerator) and is set
// to 0, so that a device that carries nothing prints 0 and not the rounding
// residue of the double-precision solution. An AC quantity's real and
// imaginary parts are decided each on its own.
#pragma once

#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"
#include "core/devices/slot_map.h"

namespace zarb {

// sys holds the classes of the solution (the nullators' merges); the node
// voltages, branch voltages and branch currents of sol are cleared where
// exactly 0. Nothing changes when the system cannot be solved modulo p.
void clearExactZeros(const ModelNetwork& net, Domain domain, const DeviceList& list, const SlotMap& map,
                     const NodalSystem& sys, NodalSolution& sol);

}  // namespace zarb
