// The exact rational numbers the element values enter the formulas with.
#pragma once

#include <ginac/ginac.h>

namespace zarb {

// A binary double as the exact rational it is (finite values only).
GiNaC::numeric exactDouble(double value);

// A device value as stored in the circuit (a 32-bit real) as the exact
// rational the numeric engine solves with: the one place where the two meet.
GiNaC::numeric exactStoredValue(float stored);

}  // namespace zarb
