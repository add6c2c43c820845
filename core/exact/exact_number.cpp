/*
 * Multiplies out m 2^twos 5^fives as a reduced GMP fraction: a positive exponent goes to the
 * numerator, a negative one to the denominator, so 3 with both at -1 gives 3/10.
 */
#include "core/exact/exact_number.h"

namespace zarb {

mpq_class rational(const ExactNumber& x) {
  mpq_class q{mpz_class(static_cast<long>(x.mantissa))};
  if (x.twos >= 0)
    mpz_mul_2exp(q.get_num_mpz_t(), q.get_num_mpz_t(), static_cast<mp_bitcnt_t>(x.twos));
  else
    mpz_mul_2exp(q.get_den_mpz_t(), q.get_den_mpz_t(), static_cast<mp_bitcnt_t>(-x.twos));
  mpz_class five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(x.fives < 0 ? -x.fives : x.fives));
  if (x.fives >= 0)
    q.get_num() *= five;
  else
    q.get_den() *= five;
  q.canonicalize();
  return q;
}

}  // namespace zarb
