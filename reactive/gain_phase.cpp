#include "reactive/gain_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/exact/pencil.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {
namespace {

// The real and imaginary parts of p(j w) for p of integer coefficients and
// w = a / 2^shift, times 2^(shift n) (n at least the degree of p): the two
// sums over the even and the odd powers, j^k's signs taken, by Horner's
// rule in integers.
struct Parts {
  mpz_class re, im;
};

Parts atJOmega(const std::vector<mpz_class>& p, const mpz_class& a, mp_bitcnt_t shift, std::size_t n) {
  Parts out;
  for (int odd = 0; odd < 2; ++odd) {
    mpz_class v = 0, term;
    mp_bitcnt_t total = 0;  // 2^(shift (top - k)) for the coefficient of w^k
    for (std::size_t k = p.size(); k-- > 0;) {
      v *= a;
      if (k != p.size() - 1) total += shift;
      if (k % 2 == static_cast<std::size_t>(odd) && p[k] != 0) {
        mpz_mul_2exp(term.get_mpz_t(), p[k].get_mpz_t(), total);
        // j^k: +1, +j, -1, -j
        if ((k / 2) % 2 == 0) v += term; else v -= term;
      }
    }
    // The powers of w below the first term: v holds 2^(shift top) p(w).
    if (!p.empty()) mpz_mul_2exp(v.get_mpz_t(), v.get_mpz_t(), shift * (n - (p.size() - 1)));
    (odd == 0 ? out.re : out.im) = v;
  }
  return out;
}

// log10 (a / b) for positive integers, in any range, to the accuracy of a
// double: near 1 from (a - b) / b, so that no digit cancels.
double log10Of(const mpz_class& a, const mpz_class& b) {
  const mpz_class d = a - b;
  if (2 * abs(d) < b) return std::log1p(ratioToDouble(d, b)) / std::log(10.0);
  const long e = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(b.get_mpz_t(), 2));
  mpz_class x = a, y = b;
  if (e > 0) y <<= static_cast<mp_bitcnt_t>(e);
  if (e < 0) x <<= static_cast<mp_bitcnt_t>(-e);
  return std::log10(ratioToDouble(x, y)) + static_cast<double>(e) * std::log10(2.0);
}

// The angle of x + j y in degrees, 0 when both are exactly 0; from the two
// parts over a common power of two, so that neither leaves the range.
double degrees(const mpz_class& x, const mpz_class& y) {
  if (x == 0 && y == 0) return 0.0;
  const long e = std::max(x == 0 ? 0L : static_cast<long>(mpz_sizeinbase(x.get_mpz_t(), 2)),
                          y == 0 ? 0L : static_cast<long>(mpz_sizeinbase(y.get_mpz_t(), 2)));
  mpq_class xs(x), ys(y);
  mpq_div_2exp(xs.get_mpq_t(), xs.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  mpq_div_2exp(ys.get_mpq_t(), ys.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  return std::atan2(ratioToDouble(ys), ratioToDouble(xs)) * (45.0 / std::atan(1.0));
}

// The common denominator of p, with the integer polynomial it makes.
mpz_class denominatorOf(const ExactPolynomial& p) {
  mpz_class scale = 1;
  for (const mpq_class& c : p) mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), c.get_den_mpz_t());
  return scale;
}

// The exact polynomial, or where a transfer function holds only its doubles
// (one built by hand), the exact values of those.
ExactPolynomial exactOf(const ExactPolynomial& exact, const Polynomial& held) {
  if (!exact.empty()) return exact;
  ExactPolynomial out;
  for (double c : held) out.emplace_back(c);
  return trimmed(out);
}

}  // namespace

FrequencyQuantity frequencyQuantityOf(std::string_view code) {
  return code == "F " ? FrequencyQuantity::Gain : FrequencyQuantity::Phase;
}

FrequencyEvaluator::FrequencyEvaluator(const TransferFunction& tf) {
  const ExactPolynomial num = exactOf(tf.exactNum, tf.num), den = exactOf(tf.exactDen, tf.den);
  num_ = integerMultiple(num);
  den_ = integerMultiple(den);
  numScale_ = denominatorOf(num);
  denScale_ = denominatorOf(den);
  size_ = std::max(num.size(), den.size());
}

double FrequencyEvaluator::at(double frequency, FrequencyQuantity quantity) const {
  // w = a / 2^shift exactly.
  const mpq_class w(std::fabs(frequency));
  const mpz_class& a = w.get_num();
  const mp_bitcnt_t shift = w.get_den() == 1 ? 0 : mpz_scan1(w.get_den().get_mpz_t(), 0);
  // N and D times their common denominators and the same power of two.
  const Parts num = atJOmega(num_, a, shift, size_);
  const Parts den = atJOmega(den_, a, shift, size_);
  if (quantity == FrequencyQuantity::Gain) {
    const mpz_class n2 = num.re * num.re + num.im * num.im, d2 = den.re * den.re + den.im * den.im;
    if (n2 == 0) return d2 == 0 ? std::nan("") : -HUGE_VAL;
    if (d2 == 0) return HUGE_VAL;
    return 10.0 * log10Of(n2 * denScale_ * denScale_, d2 * numScale_ * numScale_);
  }
  // The angle of N conj(D), the phase of H up to a positive factor, in
  // (-180, 180]: no digit cancels between the two angles. Where H is a
  // negative real number the difference of the two angles, brought into
  // [-180, 180], says -180 or 180.
  const mpz_class hr = num.re * den.re + num.im * den.im, hi = num.im * den.re - num.re * den.im;
  if (hi == 0 && hr < 0) return degrees(num.re, num.im) - degrees(den.re, den.im) >= 0.0 ? 180.0 : -180.0;
  return degrees(hr, hi);
}

double gainPhaseAt(const TransferFunction& tf, double frequency, FrequencyQuantity quantity) {
  return FrequencyEvaluator(tf).at(frequency, quantity);
}

}  // namespace zarb
