/*
 * Complex arithmetic on GMP floats; evaluate runs Horner's rule through multiply to get a
 * polynomial and its derivative in one pass.
 */
#include "reactive/mpf_complex.h"

namespace zarb {

void multiply(const MpfComplex& a, const MpfComplex& b, MpfComplex& out) {
  // Both parts are complete before out is written, so out may be a or b.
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
  // c runs from the constant term up and must not be empty.
  value.re = c.back();
  value.im = 0;
  slope.re = 0;
  slope.im = 0;
  MpfComplex t(precision);
  for (std::size_t k = c.size() - 1; k-- > 0;) {
    // The slope needs the value from before this pass, so it is updated first: c = {1, 2, 3} at z
    // = 2 takes slope through 0, 3, 14 and value through 3, 8, 17.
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

}  // namespace zarb
