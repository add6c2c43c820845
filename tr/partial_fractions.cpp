#include "tr/partial_fractions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "reactive/exact_pencil.h"
#include "reactive/exact_polynomial.h"
#include "reactive/mpf_complex.h"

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

constexpr mp_bitcnt_t kPrecision = 256;
constexpr int kNewtonSteps = 60;

// p refined by Newton's method on f, whose roots are simple, in the
// precision of the expansion; a real pole stays real, an imaginary one
// imaginary. The start is kept where the iteration leaves it for another
// root (one nearer to another pole than to p).
MpfComplex refined(const std::vector<mpf_class>& f, ComplexValue p, double nearest) {
  MpfComplex z(kPrecision), value(kPrecision), slope(kPrecision), step(kPrecision);
  z.re = p.re;
  z.im = p.im;
  mpf_class limit(1, kPrecision);
  mpf_div_2exp(limit.get_mpf_t(), limit.get_mpf_t(), 2 * (kPrecision - 8));
  for (int i = 0; i < kNewtonSteps; ++i) {
    evaluate(f, z, value, slope);
    if ((value.re == 0 && value.im == 0) || !quotient(value, slope, step)) break;
    z.re -= step.re;
    z.im -= step.im;
    if (p.im == 0.0) z.im = 0;
    if (p.re == 0.0) z.re = 0;
    if (step.re * step.re + step.im * step.im <= limit * (z.re * z.re + z.im * z.im)) break;
  }
  const mpf_class dr = z.re - p.re, di = z.im - p.im;
  const mpf_class apart = dr * dr + di * di, half = nearest / 2;
  if (nearest > 0.0 && !(apart < half * half)) {
    z.re = p.re;
    z.im = p.im;
  }
  return z;
}

// The Taylor coefficients of p at z, of s^0 .. s^count-1 in (s - z).
std::vector<MpfComplex> taylor(const ExactPolynomial& p, const MpfComplex& z, std::size_t count) {
  std::vector<MpfComplex> c;
  for (const mpq_class& q : p) {
    MpfComplex v(kPrecision);
    v.re = mpf_class(q, kPrecision);
    c.push_back(std::move(v));
  }
  MpfComplex t(kPrecision);
  // Repeated synthetic division by (s - z): after pass i, c[i] is the i-th coefficient.
  for (std::size_t i = 0; i < count && i + 1 < c.size(); ++i)
    for (std::size_t j = c.size() - 1; j-- > i;) {
      multiply(z, c[j + 1], t);
      c[j].re += t.re;
      c[j].im += t.im;
    }
  while (c.size() < count) c.emplace_back(kPrecision);
  c.resize(count, MpfComplex(kPrecision));
  return c;
}

// x rounded once to the nearest double.
double nearestDouble(const mpf_class& x) { return x == 0 ? 0.0 : ratioToDouble(mpq_class(x)); }

// a as a residue: its parts as doubles, or over a binary exponent of their
// own where a double cannot hold them.
Residue residueOf(const MpfComplex& a) {
  const double re = nearestDouble(a.re), im = nearestDouble(a.im);
  if ((a.re == 0 || std::isnormal(re)) && (a.im == 0 || std::isnormal(im))) return {re, im, 0};
  long er = 0, ei = 0;
  mpf_get_d_2exp(&er, a.re.get_mpf_t());
  mpf_get_d_2exp(&ei, a.im.get_mpf_t());
  const long e = a.re == 0 ? ei : a.im == 0 ? er : std::max(er, ei);
  mpf_class sr(a.re), si(a.im);
  for (mpf_class* part : {&sr, &si}) {
    if (e > 0) mpf_div_2exp(part->get_mpf_t(), part->get_mpf_t(), static_cast<mp_bitcnt_t>(e));
    if (e < 0) mpf_mul_2exp(part->get_mpf_t(), part->get_mpf_t(), static_cast<mp_bitcnt_t>(-e));
  }
  return {nearestDouble(sr), nearestDouble(si), static_cast<int>(std::clamp<long>(e, -(1L << 30), 1L << 30))};
}

}  // namespace

void multiplyQuadratic(ResponsePolynomial& p, const Quadratic& q) {
  for (std::size_t a = 11; a >= 2; --a) p[a] = p[a] * q[0] + p[a - 1] * q[1] + p[a - 2] * q[2];
  p[1] = p[1] * q[0] + p[0] * q[1];
  p[0] = p[0] * q[0];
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

void computeResidues(const PoleList& poles, const ExactPolynomial& numerator, const ExactPolynomial& denominator,
                     ResidueList& residue) {
  const auto& p = poles.pole;
  const int m = poles.count;
  residue = {};
  if (m == 0 || polynomialDegree(denominator) < 1) return;
  // The poles are the simple roots of the square-free part of the denominator.
  ExactPolynomial simple, rest;
  divide(denominator, gcd(denominator, derivative(denominator)), simple, rest);
  const std::vector<mpf_class> f = mpfCoefficients(simple, kPrecision);
  for (int k = 1; k <= m;) {
    const int r = multiplicity(poles, k);
    const auto order = static_cast<std::size_t>(r);
    double nearest = 0.0;
    for (int j = 1; j <= m; ++j)
      if (j < k || j >= k + r) {
        const double d = magnitude(p[k].re - p[j].re, p[k].im - p[j].im);
        if (d > 0.0 && (nearest == 0.0 || d < nearest)) nearest = d;
      }
    const MpfComplex z = refined(f, p[k], nearest);
    // numerator / R at z, R = denominator / (s - z)^r: the Taylor series of
    // R are those of the denominator from the power r on.
    const std::vector<MpfComplex> t = taylor(numerator, z, order);
    std::vector<MpfComplex> q = taylor(denominator, z, 2 * order);
    q.erase(q.begin(), q.begin() + static_cast<long>(order));
    std::vector<MpfComplex> a(order, MpfComplex(kPrecision));
    MpfComplex sum(kPrecision), product(kPrecision);
    for (std::size_t i = 0; i < order; ++i) {
      sum = t[i];
      for (std::size_t l = 0; l < i; ++l) {
        multiply(a[l], q[i - l], product);
        sum.re -= product.re;
        sum.im -= product.im;
      }
      if (!quotient(sum, q[0], a[i])) a[i] = MpfComplex(kPrecision);
      residue[static_cast<std::size_t>(k) + i] = residueOf(a[i]);
    }
    k += r;
  }
}

int poleClass(const PoleList& poles, int k) {
  const ComplexValue p = poles.pole[k];
  const bool realZero = single(p.re) == 0.0f;
  const bool imagZero = single(p.im) == 0.0f;
  return realZero ? (imagZero ? 1 : 3) : (imagZero ? 2 : 4);
}

int termShape(const PoleList& poles, int k) { return poleClass(poles, k) + (poles.doubleFlag[k] ? 4 : 0); }

int termAdvance(int shape) {
  constexpr int kAdvance[] = {0, 1, 1, 2, 2, 2, 2, 4, 4};
  return kAdvance[shape];
}

}  // namespace zarb
