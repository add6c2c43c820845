#include "tr/partial_fractions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarb {
namespace {

// A value rounded to single precision, as the pole grouping compares them.
float single(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// Poles compare exactly: a double pole is given as two equal values, a
// conjugate pair as exact conjugates (the root finder and the input make them so).
bool identical(ComplexValue a, ComplexValue b) { return a.re == b.re && a.im == b.im; }

bool conjugate(ComplexValue first, ComplexValue second) {
  return first.re == second.re && first.im == -second.im && first.im != 0.0;
}

ComplexValue minus(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }

ResponsePolynomial derivativeOf(const ResponsePolynomial& n) {
  ResponsePolynomial d{};
  for (std::size_t i = 1; i < n.size(); ++i) d[i - 1] = static_cast<double>(i) * n[i];
  return d;
}

}  // namespace

void multiplyQuadratic(ResponsePolynomial& p, const Quadratic& q) {
  for (std::size_t a = 11; a >= 2; --a) p[a] = p[a] * q[0] + p[a - 1] * q[1] + p[a - 2] * q[2];
  p[1] = p[1] * q[0] + p[0] * q[1];
  p[0] = p[0] * q[0];
}

ComplexValue evaluateNumerator(const ResponsePolynomial& n, ComplexValue s) {
  // Horner in extended precision over every coefficient.
  using Wide = long double;
  Wide re = 0.0L, im = 0.0L;
  const Wide sr = s.re, si = s.im;
  for (std::size_t i = n.size(); i-- > 0;) {
    const Wide r = re * sr - im * si + static_cast<Wide>(n[i]);
    im = re * si + im * sr;
    re = r;
  }
  return {static_cast<double>(re), static_cast<double>(im)};
}

ComplexValue polarQuotient(ComplexValue a, ComplexValue b) {
  const double m = magnitude(a.re, a.im) / magnitude(b.re, b.im);
  const double angle = phaseDegrees(a.re, a.im) - phaseDegrees(b.re, b.im);
  return {phasorRe(m, angle), phasorIm(m, angle)};
}

bool groupPoles(PoleList& poles) {
  auto& p = poles.pole;
  const int m = poles.count;
  for (int i = 1; i <= m; ++i) {
    poles.doubleFlag[i] = false;
    for (int j = i + 1; j <= m; ++j)
      if (conjugate(p[i], p[j])) std::swap(p[i + 1], p[j]);
    for (int j = i + 1; j <= m; ++j) {
      if (!identical(p[i], p[j])) continue;
      if (poles.doubleFlag[i]) return false;
      poles.doubleFlag[i] = true;
      std::swap(p[i + 1], p[j]);
    }
  }
  return true;
}

void computeResidues(const PoleList& poles, const ResponsePolynomial& n, ResidueList& residue) {
  const auto& p = poles.pole;
  const int m = poles.count;
  residue = {};
  for (int k = 1; k <= m; ++k) {
    // A pole of its own gets N/prod over every other pole, however close; an
    // identical pair (doubleFlag) leaves both of its poles out of the product.
    const bool pair = poles.doubleFlag[k] && k < m;
    const ComplexValue s = p[k];
    ComplexValue prod{1.0, 0.0};
    ComplexValue inverses{};  // sum of 1/(s - p(j)) over the poles in the product
    for (int j = 1; j <= m; ++j) {
      if (j == k || (pair && j == k + 1)) continue;
      const ComplexValue d = minus(s, p[j]);
      prod = complexMultiply(prod, d);
      const ComplexValue inv = polarQuotient({1.0, 0.0}, d);
      inverses = {inverses.re + inv.re, inverses.im + inv.im};
    }
    const ComplexValue value = polarQuotient(evaluateNumerator(n, s), prod);
    residue[k] = value;  // of a pair: the coefficient of 1/(s-p)^2
    if (!pair) continue;
    // d/ds [N/prod] = N'/prod - (N/prod) * sum 1/(s - p(j)).
    const ResponsePolynomial derivative = derivativeOf(n);
    const ComplexValue slope = polarQuotient(evaluateNumerator(derivative, s), prod);
    const ComplexValue correction = complexMultiply(value, inverses);
    residue[k + 1] = {slope.re - correction.re, slope.im - correction.im};
    ++k;
  }
}

int termShape(const PoleList& poles, int k) {
  const ComplexValue p = poles.pole[k];
  const bool realZero = single(p.re) == 0.0f;
  const bool imagZero = single(p.im) == 0.0f;
  const int poleClass = realZero ? (imagZero ? 1 : 3) : (imagZero ? 2 : 4);
  return poleClass + (poles.doubleFlag[k] ? 4 : 0);
}

int termAdvance(int shape) {
  constexpr int kAdvance[] = {0, 1, 1, 2, 2, 2, 2, 4, 4};
  return kAdvance[shape];
}

}  // namespace zarb
