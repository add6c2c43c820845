#include "core/exact/exact_polar.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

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

// f computes the value at a precision and says how many of its last bits may
// be wrong; the precision doubles until the double nearest to the value is
// certain (Ziv's strategy).
template <class Compute>
double roundedOnce(mpfr_prec_t start, Compute compute) {
  for (mpfr_prec_t bits = std::max<mpfr_prec_t>(start, 128);; bits *= 2) {
    Real x(bits);
    const int error = compute(x.get(), bits);
    if (mpfr_zero_p(x.get()) || mpfr_can_round(x.get(), bits - error, MPFR_RNDN, MPFR_RNDZ, 53 + 1) || bits > 65536)
      return mpfr_get_d(x.get(), MPFR_RNDN);
  }
}

mpfr_prec_t bitsOf(const mpz_class& v) { return static_cast<mpfr_prec_t>(mpz_sizeinbase(v.get_mpz_t(), 2)) + 2; }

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
  // The angle: exact where it is a multiple of 45 degrees.
  const int sr = sgn(re), si = sgn(im);
  if (si == 0) {
    p.phase = sr > 0 ? 0.0 : 180.0;
  } else if (sr == 0) {
    p.phase = si > 0 ? 90.0 : -90.0;
  } else if (abs(re) == abs(im)) {
    p.phase = (sr > 0 ? 45.0 : 135.0) * si;
  } else {
    p.phase = roundedOnce(std::max(bitsOf(re), bitsOf(im)), [&](mpfr_ptr x, mpfr_prec_t bits) {
      Real y(bits), r(bits), pi(bits);
      mpfr_set_z(y.get(), im.get_mpz_t(), MPFR_RNDN);
      mpfr_set_z(r.get(), re.get_mpz_t(), MPFR_RNDN);
      mpfr_atan2(x, y.get(), r.get(), MPFR_RNDN);
      mpfr_mul_ui(x, x, 180, MPFR_RNDN);
      mpfr_const_pi(pi.get(), MPFR_RNDN);
      mpfr_div(x, x, pi.get(), MPFR_RNDN);
      return 4;
    });
  }
  return p;
}

}  // namespace zarb
