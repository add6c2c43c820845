// The tests' own reading of a stored 32-bit real as the decimal it was typed
// as: its shortest text (std::to_chars), read back exactly or to the
// nearest double; and values made as people type them.
#pragma once

#include <gmpxx.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>

namespace zarb::test {

// The shortest text of v in scientific form ("-1.25e-02").
inline std::string shortestText(float v) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific);
  return std::string(text, r.ptr);
}

// The decimal of v as an exact rational: "-1.25e-02" is -125/10000.
inline mpq_class typedRational(float v) {
  const std::string t = shortestText(v);
  const std::size_t e = t.find('e');
  std::string digits;
  long exponent = std::strtol(t.c_str() + e + 1, nullptr, 10);
  bool point = false;
  for (std::size_t i = 0; i < e; ++i) {
    if (t[i] == '.') point = true;
    else if (t[i] != '-') {
      digits += t[i];
      if (point) --exponent;
    }
  }
  const mpz_class scale(std::string("1") + std::string(static_cast<std::size_t>(exponent < 0 ? -exponent : exponent), '0'));
  mpq_class q = exponent < 0 ? mpq_class(mpz_class(digits), scale) : mpq_class(mpz_class(digits) * scale);
  q.canonicalize();
  return t[0] == '-' ? mpq_class(-q) : q;
}

// The double nearest to the decimal of v.
inline double typedDouble(float v) { return std::strtod(shortestText(v).c_str(), nullptr); }

// A value as people type it: 1 to 3 significant digits and a power of ten
// from lowExponent to highExponent, read as a 32-bit real.
inline float typedRandom(std::mt19937& g, int lowExponent, int highExponent) {
  const int sig = std::uniform_int_distribution<int>(1, 3)(g);
  const int top = sig == 1 ? 9 : sig == 2 ? 99 : 999, bottom = sig == 1 ? 1 : sig == 2 ? 10 : 100;
  const int digits = std::uniform_int_distribution<int>(bottom, top)(g);
  const int e = std::uniform_int_distribution<int>(lowExponent, highExponent)(g);
  return std::strtof((std::to_string(digits) + "e" + std::to_string(e - sig + 1)).c_str(), nullptr);
}

}  // namespace zarb::test
