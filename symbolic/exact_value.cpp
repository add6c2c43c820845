/*
 * Turns floating-point values into exact GiNaC rationals, from the binary value or from the
 * decimal digits of decimalOf; anything not finite becomes 0.
 */
#include "symbolic/exact_value.h"

#include <cmath>

namespace zarb {

GiNaC::numeric exactDouble(double value) {
  if (value == 0.0 || !std::isfinite(value)) return 0;
  int exponent = 0;
  const double mantissa = std::frexp(value, &exponent);  // value = mantissa * 2^exponent, 0.5 <= |mantissa| < 1
  // A double's mantissa has 53 bits, so the cast loses nothing: 0.5 gives 2^52, times 2^-53.
  const auto integer = static_cast<long long>(std::ldexp(mantissa, 53));
  return GiNaC::numeric(integer) * GiNaC::numeric(2).power(GiNaC::numeric(exponent - 53));
}

GiNaC::numeric exactValue(const ElementValue& v) {
  if (!std::isfinite(v.stored)) return 0;
  const Decimal d = decimalOf(v);
  return GiNaC::numeric(static_cast<long>(d.digits)) * GiNaC::numeric(10).power(GiNaC::numeric(d.exponent));
}

}  // namespace zarb
