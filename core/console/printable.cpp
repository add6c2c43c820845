#include "core/console/printable.h"

#include <cmath>

#include "core/exact/exact_decimal.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {

FormatItem printable(const mpq_class& q) {
  if (q == 0) return 0.0;
  const double d = ratioToDouble(q);
  if (std::isnormal(d)) return d;
  return decimalOf(q);
}

FormatItem printable(double m, int e) {
  if (e == 0 || m == 0.0 || !std::isfinite(m)) return m;
  const double r = std::ldexp(m, e);
  if (std::isnormal(r)) return r;
  mpq_class q(m);
  if (e > 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return decimalOf(q);
}

}  // namespace zarb
