// How a stored value is read. A device value is kept as a 32-bit real, as
// the circuit files store it, but it stands for what the user typed: the
// shortest decimal that rounds to that real (what std::to_chars writes for
// it: 0.01f is 1/100, 1e-6f is 1/10^6, 200f is 200). Every analysis uses that
// decimal: in floating point the double nearest to it, in exact arithmetic
// the rational it is (an integer over a power of ten). This is the one
// conversion; everything that reads a stored value goes through it.
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace zarb {

// digits 10^exponent; digits has no trailing zero (0 for the value 0). A
// 32-bit real's decimal has at most 9 digits, so the product of two fits.
struct Decimal {
  std::int64_t digits = 0;
  int exponent = 0;

  bool operator==(const Decimal&) const = default;
};

// The shortest decimal of a finite 32-bit real.
Decimal typedDecimal(float v);
// The double nearest to the decimal (rounded once).
double nearestDouble(const Decimal& d);
// The decimal as an exact rational.
mpq_class rational(const Decimal& d);
// The product of two decimals of 32-bit reals, exactly.
Decimal product(const Decimal& a, const Decimal& b);

// A stored value as the analyses read it in floating point: the double
// nearest to its decimal; a non-finite value as it is.
double typedValue(float v);

}  // namespace zarb
