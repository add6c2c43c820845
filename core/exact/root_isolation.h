// Exact isolation of the roots of a square-free polynomial with rational
// coefficients: its real roots by exact signs (real_roots.h), its other
// roots in discs proved to hold one root each, found by a simultaneous
// iteration in growing precision. No tolerance decides anything; every loop
// has a bound, and a polynomial whose roots the bounds do not separate gets
// false.
#pragma once

#include <complex>
#include <vector>

#include "core/exact/exact_polynomial.h"

namespace zarb {

using WideComplex = std::complex<long double>;

// The roots of the monic square-free f (degree >= 1), each once: a real root
// with imaginary part 0, as the double nearest to it where that is a normal
// number (else in extended precision: it lies beyond the range of doubles);
// a non-real root as the centre of its disc, followed by its exact
// conjugate. hints: approximations of the roots, one per root, finite.
// axisPairs: how many conjugate pairs of f lie on the imaginary axis (decided
// exactly by the caller): their real parts need no digits of their own.
bool settleRoots(const ExactPolynomial& f, const std::vector<WideComplex>& hints, int axisPairs,
                 std::vector<WideComplex>& roots);

// Approximations of all roots of f (degree >= 1), from no starting values,
// for a polynomial that the double-precision finder cannot do: a
// simultaneous iteration whose numbers have no range limit. False if it did
// not converge.
bool simultaneousRoots(const ExactPolynomial& f, std::vector<WideComplex>& roots);

}  // namespace zarb
