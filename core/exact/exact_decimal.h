// Exact values as decimal digits, for printing those that a double cannot
// hold (beyond its range, or among the subnormal numbers), and those whose
// double lies so near a decimal tie that its digits could round otherwise.
#pragma once

#include <gmpxx.h>

#include "core/exact/decimal_real.h"

namespace zarb {

// The first DecimalReal::kDigits significant decimal digits of q, cut, and
// whether nonzero digits follow.
DecimalReal decimalOf(const mpq_class& q);

// The same for sqrt(n) / den (n >= 0, den > 0): an integer square root, so a
// magnitude of exact parts is as exact as they are.
DecimalReal decimalOfRoot(const mpz_class& n, const mpz_class& den);

// The most significant digits of the layouts that mayPrintOtherwise answers
// for (the result tables print 4).
inline constexpr int kTieDigits = 10;

// Whether `rounded`, an exact value rounded once to a double, could print in
// a layout of up to kTieDigits significant digits other digits than the exact
// value: where it lies within a few units in its last place of a decimal tie
// at such a precision (the value and its double may lie on two sides of it,
// or one on it), where, holding a 32-bit real, it lies near a boundary of the
// general form's ranges (the formatter takes those in single precision for
// such a value), and where it is no normal number. Otherwise its digits are
// those of the exact value. A few multiplications; about one value in ten
// thousand that is near no tie is taken as near one.
bool mayPrintOtherwise(double rounded);

}  // namespace zarb
