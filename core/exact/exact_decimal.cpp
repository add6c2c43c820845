#include "core/exact/exact_decimal.h"

#include <cmath>
#include <string>

namespace zarb {

DecimalReal decimalOf(const mpq_class& q) {
  DecimalReal out;
  if (q == 0) return out;
  out.negative = q < 0;
  const mpz_class a = abs(q.get_num());
  const mpz_class& b = q.get_den();
  constexpr long kDigits = DecimalReal::kDigits;
  // 10^(exponent-1) <= a/b < 10^exponent: first from the sizes in bits,
  // then set right by the count of digits of the quotient.
  const long bits = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(b.get_mpz_t(), 2));
  long exponent = static_cast<long>(std::floor(static_cast<double>(bits) * 0.30102999566398120)) + 1;
  mpz_class digits, rest;
  for (int attempt = 0; attempt < 4; ++attempt) {
    // digits = floor(a/b * 10^(kDigits - exponent))
    mpz_class numerator = a, denominator = b, power;
    const long shift = kDigits - exponent;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(shift >= 0 ? shift : -shift));
    if (shift >= 0)
      numerator *= power;
    else
      denominator *= power;
    mpz_tdiv_qr(digits.get_mpz_t(), rest.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
    const std::string text = digits.get_str();
    const long actual = static_cast<long>(text.size());
    if (actual == kDigits) {
      out.exponent = exponent;
      out.inexact = rest != 0;
      out.count = static_cast<int>(actual);
      for (std::size_t i = 0; i < text.size(); ++i) out.digits[i] = text[i];
      while (out.count > 0 && out.digits[static_cast<std::size_t>(out.count - 1)] == '0') --out.count;
      return out;
    }
    exponent += actual - kDigits;
  }
  return out;  // not reached: the estimate is off by one at most, and each pass sets it right
}

}  // namespace zarb
