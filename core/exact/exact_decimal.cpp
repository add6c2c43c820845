#include "core/exact/exact_decimal.h"

#include <array>
#include <cmath>
#include <cstdint>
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

// 10^k for |k| <= kPowerRange, each the double nearest to it.
constexpr int kPowerRange = 160;
double tenTo(int k) {
  static const std::array<double, 2 * kPowerRange + 1> table = [] {
    std::array<double, 2 * kPowerRange + 1> t{};
    for (int j = -kPowerRange; j <= kPowerRange; ++j)
      t[static_cast<std::size_t>(j + kPowerRange)] = std::strtod(("1e" + std::to_string(j)).c_str(), nullptr);
    return t;
  }();
  return table[static_cast<std::size_t>(k + kPowerRange)];
}

// x 2 10^k in two steps, so that no factor leaves the range (|k| <= 2 kPowerRange).
double scaled(double x, int k) {
  const int half = k / 2;
  return x * tenTo(half) * (2 * tenTo(k - half));
}

}  // namespace

bool mayPrintOtherwise(double rounded) {
  const double x = std::fabs(rounded);
  if (!std::isnormal(x)) return true;
  // z = 2 x 10^(P - 1 - L), L = floor(log10 x), in [2 10^(P-1), 2 10^P): a
  // tie at p <= P significant digits, (n + 1/2) 10^(L + 1 - p), is then the
  // integer (2n + 1) 10^(P - p). L is that of the binary exponent or one more.
  constexpr int P = kTieDigits;
  constexpr double kTop = 2e10;  // 2 10^P
  static_assert(P == 10);
  int binary = 0;
  std::frexp(x, &binary);
  const int low = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
  double z = scaled(x, P - 1 - low);
  if (z >= kTop) z = scaled(x, P - 2 - low);
  // z is within 2^-50 of the exact value's (x within half a unit of it, the
  // powers and products rounded); the formatter's general form compares with
  // its range boundaries, which are ties, in double precision, a few units
  // off. Take all that with room.
  const double tolerance = z * 0x1p-47;
  const auto n = static_cast<std::int64_t>(z + 0.5);
  if (std::fabs(z - static_cast<double>(n)) <= tolerance) {
    std::int64_t odd = n;
    for (int k = 0; k < P - 1 && odd % 10 == 0; ++k) odd /= 10;
    if (odd % 2 == 1) return true;
  }
  // A 32-bit real: the boundaries 10^s (1 - 0.5 10^-d) of the general form,
  // taken in single precision, within a few of its units.
  if (static_cast<double>(static_cast<float>(x)) != x) return false;
  const double w = z / kTop;  // in [0.1, 1)
  for (int d = 1; d <= P; ++d) {
    const double boundary = 1 - 0.5 * std::pow(10.0, -d);
    if (std::fabs(w - boundary) <= boundary * 0x1p-18 || std::fabs(w - boundary / 10) <= boundary * 0x1p-21) return true;
  }
  return false;
}

}  // namespace zarb
