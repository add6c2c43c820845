// Complex numbers of any precision and range (GMP floats), for what double
// precision cannot carry: the iteration that separates clustered roots, and
// the expansion of a response about poles however close; and the
// conversions between those, extended precision and exact rationals.
#pragma once

#include <gmpxx.h>

#include <vector>

#include "core/exact/exact_polynomial.h"

namespace zarb {

struct MpfComplex {
  mpf_class re, im;
  explicit MpfComplex(mp_bitcnt_t precision) : re(0, precision), im(0, precision) {}
};

// out = a b (out may be a or b).
void multiply(const MpfComplex& a, const MpfComplex& b, MpfComplex& out);
// out = a / b (out may be a or b); false, out unchanged, when b is 0.
bool quotient(const MpfComplex& a, const MpfComplex& b, MpfComplex& out);
// f(z) and f'(z) by Horner's rule (c ascending, real).
void evaluate(const std::vector<mpf_class>& c, const MpfComplex& z, MpfComplex& value, MpfComplex& slope);
// The coefficients of p, exactly rounded to the precision.
std::vector<mpf_class> mpfCoefficients(const ExactPolynomial& p, mp_bitcnt_t precision);

// v exactly (v finite): its 64-bit significand and its exponent.
mpq_class exactOf(long double v);
// q and x in extended precision (infinite or 0 beyond its range); q's
// quotient is cut to 64 bits, an approximation, not a rounding.
long double wideOf(const mpq_class& q);
long double wideOf(const mpf_class& x);

}  // namespace zarb
