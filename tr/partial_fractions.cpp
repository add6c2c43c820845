#include "tr/partial_fractions.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "core/exact/pencil.h"
#include "core/exact/exact_polynomial.h"
#include "core/exact/mpf_complex.h"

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

constexpr mp_bitcnt_t kFirstPrecision = 256, kLastPrecision = 8192;
constexpr int kNewtonSteps = 60;
constexpr long kGuardBits = 80;  // what a sum may not lose of the precision

// p refined by Newton's method on f, whose roots are simple, in the
// precision of the expansion; a real pole stays real, an imaginary one
// imaginary. The start is kept where the iteration leaves it for another
// root (one nearer to another pole than to p).
MpfComplex refined(const std::vector<mpf_class>& f, ComplexValue p, double nearest, mp_bitcnt_t precision) {
  MpfComplex z(precision), value(precision), slope(precision), step(precision);
  z.re = p.re;
  z.im = p.im;
  mpf_class limit(1, precision);
  mpf_div_2exp(limit.get_mpf_t(), limit.get_mpf_t(), 2 * (precision - 8));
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

// The Taylor coefficients of p at z, of (s - z)^0 .. (s - z)^(count-1),
// each with its size: the same sums over the magnitudes |p_k| |z|^k, to which
// the value compares as what cancellation left of it.
struct Taylor {
  std::vector<MpfComplex> value;
  std::vector<mpf_class> size;
};

// p: the polynomial's coefficients in the precision of z.
Taylor taylor(const std::vector<mpf_class>& p, const MpfComplex& z, std::size_t count) {
  const mp_bitcnt_t precision = z.re.get_prec();
  Taylor out;
  std::vector<MpfComplex>& c = out.value;
  std::vector<mpf_class>& m = out.size;
  c.reserve(p.size());
  m.reserve(p.size());
  for (const mpf_class& q : p) {
    c.emplace_back(precision);
    c.back().re = q;
    m.emplace_back(0, precision);
    mpf_abs(m.back().get_mpf_t(), c.back().re.get_mpf_t());
  }
  const mpf_class r = sqrt(mpf_class(z.re * z.re + z.im * z.im, precision));
  MpfComplex t(precision);
  mpf_class grown(0, precision);  // r m[j + 1], in the precision of m[j] as the expression would take it
  // Repeated synthetic division by (s - z): after pass i, c[i] is the i-th coefficient.
  for (std::size_t i = 0; i < count && i + 1 < c.size(); ++i)
    for (std::size_t j = c.size() - 1; j-- > i;) {
      multiply(z, c[j + 1], t);
      c[j].re += t.re;
      c[j].im += t.im;
      grown.set_prec(m[j].get_prec());
      mpf_mul(grown.get_mpf_t(), r.get_mpf_t(), m[j + 1].get_mpf_t());
      m[j] += grown;
    }
  c.resize(count, MpfComplex(precision));
  m.resize(count, mpf_class(0, precision));
  return out;
}

// How many bits of the precision the sum kept: its size over its value.
long bitsLost(const MpfComplex& value, const mpf_class& size) {
  if (size == 0) return 0;
  const mpf_class magnitude = abs(value.re) + abs(value.im);
  if (magnitude == 0) return std::numeric_limits<long>::max();
  long es = 0, ev = 0;
  mpf_get_d_2exp(&es, size.get_mpf_t());
  mpf_get_d_2exp(&ev, magnitude.get_mpf_t());
  return es - ev;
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

void multiplyQuadratic(Polynomial& p, const Quadratic& q) {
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

namespace {

// The Taylor coefficients at the pole p of numerator / R, R = denominator /
// (s - p)^r: false when the sums lost more than the precision can spare.
// The polynomials of an expansion in one precision, converted once for all
// its poles.
struct InPrecision {
  mp_bitcnt_t precision = 0;
  std::vector<mpf_class> numerator, denominator, simple;
};

const InPrecision& inPrecision(std::deque<InPrecision>& made, const ExactPolynomial& numerator,
                               const ExactPolynomial& denominator, const ExactPolynomial& simple,
                               mp_bitcnt_t precision) {
  for (const InPrecision& p : made)
    if (p.precision == precision) return p;
  made.push_back({precision, mpfCoefficients(numerator, precision), mpfCoefficients(denominator, precision),
                  mpfCoefficients(simple, precision)});
  return made.back();
}

// The pole refined and the denominator's Taylor sums there: from what is
// kept, or made (and kept).
const RefinedPole& refinedPole(const InPrecision& c, const ExactPolynomial& denominator, ComplexValue p, double nearest,
                               std::size_t count, PoleRefinements& kept) {
  for (const RefinedPole& e : kept)
    if (e.precision == c.precision && e.count == count && e.nearest == nearest && e.start.re == p.re &&
        e.start.im == p.im && e.denominator == denominator)
      return e;
  RefinedPole e;
  e.denominator = denominator;
  e.start = p;
  e.nearest = nearest;
  e.precision = c.precision;
  e.count = count;
  e.z = refined(c.simple, p, nearest, c.precision);
  Taylor q = taylor(c.denominator, e.z, count);
  e.taylor = std::move(q.value);
  e.sizes = std::move(q.size);
  kept.push_back(std::move(e));
  return kept.back();
}

bool expandAt(const InPrecision& c, const ExactPolynomial& denominator, ComplexValue p, double nearest, std::size_t r,
              const bool* zero, PoleRefinements& refinements, std::vector<MpfComplex>& a) {
  const mp_bitcnt_t precision = c.precision;
  const RefinedPole& pole = refinedPole(c, denominator, p, nearest, 2 * r, refinements);
  const MpfComplex& z = pole.z;
  const Taylor t = taylor(c.numerator, z, r);
  Taylor q{pole.taylor, pole.sizes};
  const long spare = static_cast<long>(precision) - kGuardBits;
  bool kept = bitsLost(q.value[r], q.size[r]) < spare;
  for (std::size_t i = 0; i < r && kept; ++i)
    if (!zero[i]) kept = bitsLost(t.value[i], t.size[i]) < spare;
  q.value.erase(q.value.begin(), q.value.begin() + static_cast<long>(r));
  a.assign(r, MpfComplex(precision));
  MpfComplex sum(precision), product(precision);
  for (std::size_t i = 0; i < r; ++i) {
    sum = t.value[i];
    for (std::size_t l = 0; l < i; ++l) {
      multiply(a[l], q.value[i - l], product);
      sum.re -= product.re;
      sum.im -= product.im;
    }
    if (!quotient(sum, q.value[0], a[i])) a[i] = MpfComplex(precision);
  }
  return kept;
}

}  // namespace

void computeResidues(const PoleList& poles, const ExactPolynomial& numerator, const ExactPolynomial& denominator,
                     const ZeroResidues& zeros, ResidueList& residue, PoleRefinements* kept) {
  PoleRefinements own;
  PoleRefinements& refinements = kept ? *kept : own;
  const auto& p = poles.pole;
  const int m = poles.count;
  residue = {};
  if (m == 0 || exactDegree(denominator) < 1) return;
  // The poles are the simple roots of the square-free part of the denominator
  // (the denominator itself, most often).
  ExactPolynomial simple = trimmed(denominator), rest;
  if (!squarefree(denominator)) divide(denominator, gcd(denominator, derivative(denominator)), simple, rest);
  std::deque<InPrecision> precisions;
  std::vector<MpfComplex> a;
  int last = 0;  // the run before k, whose coefficients a holds
  for (int k = 1; k <= m;) {
    const int r = multiplicity(poles, k);
    const auto order = static_cast<std::size_t>(r);
    const bool* zero = &zeros[static_cast<std::size_t>(k)];
    // The run of the conjugate of the last pole: its coefficients are the
    // conjugates of that pole's, to the last bit (every step above is
    // symmetric in the sign of the imaginary parts: the denominator is real).
    if (last != 0 && p[k].im != 0.0 && p[k].re == p[last].re && p[k].im == -p[last].im &&
        multiplicity(poles, last) == r &&
        std::equal(zero, zero + r, &zeros[static_cast<std::size_t>(last)])) {
      for (std::size_t i = 0; i < order; ++i) {
        a[i].im = -a[i].im;
        if (!zero[i]) residue[static_cast<std::size_t>(k) + i] = residueOf(a[i]);
      }
      last = 0;
      k += r;
      continue;
    }
    double nearest = 0.0;
    for (int j = 1; j <= m; ++j)
      if (j < k || j >= k + r) {
        const double d = magnitude(p[k].re - p[j].re, p[k].im - p[j].im);
        if (d > 0.0 && (nearest == 0.0 || d < nearest)) nearest = d;
      }
    for (mp_bitcnt_t precision = kFirstPrecision; precision <= kLastPrecision; precision *= 2)
      if (expandAt(inPrecision(precisions, numerator, denominator, simple, precision), denominator, p[k], nearest, order,
                   zero, refinements, a))
        break;
    for (std::size_t i = 0; i < order; ++i)
      if (!zero[i]) residue[static_cast<std::size_t>(k) + i] = residueOf(a[i]);
    last = k;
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
