// A real by its decimal digits: what the formatter prints for an exact value
// that a double cannot hold.
#pragma once

#include <array>

namespace zarb {

// A real given by its decimal digits, for a value that a double cannot hold
// (an exact result beyond its range): 0.d1 d2 ... dn times 10**exponent, the
// sign apart. The digits are those of the exact value cut after the last one
// held, and inexact says that nonzero digits follow, so that every layout of
// up to kDigits - 1 significant digits rounds it exactly. No digits: 0.
struct DecimalReal {
  static constexpr int kDigits = 40;
  bool negative = false;
  bool inexact = false;
  int count = 0;  // digits held, without trailing zeros
  long exponent = 0;
  std::array<char, kDigits> digits{};  // '0' .. '9'
};

}  // namespace zarb
