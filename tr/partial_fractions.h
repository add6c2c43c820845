// Partial fractions of a transient response Y(s) = N(s) / (D(s) Ud(s)): the
// poles grouped into real, conjugate-pair and double-pole terms, and the
// residue of every pole. Pure arithmetic on polynomials and pole lists; the
// response program (response_terms.h) supplies them from the state model.
#pragma once

#include <array>

#include "core/network/complex.h"

namespace zarb {

// 12 coefficients in ascending powers of s: [k] multiplies s^k.
using ResponsePolynomial = std::array<double, 12>;
using Quadratic = std::array<double, 3>;

inline constexpr int kPoleListCapacity = 12;

// The poles of a response, indexed from 1 like the residues that go with them.
struct PoleList {
  int count = 0;  // m
  std::array<ComplexValue, kPoleListCapacity + 1> pole{};
  std::array<bool, kPoleListCapacity + 1> doubleFlag{};  // the first of an identical pair
};

using ResidueList = std::array<ComplexValue, kPoleListCapacity + 1>;  // K(1..m)

// P(s) := P(s) Q(s), the product cut to 12 coefficients.
void multiplyQuadratic(ResponsePolynomial& p, const Quadratic& q);

// N(s) from every coefficient, by Horner's rule in extended precision.
ComplexValue evaluateNumerator(const ResponsePolynomial& n, ComplexValue s);

// a / b in polar form: magnitude ratio and angle difference in degrees.
ComplexValue polarQuotient(ComplexValue a, ComplexValue b);

// Orders the poles so that a conjugate follows its pole and an identical pole
// follows the first of a pair, which gets its doubleFlag. Poles compare
// exactly: the response program gives an exact double pole (found by exact
// arithmetic on the denominator) as two equal values and conjugates as exact
// conjugates. Returns false on a third identical pole.
bool groupPoles(PoleList& poles);

// The residue pass: K(k) for every pole. A pair of identical poles
// (doubleFlag, as groupPoles found it) gets the coefficient of 1/(s-p)^2 on
// its first pole and, on its second, the exact derivative of (s-p)^2 Y(s) at
// p. Every other pole is a simple pole, however close it lies to another one,
// and gets N(p) / prod (p - p(j)) over all the other poles: the exact
// expansion, whose large terms of opposite sign add up to the response. No
// residue is set to 0 here: the response program decides exact zeros (modes
// the input or the initial state does not excite) by exact arithmetic.
void computeResidues(const PoleList& poles, const ResponsePolynomial& n, ResidueList& k);

// The shape of the term that starts at pole k: 1 pole at the origin, 2 real,
// 3 imaginary pair, 4 complex pair; plus 4 for a double pole.
int termShape(const PoleList& poles, int k);

// How many pole positions a term of that shape takes.
int termAdvance(int shape);

}  // namespace zarb
