#include "core/exact/exact_polar.h"

#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/exact/exact_polynomial.h"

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
bool rationalAngle(const mpz_class& re, const mpz_class& im, mpq_class& degrees) {
  const int sr = sgn(re), si = sgn(im);
  if (si == 0) degrees = sr > 0 ? 0 : 180;
  else if (sr == 0) degrees = si > 0 ? 90 : -90;
  else if (abs(re) == abs(im)) degrees = (sr > 0 ? 45 : 135) * si;
  else return false;
  return true;
}

// An angle brought into (-180, 180].
mpq_class principal(mpq_class a) {
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}

mpfr_prec_t bitsOf(const mpz_class& v) { return static_cast<mpfr_prec_t>(mpz_sizeinbase(v.get_mpz_t(), 2)) + 2; }

// The angle of re + i im plus turn (in [0, 90)) in degrees, in (-180, 180].
double angleOf(const mpz_class& re, const mpz_class& im, const mpq_class& turn) {
  if (mpq_class a; rationalAngle(re, im, a)) return ratioToDouble(principal(a + turn));
  return roundedOnce(std::max(bitsOf(re), bitsOf(im)), [&](mpfr_ptr x, mpfr_prec_t bits) {
    Real y(bits), r(bits), pi(bits), t(bits);
    mpfr_set_z(y.get(), im.get_mpz_t(), MPFR_RNDN);
    mpfr_set_z(r.get(), re.get_mpz_t(), MPFR_RNDN);
    mpfr_atan2(x, y.get(), r.get(), MPFR_RNDN);
    mpfr_mul_ui(x, x, 180, MPFR_RNDN);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_div(x, x, pi.get(), MPFR_RNDN);
    if (turn == 0) return 4L;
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
    return 6L + loss;
  });
}

// (a cos(turn) + sign b sin(turn)) / den for a turn in (0, 90) degrees, not 0.
double turnedPart(const mpz_class& a, const mpz_class& b, int sign, const mpz_class& den, const mpq_class& turn) {
  return roundedOnce(std::max({bitsOf(a), bitsOf(b), bitsOf(den)}), [&](mpfr_ptr x, mpfr_prec_t bits) {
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

}  // namespace

Polar exactPolar(const mpz_class& re, const mpz_class& im, const mpz_class& den) {
  if (re == 0 && im == 0) return {};
  Polar p;
  // sqrt(re^2 + im^2) / den: the sum of squares exact, then two roundings.
  const mpz_class squares = re * re + im * im;
  p.magnitude = roundedOnce(bitsOf(squares), [&](mpfr_ptr x, mpfr_prec_t) {
    mpfr_set_z(x, squares.get_mpz_t(), MPFR_RNDN);
    mpfr_sqrt(x, x, MPFR_RNDN);
    mpfr_div_z(x, x, den.get_mpz_t(), MPFR_RNDN);
    return 3;
  });
  p.phase = angleOf(re, im, 0);
  return p;
}

TurnedValue exactTurned(const mpz_class& re, const mpz_class& im, const mpz_class& den, const mpq_class& degrees) {
  TurnedValue t;
  if (re == 0 && im == 0) return t;
  if (degrees == 0) {
    t.re = ratioToDouble(re, den);
    t.im = ratioToDouble(im, den);
    t.polar = exactPolar(re, im, den);
    return t;
  }
  t.polar.magnitude = exactPolar(re, im, den).magnitude;
  t.polar.phase = angleOf(re, im, degrees);
  // re cos - im sin and re sin + im cos: 0 only at 45 degrees on a diagonal.
  const bool diagonal = degrees == 45;
  t.re = diagonal && re == im ? 0.0 : turnedPart(re, im, -1, den, degrees);
  t.im = diagonal && re == -im ? 0.0 : turnedPart(im, re, 1, den, degrees);
  return t;
}

}  // namespace zarb
