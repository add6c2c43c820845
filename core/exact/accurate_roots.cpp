#include "core/exact/accurate_roots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <vector>

#include "core/exact/pencil.h"
#include "core/exact/exact_polynomial.h"
#include "core/exact/real_roots.h"
#include "core/exact/root_isolation.h"

namespace zarb {
namespace {

using Wide = long double;

// p_k 2^(t (k - m)) as doubles, the coefficients of p(2^t z) / 2^(t m);
// false unless each one is a finite number, 0 exactly where p_k is 0.
bool doubleCoefficients(const ExactPolynomial& p, int t, std::vector<double>& coef) {
  const ExactPolynomial q = scaled(p, t, static_cast<long>(t) * (static_cast<long>(p.size()) - 1));
  coef.assign(q.size(), 0.0);
  for (std::size_t k = 0; k < q.size(); ++k) {
    coef[k] = ratioToDouble(q[k]);
    if (!std::isfinite(coef[k]) || (coef[k] == 0.0) != (q[k] == 0)) return false;
  }
  return true;
}

bool finderRoots(const ExactPolynomial& p, int t, std::vector<WideComplex>& z) {
  std::vector<double> coef;
  RootList r;
  if (!doubleCoefficients(p, t, coef) || polynomialRoots(coef, static_cast<int>(coef.size()) - 1, r) != RootStatus::Ok)
    return false;
  z.clear();
  for (int i = 0; i < r.count; ++i) {
    const WideComplex w(std::ldexp(static_cast<Wide>(r.re[static_cast<std::size_t>(i)]), t),
                        std::ldexp(static_cast<Wide>(r.im[static_cast<std::size_t>(i)]), t));
    if (!std::isfinite(w.real()) || !std::isfinite(w.imag())) return false;
    z.push_back(w);
  }
  return true;
}

// Smallest first; a conjugate pair together, the positive imaginary part first.
void sortBySize(std::vector<WideComplex>& z) {
  std::sort(z.begin(), z.end(), [](const WideComplex& a, const WideComplex& b) {
    if (std::abs(a) != std::abs(b)) return std::abs(a) < std::abs(b);
    if (a.real() != b.real()) return a.real() < b.real();
    return a.imag() > b.imag();
  });
}

// Approximations of the roots of the monic p, in the order they print in:
// the finder's on the coefficients as doubles when these hold p (the order
// of every ordinary circuit); where they cannot, or the finder fails, its
// order on the scaled variable s = 2^t z, whose coefficients are near 1;
// else those of the simultaneous iteration, by size.
bool approximateRoots(const ExactPolynomial& p, std::vector<WideComplex>& z) {
  if (finderRoots(p, 0, z)) return true;
  const int t = rootScaleExponent(p);
  if (t != 0 && finderRoots(p, t, z)) return true;
  if (!simultaneousRoots(p, z)) return false;
  sortBySize(z);
  return true;
}

// p without its roots at 0.
ExactPolynomial withoutZeroRoots(ExactPolynomial p) {
  while (p.size() > 1 && p[0] == 0) p.erase(p.begin());
  return p;
}

// The roots of p on the imaginary axis, 0 apart: those of the common factor
// of p(s) and p(-s) without its roots at 0, square-free and even. Empty when
// there are none.
ExactPolynomial axisFactor(const ExactPolynomial& p0) {
  // The roots at 0, which p(s) and p(-s) always share, go first: the modular
  // test then proves the usual factor 1 without the exact gcd.
  const ExactPolynomial p = withoutZeroRoots(p0);
  if (coprime(p, reflected(p))) return {};
  ExactPolynomial h = gcd(p, reflected(p));
  if (exactDegree(h) < 2) return {};
  ExactPolynomial q, r;
  divide(h, gcd(h, derivative(h)), q, r);
  return q;
}

// h(jw) for the axis factor h of p, a polynomial in w with real coefficients
// (h is even); its real roots w are the roots jw of p on the imaginary axis.
// Empty when the axis factor is.
ExactPolynomial axisPolynomial(const ExactPolynomial& p) {
  const ExactPolynomial h = axisFactor(p);
  if (h.empty()) return {};
  ExactPolynomial g(h.size());
  for (std::size_t k = 0; k < h.size(); k += 2) g[k] = (k / 2) % 2 == 0 ? h[k] : -h[k];
  return g;
}

// How many conjugate pairs of p lie on the imaginary axis, exactly: half the
// real roots of its axis polynomial (even, not 0 at 0). Not half the degree
// of the axis factor: that also holds the real pairs +-a and the fours
// +-a +-jb, which lie off the axis.
int axisPairCount(const ExactPolynomial& p) {
  const ExactPolynomial g = axisPolynomial(p);
  return g.empty() ? 0 : realRoots(g) / 2;
}

// Every root of p as a multiset: each square-free factor's roots, settled
// exactly, as often as the factor divides p. order: approximations of p's
// roots; where there are none (a repeated root that no approximation of p
// resolved), those of the factors, by size, take their place.
bool exactRoots(const ExactPolynomial& p, std::vector<WideComplex>& order, std::vector<WideComplex>& out) {
  const bool simple = squarefree(p);
  const std::vector<ExactPolynomial> factors = simple ? std::vector<ExactPolynomial>{p} : squarefreeFactors(p);
  const bool ordered = !order.empty();
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const ExactPolynomial& f = factors[i];
    if (exactDegree(f) < 1) continue;
    std::vector<WideComplex> hints = order;
    if (!simple && !approximateRoots(f, hints)) return false;
    if (!ordered)
      for (const WideComplex& h : hints) order.insert(order.end(), i + 1, h);
    std::vector<WideComplex> settled;
    if (!settleRoots(f, hints, axisPairCount(f), settled)) return false;
    for (const WideComplex& w : settled) out.insert(out.end(), i + 1, w);
  }
  return true;
}

// Roots on the imaginary axis, decided exactly: the pairs +-jw, w a positive
// real root of h(jw) for the axis factor h (even: a polynomial in w with real
// coefficients), each as the double nearest to it; the roots nearest to them
// take real part 0 and that w, each copy of a repeated one (equal values).
void placeAxisRoots(const ExactPolynomial& p, std::vector<WideComplex>& roots) {
  const ExactPolynomial g = axisPolynomial(p);
  if (g.empty()) return;
  std::vector<Wide> hints, ws;
  for (const WideComplex& z : roots) hints.push_back(std::fabs(z.imag()));
  if (!positiveRealRoots(g, hints, ws)) return;
  std::vector<bool> fixed(roots.size(), false);
  for (Wide w : ws)
    for (Wide target : {w, -w}) {
      std::size_t best = roots.size();
      for (std::size_t i = 0; i < roots.size(); ++i)
        if (!fixed[i] && (best == roots.size() || std::abs(roots[i] - WideComplex(0, target)) <
                                                      std::abs(roots[best] - WideComplex(0, target))))
          best = i;
      if (best == roots.size()) return;
      const WideComplex nearest = roots[best];
      for (std::size_t i = 0; i < roots.size(); ++i)
        if (!fixed[i] && roots[i] == nearest) {
          fixed[i] = true;
          roots[i] = WideComplex(0, target);
        }
    }
}

// Each root of the printed order takes the nearest exact one not yet taken;
// a conjugate pair of the order takes an exact conjugate pair together, the
// one whose root nearest to the pair's first is nearest. (Taken one by one,
// the two of a pair that lies among close roots can take roots of two
// different pairs.) False where an approximation finds no root left.
bool matchOrder(const std::vector<WideComplex>& order, const std::vector<WideComplex>& exact,
                std::vector<WideComplex>& result) {
  const std::size_t none = exact.size();
  std::vector<bool> used(exact.size(), false);
  auto partner = [&](std::size_t i) {
    for (std::size_t j = 0; j < exact.size(); ++j)
      if (j != i && !used[j] && exact[j] == std::conj(exact[i])) return j;
    return none;
  };
  auto nearest = [&](const WideComplex& z, bool paired) {
    std::size_t best = none;
    for (std::size_t i = 0; i < exact.size(); ++i) {
      if (used[i] || (paired && (exact[i].imag() == 0 || partner(i) == none))) continue;
      if (best == none || std::abs(exact[i] - z) < std::abs(exact[best] - z)) best = i;
    }
    return best;
  };
  result.clear();
  for (std::size_t k = 0; k < order.size();) {
    if (k + 1 < order.size() && order[k].imag() != 0 && order[k + 1] == std::conj(order[k])) {
      const std::size_t i = nearest(order[k], true);
      if (i != none) {
        const std::size_t j = partner(i);
        used[i] = used[j] = true;
        result.push_back(exact[i]);
        result.push_back(exact[j]);
        k += 2;
        continue;
      }
    }
    const std::size_t i = nearest(order[k], false);
    if (i == none) return false;
    used[i] = true;
    result.push_back(exact[i]);
    ++k;
  }
  return true;
}

// Each non-real root followed by its conjugate: where approximations on the
// axis took the roots of a pair, its second moves up to its first.
void conjugatesTogether(std::vector<WideComplex>& roots) {
  for (std::size_t a = 0; a + 1 < roots.size(); ++a) {
    if (roots[a].imag() == 0) continue;
    const auto b = std::find(roots.begin() + static_cast<long>(a) + 1, roots.end(), std::conj(roots[a]));
    if (b == roots.end()) continue;
    std::rotate(roots.begin() + static_cast<long>(a) + 1, b, b + 1);
    ++a;
  }
}

// Whether a part of a root is 0 or a normal double.
bool inDoubleRange(Wide v) { return v == 0 || (std::fabs(v) >= DBL_MIN && std::fabs(v) <= DBL_MAX); }

}  // namespace

RootStatus accurateRoots(const ExactPolynomial& p0, RootList& roots) {
  roots = RootList{};
  const ExactPolynomial p = trimmed(p0);
  const int m = static_cast<int>(p.size()) - 1;
  if (m < 1) return RootStatus::DegreeBelowOne;
  if (m > kMaxRootDegree) return RootStatus::DegreeAboveLimit;
  ExactPolynomial monicP = p;
  for (mpq_class& c : monicP) c /= p.back();

  std::vector<WideComplex> order, exact;
  if (!approximateRoots(monicP, order)) order.clear();
  if (order.empty() && squarefree(monicP)) return RootStatus::NoConvergence;
  const bool resolved = !order.empty();
  if (!exactRoots(monicP, order, exact) || static_cast<int>(order.size()) != m) return RootStatus::NoConvergence;
  if (!resolved) sortBySize(order);
  std::vector<WideComplex> result;
  if (!matchOrder(order, exact, result)) return RootStatus::NoConvergence;
  placeAxisRoots(monicP, result);
  conjugatesTogether(result);
  RootStatus status = RootStatus::Ok;
  for (const WideComplex& z : result) {
    const auto i = static_cast<std::size_t>(roots.count++);
    if (inDoubleRange(z.real()) && inDoubleRange(z.imag())) {
      roots.re[i] = static_cast<double>(z.real());
      roots.im[i] = static_cast<double>(z.imag());
    } else {
      roots.beyondRange[i] = true;
      status = RootStatus::BeyondRange;
    }
  }
  return status;
}

}  // namespace zarb
