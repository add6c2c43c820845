/*
 * Chooses between a double and exact digits, reaching decimalOf only when the double will not do.
 */
#include "core/console/printable.h"

#include <cmath>

#include "core/exact/exact_decimal.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {

FormatItem printable(const mpq_class& q) {
  if (q == 0) return 0.0;
  const double d = ratioToDouble(q);
  if (!mayPrintOtherwise(d)) return d;
  return decimalOf(q);
}

FormatItem printable(double m, int e) {
  if (e == 0 || m == 0.0 || !std::isfinite(m)) return m;
  const double r = std::ldexp(m, e);
  // ldexp(1.0, 2000) is infinite, fails this test and goes on to exact digits.
  if (std::isnormal(r)) return r;
  return decimalOf(mpq_class(m) * powerOfTwo(e));
}

}  // namespace zarb
