// The AC tables' parts, magnitudes and angles of exact values: each is the
// exact value rounded once to the nearest double (ties to even), whichever
// route gives it, the extended-precision first try or the exact integers.
#include "core/exact/exact_polar.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <random>

namespace zarb {
namespace {

// The oracle: MPFR at 4000 bits, where every operation here is exact when its
// result fits (so that a tie stays a tie) and otherwise far closer than any
// double's half-ulp to the value.
class Oracle {
 public:
  Oracle() {
    for (mpfr_ptr x : {a_, b_, c_}) mpfr_init2(x, 4000);
  }
  ~Oracle() {
    for (mpfr_ptr x : {a_, b_, c_}) mpfr_clear(x);
  }
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;

  double ratio(const mpz_class& n, const mpz_class& d) {
    mpfr_set_z(a_, n.get_mpz_t(), MPFR_RNDN);
    mpfr_div_z(a_, a_, d.get_mpz_t(), MPFR_RNDN);
    return mpfr_get_d(a_, MPFR_RNDN);
  }
  double magnitude(const mpz_class& re, const mpz_class& im, const mpz_class& d) {
    const mpz_class norm = re * re + im * im;
    mpfr_set_z(a_, norm.get_mpz_t(), MPFR_RNDN);
    mpfr_sqrt(a_, a_, MPFR_RNDN);
    mpfr_div_z(a_, a_, d.get_mpz_t(), MPFR_RNDN);
    return mpfr_get_d(a_, MPFR_RNDN);
  }
  double degrees(const mpz_class& re, const mpz_class& im) {
    mpfr_set_z(a_, im.get_mpz_t(), MPFR_RNDN);
    mpfr_set_z(b_, re.get_mpz_t(), MPFR_RNDN);
    mpfr_atan2(a_, a_, b_, MPFR_RNDN);
    mpfr_mul_ui(a_, a_, 180, MPFR_RNDN);
    mpfr_const_pi(c_, MPFR_RNDN);
    mpfr_div(a_, a_, c_, MPFR_RNDN);
    return mpfr_get_d(a_, MPFR_RNDN);
  }

 private:
  mpfr_t a_, b_, c_;
};

mpz_class randomInteger(std::mt19937_64& random, int bits) {
  mpz_class v = 0;
  for (int have = 0; have < bits; have += 64) v = (v << 64) + mpz_class(static_cast<unsigned long>(random()));
  v >>= static_cast<mp_bitcnt_t>((bits + 63) / 64 * 64 - bits);
  return random() % 2 ? v : mpz_class(-v);
}

void expectRoundedOnce(const mpz_class& re, const mpz_class& im, const mpz_class& den, Oracle& oracle) {
  const TurnedValue t = exactTurned(re, im, den, 0);
  EXPECT_EQ(t.re, oracle.ratio(re, den)) << re << " / " << den;
  EXPECT_EQ(t.im, oracle.ratio(im, den)) << im << " / " << den;
  if (re == 0 && im == 0) return;
  EXPECT_EQ(t.polar.magnitude, oracle.magnitude(re, im, den)) << re << " " << im << " / " << den;
  EXPECT_EQ(t.polar.phase, oracle.degrees(re, im)) << re << " " << im;
  const Polar p = exactPolar(re, im, den);
  EXPECT_EQ(p.magnitude, t.polar.magnitude);
  EXPECT_EQ(p.phase, t.polar.phase);
}

// Random parts and denominators from one bit to hundreds, so that the quotients
// range from below the normal doubles to far above a double's digits.
TEST(ExactPolar, RandomValuesAreRoundedOnce) {
  std::mt19937_64 random(27);
  Oracle oracle;
  for (int trial = 0; trial < 3000; ++trial) {
    const int bits = 1 + static_cast<int>(random() % 400);
    const mpz_class re = randomInteger(random, 1 + static_cast<int>(random() % 400));
    const mpz_class im = trial % 7 == 0 ? mpz_class(0) : randomInteger(random, 1 + static_cast<int>(random() % 400));
    expectRoundedOnce(re, im, abs(randomInteger(random, bits)) + 1, oracle);
  }
}

// Values exactly halfway between two doubles, and one unit of the numerator
// either side: a part M / 2^k with M odd of 54 bits; a magnitude 5 M / (5 2^k)
// of the components 3 M and 4 M; each scaled by a common factor.
TEST(ExactPolar, TiesGoToEvenAndNeighboursToTheirSide) {
  std::mt19937_64 random(5);
  Oracle oracle;
  for (int trial = 0; trial < 400; ++trial) {
    const mpz_class odd = (mpz_class(1) << 53) + 2 * mpz_class(static_cast<unsigned long>(random() >> 12)) + 1;
    const int k = static_cast<int>(random() % 120) - 20;
    const mpz_class scale = abs(randomInteger(random, 1 + static_cast<int>(random() % 200))) + 1;
    const mpz_class twoK = mpz_class(1) << static_cast<mp_bitcnt_t>(k < 0 ? 0 : k);
    const mpz_class lift = mpz_class(1) << static_cast<mp_bitcnt_t>(k < 0 ? -k : 0);
    for (const int nudge : {-1, 0, 1}) {
      expectRoundedOnce(odd * lift * scale + nudge, 0, twoK * scale, oracle);
      expectRoundedOnce(-odd * lift * scale + nudge, 0, twoK * scale, oracle);
      expectRoundedOnce(3 * odd * lift * scale + nudge, 4 * odd * lift * scale, 5 * twoK * scale, oracle);
      expectRoundedOnce(odd * lift * scale, odd * lift * scale + nudge, twoK * scale, oracle);
    }
  }
}

}  // namespace
}  // namespace zarb
