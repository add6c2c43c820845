/*
 * Reduces quotients of polynomials to lowest terms under a budget. quotient cross-multiplies two
 * ratios and hands the result to lowestTerms, which clears reciprocal symbols, takes out the
 * common monomial and then the remaining common divisor. An empty result means the budget refused,
 * not that the value is zero.
 */
#include "symbolic/ratio.h"

namespace zarb {
namespace {

// A monomial without its number.
GiNaC::ex symbolsOf(const GiNaC::ex& monomial) {
  if (GiNaC::is_a<GiNaC::numeric>(monomial)) return 1;
  if (!GiNaC::is_a<GiNaC::mul>(monomial)) return monomial;
  GiNaC::ex out = 1;
  for (std::size_t i = 0; i < monomial.nops(); ++i)
    if (!GiNaC::is_a<GiNaC::numeric>(monomial.op(i))) out *= monomial.op(i);
  return out;
}

}  // namespace

GiNaC::ex monomialContent(const GiNaC::ex& p) {
  // A lone term is its own content; 6*R*C^2 + 4*R*C gives R*C.
  if (!GiNaC::is_a<GiNaC::add>(p)) return symbolsOf(p);
  GiNaC::ex g = symbolsOf(p.op(0));
  for (std::size_t i = 1; i < p.nops() && g != 1; ++i) g = GiNaC::gcd(g, symbolsOf(p.op(i)));
  return symbolsOf(g);
}

std::optional<Ratio> lowestTerms(const GiNaC::ex& a, const GiNaC::ex& b, const ElementValues& values,
                                 SymbolicBudget& budget) {
  if (!budget.inTime()) return std::nullopt;
  GiNaC::ex clear = 1;
  GiNaC::lst inverse;
  for (const auto& [reciprocal, symbol] : values.reciprocalPairs()) {
    // The higher degree of the two clears both: for g = 1/R, (g + 1) / g^2 is multiplied by R^2
    // above and below and becomes (R + R^2) / 1.
    const int e = std::max(a.degree(reciprocal), b.degree(reciprocal));
    if (e <= 0) continue;
    clear *= GiNaC::pow(symbol, e);
    inverse.append(reciprocal == 1 / symbol);
  }
  const GiNaC::ex p = GiNaC::expand(a.subs(inverse) * clear), q = GiNaC::expand(b.subs(inverse) * clear);
  if (!budget.product(p, q)) return std::nullopt;
  if (p.is_zero()) return Ratio{0, 1};
  // The common monomial first: left in, it keeps GiNaC's heuristic gcd from
  // succeeding, and one gcd of a few hundred terms then took most of a minute.
  const GiNaC::ex m = GiNaC::gcd(monomialContent(p), monomialContent(q));
  GiNaC::ex cp, cq;
  // The gcd call returns both cofactors, which saves dividing by the divisor afterwards. It is not
  // interrupted by the budget, so the time is checked again after it.
  GiNaC::gcd(GiNaC::expand(p / m), GiNaC::expand(q / m), &cp, &cq);
  if (!budget.inTime()) return std::nullopt;
  return Ratio{GiNaC::expand(cp), GiNaC::expand(cq)};
}

std::optional<Ratio> quotient(const Ratio& x, const Ratio& y, const ElementValues& values, SymbolicBudget& budget) {
  // Checked before expanding, since multiplying out is the costly step.
  if (!budget.product(x.num, y.den) || !budget.product(x.den, y.num)) return std::nullopt;
  return lowestTerms(GiNaC::expand(x.num * y.den), GiNaC::expand(x.den * y.num), values, budget);
}

}  // namespace zarb
