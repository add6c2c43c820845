// Exact values print from their own digits where a double cannot hold them.
#include "core/console/printable.h"
#include "core/exact/exact_decimal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace zarb
