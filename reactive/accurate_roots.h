// Roots of an exact polynomial to the full accuracy of a double.
#pragma once

#include "reactive/polynomial_roots.h"
#include "reactive/transfer_function.h"

namespace zarb {

// The roots of p (of degree 1 .. kMaxRootDegree): found by polynomialRoots on
// the rounded coefficients, in its order, or, where it does not converge, as
// the eigenvalues of the companion matrix (shifted QR, which does not fail on
// clusters); then each polished by Newton's method in extended precision on
// the square-free factor of p it is a root of (Yun's factorisation, exact),
// so that an exact repeated root comes out as equal values and a simple one
// to the last bit a double can hold. Which roots are real is decided exactly
// on each square-free factor: a real root has imaginary part 0 and is the
// double nearest to it, the others come as exact conjugate pairs. Status as
// polynomialRoots for the degree.
RootStatus accurateRoots(const ExactPolynomial& p, RootList& roots);

// The eigenvalues of the companion matrix of the monic polynomial with
// ascending coefficients coef[0..m] (coef[m] = 1); false if the QR iteration
// did not converge.
bool companionRoots(std::span<const double> coef, int m, RootList& roots);

}  // namespace zarb
