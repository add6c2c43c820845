#include "core/exact/exact_decimal.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zarb {
namespace {

// The digits of a positive value v, given by its size in bits (log2 v within
// one) and cut(shift, digits), which sets digits = floor(v 10^shift) and says
// whether a remainder is left.
template <class Cut>
DecimalReal digitsOf(bool negative, double bits, Cut cut) {
  DecimalReal out;
  out.negative = negative;
  constexpr long kDigits = DecimalReal::kDigits;
  // 10^(exponent-1) <= v < 10^exponent: first from the size in bits, then
  // set right by the count of digits of the quotient.
  long exponent = static_cast<long>(std::floor(bits * 0.30102999566398120)) + 1;
  mpz_class digits;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const bool rest = cut(kDigits - exponent, digits);
    const std::string text = digits.get_str();
    const long actual = static_cast<long>(text.size());
    if (actual == kDigits) {
      out.exponent = exponent;
      out.inexact = rest;
      out.count = static_cast<int>(actual);
      for (std::size_t i = 0; i < text.size(); ++i) out.digits[i] = text[i];
      while (out.count > 0 && out.digits[static_cast<std::size_t>(out.count - 1)] == '0') --out.count;
      return out;
    }
    exponent += actual - kDigits;
  }
  return out;  // not reached: the estimate is off by one at most, and each pass sets it right
}

mpz_class powerOfTen(long k) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k));
  return power;
}

long bitsOf(const mpz_class& v) { return static_cast<long>(mpz_sizeinbase(v.get_mpz_t(), 2)); }

}  // namespace

DecimalReal decimalOf(const mpq_class& q) {
  if (q == 0) return {};
  const mpz_class a = abs(q.get_num());
  const mpz_class& b = q.get_den();
  mpz_class rest;
  return digitsOf(q < 0, static_cast<double>(bitsOf(a) - bitsOf(b)), [&](long shift, mpz_class& digits) {
    mpz_class numerator = a, denominator = b;
    (shift >= 0 ? numerator : denominator) *= powerOfTen(std::labs(shift));
    mpz_tdiv_qr(digits.get_mpz_t(), rest.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
    return rest != 0;
  });
}

DecimalReal decimalOfRoot(const mpz_class& n, const mpz_class& den) {
  if (n == 0) return {};
  mpz_class root, rootRest, rest;
  return digitsOf(false, static_cast<double>(bitsOf(n)) / 2 - static_cast<double>(bitsOf(den)),
                  [&](long shift, mpz_class& digits) {
                    // floor(floor(sqrt(n 10^(2 shift))) / den) = floor(sqrt(n) 10^shift / den); a
                    // negative shift goes into the divisor.
                    mpz_class square = n, divisor = den;
                    if (shift >= 0)
                      square *= powerOfTen(2 * shift);
                    else
                      divisor *= powerOfTen(-shift);
                    mpz_sqrtrem(root.get_mpz_t(), rootRest.get_mpz_t(), square.get_mpz_t());
                    mpz_tdiv_qr(digits.get_mpz_t(), rest.get_mpz_t(), root.get_mpz_t(), divisor.get_mpz_t());
                    return rootRest != 0 || rest != 0;
                  });
}

namespace {

// 2 10^k for |k| <= kPowerRange, each the double nearest to it.
constexpr int kPowerRange = 300;
struct TwiceTenTo {
  std::array<double, 2 * kPowerRange + 1> table{};
  TwiceTenTo() {
    char text[16];
    for (int j = -kPowerRange; j <= kPowerRange; ++j) {
      std::snprintf(text, sizeof text, "2e%d", j);
      table[static_cast<std::size_t>(j + kPowerRange)] = std::strtod(text, nullptr);
    }
  }
  double operator()(int k) const { return table[static_cast<std::size_t>(k + kPowerRange)]; }
};

// The ranges of the general form, Gw.d for d <= kTieDigits: their upper
// boundaries 1 - 0.5 10^-d, as fractions of the power of ten above them.
constexpr std::array<double, kTieDigits> kBoundaries = [] {
  std::array<double, kTieDigits> b{};
  double step = 0.5;
  for (double& v : b) v = 1 - (step /= 10);
  return b;
}();

}  // namespace

bool mayPrintOtherwise(double rounded) {
  const double x = std::fabs(rounded);
  if (!std::isnormal(x)) return true;
  // z = 2 x 10^(P - 1 - B), B = floor(log2(x) log10(2)), is in [2 10^(P-1),
  // 2 10^(P+1)), as log10 x lies in [B, B + 2). A tie at p <= P significant
  // digits, (n + 1/2) 10^(L + 1 - p) with L = floor(log10 x) = B or B + 1, is
  // then the integer (2n + 1) 10^(P - p + L - B); L = B + 1 where z >= 2 10^P.
  constexpr int P = kTieDigits;
  static const TwiceTenTo twiceTenTo;
  const int binary = static_cast<int>(std::bit_cast<std::uint64_t>(x) >> 52) - 1023;
  const int k = P - 1 - ((binary * 315653) >> 20);  // floor(binary log10 2), for |binary| < 2600
  const double z = k <= kPowerRange ? x * twiceTenTo(k) : x * 1e20 * twiceTenTo(k - 20);  // k <= 317
  // z is within 2^-50 of the exact value's (x within half a unit of it, the
  // power and the products rounded); the formatter's general form compares
  // with its range boundaries, which are ties, in double precision, a few
  // units off. Take all that with room.
  constexpr double kShift = 0x1p52;  // z + 2^52 rounds z to an integer (z < 2^51)
  constexpr double kTop = 2e10;     // 2 10^P
  const double nearest = (z + kShift) - kShift;
  if (std::fabs(z - nearest) <= z * 0x1p-47) {
    auto odd = static_cast<std::int64_t>(nearest);
    for (int j = z >= kTop ? 0 : 1; j < P && odd % 10 == 0; ++j) odd /= 10;  // p >= 1
    if (odd % 2 == 1) return true;
  }
  // A 32-bit real: the boundaries of the general form, 10^s (1 - 0.5 10^-d),
  // taken in single precision, so within a few of its units (the rest of the
  // decade lies above them both ways). A power of ten (z exact) lies above
  // them both ways too.
  if (static_cast<double>(static_cast<float>(x)) != x || z == kTop / 10 || z == kTop) return false;
  const double w = z < kTop ? z / kTop : z / (10 * kTop);  // in [0.1, 1) of the power of ten above x
  for (double boundary : kBoundaries)
    if (std::fabs(w - boundary) <= boundary * 0x1p-20) return true;
  return false;
}

}  // namespace zarb
