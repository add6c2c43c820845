/*
 * Reads a float as the decimal of its shortest text, then turns that decimal into a double or a
 * GMP rational. typedDecimal and product strip trailing zeros from the digits, so equal values get
 * equal fields.
 */
#include "core/exact/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zarb {
namespace {

// The shortest scientific text of v ("-1.25e-03"), which reads back as v.
std::size_t shortestText(float v, char* out, std::size_t size) {
  const std::to_chars_result r = std::to_chars(out, out + size, v, std::chars_format::scientific);
  return static_cast<std::size_t>(r.ptr - out);
}

}  // namespace

Decimal typedDecimal(float v) {
  if (v == 0.0f || !std::isfinite(v)) return {};
  char text[32];
  const std::size_t n = shortestText(v, text, sizeof text);
  std::int64_t digits = 0;
  int fraction = 0;  // digits after the point
  bool point = false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  for (; i < n && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + (text[i] - '0');
    if (point) ++fraction;
  }
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so "e+02" is entered after its sign and "e-03" at
  // it.
  std::from_chars(text + i + (text[i + 1] == '+' ? 2 : 1), text + n, exponent);
  // 1.25e-03 has digits 125 and fraction 2, so its exponent becomes -5.
  exponent -= fraction;
  while (digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  return {text[0] == '-' ? -digits : digits, exponent};
}

double nearestDouble(const Decimal& d) {
  char text[48];
  char* p = std::to_chars(text, text + 24, d.digits).ptr;
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, d.exponent).ptr;
  double v = 0.0;
  std::from_chars(text, p, v);
  return v;
}

mpq_class rational(const Decimal& d) {
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(d.exponent < 0 ? -d.exponent : d.exponent));
  mpq_class q{mpz_class(static_cast<long>(d.digits))};
  if (d.exponent >= 0)
    q *= scale;
  else
    q /= scale;
  return q;
}

Decimal product(const Decimal& a, const Decimal& b) {
  // Factors from typedDecimal have at most 9 digits each, so their product stays below 10^18 and
  // fits 64 bits.
  Decimal p{a.digits * b.digits, a.exponent + b.exponent};
  // Zero must leave here, as the loop below would never end on it.
  if (p.digits == 0) return {};
  while (p.digits % 10 == 0) {
    p.digits /= 10;
    ++p.exponent;
  }
  return p;
}

// 0.1f gives the double 0.1, where a plain cast would give about 0.10000000149.
double typedValue(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  char text[32];
  const std::size_t n = shortestText(v, text, sizeof text);
  double d = 0.0;
  std::from_chars(text, text + n, d);
  return d;
}

}  // namespace zarb
