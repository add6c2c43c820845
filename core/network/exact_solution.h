// The exact nodal solution. After the double-precision solution the network
// is solved once more in exact rational arithmetic, with every value as the
// decimal it was typed as (core/exact/decimal.h) and omega the decimal of the
// frequency, so that the numbers the DC and AC programs print and write are
// the exact solution rounded once: a device that carries nothing prints 0,
// a balanced bridge typed in decimals is balanced, and the last digit of a
// full-precision table is that of the exact value.
//
// The solution is multi-modular: the node equations, made integer by scaling
// each row, are solved modulo one 62-bit prime after another (over the
// numbers a + b i modulo primes p = 3 mod 4 for AC), the residues combined by
// the Chinese remainder theorem, and the rationals recovered by rational
// reconstruction as soon as they can be; a recovered solution is accepted
// only when it satisfies the integer equations exactly. A bound on the
// determinants (the product of the rows' sums) caps the primes: a system that
// is singular modulo primes whose product exceeds it is singular exactly.
// An AC source at a phase that is no multiple of 90 degrees enters as the
// double-precision phasor of its decimals, taken exactly.
#pragma once

#include <cstdint>

#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"
#include "core/devices/slot_map.h"
#include "core/network/nodal.h"

namespace zarb {

enum class ExactOutcome : std::uint8_t {
  Solved,     // the node voltages and the principal elements' voltages and currents replaced
  Singular,   // the system has no unique solution
  Unchanged,  // the network is not one the exact pass takes (a value not finite); sol as it was
};

// sys holds the classes of the double-precision solution (the nullators'
// merges) and the numbers it stamped; sol is that solution. The elements that
// model a device further than its principal one keep their double values.
ExactOutcome solveExactly(const ModelNetwork& net, Domain domain, const DeviceList& list, const SlotMap& map,
                          const NodalSystem& sys, NodalSolution& sol);

}  // namespace zarb
