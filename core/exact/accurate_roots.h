// Roots of an exact polynomial to the full accuracy of a double, in any
// range of its coefficients.
#pragma once

#include "core/exact/polynomial_roots.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {

// The roots of p (of degree 1 .. kMaxRootDegree), in the order of
// polynomialRoots on the rounded coefficients; where those do not hold p
// (beyond the range of doubles) or the finder fails, in its order on the
// scaled variable s = 2^t z, t chosen from the exact coefficients so that
// the scaled ones lie near 1, or else in the order of a simultaneous
// iteration without range limits, by size. Each root is then settled on the
// square-free factor of p it belongs to (Yun's factorisation, exact), so an
// exact repeated root comes out as equal values: a real root, isolated by
// exact signs, is the double nearest to it; a non-real one is proved by a
// disc and comes with its exact conjugate; one on the imaginary axis has
// real part 0. A root with a nonzero part outside the normal doubles is
// marked beyondRange (its real and imaginary values 0) and the status is BeyondRange; otherwise
// as polynomialRoots for the degree, NoConvergence when no approximation was
// found or the bounds of the exact isolation were reached.
RootStatus accurateRoots(const ExactPolynomial& p, RootList& roots);

}  // namespace zarb
