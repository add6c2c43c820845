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

ComplexValue plus(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }

// The polynomial whose value at s is the i-th Taylor coefficient of N at s,
// N^(i)(s) / i!: the coefficient of s^k moves to s^(k-i), times C(k, i).
Polynomial taylorTerm(const Polynomial& n, std::size_t i) {
  Polynomial d{};
  double binomial = 1.0;  // C(k, i), from k = i on
  for (std::size_t k = i; k < n.size(); ++k) {
    d[k - i] = binomial * n[k];
    binomial = binomial * static_cast<double>(k + 1) / static_cast<double>(k + 1 - i);
  }
  return d;
}

}  // namespace

void multiplyQuadratic(Polynomial& p, const Quadratic& q) {
  for (std::size_t a = 11; a >= 2; --a) p[a] = p[a] * q[0] + p[a - 1] * q[1] + p[a - 2] * q[2];
  p[1] = p[1] * q[0] + p[0] * q[1];
  p[0] = p[0] * q[0];
}

ComplexValue evaluateNumerator(const Polynomial& n, ComplexValue s) {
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

int multiplicity(const PoleList& poles, int k) {
  int r = 1;
  while (k + r <= poles.count && poles.doubleFlag[k + r - 1]) ++r;
  return r;
}

int highestMultiplicity(const PoleList& poles) {
  int highest = 0;
  for (int k = 1; k <= poles.count; k += multiplicity(poles, k)) highest = std::max(highest, multiplicity(poles, k));
  return highest;
}

void groupPoles(PoleList& poles) {
  auto& p = poles.pole;
  const int m = poles.count;
  for (int i = 1; i <= m;) {
    int run = 1;
    for (int j = i + 1; j <= m; ++j)
      if (identical(p[i], p[j])) std::swap(p[i + run++], p[j]);
    for (int r = 0; r < run; ++r) poles.doubleFlag[i + r] = r + 1 < run;
    i += run;
    // The run of the conjugate comes next.
    for (int j = i; j <= m; ++j)
      if (conjugate(p[i - 1], p[j])) {
        std::swap(p[i], p[j]);
        break;
      }
  }
}

void computeResidues(const PoleList& poles, const Polynomial& n, ResidueList& residue) {
  const auto& p = poles.pole;
  const int m = poles.count;
  residue = {};
  for (int k = 1; k <= m;) {
    // The run k .. k + r - 1 holds p; (s-p)^r Y(s) = N(s) / P(s) near p, P the
    // product of (s - p(j)) over every other pole, however close.
    const int r = multiplicity(poles, k);
    const auto order = static_cast<std::size_t>(r);
    const ComplexValue s = p[k];
    ComplexValue prod{1.0, 0.0};
    // Taylor coefficients at p of P'/P = sum of 1/(s - p(j)): (-1)^i / d^(i+1).
    std::array<ComplexValue, kPoleListCapacity> inverses{};
    for (int j = 1; j <= m; ++j) {
      if (j >= k && j < k + r) continue;
      const ComplexValue d = minus(s, p[j]);
      prod = complexMultiply(prod, d);
      const ComplexValue inv = polarQuotient({1.0, 0.0}, d);
      ComplexValue power = inv;
      for (std::size_t i = 0; i + 1 < order; ++i) {
        inverses[i] = i % 2 == 0 ? plus(inverses[i], power) : minus(inverses[i], power);
        power = complexMultiply(power, inv);
      }
    }
    // The series of P(p)/P(s), from (P(p)/P)' = -(P(p)/P) P'/P: q0 = 1 and
    // (i+1) q(i+1) = -sum over l <= i of q(l) inverses(i-l).
    std::array<ComplexValue, kPoleListCapacity> q{};
    q[0] = {1.0, 0.0};
    for (std::size_t i = 0; i + 1 < order; ++i) {
      ComplexValue sum = inverses[i];
      for (std::size_t l = 1; l <= i; ++l) sum = plus(sum, complexMultiply(q[l], inverses[i - l]));
      const double scale = -1.0 / static_cast<double>(i + 1);
      q[i + 1] = {scale * sum.re, scale * sum.im};
    }
    // The Taylor coefficients of N/P: those of N over P(p), times the series
    // of P(p)/P. The value at p first, then the derivatives over i!.
    std::array<ComplexValue, kPoleListCapacity> a{};
    for (std::size_t i = 0; i < order; ++i) {
      a[i] = polarQuotient(evaluateNumerator(i == 0 ? n : taylorTerm(n, i), s), prod);
      ComplexValue c = a[i];
      for (std::size_t l = 0; l < i; ++l) c = plus(c, complexMultiply(a[l], q[i - l]));
      residue[static_cast<std::size_t>(k) + i] = c;
    }
    k += r;
  }
}

PoleClass poleClass(const PoleList& poles, int k) {
  const ComplexValue p = poles.pole[k];
  const bool realZero = single(p.re) == 0.0f;
  const bool imagZero = single(p.im) == 0.0f;
  if (realZero) return imagZero ? PoleClass::Origin : PoleClass::Imaginary;
  return imagZero ? PoleClass::Real : PoleClass::Complex;
}

TermShape termShape(const PoleList& poles, int k) { return {poleClass(poles, k), poles.doubleFlag[k]}; }

int termAdvance(TermShape shape) { return (isPair(shape.pole) ? 2 : 1) * (shape.doubled ? 2 : 1); }

}  // namespace zarb
