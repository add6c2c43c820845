// A rational function of the element symbols as a numerator and a
// denominator polynomial with no common factor. Kept apart so that no later
// step has to find their common factors again.
#pragma once

#include <ginac/ginac.h>

#include <optional>

#include "symbolic/element_symbols.h"
#include "symbolic/symbolic_budget.h"

namespace zarb {

struct Ratio {
  GiNaC::ex num = 0;
  GiNaC::ex den = 1;
  bool isZero() const { return num.is_zero(); }
};

// a / b (b not 0), two polynomials in the symbols and their reciprocal
// symbols (ElementValues), in lowest terms: both are multiplied by the
// monomial that clears the reciprocals, then their greatest common divisor
// is divided out. Empty when the budget does not allow it.
std::optional<Ratio> lowestTerms(const GiNaC::ex& a, const GiNaC::ex& b, const ElementValues& values,
                                 SymbolicBudget& budget);

// The greatest monomial dividing every term of an expanded polynomial, its
// numbers left out (1 for a number).
GiNaC::ex monomialContent(const GiNaC::ex& p);

// The quotient of two ratios in lowest terms (y not 0).
std::optional<Ratio> quotient(const Ratio& x, const Ratio& y, const ElementValues& values, SymbolicBudget& budget);

}  // namespace zarb
