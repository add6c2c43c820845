// Exact values as decimal digits, for printing those that a double cannot
// hold (beyond its range, or among the subnormal numbers).
#pragma once

#include <gmpxx.h>

#include "core/exact/decimal_real.h"

namespace zarb {

// The first DecimalReal::kDigits significant decimal digits of q, cut, and
// whether nonzero digits follow.
DecimalReal decimalOf(const mpq_class& q);

}  // namespace zarb
