#include "core/exact/exact_polar.h"

#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/exact/exact_polynomial.h"
#include "core/exact/wide_arithmetic.h"

namespace zarb {
namespace {

// A number of MPFR at one precision, freed with its scope.
class Real {
 public:
  explicit Real(mpfr_prec_t bits) { mpfr_init2(x_, bits); }
  ~Real() { mpfr_clear(x_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return x_; }

 private:
  mpfr_t x_;
};

// compute finds a value that is not 0 at a precision and says how many of
// its last bits may be wrong; the precision doubles until the double nearest
// to the value is certain (Ziv's strategy).
template <class Compute>
double roundedOnce(mpfr_prec_t start, Compute compute) {
  for (mpfr_prec_t bits = std::max<mpfr_prec_t>(start, 128);; bits *= 2) {
    Real x(bits);
    const long error = compute(x.get(), bits);
    const bool certain = !mpfr_zero_p(x.get()) && error < bits &&
                         mpfr_can_round(x.get(), bits - static_cast<mpfr_prec_t>(error), MPFR_RNDN, MPFR_RNDZ, 53 + 1);
    if (certain || bits > 65536) return mpfr_get_d(x.get(), MPFR_RNDN);
  }
}

// The angle of re + i im in degrees where it is a multiple of 45 (0 and the
// axes and diagonals), else none.
bool angleOnAxes(const mpz_class& re, const mpz_class& im, mpq_class& degrees) {
  const int sr = sgn(re), si = sgn(im);
  if (si == 0) degrees = sr > 0 ? 0 : 180;
  else if (sr == 0) degrees = si > 0 ? 90 : -90;
  else if (mpz_cmpabs(re.get_mpz_t(), im.get_mpz_t()) == 0) degrees = (sr > 0 ? 45 : 135) * si;
  else return false;
  return true;
}

// An angle brought into (-180, 180].
mpq_class principal(mpq_class a) {
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}


// sqrt(n) / den (n, den > 0) rounded once, in integers: q = floor(sqrt(n 4^s)
// / den) of 62 to 64 bits, whose remainders fold into its lowest bit, so that
// the one conversion to double rounds to nearest.
double magnitudeOf(const mpz_class& n, const mpz_class& den) {
  const long half = (static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) + 1) / 2;
  long s = 64 - half + static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2));
  mpz_class x = n, d = den, root, rest, q, r;
  if (s >= 0)
    mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(2 * s));
  else
    mpz_mul_2exp(d.get_mpz_t(), d.get_mpz_t(), static_cast<mp_bitcnt_t>(-s));
  mpz_sqrtrem(root.get_mpz_t(), rest.get_mpz_t(), x.get_mpz_t());
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), root.get_mpz_t(), d.get_mpz_t());
  bool sticky = rest != 0 || r != 0;
  while (mpz_sizeinbase(q.get_mpz_t(), 2) > 64) {
    sticky = sticky || mpz_odd_p(q.get_mpz_t());
    mpz_fdiv_q_2exp(q.get_mpz_t(), q.get_mpz_t(), 1);
    --s;
  }
  const auto bits = static_cast<std::uint64_t>(mpz_get_ui(q.get_mpz_t())) | (sticky ? 1u : 0u);
  return std::ldexp(static_cast<double>(bits), static_cast<int>(-s));
}

// v as a long double, to 64 bits (its range is enough for every value here
// but the extremes, which say false).
bool asLongDouble(const mpz_class& v, long double& out) {
  WidePair pair;
  if (!widePairOf(v, pair)) return false;
  out = pair.hi;
  return true;
}

// The parts and the denominator (den > 0) cut to 64 bits, once for all the
// quick routes of one value; held is false where long double cannot take
// them (its arithmetic, or their range).
struct WideValue {
  long double re = 0, im = 0, den = 1;
  bool held = false;
};

WideValue wideValueOf(const mpz_class& re, const mpz_class& im, const mpz_class& den) {
  WideValue w;
  w.held = wideArithmetic() && asLongDouble(re, w.re) && asLongDouble(im, w.im) && asLongDouble(den, w.den) && w.den > 0;
  return w;
}

// The double nearest to the exact value in the bounded interval, where every
// number of it rounds to that double and it is a normal one (the exact route
// rounds a number below the normal range twice).
bool certainDouble(const Bounded& v, double& out) {
  const std::optional<double> d = sharedDouble(v.value - v.error, v.value + v.error);
  if (!d || !std::isnormal(*d)) return false;
  out = *d;
  return true;
}

// n / den as the exact route rounds it (ratioToDouble), from long double where
// that is certain: each integer cut to 64 bits (2^-63 of it), the quotient
// rounded once.
double nearestRatio(const mpz_class& n, const mpz_class& den, long double wideN, const WideValue& w) {
  if (double d = 0.0; w.held) {
    const long double q = wideN / w.den;
    if (std::isfinite(q) && certainDouble({q, std::fabs(q) * 0x1p-61L}, d)) return d;  // 2^-63 twice and the rounding, with room
  }
  return ratioToDouble(n, den);
}

// |re + i im| / den as magnitudeOf rounds it, from long double where that is
// certain: the parts cut to 64 bits, the squares, the sum, the root and the
// quotient each rounded once.
bool quickMagnitude(const WideValue& w, double& out) {
  if (!w.held) return false;
  const long double m = std::sqrt(w.re * w.re + w.im * w.im) / w.den;
  if (!std::isfinite(m) || !(m > 0)) return false;
  // Parts and den within 2^-63 each: the norm within 2^-62, its root 2^-63;
  // five roundings; a factor of two to spare.
  return certainDouble({m, m * 0x1p-59L}, out);
}

// The angle in long double, where its error bound leaves the nearest double
// certain: atan2 of the parts to 64 bits, in degrees, plus the turn.
bool quickAngle(const WideValue& w, const mpq_class& turn, double& out) {
  long double tn = 0, td = 1;
  if (!w.held || (turn != 0 && (!asLongDouble(turn.get_num(), tn) || !asLongDouble(turn.get_den(), td)))) return false;
  const long double x = w.re, y = w.im;
  constexpr long double kDegrees = 57.295779513082320876798154814105170332L;  // 180 / pi
  constexpr long double kUnit = 0x1p-63L;
  const long double a = std::atan2(y, x) * kDegrees, t = tn / td;
  long double v = a + t;
  // atan2 within 2 units of its value (the parts within one), the product,
  // the turn and the sum within one each, and the turn of 360 degrees.
  long double error = kUnit * (8 * std::fabs(a) + 2 * std::fabs(t) + std::fabs(v));
  // The exact angle lies in (-180, 180] and the turn in [0, 90): their sum
  // is above -180 (an angle just above it may round to -180, as the exact
  // route rounds it), and passes 180 only where the bound says so.
  if (std::fabs(v - 180) <= error) return false;
  if (v > 180) v -= 360, error += kUnit * 360;
  const double d = static_cast<double>(v);
  const long double gap = std::fabs(static_cast<long double>(d) - v);
  const long double half = std::fabs(static_cast<long double>(std::nextafter(d, v < d ? -INFINITY : INFINITY)) -
                                     static_cast<long double>(d)) / 2;
  if (d == 0.0 || gap + error >= half) return false;
  out = d;
  return true;
}

// The angle of re + i im plus turn (in [0, 90)) in degrees, in (-180, 180].
// The angle of re + i im plus turn in degrees at a precision, into x; the
// bound of its error in units of its last place.
long angleAt(mpfr_ptr x, mpfr_prec_t bits, const mpz_class& re, const mpz_class& im, const mpq_class& turn) {
  Real y(bits), r(bits), pi(bits), t(bits);
  mpfr_set_z(y.get(), im.get_mpz_t(), MPFR_RNDN);
  mpfr_set_z(r.get(), re.get_mpz_t(), MPFR_RNDN);
  mpfr_atan2(x, y.get(), r.get(), MPFR_RNDN);
  mpfr_mul_ui(x, x, 180, MPFR_RNDN);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_div(x, x, pi.get(), MPFR_RNDN);
  // The parts rounded to the precision move the angle by up to 2^(1 - bits)
  // radians, about 2^(7 - bits) degrees: many ulps of a small angle.
  const long small = mpfr_zero_p(x) ? static_cast<long>(bits) : std::max(0L, 7L - static_cast<long>(mpfr_get_exp(x)));
  if (turn == 0) return 4L + small;
  // The angle is irrational here, so the sum is not 0; the digits it loses
  // to cancellation count as error.
  mpfr_set_q(t.get(), turn.get_mpq_t(), MPFR_RNDN);
  const long top = std::max(mpfr_zero_p(x) ? LONG_MIN / 2 : static_cast<long>(mpfr_get_exp(x)),
                            static_cast<long>(mpfr_get_exp(t.get())));
  mpfr_add(x, x, t.get(), MPFR_RNDN);
  if (mpfr_zero_p(x)) return static_cast<long>(bits);
  const long loss = std::max(0L, top - static_cast<long>(mpfr_get_exp(x)));
  if (mpfr_cmp_ui(x, 180) > 0) mpfr_sub_ui(x, x, 360, MPFR_RNDN);
  if (mpfr_cmp_si(x, -180) <= 0) mpfr_add_ui(x, x, 360, MPFR_RNDN);
  return 6L + small + loss;
}

// The angle of re + i im plus turn (in [0, 90)) in degrees, in (-180, 180].
double angleOf(const mpz_class& re, const mpz_class& im, const mpq_class& turn, const WideValue& w) {
  if (mpq_class a; rationalAngle(re, im, turn, a)) return ratioToDouble(a);
  if (double quick = 0.0; quickAngle(w, turn, quick)) return quick;
  return roundedOnce(128, [&](mpfr_ptr x, mpfr_prec_t bits) { return angleAt(x, bits, re, im, turn); });
}

// The first DecimalReal::kDigits significant digits of |v|, cut.
std::string cutDigits(mpfr_srcptr v, long& exponent) {
  char* text = mpfr_get_str(nullptr, &exponent, 10, DecimalReal::kDigits, v, MPFR_RNDZ);
  std::string digits(text[0] == '-' ? text + 1 : text);
  mpfr_free_str(text);
  return digits;
}

// (a cos(turn) + sign b sin(turn)) / den for a turn in (0, 90) degrees, not 0.
double turnedPart(const mpz_class& a, const mpz_class& b, int sign, const mpz_class& den, const mpq_class& turn) {
  return roundedOnce(128, [&](mpfr_ptr x, mpfr_prec_t bits) {
    Real angle(bits), c(bits), s(bits), u(bits);
    mpfr_set_q(angle.get(), turn.get_mpq_t(), MPFR_RNDN);
    mpfr_cosu(c.get(), angle.get(), 360, MPFR_RNDN);
    mpfr_sinu(s.get(), angle.get(), 360, MPFR_RNDN);
    mpfr_mul_z(x, c.get(), a.get_mpz_t(), MPFR_RNDN);
    mpfr_mul_z(u.get(), s.get(), b.get_mpz_t(), MPFR_RNDN);
    if (sign < 0) mpfr_neg(u.get(), u.get(), MPFR_RNDN);
    // The error of the two products, in units of the larger, seen from the sum.
    const long top = std::max(mpfr_zero_p(x) ? LONG_MIN / 2 : static_cast<long>(mpfr_get_exp(x)),
                              mpfr_zero_p(u.get()) ? LONG_MIN / 2 : static_cast<long>(mpfr_get_exp(u.get())));
    mpfr_add(x, x, u.get(), MPFR_RNDN);
    if (mpfr_zero_p(x)) return static_cast<long>(bits);
    const long loss = std::max(0L, top - static_cast<long>(mpfr_get_exp(x)));
    mpfr_div_z(x, x, den.get_mpz_t(), MPFR_RNDN);
    return 6L + loss;
  });
}

// |re + i im| / den rounded once, from the value's parts once cut to 64 bits.
double magnitudeOf(const mpz_class& re, const mpz_class& im, const mpz_class& den, const WideValue& w) {
  if (double m = 0.0; quickMagnitude(w, m)) return m;
  return magnitudeOf(re * re + im * im, den);
}

Polar polarOf(const mpz_class& re, const mpz_class& im, const mpz_class& den, const WideValue& w) {
  return {magnitudeOf(re, im, den, w), angleOf(re, im, 0, w)};
}

}  // namespace

bool rationalAngle(const mpz_class& re, const mpz_class& im, const mpq_class& turn, mpq_class& degrees) {
  if (!angleOnAxes(re, im, degrees)) return false;
  degrees = principal(degrees + turn);
  return true;
}

DecimalReal angleDigits(const mpz_class& re, const mpz_class& im, const mpq_class& turn) {
  DecimalReal out;
  for (mpfr_prec_t bits = 256; bits <= 65536; bits *= 2) {
    Real x(bits), bound(bits), low(bits), high(bits);
    const long error = angleAt(x.get(), bits, re, im, turn);
    if (mpfr_zero_p(x.get()) || error >= bits) continue;
    // The angle lies within 2^(exp(x) - bits + error) of x; where both ends
    // of that interval have the same first digits, so has the angle.
    mpfr_set_ui_2exp(bound.get(), 1, mpfr_get_exp(x.get()) - bits + error, MPFR_RNDN);
    mpfr_sub(low.get(), x.get(), bound.get(), MPFR_RNDD);
    mpfr_add(high.get(), x.get(), bound.get(), MPFR_RNDU);
    if (mpfr_sgn(low.get()) != mpfr_sgn(high.get())) continue;
    long lowExponent = 0, highExponent = 0;
    const std::string digits = cutDigits(low.get(), lowExponent);
    if (digits != cutDigits(high.get(), highExponent) || lowExponent != highExponent) continue;
    out.negative = mpfr_sgn(x.get()) < 0;
    out.inexact = true;  // an irrational angle
    out.exponent = lowExponent;
    out.count = static_cast<int>(digits.size());
    std::copy(digits.begin(), digits.end(), out.digits.begin());
    while (out.count > 0 && out.digits[static_cast<std::size_t>(out.count - 1)] == '0') --out.count;
    return out;
  }
  return out;  // not reached: the digits of an irrational number settle
}

Polar exactPolar(const mpz_class& re, const mpz_class& im, const mpz_class& den) {
  if (re == 0 && im == 0) return {};
  return polarOf(re, im, den, wideValueOf(re, im, den));
}

TurnedValue exactTurned(const mpz_class& re, const mpz_class& im, const mpz_class& den, const mpq_class& degrees) {
  TurnedValue t;
  if (re == 0 && im == 0) return t;
  const WideValue w = wideValueOf(re, im, den);
  if (degrees == 0) {
    t.re = nearestRatio(re, den, w.re, w);
    t.im = nearestRatio(im, den, w.im, w);
    t.polar = polarOf(re, im, den, w);
    return t;
  }
  t.polar.magnitude = magnitudeOf(re, im, den, w);
  t.polar.phase = angleOf(re, im, degrees, w);
  // re cos - im sin and re sin + im cos: 0 only at 45 degrees on a diagonal.
  const bool diagonal = degrees == 45;
  t.re = diagonal && re == im ? 0.0 : turnedPart(re, im, -1, den, degrees);
  t.im = diagonal && re == -im ? 0.0 : turnedPart(im, re, 1, den, degrees);
  return t;
}

}  // namespace zarb
