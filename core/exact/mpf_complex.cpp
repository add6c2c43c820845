#include "core/exact/mpf_complex.h"

#include <algorithm>
#include <cmath>

namespace zarb {

namespace {

// The temporaries of the operations below, made once and kept: each
// operation works them at the precision the expressions of gmpxx would
// give their own (the largest of the operands'), so the results are the
// same to the last limb, without an allocation for every product.
struct Scratch {
  mpf_t t1, t2, re, im;  // at one precision
  mpf_t n;               // at one of its own (a quotient's divisor)
  mp_bitcnt_t bits = 0, nBits = 0;
  Scratch() {
    for (mpf_ptr x : {t1, t2, re, im, n}) mpf_init2(x, 64);
  }
  ~Scratch() {
    for (mpf_ptr x : {t1, t2, re, im, n}) mpf_clear(x);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  Scratch& at(mp_bitcnt_t precision) {
    if (precision != bits)
      for (mpf_ptr x : {t1, t2, re, im}) mpf_set_prec(x, precision);
    bits = precision;
    return *this;
  }
  void divisorAt(mp_bitcnt_t precision) {
    if (precision != nBits) mpf_set_prec(n, precision);
    nBits = precision;
  }
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

mp_bitcnt_t largest(std::initializer_list<const mpf_class*> xs) {
  mp_bitcnt_t p = 0;
  for (const mpf_class* x : xs) p = std::max(p, x->get_prec());
  return p;
}

}  // namespace

// x y + sign u v into out (x y alone where u or v is 0: adding an exact 0
// changes no bit), at the scratch's precision.
void productSum(Scratch& s, mpf_ptr out, mpf_srcptr x, mpf_srcptr y, int sign, mpf_srcptr u, mpf_srcptr v) {
  const bool second = mpf_sgn(u) != 0 && mpf_sgn(v) != 0;
  if (mpf_sgn(x) == 0 || mpf_sgn(y) == 0) {
    if (!second) {
      mpf_set_ui(out, 0);
      return;
    }
    mpf_mul(s.t2, u, v);
    if (sign < 0) mpf_neg(s.t2, s.t2);
    mpf_set(out, s.t2);
    return;
  }
  mpf_mul(s.t1, x, y);
  if (!second) {
    mpf_set(out, s.t1);
    return;
  }
  mpf_mul(s.t2, u, v);
  if (sign < 0)
    mpf_sub(out, s.t1, s.t2);
  else
    mpf_add(out, s.t1, s.t2);
}

void multiply(const MpfComplex& a, const MpfComplex& b, MpfComplex& out) {
  Scratch& s = scratch().at(largest({&a.re, &b.re, &a.im, &b.im}));
  productSum(s, s.re, a.re.get_mpf_t(), b.re.get_mpf_t(), -1, a.im.get_mpf_t(), b.im.get_mpf_t());
  productSum(s, s.im, a.re.get_mpf_t(), b.im.get_mpf_t(), 1, a.im.get_mpf_t(), b.re.get_mpf_t());
  mpf_set(out.re.get_mpf_t(), s.re);
  mpf_set(out.im.get_mpf_t(), s.im);
}

bool quotient(const MpfComplex& a, const MpfComplex& b, MpfComplex& out) {
  // |b|^2 in the precision of b; the parts in the largest of all.
  Scratch& s = scratch();
  const mp_bitcnt_t nBits = largest({&b.re, &b.im});
  s.at(nBits).divisorAt(nBits);
  productSum(s, s.n, b.re.get_mpf_t(), b.re.get_mpf_t(), 1, b.im.get_mpf_t(), b.im.get_mpf_t());
  if (mpf_sgn(s.n) == 0) return false;
  s.at(std::max(largest({&a.re, &b.re, &a.im, &b.im}), nBits));
  productSum(s, s.re, a.re.get_mpf_t(), b.re.get_mpf_t(), 1, a.im.get_mpf_t(), b.im.get_mpf_t());
  mpf_div(s.re, s.re, s.n);
  productSum(s, s.im, a.im.get_mpf_t(), b.re.get_mpf_t(), -1, a.re.get_mpf_t(), b.im.get_mpf_t());
  mpf_div(s.im, s.im, s.n);
  mpf_set(out.re.get_mpf_t(), s.re);
  mpf_set(out.im.get_mpf_t(), s.im);
  return true;
}

void evaluate(const std::vector<mpf_class>& c, const MpfComplex& z, MpfComplex& value, MpfComplex& slope) {
  const mp_bitcnt_t precision = z.re.get_prec();
  value.re = c.back();
  value.im = 0;
  slope.re = 0;
  slope.im = 0;
  thread_local MpfComplex t(precision);
  t.re.set_prec(precision);
  t.im.set_prec(precision);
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
