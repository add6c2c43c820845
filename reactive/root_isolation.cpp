#include "reactive/root_isolation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "reactive/exact_pencil.h"
#include "reactive/exact_polynomial.h"
#include "reactive/mpf_complex.h"

namespace zarb {
namespace {

using Wide = long double;
static_assert(std::numeric_limits<Wide>::digits >= 64, "the exact conversions take 64-bit significands");

// Bounds of the loops: far beyond what any polynomial of the programs needs.
constexpr int kMaxBisections = 20000;  // Sturm bisections of one polynomial
constexpr int kNewtonSteps = 12;       // extended-precision polish of a candidate
constexpr int kAberthIterations = 400;
constexpr int kStallSweeps = 12;  // without progress, before the precision is called used up
constexpr mp_bitcnt_t kFirstPrecision = 128, kLastPrecision = 2048;
constexpr mp_bitcnt_t kHintPrecision = 512;  // of the approximations without starting values
constexpr long kExponentLimit = 1L << 24;
constexpr double kInfinity = std::numeric_limits<double>::infinity();  // of the binary exponent of an approximation

// ---------------------------------------------------------------------------
// The boundary between floating and exact values: only finite values cross it.

bool finite(const WideComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// v exactly (v finite): its 64-bit significand and its exponent.
mpq_class exactOf(Wide v) {
  if (v == 0) return 0;
  int e = 0;
  const Wide m = std::frexp(v, &e);  // 0.5 <= |m| < 1
  mpq_class q(mpz_class(static_cast<unsigned long>(std::ldexp(std::fabs(m), 64))));
  if (m < 0) q = -q;
  if (e >= 64)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e - 64));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(64 - e));
  return q;
}

Wide wideOfMpf(const mpf_class& x) {
  long e1 = 0, e2 = 0;
  const double m1 = mpf_get_d_2exp(&e1, x.get_mpf_t());
  mpf_class high(m1, x.get_prec());
  if (e1 >= 0)
    mpf_mul_2exp(high.get_mpf_t(), high.get_mpf_t(), static_cast<mp_bitcnt_t>(e1));
  else
    mpf_div_2exp(high.get_mpf_t(), high.get_mpf_t(), static_cast<mp_bitcnt_t>(-e1));
  const mpf_class rest(x - high, x.get_prec());
  const double m2 = mpf_get_d_2exp(&e2, rest.get_mpf_t());
  auto scaled = [](double m, long e) {
    return std::ldexp(static_cast<Wide>(m), static_cast<int>(std::clamp<long>(e, -20000, 20000)));
  };
  return scaled(m1, e1) + scaled(m2, e2);
}

// The double nearest to q (ties to even), if it is 0 or a normal number.
std::optional<double> normalDouble(const mpq_class& q) {
  if (q == 0) return 0.0;
  const double d = ratioToDouble(q);
  if (!std::isnormal(d)) return std::nullopt;
  return d;
}

mpq_class power2(long e) {
  mpq_class q(1);
  if (e >= 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

// A power of two above every root of the monic p (its Cauchy bound).
mpq_class rootBound(const ExactPolynomial& p) {
  long top = 0;
  for (std::size_t k = 0; k + 1 < p.size(); ++k) {
    if (p[k] == 0) continue;
    const long bits = static_cast<long>(mpz_sizeinbase(p[k].get_num_mpz_t(), 2)) -
                      static_cast<long>(mpz_sizeinbase(p[k].get_den_mpz_t(), 2)) + 1;
    top = std::max(top, bits);
  }
  return power2(top + 1);
}

// ---------------------------------------------------------------------------
// The exact sign tests, in one place: the signs of f and of its Sturm
// sequence at rational points, each an integer polynomial evaluated exactly
// (dyadic points, the usual ones here, by shifts).

// The sign of one integer polynomial at rational points: from its value in
// 128 bits where that exceeds the bound of its rounding errors (the sum of
// the magnitudes of its terms, times 2^-100, is far above them), exactly
// where it does not.
class ExactSign {
 public:
  explicit ExactSign(std::vector<mpz_class> p) : exact_(std::move(p)) {
    for (const mpz_class& c : exact_) {
      rounded_.emplace_back(c, kFilterBits);
      magnitude_.emplace_back(abs(rounded_.back()));
    }
  }
  int at(const mpq_class& x) const {
    if (exact_.empty()) return 0;
    const mpf_class point(x, kFilterBits), size(abs(point));
    mpf_class value(rounded_.back()), bound(magnitude_.back());
    for (std::size_t k = exact_.size() - 1; k-- > 0;) {
      value = value * point + rounded_[k];
      bound = bound * size + magnitude_[k];
    }
    mpf_div_2exp(bound.get_mpf_t(), bound.get_mpf_t(), 100);
    if (value > bound) return 1;
    if (-value > bound) return -1;
    return signAt(exact_, x.get_num(), x.get_den());
  }
  int at(double x) const { return at(mpq_class(x)); }
  const std::vector<mpz_class>& polynomial() const { return exact_; }

  // Newton's method on the real axis in 128 bits from x, which long double
  // cannot do for a root whose condition is poor (a ladder's highest pole).
  double polished(double x) const {
    mpf_class z(x, kFilterBits), value(0, kFilterBits), slope(0, kFilterBits);
    for (int i = 0; i < 8 && exact_.size() > 1; ++i) {
      value = rounded_.back();
      slope = 0;
      for (std::size_t k = exact_.size() - 1; k-- > 0;) {
        slope = slope * z + value;
        value = value * z + rounded_[k];
      }
      if (slope == 0) break;
      z -= value / slope;
    }
    const double out = z.get_d();
    return std::isfinite(out) ? out : x;
  }

  // Whether f changes sign across the half-ulps around x: a root lies
  // there, and x is the double nearest to it.
  bool brackets(double x) const {
    const mpq_class at(x), lower(std::nextafter(x, -kInfinity)), higher(std::nextafter(x, kInfinity));
    return this->at(mpq_class((lower + at) / 2)) * this->at(mpq_class((at + higher) / 2)) < 0;
  }

 private:
  static constexpr mp_bitcnt_t kFilterBits = 128;
  std::vector<mpz_class> exact_;
  std::vector<mpf_class> rounded_, magnitude_;
};

// The signs of f and of its Sturm sequence.
class ExactSigns {
 public:
  ExactSigns() = default;
  explicit ExactSigns(const ExactPolynomial& f) {
    if (exactDegree(f) < 1) {
      members_.emplace_back(integerMultiple(f));
      return;
    }
    for (const ExactPolynomial& member : sturmChain(f)) members_.emplace_back(integerMultiple(member));
  }
  int sign(const mpq_class& x) const { return members_.front().at(x); }
  int sign(double x) const { return members_.front().at(x); }
  // Sign changes of the Sturm sequence at x; the distinct roots in (a, b]
  // are variations(a) - variations(b).
  int variations(const mpq_class& x) const {
    int count = 0, last = 0;
    for (const ExactSign& member : members_) {
      const int s = member.at(x);
      if (s == 0) continue;
      if (last != 0 && s != last) ++count;
      last = s;
    }
    return count;
  }

 private:
  std::vector<ExactSign> members_;
};

// ---------------------------------------------------------------------------
// Real roots.

struct RealIsolation {
  ExactPolynomial rest;               // f without the rational roots met on the way
  ExactSigns signs;                   // of rest
  std::vector<mpq_class> exactRoots;  // met exactly at a split point
  std::vector<std::pair<mpq_class, mpq_class>> intervals;  // each holds one root of rest, not at its ends
  // Intervals of several roots that all round to the same double (ends
  // included): the double and how many roots it stands for.
  std::vector<std::pair<double, int>> clusters;
};

// Whether every point of [a, b] rounds to one double (rounding is monotone:
// the ends decide), a normal one or an end of the normal range.
bool oneDouble(const mpq_class& a, const mpq_class& b) {
  const double x = ratioToDouble(a);
  return x == ratioToDouble(b) && std::isfinite(x);
}

// Splits (-bound, bound) at the given points (those inside it) and bisects
// every part whose Sturm count is 2 or more until each holds one root. A
// split point that is a root is a rational root: it is divided out, and the
// search goes on with the rest, on the same points.
bool isolateRealRoots(const ExactPolynomial& f, std::vector<mpq_class> points, RealIsolation& out) {
  out = RealIsolation{};
  out.rest = f;
  const mpq_class bound = rootBound(f);
  std::erase_if(points, [&](const mpq_class& x) { return !(-bound < x && x < bound); });
  points.push_back(-bound);
  points.push_back(bound);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  int bisections = 0;
  const int degree = exactDegree(f);
  for (int round = 0; round <= degree; ++round) {
    out.signs = ExactSigns(out.rest);
    out.intervals.clear();
    out.clusters.clear();
    if (exactDegree(out.rest) < 1) return true;
    auto divideOut = [&](const mpq_class& x) {
      ExactPolynomial q, r;
      divide(out.rest, ExactPolynomial{-x, 1}, q, r);
      out.rest = q;
      out.exactRoots.push_back(x);
    };
    bool restart = false;
    for (const mpq_class& x : points)
      if (out.signs.sign(x) == 0) {
        divideOut(x);
        restart = true;
        break;
      }
    if (restart) continue;
    std::vector<int> v;
    v.reserve(points.size());
    for (const mpq_class& x : points) v.push_back(out.signs.variations(x));
    for (std::size_t i = 0; i + 1 < points.size() && !restart;) {
      const int count = v[i] - v[i + 1];
      if (count <= 1) {
        if (count == 1) out.intervals.emplace_back(points[i], points[i + 1]);
        ++i;
        continue;
      }
      // Roots closer than the doubles tell apart need no more bisections:
      // each of them is the double they all round to.
      if (oneDouble(points[i], points[i + 1])) {
        out.clusters.emplace_back(ratioToDouble(points[i]), count);
        ++i;
        continue;
      }
      if (++bisections > kMaxBisections) return false;
      const mpq_class m = (points[i] + points[i + 1]) / 2;
      if (out.signs.sign(m) == 0) {
        divideOut(m);
        points.insert(points.begin() + static_cast<long>(i) + 1, m);
        restart = true;
        break;
      }
      points.insert(points.begin() + static_cast<long>(i) + 1, m);
      v.insert(v.begin() + static_cast<long>(i) + 1, out.signs.variations(m));
    }
    if (!restart) return true;
  }
  return false;  // not reached: each round divides out one root
}

// The doubles in order, as integers: one step is one double.
std::int64_t keyOf(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const auto magnitude = static_cast<std::int64_t>(bits & ~(std::uint64_t{1} << 63));
  return std::signbit(x) ? -magnitude : magnitude;
}

double doubleOfKey(std::int64_t key) {
  const std::uint64_t bits = key < 0 ? (static_cast<std::uint64_t>(-key) | (std::uint64_t{1} << 63)) : static_cast<std::uint64_t>(key);
  double x = 0.0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Of the neighbouring doubles u < v, the one nearer to the root of f in
// (a, b), which lies in [u, v]; sa is the sign of f at a. A root exactly
// halfway goes to the even one, as rounding to nearest does.
double nearerOf(const ExactSigns& signs, double u, double v, const mpq_class& a, const mpq_class& b, int sa) {
  const mpq_class mid = (mpq_class(u) + mpq_class(v)) / 2;
  if (mid <= a) return v;
  if (mid >= b) return u;
  const int s = signs.sign(mid);
  if (s == 0) return (keyOf(std::fabs(u)) % 2 == 0) ? u : v;
  return s == sa ? v : u;
}

// The double nearest to the one root of f in (a, b), whose signs at a and b
// differ; the interval lies among the normal doubles of one sign. The hint
// (an approximation of the root) settles it in the usual case: f changes
// sign across the half-ulps around it.
double nearestDouble(const ExactSigns& signs, const mpq_class& a, const mpq_class& b, Wide hint) {
  const int sa = signs.sign(a);
  const double x = static_cast<double>(hint);
  if (std::isnormal(x)) {
    const double below = std::nextafter(x, -kInfinity), above = std::nextafter(x, kInfinity);
    if (std::isfinite(below) && std::isfinite(above)) {
      const mpq_class low = std::max(a, mpq_class((mpq_class(below) + mpq_class(x)) / 2));
      const mpq_class high = std::min(b, mpq_class((mpq_class(x) + mpq_class(above)) / 2));
      if (low < high) {
        const int sl = low == a ? sa : signs.sign(low), sh = high == b ? -sa : signs.sign(high);
        if (sl * sh < 0) return x;
      }
    }
  }
  // The doubles strictly inside (a, b), from lo to hi.
  double lo = ratioToDouble(a);
  if (mpq_class(lo) <= a) lo = std::nextafter(lo, kInfinity);
  double hi = ratioToDouble(b);
  if (mpq_class(hi) >= b) hi = std::nextafter(hi, -kInfinity);
  if (lo > hi) return nearerOf(signs, hi, lo, a, b, sa);  // none: the root lies between these two
  const int sLo = signs.sign(lo);
  if (sLo == 0) return lo;
  if (sLo != sa) return nearerOf(signs, std::nextafter(lo, -kInfinity), lo, a, mpq_class(lo), sa);
  const int sHi = signs.sign(hi);
  if (sHi == 0) return hi;
  if (sHi == sa) return nearerOf(signs, hi, std::nextafter(hi, kInfinity), mpq_class(hi), b, sa);
  // f(lo) has the sign of f(a), f(hi) the other one: at most 64 halvings.
  std::int64_t kl = keyOf(lo), kh = keyOf(hi);
  while (kh - kl > 1) {
    const std::int64_t km = kl + (kh - kl) / 2;
    const double m = doubleOfKey(km);
    const int s = signs.sign(m);
    if (s == 0) return m;
    (s == sa ? kl : kh) = km;
  }
  return nearerOf(signs, doubleOfKey(kl), doubleOfKey(kh), mpq_class(doubleOfKey(kl)), mpq_class(doubleOfKey(kh)), sa);
}

// The split points between the hints, and those that bound the ranges of
// doubles: 0, the smallest and the largest normal number of either sign.
std::vector<mpq_class> splitPoints(std::vector<Wide> hints) {
  std::sort(hints.begin(), hints.end());
  std::vector<mpq_class> points;
  for (std::size_t i = 0; i + 1 < hints.size(); ++i)
    if (hints[i] < hints[i + 1]) points.push_back((exactOf(hints[i]) + exactOf(hints[i + 1])) / 2);
  for (double end : {0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX}) points.emplace_back(end);
  return points;
}

// The hint nearest to the middle of (a, b), preferring those inside it.
Wide hintFor(const std::vector<Wide>& hints, const mpq_class& a, const mpq_class& b) {
  const Wide low = wideOf(a), high = wideOf(b);
  Wide best = std::numeric_limits<Wide>::quiet_NaN();
  for (Wide h : hints)
    if (h > low && h < high && !(std::fabs(h - (low + high) / 2) >= std::fabs(best - (low + high) / 2))) best = h;
  return std::isnan(best) ? (low + high) / 2 : best;
}

// Every real root, as the double nearest to it, or beyond the range of
// normal doubles in extended precision (the hint, or the middle of its
// interval).
bool realRoots(const ExactPolynomial& f, const std::vector<Wide>& hints, std::vector<Wide>& roots) {
  RealIsolation iso;
  if (!isolateRealRoots(f, splitPoints(hints), iso)) return false;
  for (const mpq_class& x : iso.exactRoots) {
    const std::optional<double> d = normalDouble(x);
    roots.push_back(d ? static_cast<Wide>(*d) : wideOf(x));
  }
  const mpq_class largest(DBL_MAX), smallest(DBL_MIN);
  for (const auto& [x, count] : iso.clusters) {
    const bool normal = std::isnormal(x) && std::fabs(x) < DBL_MAX;
    roots.insert(roots.end(), static_cast<std::size_t>(count), normal ? static_cast<Wide>(x) : hintFor(hints, mpq_class(x), mpq_class(x)));
  }
  for (const auto& [a, b] : iso.intervals) {
    const bool huge = b <= -largest || a >= largest;
    const bool tiny = a >= -smallest && b <= smallest;
    const Wide hint = hintFor(hints, a, b);
    roots.push_back(huge || tiny ? hint : static_cast<Wide>(nearestDouble(iso.signs, a, b, hint)));
  }
  return true;
}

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
  const MpfComplex one = [&] {
    MpfComplex o(precision);
    o.re = 1;
    return o;
  }();
  for (int it = 0; it < iterations; ++it) {
    bool converged = true;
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
      if (change > limit * size) converged = false;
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
    // No progress for a while: the precision is used up (the caller may
    // go on with more).
    if (worst * 4 < best) {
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

// (d |f(z) / f'(z)|)^2 for f of integer coefficients and degree d, exactly:
// a root of f lies within d |f(z) / f'(z)| of z. Negative where f'(z) = 0.
mpq_class inclusionSquared(const std::vector<mpz_class>& f, const mpq_class& x, const mpq_class& y) {
  const std::size_t d = f.size() - 1;
  mpz_class c;
  mpz_lcm(c.get_mpz_t(), x.get_den_mpz_t(), y.get_den_mpz_t());
  const mpz_class a = x.get_num() * (c / x.get_den()), b = y.get_num() * (c / y.get_den());
  // c^k g(z) for g of degree k, by Horner's rule on (a + jb) / c.
  auto scaled = [&](std::size_t top, auto coefficient, mpz_class& re, mpz_class& im) {
    re = coefficient(top);
    im = 0;
    mpz_class power = 1;
    for (std::size_t k = top; k-- > 0;) {
      power *= c;
      const mpz_class nr = re * a - im * b + coefficient(k) * power;
      im = re * b + im * a;
      re = nr;
    }
  };
  mpz_class fr, fi, dr, di;
  scaled(d, [&](std::size_t k) { return f[k]; }, fr, fi);
  scaled(d - 1, [&](std::size_t k) { return f[k + 1] * static_cast<unsigned long>(k + 1); }, dr, di);
  // |f|^2 / |f'|^2 = |c^d f|^2 / (c^2 |c^(d-1) f'|^2)
  const mpz_class below = c * c * (dr * dr + di * di);
  if (below == 0) return -1;
  return mpq_class(static_cast<unsigned long>(d * d)) * mpq_class(fr * fr + fi * fi, below);
}

// A candidate root: exact parts and the same in extended precision.
struct Candidate {
  mpq_class re, im;
  WideComplex wide;
};

enum class Proof { None, Proved, Accurate };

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
  const mpq_class fine = power2(-108);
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
      candidates.push_back({re, im, WideComplex(wideOfMpf(m.re), wideOfMpf(m.im))});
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
  if (above > 0 && proveDiscs(sign.polynomial(), candidates, above, axisPairs, upper) != Proof::Accurate) return false;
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

long double wideOf(const mpq_class& q) {
  if (q == 0) return 0;
  const mpz_class a = abs(q.get_num());
  const mpz_class& b = q.get_den();
  const long bits = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(b.get_mpz_t(), 2));
  // A quotient of 63 or 64 bits, cut: an approximation, not a rounding.
  const long shift = 63 - bits;
  mpz_class n = a, d = b;
  if (shift >= 0)
    n <<= static_cast<mp_bitcnt_t>(shift);
  else
    d <<= static_cast<mp_bitcnt_t>(-shift);
  const mpz_class quotient = n / d;
  const Wide v = std::ldexp(static_cast<Wide>(mpz_get_ui(quotient.get_mpz_t())),
                            static_cast<int>(std::clamp<long>(-shift, -20000, 20000)));
  return q < 0 ? -v : v;
}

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
  if (!complexRoots(f, integerMultiple(f), hints, nonReal / 2, axisPairs, upper)) return false;
  for (Wide x : reals) roots.emplace_back(x, 0);
  for (const WideComplex& u : upper) {
    roots.push_back(u);
    roots.push_back(std::conj(u));
  }
  return true;
}

bool positiveRealRoots(const ExactPolynomial& g, const std::vector<long double>& hints, std::vector<long double>& roots) {
  roots.clear();
  std::vector<Wide> all;
  if (exactDegree(g) < 1 || !realRoots(g, hints, all)) return false;
  for (Wide x : all)
    if (x > 0) roots.push_back(x);
  std::sort(roots.begin(), roots.end());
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
    const WideComplex w(wideOfMpf(m.re), wideOfMpf(m.im));
    if (!finite(w)) return false;
    roots.push_back(w);
  }
  return true;
}

}  // namespace zarb
