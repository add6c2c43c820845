// The transfer function of an s-domain modelled network (the reactive
// programs') in the element symbols: N(s) and D(s) as polynomials in s whose coefficients are
// rational functions of the symbols in lowest terms, D monic, as the numeric
// engine normalises them; and for order 1 and 2 the standard parameters.
#pragma once

#include <ginac/ginac.h>

#include <optional>
#include <vector>

#include "core/devices/model_network.h"
#include "core/exact/exact_polynomial.h"
#include "symbolic/element_symbols.h"
#include "symbolic/ratio.h"
#include "symbolic/symbolic_budget.h"

namespace zarb {

struct SymbolicTransfer {
  // Ascending powers of s; den.back() is 1. num is trimmed (empty for N = 0).
  std::vector<Ratio> num;
  std::vector<Ratio> den;
  // The determinants they come from, in s and the symbols (a value entering
  // as 1/X holds a symbol of its own), for the check against the numbers.
  GiNaC::ex detPolynomial;
  GiNaC::ex numPolynomial;
  int order() const { return static_cast<int>(den.size()) - 1; }
};

// The output is the voltage across (outputKind 1) or the current through
// (2) element outputElement, as the numeric engine reads it.
SymbolicStatus symbolicTransfer(const ModelNetwork& net, int outputElement, int outputKind, const ElementValues& values,
                                const GiNaC::symbol& s, SymbolicBudget& budget, SymbolicTransfer& out);

// Whether the values put in for the symbols give exactly the numeric engine's
// N and D (both normalised by D's leading coefficient, which the values may
// make 0 in the symbolic one).
bool agreesWithNumbers(const SymbolicTransfer& t, const ElementValues& values, const GiNaC::symbol& s,
                       const ExactPolynomial& num, const ExactPolynomial& den);

// The standard parameters of an order-1 or order-2 transfer function, as
// formulas; each is empty where it has no finite value. With D(s) = s + a0:
// the time constant 1/a0; with D(s) = s^2 + a1 s + a0: w0 = sqrt(a0) and
// Q = sqrt(a0) / a1, kept as a0 and 1/a1 (the formulas print the roots). The
// gains at s = 0 and s = infinity, N(0)/D(0) and the leading coefficient of N
// when N is not of higher degree than D.
struct StandardParameters {
  int order = 0;
  std::optional<Ratio> gainAtZero;
  std::optional<Ratio> gainAtInfinity;
  std::optional<Ratio> timeConstant;
  std::optional<Ratio> omega0Squared;  // a0
  std::optional<Ratio> qOverOmega0;    // 1/a1: Q = qOverOmega0 sqrt(omega0Squared)
};

// Empty when the order is not 1 or 2, or when the budget runs out.
std::optional<StandardParameters> standardParameters(const SymbolicTransfer& t, const ElementValues& values,
                                                     SymbolicBudget& budget);

}  // namespace zarb
