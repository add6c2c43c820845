// Exact numbers m 2^a 5^b: what the exact arithmetic takes as given values,
// every finite double and every decimal without rounding.
#pragma once

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/exact/decimal.h"

namespace zarb {

// A number m 2^twos 5^fives (m = 0 for the value 0): every finite double
// (fives = 0, a binary fraction) and every decimal (twos = fives) exactly.
// m holds no factor 2 or 5.
struct ExactNumber {
  std::int64_t mantissa = 0;
  int twos = 0;
  int fives = 0;
};

// v must be finite.
inline ExactNumber exactNumber(double v) {
  if (v == 0.0) return {};
  int e = 0;
  const double f = std::frexp(v, &e);
  const auto m = static_cast<std::int64_t>(std::ldexp(f, 53));
  const int z = std::countr_zero(static_cast<std::uint64_t>(m < 0 ? -m : m));
  ExactNumber x{m >> z, e - 53 + z, 0};
  while (x.mantissa % 5 == 0) {
    x.mantissa /= 5;
    ++x.fives;
  }
  return x;
}

inline ExactNumber exactNumber(const Decimal& d) {
  ExactNumber x{d.digits, d.exponent, d.exponent};
  if (x.mantissa == 0) return {};
  const int z = std::countr_zero(static_cast<std::uint64_t>(x.mantissa < 0 ? -x.mantissa : x.mantissa));
  x.mantissa >>= z;
  x.twos += z;
  while (x.mantissa % 5 == 0) {
    x.mantissa /= 5;
    ++x.fives;
  }
  return x;
}

// x as a rational.
mpq_class rational(const ExactNumber& x);

}  // namespace zarb
