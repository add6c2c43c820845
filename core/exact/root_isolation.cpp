#include "core/exact/root_isolation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "core/exact/exact_polynomial.h"
#include "core/exact/mpf_complex.h"
#include "core/exact/real_roots.h"

namespace zarb {
namespace {

using Wide = long double;
static_assert(std::numeric_limits<Wide>::digits >= 64, "the exact conversions take 64-bit significands");

// Bounds of the loops: far beyond what any polynomial of the programs needs.
constexpr int kNewtonSteps = 12;  // extended-precision polish of a candidate
constexpr int kAberthIterations = 400;
constexpr int kStallSweeps = 12;  // without progress, before the precision is called used up
constexpr mp_bitcnt_t kNoiseBits = 16;  // f(z) below 2^(16 - precision) of its terms: lost in rounding
constexpr mp_bitcnt_t kFirstPrecision = 128, kLastPrecision = 2048;
constexpr mp_bitcnt_t kHintPrecision = 512;  // of the approximations without starting values
constexpr long kExponentLimit = 1L << 24;    // of the binary exponent of an approximation

bool finite(const WideComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// ---------------------------------------------------------------------------
// Non-real roots: numbers of any precision and range, the iteration, and the
// discs that prove a root.

// The Aberth-Ehrlich iteration on all roots at once: each correction is
// Newton's step, kept away from the other approximations, so that a cluster
// of roots separates. True when every correction fell below the precision,
// or below half of it and three more sweeps were made (the digits that a
// cluster leaves are then found).
bool aberth(const std::vector<mpf_class>& c, std::vector<MpfComplex>& z, mp_bitcnt_t precision, int iterations,
            long* reached = nullptr) {
  const std::size_t d = z.size();
  MpfComplex value(precision), slope(precision), w(precision), sum(precision), u(precision), inv(precision),
      step(precision);
  mpf_class limit(1, precision), loose(1, precision), worst(0, precision);
  mpf_div_2exp(limit.get_mpf_t(), limit.get_mpf_t(), 2 * (precision - 8));
  mpf_div_2exp(loose.get_mpf_t(), loose.get_mpf_t(), precision);
  int after = -1;  // sweeps made since the corrections fell below half the precision
  mpf_class best(1, precision);
  int stalled = 0;  // sweeps since the worst correction last halved
  mpf_class noise(1, precision), magnitude(0, precision), radius(0, precision);
  mpf_div_2exp(noise.get_mpf_t(), noise.get_mpf_t(), precision - kNoiseBits);
  const MpfComplex one = [&] {
    MpfComplex o(precision);
    o.re = 1;
    return o;
  }();
  for (int it = 0; it < iterations; ++it) {
    bool converged = true;
    bool moving = false;  // an approximation not converged whose value is more than rounding
    worst = 0;
    for (std::size_t i = 0; i < d; ++i) {
      evaluate(c, z[i], value, slope);
      if (value.re == 0 && value.im == 0) continue;
      if (!quotient(value, slope, w)) {
        // A stationary point: a small push off it.
        z[i].re += limit * (abs(z[i].re) + 1);
        z[i].im += limit * (abs(z[i].im) + 1);
        converged = false;
        continue;
      }
      sum.re = 0;
      sum.im = 0;
      for (std::size_t j = 0; j < d; ++j) {
        if (j == i) continue;
        u.re = z[i].re - z[j].re;
        u.im = z[i].im - z[j].im;
        if (!quotient(one, u, inv)) continue;
        sum.re += inv.re;
        sum.im += inv.im;
      }
      multiply(w, sum, u);
      u.re = 1 - u.re;
      u.im = -u.im;
      if (!quotient(w, u, step)) step = w;
      z[i].re -= step.re;
      z[i].im -= step.im;
      const mpf_class size = z[i].re * z[i].re + z[i].im * z[i].im;
      const mpf_class change = step.re * step.re + step.im * step.im;
      if (change > limit * size) {
        converged = false;
        // |f(z)| against the rounding of its evaluation, which stays below
        // 2^(16 - precision) of the sum of the magnitudes of its terms.
        radius = sqrt(size);
        magnitude = 0;
        for (std::size_t k = c.size(); k-- > 0;) magnitude = magnitude * radius + abs(c[k]);
        magnitude *= noise;
        if (value.re * value.re + value.im * value.im > magnitude * magnitude) moving = true;
      }
      if (change > worst * size) worst = change / size;
      // Diverging, or running into a root at 0, which the polynomials here
      // never have: no use going on.
      long e = 0;
      mpf_get_d_2exp(&e, size.get_mpf_t());
      if (size == 0 || e > kExponentLimit || e < -kExponentLimit) return false;
    }
    if (converged) return true;
    if (reached) mpf_get_d_2exp(reached, worst.get_mpf_t());
    if (after >= 0 || worst < loose) ++after;
    if (after >= 3) return true;
    // No progress for a while, and the values at the approximations still
    // moving are lost in rounding: the precision is used up (the caller may
    // go on with more). While a value is more than rounding, its correction
    // is real progress even where it does not shrink (an approximation
    // decades off its root closes in by a steady factor a sweep, one on the
    // axis beside a pair leaves it by one): the iteration goes on, within
    // its bound, since more bits would not help it.
    if (moving) {
      stalled = 0;
    } else if (worst * 4 < best) {
      best = worst;
      stalled = 0;
    } else if (++stalled > kStallSweeps) {
      return false;
    }
  }
  return false;
}

// Starting values of Bini: on circles whose radii the upper convex hull of
// the points (k, log2 |f_k|) gives, as many on each as its edge is long, so
// that roots of very different sizes start near their own size (c[0] is not
// 0: no root lies at 0).
std::vector<MpfComplex> startingValues(const std::vector<mpf_class>& c, mp_bitcnt_t precision) {
  const int d = static_cast<int>(c.size()) - 1;
  std::vector<std::pair<int, double>> points;  // (k, log2 |c_k|)
  for (int k = 0; k <= d; ++k) {
    if (c[static_cast<std::size_t>(k)] == 0) continue;
    long e = 0;
    const double m = mpf_get_d_2exp(&e, c[static_cast<std::size_t>(k)].get_mpf_t());
    points.emplace_back(k, static_cast<double>(e) + std::log2(std::fabs(m)));
  }
  std::vector<std::pair<int, double>> hull;
  for (const auto& p : points) {
    while (hull.size() >= 2) {
      const auto& a = hull[hull.size() - 2];
      const auto& b = hull.back();
      // b lies on or below the line from a to p: not on the upper hull
      if ((b.second - a.second) * (p.first - a.first) <= (p.second - a.second) * (b.first - a.first))
        hull.pop_back();
      else
        break;
    }
    hull.push_back(p);
  }
  std::vector<MpfComplex> z;
  for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
    const int n = hull[i + 1].first - hull[i].first;
    const double logRadius = (hull[i].second - hull[i + 1].second) / n;
    const double whole = std::floor(logRadius);
    for (int j = 0; j < n; ++j) {
      const double angle = 2 * std::numbers::pi * (static_cast<double>(j) / n + static_cast<double>(i) / d) + 0.7;
      MpfComplex s(precision);
      s.re = std::exp2(logRadius - whole) * std::cos(angle);
      s.im = std::exp2(logRadius - whole) * std::sin(angle);
      const long shift = static_cast<long>(whole);
      for (mpf_class* part : {&s.re, &s.im}) {
        if (shift >= 0)
          mpf_mul_2exp(part->get_mpf_t(), part->get_mpf_t(), static_cast<mp_bitcnt_t>(shift));
        else
          mpf_div_2exp(part->get_mpf_t(), part->get_mpf_t(), static_cast<mp_bitcnt_t>(-shift));
      }
      z.push_back(std::move(s));
    }
  }
  return z;
}

// f(z) and f'(z) at z = (a + jb) / c exactly, for f of integer
// coefficients and degree d: c^d f(z) = fr + j fi and c^(d-1) f'(z) = dr + j di.
struct ExactValues {
  mpz_class c, fr, fi, dr, di;
};

ExactValues exactValues(const std::vector<mpz_class>& f, const mpq_class& x, const mpq_class& y) {
  const std::size_t d = f.size() - 1;
  ExactValues v;
  mpz_lcm(v.c.get_mpz_t(), x.get_den_mpz_t(), y.get_den_mpz_t());
  const mpz_class a = x.get_num() * (v.c / x.get_den()), b = y.get_num() * (v.c / y.get_den());
  // c^k g(z) for g of degree k, by Horner's rule on (a + jb) / c.
  auto scaled = [&](std::size_t top, auto coefficient, mpz_class& re, mpz_class& im) {
    re = coefficient(top);
    im = 0;
    mpz_class power = 1;
    for (std::size_t k = top; k-- > 0;) {
      power *= v.c;
      const mpz_class nr = re * a - im * b + coefficient(k) * power;
      im = re * b + im * a;
      re = nr;
    }
  };
  scaled(d, [&](std::size_t k) { return f[k]; }, v.fr, v.fi);
  scaled(d - 1, [&](std::size_t k) { return f[k + 1] * static_cast<unsigned long>(k + 1); }, v.dr, v.di);
  return v;
}

// (d |f(z) / f'(z)|)^2 for f of integer coefficients and degree d, exactly:
// a root of f lies within d |f(z) / f'(z)| of z. Negative where f'(z) = 0.
mpq_class inclusionSquared(const std::vector<mpz_class>& f, const mpq_class& x, const mpq_class& y) {
  const std::size_t d = f.size() - 1;
  const ExactValues v = exactValues(f, x, y);
  // |f|^2 / |f'|^2 = |c^d f|^2 / (c^2 |c^(d-1) f'|^2)
  const mpz_class below = v.c * v.c * (v.dr * v.dr + v.di * v.di);
  if (below == 0) return -1;
  return mpq_class(static_cast<unsigned long>(d * d)) * mpq_class(v.fr * v.fr + v.fi * v.fi, below);
}

// A candidate root: exact parts and the same in extended precision.
struct Candidate {
  mpq_class re, im;
  WideComplex wide;
};

enum class Proof { None, Proved, Accurate };

// One step of Newton's method from the candidate, in exact arithmetic, its
// parts rounded to 128 bits: from a root that extended precision leaves
// short of the digits of a double (a lightly damped pole of a ladder), it
// reaches about twice as many. Where f'(z) = 0 the candidate stays.
Candidate newtonStep(const std::vector<mpz_class>& F, const Candidate& z) {
  const ExactValues v = exactValues(F, z.re, z.im);
  const mpz_class below = v.c * (v.dr * v.dr + v.di * v.di);
  if (below == 0) return z;
  // f / f' = (fr + j fi) (dr - j di) / (c |dr + j di|^2)
  const mpq_class stepRe(v.fr * v.dr + v.fi * v.di, below), stepIm(v.fi * v.dr - v.fr * v.di, below);
  Candidate out;
  out.re = mpq_class(mpf_class(z.re - stepRe, 128));
  out.im = mpq_class(mpf_class(z.im - stepIm, 128));
  out.wide = WideComplex(wideOf(out.re), wideOf(out.im));
  return out;
}

// Proves `pairs` non-real roots in the upper half plane from the candidates:
// the ones with the largest imaginary parts, each in a disc that holds a
// root, lies in the upper half plane and meets no other; with the real roots
// counted apart, these are all the roots. Accurate when the radius of each
// disc is below 2^-54 of both parts of its centre, so that each part rounds
// to its double (of the imaginary part alone for the axisPairs nearest the
// imaginary axis, whose real parts are 0).
Proof proveDiscs(const std::vector<mpz_class>& F, std::vector<Candidate> candidates, int pairs, int axisPairs,
                 std::vector<WideComplex>& upper) {
  std::erase_if(candidates, [](const Candidate& c) { return c.im <= 0; });
  if (static_cast<int>(candidates.size()) < pairs) return Proof::None;
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.im > b.im; });
  candidates.resize(static_cast<std::size_t>(pairs));
  std::vector<std::size_t> byAxis(candidates.size());
  for (std::size_t i = 0; i < byAxis.size(); ++i) byAxis[i] = i;
  std::sort(byAxis.begin(), byAxis.end(), [&](std::size_t a, std::size_t b) {
    return abs(candidates[a].re) * candidates[b].im < abs(candidates[b].re) * candidates[a].im;
  });
  std::vector<bool> onAxis(candidates.size(), false);
  for (int k = 0; k < axisPairs && k < pairs; ++k) onAxis[byAxis[static_cast<std::size_t>(k)]] = true;
  const mpq_class apart(2401, 10000);  // 0.49^2: discs of neighbours stay apart
  const mpq_class fine = powerOfTwo(-108);
  bool accurate = true;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    mpq_class radius = c.im * c.im;
    for (std::size_t j = 0; j < candidates.size(); ++j) {
      if (j == i) continue;
      const mpq_class dr = c.re - candidates[j].re, di = c.im - candidates[j].im;
      radius = std::min(radius, mpq_class(apart * (dr * dr + di * di)));
    }
    const mpq_class inclusion = inclusionSquared(F, c.re, c.im);
    if (!(inclusion >= 0 && inclusion < radius)) return Proof::None;
    if (inclusion > fine * c.im * c.im || (!onAxis[i] && inclusion > fine * c.re * c.re)) accurate = false;
  }
  upper.clear();
  for (const Candidate& c : candidates) upper.push_back(c.wide);
  return accurate ? Proof::Accurate : Proof::Proved;
}

// Newton's method in extended precision from z on f; keeps each step only
// while it shrinks |f|.
WideComplex polish(const std::vector<Wide>& f, WideComplex z) {
  auto value = [&](WideComplex at, WideComplex& slope) {
    WideComplex v = 0, d = 0;
    for (std::size_t k = f.size(); k-- > 0;) {
      d = d * at + v;
      v = v * at + f[k];
    }
    slope = d;
    return v;
  };
  WideComplex slope;
  WideComplex v = value(z, slope);
  for (int i = 0; i < kNewtonSteps && std::abs(v) != 0; ++i) {
    if (std::abs(slope) == 0) break;
    const WideComplex next = z - v / slope;
    WideComplex nextSlope;
    const WideComplex nv = value(next, nextSlope);
    if (!finite(next) || !(std::abs(nv) < std::abs(v))) break;
    const bool small = std::abs(next - z) <= 1e-19L * std::abs(next);
    z = next;
    v = nv;
    slope = nextSlope;
    if (small) break;
  }
  return z;
}

// The non-real roots: the candidates polished in extended precision first,
// then, while the discs do not prove them accurately, the iteration on all
// roots at 128, 256, ... bits. The best proof found is kept.
bool complexRoots(const ExactPolynomial& f, const std::vector<mpz_class>& F, const std::vector<WideComplex>& hints,
                  int pairs, int axisPairs, std::vector<WideComplex>& upper) {
  if (pairs == 0) return true;
  std::vector<Wide> wf;
  for (const mpq_class& q : f) wf.push_back(wideOf(q));
  std::vector<Candidate> candidates;
  for (const WideComplex& h : hints) {
    const WideComplex z = polish(wf, h);
    candidates.push_back({exactOf(z.real()), exactOf(z.imag()), z});
  }
  std::vector<WideComplex> proved;
  Proof best = proveDiscs(F, candidates, pairs, axisPairs, proved);
  if (best == Proof::Accurate) {
    upper = proved;
    return true;
  }
  if (best == Proof::Proved) upper = proved;
  // The iteration starts beside the candidates, each pushed off by 2^-20 of
  // its size in a direction of its own: from points on the real axis it
  // would never leave it, nor separate two equal candidates.
  // A root at 0 is real and known: the iteration runs on f / s and
  // without the candidate nearest to 0.
  ExactPolynomial g = f;
  if (!g.empty() && g[0] == 0 && !candidates.empty()) {
    g.erase(g.begin());
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i)
      if (std::abs(candidates[i].wide) < std::abs(candidates[nearest].wide)) nearest = i;
    candidates.erase(candidates.begin() + static_cast<long>(nearest));
  }
  std::vector<MpfComplex> z;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const WideComplex w = candidates[i].wide;
    const Wide size = std::abs(w) > 0 ? std::abs(w) : 1;
    const WideComplex push = std::polar(std::ldexp(size, -20), 0.7L + static_cast<Wide>(i));
    MpfComplex m(kFirstPrecision);
    m.re = mpf_class(candidates[i].re + exactOf(push.real()), kFirstPrecision);
    m.im = mpf_class(candidates[i].im + exactOf(push.imag()), kFirstPrecision);
    z.push_back(std::move(m));
  }
  for (mp_bitcnt_t precision = kFirstPrecision; precision <= kLastPrecision; precision *= 2) {
    for (MpfComplex& m : z) {
      m.re.set_prec(precision);
      m.im.set_prec(precision);
    }
    aberth(mpfCoefficients(g, precision), z, precision, kAberthIterations);
    candidates.clear();
    for (const MpfComplex& m : z) {
      const mpq_class re(m.re), im(m.im);
      candidates.push_back({re, im, WideComplex(wideOf(m.re), wideOf(m.im))});
    }
    const Proof proof = proveDiscs(F, candidates, pairs, axisPairs, proved);
    if (proof == Proof::None) continue;
    upper = proved;
    best = proof;
    if (proof == Proof::Accurate) break;
  }
  return best != Proof::None;
}

// The usual case, without the Sturm sequence: the candidates above the axis
// proved by discs with their conjugates below it, and each candidate on the
// axis the double nearest to a root by a sign change of f across the
// half-ulps around it (or f exactly 0 there); distinct doubles hold distinct
// roots, and with the discs they account for every root of f. False where
// that does not work out, for the exact isolation to take over.
bool quickRoots(const ExactPolynomial& f, const std::vector<WideComplex>& hints, int axisPairs,
                std::vector<WideComplex>& roots) {
  const ExactSign sign(integerMultiple(f));
  std::vector<Wide> wf;
  for (const mpq_class& q : f) wf.push_back(wideOf(q));
  std::vector<Candidate> candidates;
  std::vector<double> reals;
  int above = 0, below = 0;
  for (const WideComplex& h : hints) {
    if (h.imag() == 0) {
      double x = static_cast<double>(polish(wf, h).real());
      if (x != 0.0 && std::isnormal(x) && !sign.brackets(x)) {
        x = sign.polished(x);
        // mpf rounds toward 0: the neighbours may hold the root's double.
        for (double next : {std::nextafter(x, -kInfinity), std::nextafter(x, kInfinity)})
          if (!sign.brackets(x) && std::isnormal(next) && sign.brackets(next)) x = next;
      }
      if (x != 0.0 ? !std::isnormal(x) || std::fabs(x) == DBL_MAX : sign.at(0.0) != 0) return false;
      reals.push_back(x);
      continue;
    }
    const WideComplex z = polish(wf, h);
    if (!finite(z)) return false;
    (z.imag() > 0 ? above : below) += 1;
    candidates.push_back({exactOf(z.real()), exactOf(z.imag()), z});
  }
  if (above != below) return false;
  std::vector<WideComplex> upper;
  if (above > 0 && proveDiscs(sign.polynomial(), candidates, above, axisPairs, upper) != Proof::Accurate) {
    // Candidates short of a double's digits: one exact Newton step each.
    for (Candidate& c : candidates) c = newtonStep(sign.polynomial(), c);
    if (proveDiscs(sign.polynomial(), candidates, above, axisPairs, upper) != Proof::Accurate) return false;
  }
  std::sort(reals.begin(), reals.end());
  for (std::size_t i = 0; i < reals.size(); ++i) {
    const double x = reals[i];
    if (i > 0 && !(reals[i - 1] < x)) return false;
    if (x != 0.0 && !sign.brackets(x)) return false;  // f(0) = 0 was seen above
  }
  for (double x : reals) roots.emplace_back(x, 0);
  for (const WideComplex& u : upper) {
    roots.push_back(u);
    roots.push_back(std::conj(u));
  }
  return true;
}

}  // namespace

bool settleRoots(const ExactPolynomial& f, const std::vector<WideComplex>& hints, int axisPairs,
                 std::vector<WideComplex>& roots) {
  roots.clear();
  const int d = exactDegree(f);
  if (d < 1 || static_cast<int>(hints.size()) != d) return false;
  for (const WideComplex& h : hints)
    if (!finite(h)) return false;
  if (quickRoots(f, hints, axisPairs, roots)) return true;
  std::vector<Wide> realParts;
  for (const WideComplex& h : hints) realParts.push_back(h.real());
  std::vector<Wide> reals;
  if (!realRoots(f, realParts, reals)) return false;
  const int nonReal = d - static_cast<int>(reals.size());
  if (nonReal < 0 || nonReal % 2 != 0) return false;
  std::vector<WideComplex> upper;
  const std::vector<mpz_class> F = integerMultiple(f);
  if (!complexRoots(f, F, hints, nonReal / 2, axisPairs, upper)) {
    // Hints from which the iteration proves no roots within its bounds (a
    // double-precision finder that lost the small roots of a polynomial
    // whose roots spread over many decades gives a cluster where they lie
    // decades apart, and the way from there can be longer than the
    // iteration's sweeps): approximations from no starting values, on
    // circles of the sizes of the roots, take their place.
    std::vector<WideComplex> fresh;
    if (!simultaneousRoots(f, fresh) || !complexRoots(f, F, fresh, nonReal / 2, axisPairs, upper)) return false;
  }
  for (Wide x : reals) roots.emplace_back(x, 0);
  for (const WideComplex& u : upper) {
    roots.push_back(u);
    roots.push_back(std::conj(u));
  }
  return true;
}

bool simultaneousRoots(const ExactPolynomial& f, std::vector<WideComplex>& roots) {
  roots.clear();
  if (exactDegree(f) < 1) return false;
  // Roots at 0 are exact; the iteration finds the others.
  std::size_t zeros = 0;
  while (zeros + 1 < f.size() && f[zeros] == 0) ++zeros;
  roots.assign(zeros, WideComplex(0, 0));
  if (zeros + 1 == f.size()) return true;
  // Where the precision runs out before the iteration converges (the terms
  // of a polynomial whose roots spread over many decades cancel), it goes
  // on from where it stands with twice as many bits.
  const ExactPolynomial g(f.begin() + static_cast<long>(zeros), f.end());
  std::vector<MpfComplex> z = startingValues(mpfCoefficients(g, kFirstPrecision), kFirstPrecision);
  // A cluster of roots closer than any of these precisions separates
  // converges slowly: approximations that stand still within 2^-60 of
  // their size are good enough for the exact isolation that follows.
  bool converged = false;
  long reached = 0;
  for (mp_bitcnt_t precision = kFirstPrecision; !converged && precision <= kHintPrecision; precision *= 2) {
    for (MpfComplex& m : z) {
      m.re.set_prec(precision);
      m.im.set_prec(precision);
    }
    converged = aberth(mpfCoefficients(g, precision), z, precision, kAberthIterations, &reached) || reached < -120;
  }
  if (!converged) return false;
  for (const MpfComplex& m : z) {
    const WideComplex w(wideOf(m.re), wideOf(m.im));
    if (!finite(w)) return false;
    roots.push_back(w);
  }
  return true;
}


}  // namespace zarb
