#include "reactive/gain_phase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

// frexp's exponent of x, positive and finite: from the exponent field of an
// x87 extended real where it is normal (frexp of a long double is a slow
// instruction there), else from frexp.
int frexpExponent(long double x) {
  using Limits = std::numeric_limits<long double>;
  if constexpr (Limits::digits == 64 && Limits::max_exponent == 16384 && sizeof(long double) >= 10) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof bytes);
    const int field = (bytes[9] & 0x7F) << 8 | bytes[8];
    if (field != 0) return field - 16382;
  }
  int e = 0;
  std::frexp(x, &e);
  return e;
}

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
  WidePair ns, ds;
  wide_ = wideArithmetic() && widePairsOf(num_, numWide_) && widePairsOf(den_, denWide_) &&
          widePairOf(mpz_class(numScale_ * numScale_), ns) && widePairOf(mpz_class(denScale_ * denScale_), ds);
  numScale2_ = ns.hi;
  denScale2_ = ds.hi;
}

double FrequencyEvaluator::at(double frequency, FrequencyQuantity quantity) const {
  if (const std::optional<double> fast = wideAt(frequency, quantity)) return *fast;
  return exactAt(frequency, quantity);
}

// The exact route's steps in extended precision: each step it takes on the
// exact integers (a branch, a bit count, a rounding to double) is taken here
// from bounded values only where the bound settles it, so that the double
// that results is the exact route's; anything left open (a frequency in
// about a hundred, and near 0 dB) returns nothing.
std::optional<double> FrequencyEvaluator::wideAt(double frequency, FrequencyQuantity quantity) const {
  if (!wide_) return std::nullopt;
  const long double w = std::fabs(frequency);
  // The plain Horner sums settle most frequencies; the compensated ones
  // most of the rest.
  for (const auto values : {plainValueAtJw, compensatedValueAtJw}) {
    Bounded nr, ni, dr, di;
    if (!values(numWide_, w, nr, ni) || !values(denWide_, w, dr, di)) continue;
    if (const std::optional<double> v = fromBounded(nr, ni, dr, di, frequency, quantity)) return v;
  }
  return std::nullopt;
}

std::optional<double> FrequencyEvaluator::fromBounded(const Bounded& nr, const Bounded& ni, const Bounded& dr,
                                                      const Bounded& di, double frequency,
                                                      FrequencyQuantity quantity) const {
  constexpr long double kRound = 0x1p-64L, kTruncated = 0x1p-63L;
  // A positive integer known to lie in the bounded interval: its bits
  // (floor(log2) + 1), where the interval holds no power of two.
  auto bitsOf = [](const Bounded& x) -> std::optional<long> {
    const long double lo = x.value - x.error * 1.01L, hi = x.value + x.error * 1.01L;
    if (!(lo > 0) || !std::isfinite(hi)) return std::nullopt;
    const int a = frexpExponent(lo);
    if (a != frexpExponent(hi)) return std::nullopt;
    return a;
  };
  if (quantity == FrequencyQuantity::Gain) {
    // A = |N|^2 Ds^2 and B = |D|^2 Ns^2 as the exact route forms them, both
    // nonzero, and their ratio r within a relative bound.
    const Bounded a = times(plus(times(nr, nr), times(ni, ni)), {denScale2_, kTruncated * denScale2_});
    const Bounded b = times(plus(times(dr, dr), times(di, di)), {numScale2_, kTruncated * numScale2_});
    if (!(a.value > 0) || !(b.value > 0) || !std::isfinite(a.value) || !std::isfinite(b.value)) return std::nullopt;
    // First order in the relative errors, which must be small for that.
    const long double ea = a.error / a.value, eb = b.error / b.value;
    if (!(ea < 0x1p-40L) || !(eb < 0x1p-40L)) return std::nullopt;
    const long double r = a.value / b.value;
    const long double rel = (ea + eb) * 1.01L + 2 * kRound;
    const long double lo = r - r * rel, hi = r + r * rel;
    if (lo > 0.5L && hi < 1.5L) {
      // Near 1: log1p of (A - B) / B, the subtraction from 1 exact here.
      const std::optional<double> d = sharedDouble(lo - 1, hi - 1);
      if (!d) return std::nullopt;
      return 10.0 * (std::log1p(*d) / std::log(10.0));
    }
    if (!(hi < 0.5L || lo > 1.5L)) return std::nullopt;
    const std::optional<long> bitsA = bitsOf(a), bitsB = bitsOf(b);
    if (!bitsA || !bitsB) return std::nullopt;
    const long e = *bitsA - *bitsB;
    const std::optional<double> x =
        sharedDouble(std::ldexp(lo, static_cast<int>(-e)), std::ldexp(hi, static_cast<int>(-e)));
    if (!x) return std::nullopt;
    return 10.0 * (std::log10(*x) + static_cast<double>(e) * std::log10(2.0));
  }
  // The phase: the angle of N conj(D) = hr + j hi, each part rounded to a
  // double over the power of two of the larger one's bits, as the exact
  // route takes them (its parts carry 2^(2 shift n), w = a / 2^shift).
  const Bounded hr = plus(times(nr, dr), times(ni, di));
  const Bounded hiPart = plus(times(ni, dr), times({-nr.value, nr.error}, di));
  // Where hi may be 0 the exact route decides between -180 and 180.
  if (!(std::fabs(hiPart.value) > 2 * hiPart.error)) return std::nullopt;
  const mpq_class wq(std::fabs(frequency));
  const long shift = wq.get_den() == 1 ? 0 : static_cast<long>(mpz_scan1(wq.get_den().get_mpz_t(), 0));
  const long scale = 2 * shift * static_cast<long>(size_);
  if (!(std::fabs(hr.value) > 2 * hr.error)) return std::nullopt;  // hr may be 0
  const std::optional<long> bitsI = bitsOf({std::fabs(hiPart.value), hiPart.error});
  const std::optional<long> bitsR = bitsOf({std::fabs(hr.value), hr.error});
  if (!bitsI || !bitsR) return std::nullopt;
  const long e = std::max(*bitsI, *bitsR) + scale;
  auto rounded = [&](const Bounded& v) {
    const int by = static_cast<int>(scale - e);
    return sharedDouble(std::ldexp(v.value - v.error * 1.01L, by), std::ldexp(v.value + v.error * 1.01L, by));
  };
  const std::optional<double> xs = rounded(hr), ys = rounded(hiPart);
  if (!xs || !ys || !std::isnormal(*xs) || !std::isnormal(*ys)) return std::nullopt;
  return std::atan2(*ys, *xs) * (45.0 / std::atan(1.0));
}

double FrequencyEvaluator::exactAt(double frequency, FrequencyQuantity quantity) const {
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
  if (hr == 0 && hi == 0) return std::nan("");  // N(jw) = 0 or D(jw) = 0
  if (hi == 0 && hr < 0) return degrees(num.re, num.im) - degrees(den.re, den.im) >= 0.0 ? 180.0 : -180.0;
  return degrees(hr, hi);
}

double gainPhaseAt(const TransferFunction& tf, double frequency, FrequencyQuantity quantity) {
  return FrequencyEvaluator(tf).at(frequency, quantity);
}

}  // namespace zarb
