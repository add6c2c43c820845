#include "core/exact/mpf_complex.h"

#include <algorithm>
#include <cmath>

namespace zarb {

void multiply(const MpfComplex& a, const MpfComplex& b, MpfComplex& out) {
  const mpf_class re = a.re * b.re - a.im * b.im;
  const mpf_class im = a.re * b.im + a.im * b.re;
  out.re = re;
  out.im = im;
}

bool quotient(const MpfComplex& a, const MpfComplex& b, MpfComplex& out) {
  const mpf_class n = b.re * b.re + b.im * b.im;
  if (n == 0) return false;
  const mpf_class re = (a.re * b.re + a.im * b.im) / n;
  const mpf_class im = (a.im * b.re - a.re * b.im) / n;
  out.re = re;
  out.im = im;
  return true;
}

void evaluate(const std::vector<mpf_class>& c, const MpfComplex& z, MpfComplex& value, MpfComplex& slope) {
  const mp_bitcnt_t precision = z.re.get_prec();
  value.re = c.back();
  value.im = 0;
  slope.re = 0;
  slope.im = 0;
  MpfComplex t(precision);
  for (std::size_t k = c.size() - 1; k-- > 0;) {
    multiply(slope, z, t);
    slope.re = t.re + value.re;
    slope.im = t.im + value.im;
    multiply(value, z, t);
    value.re = t.re + c[k];
    value.im = t.im;
  }
}

std::vector<mpf_class> mpfCoefficients(const ExactPolynomial& p, mp_bitcnt_t precision) {
  std::vector<mpf_class> c;
  for (const mpq_class& q : p) c.emplace_back(q, precision);
  return c;
}

mpq_class exactOf(long double v) {
  if (v == 0) return 0;
  int e = 0;
  const long double m = std::frexp(v, &e);  // 0.5 <= |m| < 1
  mpq_class q(mpz_class(static_cast<unsigned long>(std::ldexp(std::fabs(m), 64))));
  if (m < 0) q = -q;
  if (e >= 64)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e - 64));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(64 - e));
  return q;
}

long double wideOf(const mpq_class& q) {
  if (q == 0) return 0;
  const mpz_class a = abs(q.get_num());
  const mpz_class& b = q.get_den();
  const long bits = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(b.get_mpz_t(), 2));
  // A quotient of 63 or 64 bits, cut: an approximation, not a rounding.
  const long shift = 63 - bits;
  mpz_class n = a, d = b;
  if (shift >= 0)
    n <<= static_cast<mp_bitcnt_t>(shift);
  else
    d <<= static_cast<mp_bitcnt_t>(-shift);
  const mpz_class quotient = n / d;
  const long double v = std::ldexp(static_cast<long double>(mpz_get_ui(quotient.get_mpz_t())),
                            static_cast<int>(std::clamp<long>(-shift, -20000, 20000)));
  return q < 0 ? -v : v;
}

long double wideOf(const mpf_class& x) {
  long e1 = 0, e2 = 0;
  const double m1 = mpf_get_d_2exp(&e1, x.get_mpf_t());
  mpf_class high(m1, x.get_prec());
  if (e1 >= 0)
    mpf_mul_2exp(high.get_mpf_t(), high.get_mpf_t(), static_cast<mp_bitcnt_t>(e1));
  else
    mpf_div_2exp(high.get_mpf_t(), high.get_mpf_t(), static_cast<mp_bitcnt_t>(-e1));
  const mpf_class rest(x - high, x.get_prec());
  const double m2 = mpf_get_d_2exp(&e2, rest.get_mpf_t());
  auto scaled = [](double m, long e) {
    return std::ldexp(static_cast<long double>(m), static_cast<int>(std::clamp<long>(e, -20000, 20000)));
  };
  return scaled(m1, e1) + scaled(m2, e2);
}

}  // namespace zarb
