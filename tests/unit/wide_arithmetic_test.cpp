// The extended-precision first try of the exact decisions: wherever its
// bound settles a sign, it is the exact sign, however close to a root the
// point lies and however the terms cancel.
#include "core/exact/wide_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/exact/exact_polynomial.h"
#include "core/exact/mpf_complex.h"

namespace zarb {
namespace {

// Integer polynomials whose roots are given doubles, scaled up to hundreds
// of bits, evaluated at the roots' neighbouring half-ulps, at points a few
// ulps off and at random points: every settled sign is the exact one, and
// most are settled.
TEST(WideArithmetic, SettledSignsAreTheExactSigns) {
  if (!wideArithmetic()) GTEST_SKIP() << "long double carries no 64-bit significands here";
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int settled = 0, asked = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int degree = 1 + trial % 10;
    std::vector<double> roots;
    ExactPolynomial p{1};
    for (int i = 0; i < degree; ++i) {
      roots.push_back(std::ldexp(unit(random), static_cast<int>(random() % 40) - 20));
      p = product(p, ExactPolynomial{mpq_class(-roots.back()), 1});
    }
    std::vector<mpz_class> integer = integerMultiple(p);
    for (mpz_class& c : integer) c <<= 300;  // far beyond a double's range of significands
    std::vector<WidePair> wide;
    ASSERT_TRUE(widePairsOf(integer, wide));
    std::vector<long double> points;
    for (double r : roots) {
      const double below = std::nextafter(r, -INFINITY), above = std::nextafter(r, INFINITY);
      points.push_back((static_cast<long double>(below) + r) / 2);
      points.push_back((static_cast<long double>(above) + r) / 2);
      points.push_back(r + 5 * (static_cast<long double>(above) - r));
      points.push_back(r);
    }
    for (int i = 0; i < 10; ++i) points.push_back(std::ldexp(static_cast<long double>(unit(random)), 5));
    for (long double x : points) {
      const std::optional<Bounded> v = compensatedValue(wide, x);
      ASSERT_TRUE(v.has_value());
      const mpq_class q = exactOf(x);
      const int exact = signAt(integer, q.get_num(), q.get_den());
      ++asked;
      if (const std::optional<int> s = signOf(*v)) {
        ++settled;
        EXPECT_EQ(*s, exact) << "trial " << trial << " at " << static_cast<double>(x);
      }
    }
  }
  EXPECT_GT(settled, asked * 3 / 4);
}

// p(jw), plain and compensated, against the exact parts; and the double both
// ends of an interval share.
TEST(WideArithmetic, ValuesOnTheImaginaryAxisHoldTheExactParts) {
  if (!wideArithmetic()) GTEST_SKIP() << "long double carries no 64-bit significands here";
  std::mt19937_64 random(9);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<mpz_class> p;
    for (int k = 0; k <= 1 + trial % 11; ++k) {
      mpz_class c = static_cast<unsigned long>(random() >> 1);
      c <<= static_cast<mp_bitcnt_t>(random() % 400);
      p.push_back(random() % 2 ? c : mpz_class(-c));
    }
    const double w = std::ldexp(std::fabs(static_cast<double>(static_cast<std::int64_t>(random()))), -62 + static_cast<int>(random() % 40));
    std::vector<WidePair> wide;
    ASSERT_TRUE(widePairsOf(p, wide));
    mpq_class er = 0, ei = 0, power = 1;
    const mpq_class wq(w);
    for (std::size_t k = 0; k < p.size(); ++k, power *= wq) {
      const mpq_class term = mpq_class(p[k]) * power;
      (k % 2 == 0 ? er : ei) += (k % 4 < 2) ? term : mpq_class(-term);
    }
    for (const auto values : {plainValueAtJw, compensatedValueAtJw}) {
      Bounded re, im;
      ASSERT_TRUE(values(wide, w, re, im));
      EXPECT_LE(abs(exactOf(re.value) - er), exactOf(re.error)) << trial;
      EXPECT_LE(abs(exactOf(im.value) - ei), exactOf(im.error)) << trial;
    }
  }
  EXPECT_EQ(sharedDouble(1.0L, 1.0L + 0x1p-60L), 1.0);
  EXPECT_EQ(sharedDouble(1.0L, 1.0L + 0x1p-52L), std::nullopt);
  EXPECT_EQ(sharedDouble(1.0L + 0x1p-53L - 0x1p-63L, 1.0L + 0x1p-53L + 0x1p-63L), std::nullopt);  // a tie between
}

}  // namespace
}  // namespace zarb
