#include "symbolic/formula_text.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

#include "symbolic/exact_value.h"
#include "symbolic/symbolic_budget.h"

namespace zarb {
namespace {

using GiNaC::ex;
using GiNaC::numeric;

// One term of an expanded polynomial: its number and its symbols with their
// exponents, in the order of the symbols.
struct Term {
  numeric coefficient = 1;
  std::vector<std::pair<int, std::pair<GiNaC::symbol, int>>> symbols;  // (place, (symbol, exponent))
};

template <class Order>
void collectTerm(const ex& t, Term& out, const Order& place) {
  if (GiNaC::is_a<numeric>(t)) {
    out.coefficient *= GiNaC::ex_to<numeric>(t);
  } else if (GiNaC::is_a<GiNaC::symbol>(t)) {
    const auto& x = GiNaC::ex_to<GiNaC::symbol>(t);
    out.symbols.push_back({place(x), {x, 1}});
  } else if (GiNaC::is_a<GiNaC::power>(t) && GiNaC::is_a<GiNaC::symbol>(t.op(0))) {
    const auto& x = GiNaC::ex_to<GiNaC::symbol>(t.op(0));
    out.symbols.push_back({place(x), {x, GiNaC::ex_to<numeric>(t.op(1)).to_int()}});
  } else if (GiNaC::is_a<GiNaC::mul>(t)) {
    for (std::size_t i = 0; i < t.nops(); ++i) collectTerm(t.op(i), out, place);
  }
}

// n (a whole number > 0) as root^2 * rest. The primes are taken out whole,
// from 2 on, until the cube of the next divisor tried exceeds what is left:
// that has no prime factor below it, so at most two, and is a square only as
// a whole. rest is then free of squares, for every n below kSquareSearch^3;
// of a larger one, the square of a prime beyond the search may stay in rest
// (right still, if not simplest).
constexpr long kSquareSearch = 10000;

std::pair<numeric, numeric> splitSquare(numeric n) {
  numeric root = 1, rest = 1;
  for (long d = 2; d < kSquareSearch && numeric(d) * d * d <= n; ++d) {
    int times = 0;
    for (; GiNaC::irem(n, d).is_zero(); ++times) n = GiNaC::iquo(n, d);
    for (int k = 0; k < times / 2; ++k) root *= d;
    if (times % 2 != 0) rest *= d;
  }
  if (const numeric r = GiNaC::isqrt(n); r * r == n) return {root * r, rest};
  return {root, rest * n};
}

// Descending in the exponent of the first symbol, then of the next, ...
bool before(const Term& a, const Term& b) {
  std::size_t i = 0, j = 0;
  while (i < a.symbols.size() || j < b.symbols.size()) {
    const int pa = i < a.symbols.size() ? a.symbols[i].first : 1 << 30;
    const int pb = j < b.symbols.size() ? b.symbols[j].first : 1 << 30;
    if (pa != pb) return pa < pb;  // the term holding the earlier symbol comes first
    const int ea = a.symbols[i].second.second, eb = b.symbols[j].second.second;
    if (ea != eb) return ea > eb;
    ++i, ++j;
  }
  return false;
}

}  // namespace

std::string FormulaPrinter::number(const numeric& n) const {
  std::ostringstream out;
  out << n;  // an integer or p/q, exactly
  return out.str();
}

int FormulaPrinter::place(const GiNaC::symbol& x) const {
  const int p = values_.order(x);
  return p < 0 ? static_cast<int>(values_.symbols().size()) : p;
}

std::string FormulaPrinter::symbol(const GiNaC::symbol& x, int exponent) const {
  const int at = values_.order(x);
  std::string name;
  if (at < 0)
    name = x.get_name();
  else
    name = notation_ == Notation::Latex ? values_.symbols()[static_cast<std::size_t>(at)].latex
                                        : values_.symbols()[static_cast<std::size_t>(at)].name;
  if (exponent == 1) return name;
  return notation_ == Notation::Latex ? name + "^{" + std::to_string(exponent) + "}" : name + "^" + std::to_string(exponent);
}

std::string FormulaPrinter::sum(const ex& polynomial) const {
  const auto placeOf = [this](const GiNaC::symbol& x) { return place(x); };
  std::vector<Term> terms;
  const ex p = GiNaC::expand(polynomial);
  const std::size_t n = GiNaC::is_a<GiNaC::add>(p) ? p.nops() : 1;
  for (std::size_t i = 0; i < n; ++i) {
    Term t;
    collectTerm(GiNaC::is_a<GiNaC::add>(p) ? p.op(i) : p, t, placeOf);
    std::sort(t.symbols.begin(), t.symbols.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    terms.push_back(t);
  }
  std::sort(terms.begin(), terms.end(), before);
  const std::string times = notation_ == Notation::Latex ? " " : "*";
  std::string out;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Term& t = terms[i];
    const bool negative = t.coefficient < 0;
    const numeric magnitude = GiNaC::abs(t.coefficient);
    if (i == 0)
      out += negative ? "-" : "";
    else
      out += negative ? " - " : " + ";
    std::vector<std::string> pieces;
    if (magnitude != 1 || t.symbols.empty()) pieces.push_back(number(magnitude));
    for (const auto& [where, xe] : t.symbols) pieces.push_back(symbol(xe.first, xe.second));
    for (std::size_t j = 0; j < pieces.size(); ++j) out += (j ? times : "") + pieces[j];
  }
  return out.empty() ? "0" : out;
}

void FormulaPrinter::addFactors(const ex& polynomial, numeric& coefficient, std::vector<Factor>& into) const {
  const ex p = GiNaC::expand(polynomial);
  if (GiNaC::is_a<numeric>(p)) {
    coefficient *= GiNaC::ex_to<numeric>(p);
    return;
  }
  // Its number and its monomial come out; what is left stays one sum.
  // (GiNaC's factor would find more, but took seconds on a 9-term
  // polynomial in ten symbols.)
  const numeric content = p.integer_content();
  const ex monomial = monomialContent(p);
  ex rest = GiNaC::expand(p / (content * monomial));
  coefficient *= content;
  Term t;
  collectTerm(monomial, t, [this](const GiNaC::symbol& x) { return place(x); });
  for (const auto& [at, xe] : t.symbols) into.push_back({xe.first, xe.second});
  if (GiNaC::is_a<numeric>(rest)) {
    coefficient *= GiNaC::ex_to<numeric>(rest);
    return;
  }
  // A sum is written with its first term positive.
  if (sum(rest).front() == '-') {
    rest = GiNaC::expand(-rest);
    coefficient = -coefficient;
  }
  into.push_back({rest, 1});
}

// Symbols in their order, then sums, the shorter first.
void FormulaPrinter::sortFactors(std::vector<Factor>& factors) const {
  const int sums = static_cast<int>(values_.symbols().size()) + 1;
  auto key = [&](const Factor& f) {
    if (GiNaC::is_a<GiNaC::symbol>(f.base)) return std::pair<int, std::size_t>(place(GiNaC::ex_to<GiNaC::symbol>(f.base)), 0);
    return std::pair<int, std::size_t>(sums, SymbolicBudget::terms(f.base));
  };
  std::stable_sort(factors.begin(), factors.end(), [&](const Factor& a, const Factor& b) {
    const auto ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb;
    return sum(a.base) < sum(b.base);
  });
}

FormulaPrinter::Fraction FormulaPrinter::fraction(const Ratio& c) const {
  Fraction f;
  numeric top = 1, bottom = 1;
  addFactors(c.num, top, f.num);
  addFactors(c.den, bottom, f.den);
  f.coefficient = top / bottom;
  sortFactors(f.num);
  sortFactors(f.den);
  return f;
}

std::vector<FormulaPrinter::Part> FormulaPrinter::parts(const std::vector<Factor>& factors) const {
  std::vector<Part> out;
  for (const Factor& f : factors) {
    if (GiNaC::is_a<GiNaC::symbol>(f.base)) {
      out.push_back({symbol(GiNaC::ex_to<GiNaC::symbol>(f.base), f.exponent), false});
      continue;
    }
    const std::string inner = sum(f.base);
    if (f.exponent == 1) {
      out.push_back({inner, true});
    } else if (notation_ == Notation::Latex) {
      out.push_back({"\\left(" + inner + "\\right)^{" + std::to_string(f.exponent) + "}", false});
    } else {
      out.push_back({"(" + inner + ")^" + std::to_string(f.exponent), false});
    }
  }
  return out;
}

std::string FormulaPrinter::render(bool negative, const numeric& numerator, const std::vector<Part>& top,
                                   const numeric& denominator, const std::vector<Part>& bottom) const {
  const bool latex = notation_ == Notation::Latex;
  // The pieces of a product; a sum among them is bracketed, and so is one
  // standing alone unless bare allows it.
  auto join = [&](std::vector<Part> pieces, const numeric& n, bool bare) {
    if (n != 1) pieces.insert(pieces.begin(), Part{number(n), false});
    if (pieces.empty()) return std::string("1");
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      std::string text = pieces[i].text;
      if (pieces[i].sum && !(bare && pieces.size() == 1)) text = latex ? "\\left(" + text + "\\right)" : "(" + text + ")";
      out += (i ? (latex ? " " : "*") : "") + text;
    }
    return out;
  };
  const std::string sign = negative ? "-" : "";
  if (denominator == 1 && bottom.empty()) return sign + join(top, numerator, true);
  if (latex) return sign + "\\frac{" + join(top, numerator, true) + "}{" + join(bottom, denominator, true) + "}";
  // Plain text: a/b, a product below bracketed as a whole (join brackets a
  // lone sum itself).
  const std::size_t below = bottom.size() + (denominator != 1 ? 1 : 0);
  const std::string lower = join(bottom, denominator, false);
  return sign + join(top, numerator, false) + "/" + (below == 1 ? lower : "(" + lower + ")");
}

std::string FormulaPrinter::value(const Ratio& c) const {
  if (c.isZero()) return "0";
  const Fraction f = fraction(c);
  const bool negative = f.coefficient < 0;
  const numeric m = GiNaC::abs(f.coefficient);
  return render(negative, m.numer(), parts(f.num), m.denom(), parts(f.den));
}

std::string FormulaPrinter::term(const Ratio& c, int power, bool& negative) const {
  const Fraction f = fraction(c);
  negative = f.coefficient < 0;
  const numeric m = GiNaC::abs(f.coefficient);
  std::vector<Part> top = parts(f.num);
  if (power > 0) {
    const std::string sp = power == 1 ? "s" : notation_ == Notation::Latex ? "s^{" + std::to_string(power) + "}"
                                                                           : "s^" + std::to_string(power);
    top.insert(top.begin(), Part{sp, false});
  }
  return render(false, m.numer(), top, m.denom(), parts(f.den));
}

std::string FormulaPrinter::polynomial(const std::vector<Ratio>& ascending) const {
  std::string out;
  for (int k = static_cast<int>(ascending.size()) - 1; k >= 0; --k) {
    const Ratio& c = ascending[static_cast<std::size_t>(k)];
    if (c.isZero()) continue;
    bool negative = false;
    const std::string t = term(c, k, negative);
    if (out.empty())
      out = (negative ? "-" : "") + t;
    else
      out += (negative ? " - " : " + ") + t;
  }
  return out.empty() ? "0" : out;
}

std::string FormulaPrinter::squareRoot(const Ratio& outside, const Ratio& inside) const {
  if (outside.isZero() || inside.isZero()) return "0";
  const Fraction out = fraction(outside), in = fraction(inside);
  // The numbers and symbols of the factor outside go in squared; then every
  // square comes out. The sums stay where they are.
  std::map<ex, int, GiNaC::ex_is_less> exponents;
  std::vector<Factor> outNum, outDen, inNum, inDen;
  auto gather = [&](const std::vector<Factor>& from, int weight, std::vector<Factor>& sums) {
    for (const Factor& f : from) {
      if (GiNaC::is_a<GiNaC::symbol>(f.base))
        exponents[f.base] += weight * f.exponent;
      else
        sums.push_back(f);
    }
  };
  gather(out.num, 2, outNum);
  gather(out.den, -2, outDen);
  gather(in.num, 1, inNum);
  gather(in.den, -1, inDen);
  for (const auto& [x, e] : exponents) {
    const int half = e / 2, left = e - 2 * half;
    if (half > 0) outNum.push_back({x, half});
    if (half < 0) outDen.push_back({x, -half});
    if (left > 0) inNum.push_back({x, left});
    if (left < 0) inDen.push_back({x, -left});
  }
  sortFactors(outNum), sortFactors(outDen), sortFactors(inNum), sortFactors(inDen);
  const numeric inner = in.coefficient * out.coefficient * out.coefficient;
  const bool negative = inner < 0;
  const numeric m = GiNaC::abs(inner);
  const auto [outTop, inTop] = splitSquare(m.numer());
  const auto [outBottom, inBottom] = splitSquare(m.denom());
  const bool outsideNegative = out.coefficient < 0;  // the root is taken of the magnitude's square
  const bool latex = notation_ == Notation::Latex;
  auto root = [&](const std::string& text) { return latex ? "\\sqrt{" + text + "}" : "sqrt(" + text + ")"; };
  std::vector<Part> top = parts(outNum), bottom = parts(outDen);
  const bool innerTop = inTop != 1 || !inNum.empty() || negative, innerBottom = inBottom != 1 || !inDen.empty();
  if (innerTop) {
    top.push_back({root(render(negative, inTop, parts(inNum), inBottom, parts(inDen))), false});
  } else if (innerBottom) {
    bottom.push_back({root(render(false, inBottom, parts(inDen), 1, {})), false});
  }
  return render(outsideNegative, outTop, top, outBottom, bottom);
}

std::string FormulaPrinter::numbersUsed() const {
  std::string out;
  for (const ElementSymbol& x : values_.symbols())
    if (!x.symbolic) out += (out.empty() ? "" : ", ") + x.name + " = " + value(Ratio{exactValue(ElementValue{x.stored}), 1});
  return out;
}

}  // namespace zarb
