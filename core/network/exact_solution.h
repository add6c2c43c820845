// The exact nodal solution. After the double-precision solution the network
// is solved once more in exact rational arithmetic, with every value as the
// decimal it was typed as (core/exact/decimal.h) and omega the decimal of the
// frequency, so that the numbers the DC and AC programs print and write are
// the exact solution rounded once: a device that carries nothing prints 0,
// a balanced bridge typed in decimals is balanced, and the last digit of a
// full-precision table is that of the exact value.
//
// The solution is multi-modular: the node equations merged as the double
// solution merges them (one row per class of the norators' merges, one
// unknown per class of the nullators'), made integer by scaling each row, are
// solved modulo one 62-bit prime after another (over the numbers a + b i
// modulo primes p = 3 mod 4 for AC) for the determinant D and the Cramer
// numerators Y = D x, whose residues the Chinese remainder theorem combines;
// once they stop growing they are taken as integers and accepted only when
// A Y = b D holds exactly. That proves them: a prime where the elimination
// succeeds has D != 0 modulo it, so A is regular and Y / D its one solution.
// A bound on the determinants (the product of the rows' sums) caps the
// primes: past it the integers are exact, and a system singular modulo
// primes whose product exceeds it is singular exactly. The norator currents
// follow exactly from Kirchhoff's law at their nodes.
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
  Solved,     // the principal elements' voltages and currents replaced
  Singular,   // the system has no unique solution
  Unchanged,  // the network is not one the exact pass takes (a value not finite); sol as it was
};

// sys holds the classes of the double-precision solution (the nullators'
// merges) and the numbers it stamped; sol is that solution. What the programs
// print is replaced, the principal elements' voltages and currents; the node
// voltages and the elements that model a device further keep their double
// values.
ExactOutcome solveExactly(const ModelNetwork& net, Domain domain, const DeviceList& list, const SlotMap& map,
                          const NodalSystem& sys, NodalSolution& sol);

}  // namespace zarb
