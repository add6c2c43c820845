#include "reactive/gain_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarb {
namespace {

double degrees(double re, double im) {
  if (re == 0.0 && im == 0.0) return 0.0;
  return std::atan2(im, re) * (45.0 / std::atan(1.0));
}

// p(j w) as its real and imaginary parts.
std::pair<mpq_class, mpq_class> valueAtJw(const ExactPolynomial& p, const mpq_class& w) {
  mpq_class re = 0, im = 0, power = 1;
  for (std::size_t k = 0; k < p.size(); ++k, power *= w) {
    if (p[k] == 0) continue;
    const mpq_class term = p[k] * power;
    switch (k % 4) {
      case 0: re += term; break;
      case 1: im += term; break;
      case 2: re -= term; break;
      default: im -= term; break;
    }
  }
  return {re, im};
}

// log10 of a positive rational of any size.
double log10Of(const mpq_class& q) {
  long en = 0, ed = 0;
  const double mn = mpz_get_d_2exp(&en, q.get_num_mpz_t()), md = mpz_get_d_2exp(&ed, q.get_den_mpz_t());
  return std::log10(mn / md) + static_cast<double>(en - ed) * std::log10(2.0);
}

// a as a double scaled by 2^-shift, for shift at least a's binary exponent.
double scaledDown(const mpz_class& a, long shift) {
  long e = 0;
  const double m = mpz_get_d_2exp(&e, a.get_mpz_t());
  return std::ldexp(m, static_cast<int>(std::max(e - shift, -2000L)));
}

}  // namespace

double exactGainPhaseAt(const ExactPolynomial& num, const ExactPolynomial& den, double frequency,
                        FrequencyQuantity quantity) {
  const mpq_class w(std::fabs(frequency));
  const auto [nr, ni] = valueAtJw(num, w);
  const auto [dr, di] = valueAtJw(den, w);
  const bool nZero = nr == 0 && ni == 0, dZero = dr == 0 && di == 0;
  if (quantity == FrequencyQuantity::Gain) {
    if (nZero || dZero) {
      if (nZero && dZero) return std::numeric_limits<double>::quiet_NaN();
      return nZero ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // 10 log10 |H|^2; near 1, from |H|^2 - 1, rounded once.
    const mpq_class m = (nr * nr + ni * ni) / (dr * dr + di * di), e = m - 1;
    if (abs(e) < mpq_class(1, 2)) return 10.0 * std::log1p(ratioToDouble(e)) / std::log(10.0);
    return 10.0 * log10Of(m);
  }
  if (nZero || dZero) return 0.0;
  // arg N - arg D = arg (N conj(D)), its parts over one denominator.
  const mpq_class zr = nr * dr + ni * di, zi = ni * dr - nr * di;
  const mpz_class x = zr.get_num() * zi.get_den(), y = zi.get_num() * zr.get_den();
  const long shift = static_cast<long>(std::max(mpz_sizeinbase(x.get_mpz_t(), 2), mpz_sizeinbase(y.get_mpz_t(), 2)));
  return degrees(scaledDown(x, shift), scaledDown(y, shift));
}

FrequencyQuantity frequencyQuantityOf(std::string_view code) {
  return code == "F " ? FrequencyQuantity::Gain : FrequencyQuantity::Phase;
}

double gainPhaseAt(const TransferFunction& tf, double frequency, FrequencyQuantity quantity) {
  const double w = std::fabs(frequency);
  double nr = 0.0, ni = 0.0, dr = 0.0, di = 0.0;
  double t = 1.0;  // w^k
  // j^k for k mod 4 = 0, 1, 2, 3
  constexpr double kRe[4] = {1.0, 0.0, -1.0, 0.0};
  constexpr double kIm[4] = {0.0, 1.0, 0.0, -1.0};
  const int degree = std::max(tf.order, tf.numDegree);
  for (int k = 0; k <= degree && k < kPolynomialSize; ++k) {
    const double re = kRe[k % 4], im = kIm[k % 4];
    const double num = tf.num[static_cast<std::size_t>(k)], den = tf.den[static_cast<std::size_t>(k)];
    nr += re * t * num;
    ni += im * num * t;
    dr += re * den * t;
    di += im * den * t;
    t *= w;
  }
  if (quantity == FrequencyQuantity::Gain) return 20.0 * (std::log10(std::hypot(nr, ni)) - std::log10(std::hypot(dr, di)));
  double p = degrees(nr, ni) - degrees(dr, di);
  if (p > 180.0) p -= 360.0;
  if (p < -180.0) p += 360.0;
  return p;
}

}  // namespace zarb
