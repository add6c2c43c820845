#include "core/exact/real_roots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "core/exact/mpf_complex.h"

namespace zarb {

ExactSign::ExactSign(std::vector<mpz_class> p) : exact_(std::move(p)) {
  for (const mpz_class& c : exact_) {
    rounded_.emplace_back(c, kFilterBits);
    magnitude_.emplace_back(abs(rounded_.back()));
  }
  wideHeld_ = wideArithmetic() && widePairsOf(exact_, wide_);
}

std::optional<int> ExactSign::wideSign(long double x) const {
  if (!wideHeld_) return std::nullopt;
  const std::optional<Bounded> v = compensatedValue(wide_, x);
  return v ? signOf(*v) : std::nullopt;
}

int ExactSign::at(const mpq_class& x) const {
  if (exact_.empty()) return 0;
  // A point of at most 64 significant bits is a long double exactly.
  if (wideHeld_ && mpz_sizeinbase(x.get_num_mpz_t(), 2) <= 64 && mpz_popcount(x.get_den_mpz_t()) == 1) {
    const long shift = static_cast<long>(mpz_scan1(x.get_den_mpz_t(), 0));
    if (shift < 16000) {
      mpz_class m;
      mpz_abs(m.get_mpz_t(), x.get_num_mpz_t());
      const long double magnitude = std::ldexp(static_cast<long double>(mpz_get_ui(m.get_mpz_t())), static_cast<int>(-shift));
      if (const std::optional<int> s = wideSign(x < 0 ? -magnitude : magnitude)) return *s;
    }
  }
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

double ExactSign::polished(double x) const {
  if (wideHeld_) {
    // The values of the compensated rule are good to about 2^-115 of the
    // terms' size, as the 128 bits below are; the slope needs no such care.
    long double z = x;
    for (int i = 0; i < 8 && exact_.size() > 1; ++i) {
      const std::optional<Bounded> v = compensatedValue(wide_, z);
      if (!v) break;
      long double slope = 0, value = wide_.back().hi;
      for (std::size_t k = wide_.size() - 1; k-- > 0;) {
        slope = slope * z + value;
        value = value * z + wide_[k].hi;
      }
      if (slope == 0 || !std::isfinite(slope)) break;
      z -= v->value / slope;
    }
    const double out = static_cast<double>(z);
    if (std::isfinite(out)) return out;
  }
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

bool ExactSign::brackets(double x) const {
  // The half-ulps around x are long doubles exactly.
  const long double lowerHalf = (static_cast<long double>(std::nextafter(x, -kInfinity)) + x) / 2,
                    higherHalf = (static_cast<long double>(std::nextafter(x, kInfinity)) + x) / 2;
  const std::optional<int> below = wideSign(lowerHalf), above = wideSign(higherHalf);
  if (below && above) return *below * *above < 0;
  const mpq_class here(x), lower(std::nextafter(x, -kInfinity)), higher(std::nextafter(x, kInfinity));
  return at(mpq_class((lower + here) / 2)) * at(mpq_class((here + higher) / 2)) < 0;
}

namespace {

using Wide = long double;

constexpr int kMaxBisections = 20000;  // Sturm bisections of one polynomial

// The double nearest to q (ties to even), if it is 0 or a normal number.
std::optional<double> normalDouble(const mpq_class& q) {
  if (q == 0) return 0.0;
  const double d = ratioToDouble(q);
  if (!std::isnormal(d)) return std::nullopt;
  return d;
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
  return powerOfTwo(top + 1);
}

// The signs of f and of its Sturm sequence at rational points, each member
// an ExactSign.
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
}  // namespace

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

bool positiveRealRoots(const ExactPolynomial& g, const std::vector<long double>& hints, std::vector<long double>& roots) {
  roots.clear();
  std::vector<Wide> all;
  if (exactDegree(g) < 1 || !realRoots(g, hints, all)) return false;
  for (Wide x : all)
    if (x > 0) roots.push_back(x);
  std::sort(roots.begin(), roots.end());
  return true;
}

}  // namespace zarb
