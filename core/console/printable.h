// Exact values as output items: the nearest double where it holds the value
// to its full precision, its decimal digits where a double cannot hold it
// (beyond the range of doubles, or among the subnormal numbers) or lies so
// near a decimal tie that its digits could round otherwise.
#pragma once

#include <gmpxx.h>

#include "core/console/format.h"

namespace zarb {

// q as an output item: the double nearest to q when that is a normal number
// that prints as q does (mayPrintOtherwise), or q is 0; else its decimal digits.
FormatItem printable(const mpq_class& q);

// m * 2^e as an output item, by the same rule; m itself when e is 0.
FormatItem printable(double m, int e);

}  // namespace zarb
