// The exact rational numbers the element values enter the formulas with.
#pragma once

#include <ginac/ginac.h>

#include "core/devices/model_network.h"

namespace zarb {

// A binary double as the exact rational it is (finite values only).
GiNaC::numeric exactDouble(double value);

// An element value (a device's stored 32-bit real) as the exact rational the
// numeric engine solves with, the decimal it was typed as (decimalOf): the
// one place where the two meet.
GiNaC::numeric exactValue(const ElementValue& v);

}  // namespace zarb
