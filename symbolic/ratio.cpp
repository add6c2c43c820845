#include "symbolic/ratio.h"

namespace zarb {
namespace {

// The greatest monomial dividing every term (its numbers aside). Divided out
// first, it keeps GiNaC's heuristic gcd from failing: left in, a common
// element value made one gcd of a few hundred terms take most of a minute.
GiNaC::ex monomialContent(const GiNaC::ex& p) {
  if (!GiNaC::is_a<GiNaC::add>(p)) return p.is_zero() ? GiNaC::ex(1) : p / p.integer_content();
  GiNaC::ex g = p.op(0);
  for (std::size_t i = 1; i < p.nops() && g != 1; ++i) g = GiNaC::gcd(g, p.op(i));
  return g / GiNaC::ex(g).integer_content();
}

}  // namespace

std::optional<Ratio> lowestTerms(const GiNaC::ex& a, const GiNaC::ex& b, const ElementValues& values,
                                 SymbolicBudget& budget) {
  if (!budget.inTime()) return std::nullopt;
  GiNaC::ex clear = 1;
  GiNaC::lst inverse;
  for (const auto& [reciprocal, symbol] : values.reciprocalPairs()) {
    const int e = std::max(a.degree(reciprocal), b.degree(reciprocal));
    if (e <= 0) continue;
    clear *= GiNaC::pow(symbol, e);
    inverse.append(reciprocal == 1 / symbol);
  }
  const GiNaC::ex p = GiNaC::expand(a.subs(inverse) * clear), q = GiNaC::expand(b.subs(inverse) * clear);
  if (!budget.product(p, q)) return std::nullopt;
  if (p.is_zero()) return Ratio{0, 1};
  const GiNaC::ex m = GiNaC::gcd(monomialContent(p), monomialContent(q));
  GiNaC::ex cp, cq;
  GiNaC::gcd(GiNaC::expand(p / m), GiNaC::expand(q / m), &cp, &cq);
  if (!budget.inTime()) return std::nullopt;
  return Ratio{GiNaC::expand(cp), GiNaC::expand(cq)};
}

std::optional<Ratio> quotient(const Ratio& x, const Ratio& y, const ElementValues& values, SymbolicBudget& budget) {
  if (!budget.product(x.num, y.den) || !budget.product(x.den, y.num)) return std::nullopt;
  return lowestTerms(GiNaC::expand(x.num * y.den), GiNaC::expand(x.den * y.num), values, budget);
}

}  // namespace zarb
