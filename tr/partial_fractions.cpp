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

bool identical(ComplexValue a, ComplexValue b) {
  return single(a.re) == single(b.re) && single(a.im) == single(b.im);
}

bool conjugate(ComplexValue first, ComplexValue second) {
  return single(first.re) == single(second.re) && -single(second.im) == single(first.im) &&
         !identical(first, second);
}

ComplexValue minus(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }

ResponsePolynomial derivativeOf(const ResponsePolynomial& n) {
  ResponsePolynomial d{};
  for (std::size_t i = 1; i < n.size(); ++i) d[i - 1] = static_cast<double>(i) * n[i];
  return d;
}

// sum of |N(i)| r^(i-1): the size of the terms that N(s) adds up.
double numeratorScale(const ResponsePolynomial& n, ComplexValue s) {
  const double r = magnitude(s.re, s.im);
  double sum = 0.0;
  for (std::size_t i = 0; i < n.size(); ++i) sum += std::fabs(n[i]) * std::pow(r, static_cast<double>(i));
  return sum;
}

// A residue within the rounding error of the terms it is made of is an exact
// zero (a mode that the input or the initial state does not excite): it
// prints as 0, not as the rounding residue.
constexpr double kRoundingZero = 1024.0 * std::numeric_limits<double>::epsilon();

ComplexValue unlessRounding(ComplexValue v, double scale) {
  return magnitude(v.re, v.im) <= kRoundingZero * scale ? ComplexValue{} : v;
}

}  // namespace

void multiplyQuadratic(ResponsePolynomial& p, const Quadratic& q) {
  for (std::size_t a = 11; a >= 2; --a) p[a] = p[a] * q[0] + p[a - 1] * q[1] + p[a - 2] * q[2];
  p[1] = p[1] * q[0] + p[0] * q[1];
  p[0] = p[0] * q[0];
}

ComplexValue evaluateNumerator(const ResponsePolynomial& n, ComplexValue s) {
  const double r = magnitude(s.re, s.im);
  const double theta = (s.re == 0.0 && s.im == 0.0) ? 0.0 : std::atan2(s.im, s.re);
  ComplexValue sum{n[0], 0.0};
  for (std::size_t i = 1; i < n.size(); ++i) {
    if (n[i] == 0.0) continue;
    const double k = static_cast<double>(i);
    const double rk = std::pow(r, k);
    sum.re += n[i] * rk * std::cos(k * theta);
    sum.im += n[i] * rk * std::sin(k * theta);
  }
  return sum;
}

ComplexValue polarQuotient(ComplexValue a, ComplexValue b) {
  const double m = magnitude(a.re, a.im) / magnitude(b.re, b.im);
  const double angle = phaseDegrees(a.re, a.im) - phaseDegrees(b.re, b.im);
  return {phasorRe(m, angle), phasorIm(m, angle)};
}

void joinDoubleRoots(PoleList& poles, int circuitPoles) {
  auto& p = poles.pole;
  for (int i = 1; i <= poles.count; ++i) {
    for (int j = i + 1; j <= poles.count; ++j) {
      const ComplexValue d = minus(p[i], p[j]);
      const double size = std::max(magnitude(p[i].re, p[i].im), magnitude(p[j].re, p[j].im));
      if (magnitude(d.re, d.im) > kDoubleRootSpread * size || identical(p[i], p[j])) continue;
      ComplexValue joined{0.5 * (p[i].re + p[j].re), 0.5 * (p[i].im + p[j].im)};
      if (j > circuitPoles) joined = p[j];
      p[i] = joined;
      p[j] = joined;
    }
  }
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
    struct {
      ComplexValue sum{};  // of 1/(s - p(j)) over the poles in the product
      double size = 0.0;   // of their magnitudes
    } inverses;
    for (int j = 1; j <= m; ++j) {
      if (j == k || (pair && j == k + 1)) continue;
      const ComplexValue d = minus(s, p[j]);
      prod = complexMultiply(prod, d);
      const ComplexValue inv = polarQuotient({1.0, 0.0}, d);
      inverses.sum = {inverses.sum.re + inv.re, inverses.sum.im + inv.im};
      inverses.size += 1.0 / magnitude(d.re, d.im);
    }
    const ComplexValue value = polarQuotient(evaluateNumerator(n, s), prod);
    const double size = magnitude(prod.re, prod.im);
    const double scale = numeratorScale(n, s) / size;
    residue[k] = unlessRounding(value, scale);  // of a pair: the coefficient of 1/(s-p)^2
    if (!pair) continue;
    // d/ds [N/prod] = N'/prod - (N/prod) * sum 1/(s - p(j)).
    const ResponsePolynomial derivative = derivativeOf(n);
    const ComplexValue slope = polarQuotient(evaluateNumerator(derivative, s), prod);
    const ComplexValue correction = complexMultiply(value, inverses.sum);
    const double slopeScale = numeratorScale(derivative, s) / size + scale * inverses.size;
    residue[k + 1] = unlessRounding({slope.re - correction.re, slope.im - correction.im}, slopeScale);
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
