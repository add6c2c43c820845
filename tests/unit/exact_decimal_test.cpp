// Exact values print from their own digits where a double cannot hold them.
#include "core/console/printable.h"
#include "core/exact/exact_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/exact/exact_polynomial.h"

namespace zarb {
namespace {

mpq_class power(const mpq_class& base, int n) {
  mpq_class r = 1;
  for (int i = 0; i < (n < 0 ? -n : n); ++i) r *= base;
  return n < 0 ? 1 / r : r;
}

std::string g(const FormatItem& item) { return formatRecord("(G11.4)", {item}).text; }

TEST(ExactDecimal, ValuesPrintFromTheirExactDigits) {
  struct Case {
    const char* what;
    FormatItem item;
    bool isDouble;
    const char* field;
  };
  const std::vector<Case> cases{
      {"3 2^2000", printable(3 * power(2, 2000)), false, " 0.3444+603"},
      {"10^-400 / 3", printable(power(10, -400) / 3), false, " 0.3333-400"},
      {"a double in range", printable(-power(mpq_class(2, 7), 333)), true, "-0.6689-181"},
      {"a subnormal double", printable(5 * power(2, -1074)), false, " 0.2470-322"},
      {"2^-1050", printable(power(2, -1050)), false, " 0.8289-316"},
      {"zero", printable(mpq_class(0)), true, "  0.000    "},
      {"1.5 2^2000", printable(1.5, 2000), false, " 0.1722+603"},
      {"-1.5 2^-1100", printable(-1.5, -1100), false, "-0.1104-330"},
      {"0.75 2^0", printable(0.75, 0), true, " 0.7500    "},
      {"0.75 2^10", printable(0.75, 10), true, "  768.0    "},
      // 7.0925, whose double lies above the tie: the even 2 of the exact value.
      {"the tie 7.0925", printable(mpq_class(70925, 10000)), false, "  7.092    "},
      // Just above 1.2345, whose double lies below it.
      {"beside the tie 1.2345", printable(mpq_class(12345, 10000) + power(10, -30) / 3), false, "  1.235    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::holds_alternative<double>(c.item), c.isDouble) << c.what;
    EXPECT_EQ(g(c.item), c.field) << c.what;
  }
}

TEST(ExactDecimal, DigitsAreCutAndTheRestIsFlagged) {
  const DecimalReal third = decimalOf(mpq_class(1, 3));
  EXPECT_EQ(third.count, DecimalReal::kDigits);
  EXPECT_TRUE(third.inexact);
  EXPECT_EQ(third.exponent, 0);
  const DecimalReal big = decimalOf(-power(10, 400));
  EXPECT_TRUE(big.negative);
  EXPECT_FALSE(big.inexact);
  EXPECT_EQ(big.count, 1);
  EXPECT_EQ(big.exponent, 401);
  EXPECT_EQ(decimalOf(mpq_class(0)).count, 0);
  // 10^k - 1 and 10^k: the exponent is found on either side of a power of ten.
  for (int k : {1, 39, 40, 41, 300}) {
    EXPECT_EQ(decimalOf(power(10, k) - 1).exponent, k) << k;
    EXPECT_EQ(decimalOf(power(10, k)).exponent, k + 1) << k;
    EXPECT_EQ(decimalOf(power(10, -k)).exponent, -k + 1) << k;
  }
}

std::string digitsOf(const DecimalReal& d) { return std::string(d.digits.data(), static_cast<std::size_t>(d.count)); }

TEST(ExactDecimal, SquareRootDigitsAreCutAndTheRestIsFlagged) {
  struct Case {
    const char* what;
    mpz_class n, den;
    const char* digits;
    long exponent;
    bool inexact;
  };
  const mpz_class nines = power(10, 40).get_num() - 1;
  const std::vector<Case> cases{
      {"sqrt 2", 2, 1, "1414213562373095048801688724209698078569", 1, true},
      {"sqrt 2 / 10^300", 2, power(10, 300).get_num(), "1414213562373095048801688724209698078569", -299, true},
      {"sqrt 16 / 8", 16, 8, "5", 0, false},
      {"sqrt (9 10^400)", 9 * power(10, 400).get_num(), 1, "3", 201, false},
      {"forty nines", nines * nines, 1, "9999999999999999999999999999999999999999", 40, false},
      {"just above forty nines", nines * nines + 1, 1, "9999999999999999999999999999999999999999", 40, true},
      {"sqrt (7.0925^2) as 70925 / 10^4", mpz_class(70925) * 70925, 10000, "70925", 1, false},
  };
  for (const Case& c : cases) {
    const DecimalReal d = decimalOfRoot(c.n, c.den);
    EXPECT_EQ(digitsOf(d), c.digits) << c.what;
    EXPECT_EQ(d.exponent, c.exponent) << c.what;
    EXPECT_EQ(d.inexact, c.inexact) << c.what;
    EXPECT_FALSE(d.negative) << c.what;
  }
  EXPECT_EQ(decimalOfRoot(0, 7).count, 0);
}

TEST(ExactDecimal, DoublesNearATieAreFound) {
  struct Case {
    double x;
    bool near;
  };
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<Case> cases{
      {7.0925, true}, {-0.0044375, true}, {0.0034375, true}, {9.9995, true}, {7.5625, true},
      {1.0000000005, true},  // a tie at 10 digits
      {0.0, true}, {tiny, true},  // no normal numbers
      {1.0 / 3, false}, {7.0926, false}, {10.0, false}, {1.0, false}, {0.5, false}, {5.0, false}, {1e300, false},
      {0.47, false}, {12.0, false}, {1.00000000005, false},  // a tie at 11 digits: no table prints that many
      {std::nextafter(7.0925, 8.0), true}, {7.0925 * (1 + 1e-12), false},
      {2.5e-308, true}, {2.4e-308, false}, {1.5e308, true}, {1.4e308, false},  // the ends of the normal range
  };
  for (const Case& c : cases) EXPECT_EQ(mayPrintOtherwise(c.x), c.near) << c.x;
}

// Wherever the test says a double is no nearer a tie than it can tell, every
// layout of up to 10 digits prints it as the exact value it was rounded
// from: ties and values beside them at every precision, in many decades, and
// 32-bit reals beside the general form's boundaries.
TEST(ExactDecimal, ADoubleFarFromATiePrintsTheExactDigits) {
  std::mt19937_64 random(25);
  std::vector<mpq_class> values;
  for (int p = 1; p <= kTieDigits; ++p)
    for (int trial = 0; trial < 40; ++trial) {
      const mpz_class low = power(10, p - 1).get_num();
      const mpz_class n = low + mpz_class(static_cast<unsigned long>(random() % 1000000007UL)) % (9 * low);
      const int e = trial < 4 ? (trial % 2 ? 308 : -306) : static_cast<int>(random() % 61) - 30;
      const mpq_class tie = (mpq_class(n) + mpq_class(1, 2)) * power(10, e - p);
      for (int shift : {0, 40, 45, 49, 50, 51, 52, 53, 54, 56, 60, 80})
        for (int sign : {1, -1}) values.push_back(tie * (1 + sign * (shift == 0 ? mpq_class(0) : mpq_class(1, 3) * power(2, -shift))));
    }
  for (int s = -3; s <= 6; ++s)
    for (int d = 1; d <= kTieDigits; ++d) {
      float f = static_cast<float>(ratioToDouble(power(10, s) * (1 - mpq_class(1, 2) * power(10, -d))));
      for (int k = 0; k < 8; ++k) f = std::nextafter(f, 0.0f);
      for (int k = 0; k < 16; ++k, f = std::nextafter(f, 1e30f)) values.push_back(mpq_class(f));
    }
  for (int trial = 0; trial < 400; ++trial)
    values.push_back(mpq_class(mpz_class(static_cast<unsigned long>(random() >> 1)), mpz_class(static_cast<unsigned long>(random() >> 20) + 1)));
  int far = 0;
  for (mpq_class& v : values) {
    v.canonicalize();
    const double x = ratioToDouble(v);
    if (mayPrintOtherwise(x)) continue;
    ++far;
    const DecimalReal exact = decimalOf(v);
    for (int d = 1; d <= kTieDigits; ++d)
      for (const std::string& layout : {"(E20." + std::to_string(d) + ")", "(G20." + std::to_string(d) + ")",
                                       "(1PE20." + std::to_string(d - 1) + ")"})
        ASSERT_EQ(formatRecord(layout, {x}).text, formatRecord(layout, {exact}).text) << layout << " of " << v.get_str();
  }
  EXPECT_GT(far, 1000);  // the test means something: most of the values are far enough
}

}  // namespace
}  // namespace zarb
