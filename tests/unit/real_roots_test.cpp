// Which roots are real is decided exactly, also where the finder alone would
// take a conjugate pair for two real roots or two close real roots for a pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/exact/accurate_roots.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {
namespace {

// The monic polynomial with the given linear and quadratic factors (exact
// rationals): s - r for each real r, s^2 - 2 a s + a^2 + b^2 for each (a, b).
ExactPolynomial withRoots(const std::vector<mpq_class>& reals, const std::vector<std::pair<mpq_class, mpq_class>>& pairs) {
  ExactPolynomial p{1};
  for (const mpq_class& r : reals) p = product(p, ExactPolynomial{-r, 1});
  for (const auto& [a, b] : pairs) p = product(p, ExactPolynomial{a * a + b * b, -2 * a, 1});
  return p;
}

// digits 10^exponent, exactly.
mpq_class decimal(long digits, int exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
  mpq_class q = exponent < 0 ? mpq_class(digits, power) : mpq_class(digits * power);
  q.canonicalize();
  return q;
}

struct Expected {
  std::vector<double> reals;
  std::vector<std::pair<double, double>> pairs;  // (re, |im|)
};

void expectRoots(const ExactPolynomial& p, const Expected& e, const char* what) {
  RootList r;
  ASSERT_EQ(accurateRoots(p, r), RootStatus::Ok) << what;
  std::vector<double> reals;
  std::vector<std::pair<double, double>> pairs;
  for (int i = 0; i < r.count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (r.im[k] == 0.0) {
      reals.push_back(r.re[k]);
    } else {
      // Non-real roots come as exact conjugates, next to each other.
      ASSERT_LT(k + 1, static_cast<std::size_t>(r.count)) << what;
      EXPECT_EQ(r.re[k + 1], r.re[k]) << what;
      EXPECT_EQ(r.im[k + 1], -r.im[k]) << what;
      pairs.emplace_back(r.re[k], std::fabs(r.im[k]));
      ++i;
    }
  }
  std::sort(reals.begin(), reals.end());
  std::sort(pairs.begin(), pairs.end());
  ASSERT_EQ(reals.size(), e.reals.size()) << what;
  ASSERT_EQ(pairs.size(), e.pairs.size()) << what;
  for (std::size_t i = 0; i < reals.size(); ++i) EXPECT_NEAR(reals[i], e.reals[i], 1e-15 * std::fabs(e.reals[i])) << what;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_NEAR(pairs[i].first, e.pairs[i].first, 1e-15 * std::fabs(e.pairs[i].first)) << what;
    // The imaginary part to its own relative accuracy, however small it is
    // (a pair 1e-12 off the axis is a cluster that needs more than extended precision).
    EXPECT_NEAR(pairs[i].second, e.pairs[i].second, 1e-15 * e.pairs[i].second) << what;
  }
}

TEST(RealRoots, DecidedExactlyNearTheAxis) {
  const mpq_class tiny(1, 1000000000000L);  // 1e-12
  const mpq_class close(1, 100000000L);     // 1e-8
  struct Case {
    const char* what;
    ExactPolynomial p;
    Expected e;
  };
  const std::vector<Case> cases{
      // A pair whose imaginary part is 1e-12 of its real part: the finder's
      // deflation takes it for two real roots.
      {"pair 1e-12 off the axis", withRoots({-3}, {{-2, 2 * tiny}}), {{-3.0}, {{-2.0, 2e-12}}}},
      {"pair 1e-12 off the axis, alone", withRoots({}, {{mpq_class(-5, 4), mpq_class(5, 4) * tiny}}),
       {{}, {{-1.25, 1.25e-12}}}},
      // Two real roots 1e-8 apart, and a pair next to them.
      {"close real roots", withRoots({-1, -1 - close, -7}, {{-1, 1}}), {{-7.0, -1.00000001, -1.0}, {{-1.0, 1.0}}}},
      // Ordinary circuits: real poles over decades, pairs with real poles.
      {"real poles over decades", withRoots({-1, -10, -100, -1000, mpq_class(-1, 3)}, {}),
       {{-1000.0, -100.0, -10.0, -1.0, -1.0 / 3.0}, {}}},
      {"pairs and real poles", withRoots({mpq_class(-2, 7), 5}, {{-1, 3}, {mpq_class(-1, 10), 100}}),
       {{-2.0 / 7.0, 5.0}, {{-1.0, 3.0}, {-0.1, 100.0}}}},
      // A double pair and a double real root: each square-free factor settled.
      {"repeated roots", product(withRoots({-2}, {{-1, 1}}), withRoots({-2}, {{-1, 1}})),
       {{-2.0, -2.0}, {{-1.0, 1.0}, {-1.0, 1.0}}}},
      // Roots over 70 decades: the finder loses the small ones and gives a
      // cluster near 1e-12, decades off every one of them, from which the
      // iteration has to travel all the way.
      {"roots over 70 decades",
       withRoots({decimal(-204, -19), decimal(-505, -52), decimal(-461, -68)},
                 {{decimal(-151, -52), decimal(121, -36)}, {decimal(-595, -76), decimal(1659, -2)}}),
       {{-2.04e-17, -5.05e-50, -4.61e-66}, {{-1.51e-50, 1.21e-34}, {-5.95e-74, 16.59}}}},
      // Two pairs 1e-14 apart beside three real roots the finder takes for
      // pairs: the approximations of a pair lie on the axis.
      {"two close pairs",
       withRoots({decimal(-109, -8), decimal(-10899999999891, -19), decimal(-915, -9)},
                 {{decimal(-901, -6), decimal(744, -15)}, {decimal(-90099999999999099, -20), decimal(744, -15)}}),
       {{-1.09e-6, -1.0899999999891e-6, -9.15e-7}, {{-9.01e-4, 7.44e-13}, {-9.0099999999999099e-4, 7.44e-13}}}},
      // Pairs a hair off the axis (2000 at 7e22, 8e7 at 2e21, twice, 1e-8
      // apart) among roots over 30 decades: the approximations of a pair
      // start near the axis and leave it by a steady factor a sweep, with
      // corrections that do not shrink until they arrive.
      {"pairs a hair off the axis",
       withRoots({decimal(-8, 5)}, {{decimal(-8, 6), decimal(5, 25)},
                                    {0, decimal(9, 27)},
                                    {decimal(-7, 22), decimal(2, 3)},
                                    {decimal(-1, 28), decimal(346, 16)},
                                    {decimal(-999999, 22), decimal(346, 16)},
                                    {decimal(-199, 19), decimal(8, 7)},
                                    {decimal(-19899999801, 11), decimal(8, 7)}}),
       {{-8e5},
        {{-1e28, 3.46e18}, {-9.99999e27, 3.46e18}, {-7e22, 2e3}, {-1.99e21, 8e7}, {-1.9899999801e21, 8e7},
         {-8e6, 5e25}, {0.0, 9e27}}}},
      // A double pair on the imaginary axis: both copies have real part 0.
      {"double pair on the axis",
       product(withRoots({decimal(-879, 7), decimal(-1, 10), decimal(-1, 10)}, {{0, decimal(3, 11)}, {0, decimal(3, 11)}}),
               withRoots({decimal(-253, 9)}, {{decimal(-15, 8), decimal(31, 9)}})),
       {{-2.53e11, -1e10, -1e10, -8.79e9}, {{-1.5e9, 3.1e10}, {0.0, 3e11}, {0.0, 3e11}}}},
  };
  for (const Case& c : cases) expectRoots(c.p, c.e, c.what);
}

// Real roots closer than any approximation separates: each is isolated by
// exact signs and comes out as the double nearest to it, whatever the finder
// gave for the pair.
TEST(RealRoots, ClosePairsAreIsolatedExactly) {
  const mpq_class ulp50 = mpq_class(1) / (mpz_class(1) << 50);
  const mpq_class third = mpq_class(1, 3), near = third + mpq_class(1) / (mpz_class(1) << 60);
  struct Case {
    const char* what;
    ExactPolynomial p;
    std::vector<double> reals;  // ascending, exact doubles
  };
  const std::vector<Case> cases{
      {"(s+1)(s+1+2^-50)", withRoots({-1, -1 - ulp50}, {}), {-1.0 - std::ldexp(1.0, -50), -1.0}},
      {"(s+1)(s+1+2^-50) beside a pair", withRoots({-1, -1 - ulp50}, {{-1, 1}}), {-1.0 - std::ldexp(1.0, -50), -1.0}},
      // Two roots a quarter ulp apart: each rounds to the same double.
      {"1/3 and 1/3 + 2^-60", withRoots({third, near}, {}), {1.0 / 3.0, 1.0 / 3.0}},
      // Three roots in 2^-40 of 2, and one far off.
      {"a cluster of three",
       withRoots({2, 2 + ulp50 * 1024, 2 - ulp50 * 1024, mpq_class(-1000000)}, {}),
       {-1e6, 2.0 - std::ldexp(1.0, -40), 2.0, 2.0 + std::ldexp(1.0, -40)}},
  };
  for (const Case& c : cases) {
    RootList r;
    ASSERT_EQ(accurateRoots(c.p, r), RootStatus::Ok) << c.what;
    std::vector<double> reals;
    for (int i = 0; i < r.count; ++i)
      if (r.im[static_cast<std::size_t>(i)] == 0.0) reals.push_back(r.re[static_cast<std::size_t>(i)]);
    std::sort(reals.begin(), reals.end());
    EXPECT_EQ(reals, c.reals) << c.what;
  }
}

TEST(RealRoots, SignsAndSturmCounts) {
  // (s - 1)(s + 2)(s^2 + 1): signs at dyadic points, two real roots.
  const ExactPolynomial p = withRoots({1, -2}, {{0, 1}});
  const std::vector<mpz_class> f = integerMultiple(product(p, ExactPolynomial{mpq_class(1, 3)}));
  EXPECT_EQ(signAt(f, 0, 1), -1);
  EXPECT_EQ(signAt(f, 3, 2), 1);
  EXPECT_EQ(signAt(f, -5, 2), 1);
  EXPECT_EQ(signAt(f, 1, 1), 0);
  EXPECT_EQ(realRoots(p), 2);
  EXPECT_EQ(negativeRealRoots(p), 1);
  EXPECT_EQ(realRoots(withRoots({}, {{-1, 1}, {2, 3}})), 0);
}

}  // namespace
}  // namespace zarb
