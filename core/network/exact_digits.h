// The exact digits of the printed numbers whose doubles could print other
// digits. The exact solution rounds every printed number once to a double;
// where that double lies within a few units of its last place of a decimal
// tie (7.0925 is a tie at 4 digits, and its double lies a hair below it), the
// tables' rounding of the double may go the other way than that of the exact
// value, so the exact value's digits are kept for the tables as well.
#pragma once

#include <gmpxx.h>

#include "core/network/nodal.h"

namespace zarb {

// DC: element k's voltage or current, a / den (den != 0), held as `rounded`.
void noteExactDigits(NodalSolution& solution, int k, PrintedValue value, double rounded, const mpz_class& a,
                     const mpz_class& den);

// AC: element k's voltage or current, (re + i im) / den (den > 0) turned by
// `turn` degrees, its magnitude and phase held as `rounded`. A phase that is
// rational (see rationalAngle) may be a tie; any other is irrational and may
// lie a hair beside one.
void noteExactDigits(NodalSolution& solution, int k, bool current, const Polar& rounded, const mpz_class& re,
                     const mpz_class& im, const mpz_class& den, const mpq_class& turn);

}  // namespace zarb
