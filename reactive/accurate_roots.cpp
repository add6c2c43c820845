#include "reactive/accurate_roots.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "reactive/exact_pencil.h"
#include "reactive/exact_polynomial.h"

namespace zarb {
namespace {

using Wide = long double;
using WideComplex = std::complex<Wide>;

Wide wide(const mpq_class& q) {
  const double hi = ratioToDouble(q);
  const double lo = ratioToDouble(q - mpq_class(hi));
  return static_cast<Wide>(hi) + static_cast<Wide>(lo);
}

struct WidePoly {
  std::vector<Wide> c;  // ascending
  WideComplex value(WideComplex z, WideComplex& slope) const {
    WideComplex v = 0, d = 0;
    for (std::size_t k = c.size(); k-- > 0;) {
      d = d * z + v;
      v = v * z + c[k];
    }
    slope = d;
    return v;
  }
};

// Newton's method from z on f; keeps each step only while it shrinks |f|.
WideComplex polish(const WidePoly& f, WideComplex z) {
  WideComplex slope;
  WideComplex v = f.value(z, slope);
  for (int i = 0; i < 12 && std::abs(v) != 0; ++i) {
    if (std::abs(slope) == 0) break;
    const WideComplex next = z - v / slope;
    WideComplex nextSlope;
    const WideComplex nv = f.value(next, nextSlope);
    if (!(std::abs(nv) < std::abs(v))) break;
    const bool small = std::abs(next - z) <= 1e-19L * std::abs(next);
    z = next;
    v = nv;
    slope = nextSlope;
    if (small) break;
  }
  return z;
}

WidePoly widen(const ExactPolynomial& p) {
  WidePoly w;
  for (const mpq_class& q : p) w.c.push_back(wide(q));
  return w;
}

void record(RootList& r, double re, double im) {
  r.re[static_cast<std::size_t>(r.count)] = re;
  r.im[static_cast<std::size_t>(r.count)] = im;
  ++r.count;
}

bool finiteRoots(const RootList& r) {
  for (int i = 0; i < r.count; ++i)
    if (!std::isfinite(r.re[static_cast<std::size_t>(i)]) || !std::isfinite(r.im[static_cast<std::size_t>(i)])) return false;
  return true;
}

// Roots of the monic square-free factor f, found on its rounded form; false
// unless every root found is a finite number (none else may reach the exact
// decisions, which convert them to rationals).
bool rawRoots(const ExactPolynomial& f, RootList& roots) {
  const int m = static_cast<int>(f.size()) - 1;
  std::vector<double> coef(f.size());
  for (std::size_t k = 0; k < f.size(); ++k) coef[k] = ratioToDouble(f[k]);
  if (polynomialRoots(coef, m, roots) == RootStatus::Ok && finiteRoots(roots)) return true;
  return companionRoots(coef, m, roots) && finiteRoots(roots);
}

// Whether both parts of z convert to finite doubles: only such values may
// become exact rationals.
bool representable(WideComplex z) {
  return std::isfinite(static_cast<double>(z.real())) && std::isfinite(static_cast<double>(z.imag()));
}

// v as an exact rational; v must be representable.
mpq_class exact(Wide v) {
  const double hi = static_cast<double>(v);
  return mpq_class(hi) + mpq_class(static_cast<double>(v - static_cast<Wide>(hi)));
}

// (d |f(z) / f'(z)|)^2 for f of integer coefficients and degree d, exactly: a
// root of f lies within d |f(z) / f'(z)| of z. Negative where f'(z) = 0.
mpq_class inclusionSquared(const std::vector<mpz_class>& f, WideComplex z) {
  const std::size_t d = f.size() - 1;
  const mpq_class x = exact(z.real()), y = exact(z.imag());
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

bool rootWithin(const mpq_class& inclusion, Wide radius) {
  const mpq_class r = exact(radius);
  return inclusion >= 0 && inclusion < r * r;
}

// Newton's method in 256-bit arithmetic from z on f, for a root that extended
// precision cannot place (a pair close to the axis is a cluster of two roots).
WideComplex polishFinely(const ExactPolynomial& f, WideComplex z) {
  constexpr mp_bitcnt_t kBits = 256;
  std::vector<mpf_class> c;
  for (const mpq_class& q : f) c.emplace_back(q, kBits);
  mpf_class x(0, kBits), y(0, kBits);
  x = exact(z.real());
  y = exact(z.imag());
  for (int i = 0; i < 80; ++i) {
    mpf_class vr(c.back(), kBits), vi(0, kBits), dr(0, kBits), di(0, kBits), t(0, kBits);
    for (std::size_t k = c.size() - 1; k-- > 0;) {
      t = dr * x - di * y + vr;
      di = dr * y + di * x + vi;
      dr = t;
      t = vr * x - vi * y + c[k];
      vi = vr * y + vi * x;
      vr = t;
    }
    const mpf_class n = dr * dr + di * di;
    if (n == 0) break;
    const mpf_class sr = (vr * dr + vi * di) / n, si = (vi * dr - vr * di) / n;
    x -= sr;
    y -= si;
    const mpf_class step = abs(sr) + abs(si), size = abs(x) + abs(y);
    if (step == 0 || step < size * mpf_class(std::ldexp(1.0, -200), kBits)) break;
  }
  const double xh = x.get_d(), yh = y.get_d();
  const mpf_class xl(x - xh, kBits), yl(y - yh, kBits);
  return {static_cast<Wide>(xh) + static_cast<Wide>(xl.get_d()), static_cast<Wide>(yh) + static_cast<Wide>(yl.get_d())};
}

// The sign of f at v, from v's bits: a dyadic a / 2^k, with no fraction to
// reduce. The midpoint of two neighbouring doubles is such a value.
static_assert(std::numeric_limits<Wide>::digits >= 64, "midpoints of doubles need a 64-bit significand");
int signOfValue(const std::vector<mpz_class>& f, Wide v) {
  if (v == 0) return signAt(f, mpz_class(0), mpz_class(1));
  if (!std::isfinite(v)) {
    // The limit: the sign of the leading term.
    const int lead = sgn(f.back());
    return v > 0 || (f.size() - 1) % 2 == 0 ? lead : -lead;
  }
  int e = 0;
  const Wide m = std::frexp(v, &e);
  mpz_class a = static_cast<unsigned long>(std::ldexp(std::fabs(m), 64)), b = 1;
  if (m < 0) a = -a;
  if (e >= 64) {
    mpz_mul_2exp(a.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(e - 64));
  } else {
    mpz_mul_2exp(b.get_mpz_t(), b.get_mpz_t(), static_cast<mp_bitcnt_t>(64 - e));
  }
  return signAt(f, a, b);
}

Wide midpoint(double a, double b) { return (static_cast<Wide>(a) + static_cast<Wide>(b)) / 2; }

// Whether f changes sign between the midpoints of x and its two neighbours.
bool brackets(const std::vector<mpz_class>& f, double x) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  return signOfValue(f, midpoint(x, std::nextafter(x, -kInf))) * signOfValue(f, midpoint(x, std::nextafter(x, kInf))) < 0;
}

// The double nearest to the real root of f (integer coefficients) that x
// approximates, by exact signs: a bracket of doubles around x, widened until
// f changes sign across it, halved down to two neighbours, and the nearer of
// them chosen by the sign at their exact midpoint.
double nearestRealRoot(const std::vector<mpz_class>& f, double x) {
  const int sx = signOfValue(f, x);
  if (sx == 0) return x;
  double a = x, b = x;
  int sa = sx;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double step = std::max(std::fabs(std::nextafter(x, kInf) - x), std::numeric_limits<double>::denorm_min());
  for (bool found = false; !found; step *= 2) {
    if (!std::isfinite(x + step) || !std::isfinite(x - step)) return x;
    if (signOfValue(f, x - step) != sx) {
      a = x - step;
      sa = -sx;
      b = x;
      found = true;
    } else if (signOfValue(f, x + step) != sx) {
      a = x;
      sa = sx;
      b = x + step;
      found = true;
    }
  }
  while (std::nextafter(a, kInf) < b) {
    const double m = a + (b - a) / 2;
    if (!(m > a && m < b)) break;
    const int sm = signOfValue(f, m);
    if (sm == 0) return m;
    if (sm == sa) {
      a = m;
    } else {
      b = m;
    }
  }
  return signOfValue(f, midpoint(a, b)) == sa ? b : a;
}

// Which roots of the square-free f are real, decided exactly; z holds f's
// roots as found and polished, and comes back with the real ones on the axis
// (imaginary part 0) and the others as exact conjugate pairs. Off the axis a
// root is proved by a disc around it that holds a root and stays in its half
// plane (the discs kept apart); on the axis by a sign change of f between
// dyadic points that separate the candidates. When the two bounds meet, the
// count is proved; otherwise the Sturm count settles it. A real root comes
// back as the double nearest to it.
// False, the candidates unchanged, where one of them is not representable.
bool settleRealRoots(const ExactPolynomial& f, const WidePoly& wf, std::vector<WideComplex>& z, bool retry = true) {
  for (const WideComplex& c : z)
    if (!representable(c)) return false;
  const std::size_t d = z.size();
  const std::vector<mpz_class> F = integerMultiple(f);
  std::vector<bool> off(d, false);
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < d; ++i) {
    if (!(z[i].imag() > 0)) continue;
    Wide radius = z[i].imag();
    for (std::size_t j = 0; j < d; ++j)
      if (j != i && z[j].imag() > 0) radius = std::min(radius, 0.49L * std::abs(z[i] - z[j]));
    mpq_class inclusion = inclusionSquared(F, z[i]);
    if (!rootWithin(inclusion, radius)) continue;
    // The digits of both parts, the smaller one included, where extended
    // precision has not placed them.
    if (!rootWithin(inclusion, std::ldexp(z[i].imag(), -60))) {
      const WideComplex finer = polishFinely(f, z[i]);
      if (representable(finer) && finer.imag() > 0) {
        const mpq_class again = inclusionSquared(F, finer);
        if (again < inclusion && rootWithin(again, std::min(radius, finer.imag()))) z[i] = finer;
      }
    }
    std::size_t partner = d;
    for (std::size_t j = 0; j < d; ++j)
      if (!off[j] && z[j].imag() < 0 && (partner == d || std::abs(z[j] - std::conj(z[i])) < std::abs(z[partner] - std::conj(z[i]))))
        partner = j;
    if (partner == d) continue;
    off[i] = off[partner] = true;
    z[partner] = std::conj(z[i]);
    ++pairs;
  }
  std::vector<std::size_t> axis;
  for (std::size_t i = 0; i < d; ++i)
    if (!off[i]) axis.push_back(i);
  std::sort(axis.begin(), axis.end(), [&](std::size_t a, std::size_t b) { return z[a].real() < z[b].real(); });
  // The usual case: f changes sign across the half-ulps around each candidate
  // rounded to a double, which proves a root there and that this double is
  // the nearest to it; distinct doubles hold distinct roots.
  std::vector<double> nearest(axis.size());
  bool bracketed = axis.size() == d - 2 * pairs;
  for (std::size_t k = 0; k < axis.size() && bracketed; ++k) {
    const WideComplex c = z[axis[k]];
    nearest[k] = static_cast<double>(c.imag() == 0 ? c.real() : polish(wf, WideComplex(c.real(), 0)).real());
    bracketed = brackets(F, nearest[k]) && (k == 0 || nearest[k - 1] < nearest[k]);
  }
  if (bracketed) {
    for (std::size_t k = 0; k < axis.size(); ++k) z[axis[k]] = WideComplex(nearest[k], 0);
    return true;
  }
  // changes[k]: whether f changes sign across the interval of axis[k].
  const int lead = sgn(F.back());
  std::vector<int> signs{(d % 2 == 0) ? lead : -lead};
  bool separated = true;
  for (std::size_t k = 0; k + 1 < axis.size(); ++k) {
    const mpq_class mid = (exact(z[axis[k]].real()) + exact(z[axis[k + 1]].real())) / 2;
    const int sign = signAt(F, mid.get_num(), mid.get_den());
    separated = separated && z[axis[k]].real() < z[axis[k + 1]].real() && sign != 0;
    signs.push_back(sign);
  }
  signs.push_back(lead);
  std::vector<bool> changes(axis.size());
  std::size_t proved = 0;
  for (std::size_t k = 0; k < axis.size(); ++k) {
    changes[k] = separated && signs[k] * signs[k + 1] < 0;
    if (changes[k]) ++proved;
  }
  auto toAxis = [&](std::size_t i) {
    Wide x = polish(wf, WideComplex(z[i].real(), 0)).real();
    if (!representable(x)) x = z[i].real();
    z[i] = WideComplex(nearestRealRoot(F, static_cast<double>(x)), 0);
  };
  if (proved == d - 2 * pairs) {
    for (std::size_t i : axis) toAxis(i);
    return true;
  }
  const std::size_t real = static_cast<std::size_t>(realRoots(f));
  if (separated && real == proved) {
    // The candidates without a sign change are conjugate pairs that the
    // finder took for real roots: neighbours, polished again off the axis.
    std::vector<std::size_t> loose;
    for (std::size_t k = 0; k < axis.size(); ++k) {
      if (changes[k]) {
        toAxis(axis[k]);
      } else {
        loose.push_back(axis[k]);
      }
    }
    for (std::size_t k = 0; k + 1 < loose.size(); k += 2) {
      const Wide mean = (z[loose[k]].real() + z[loose[k + 1]].real()) / 2;
      const Wide half = std::max((z[loose[k + 1]].real() - z[loose[k]].real()) / 2, 1e-12L * std::max(std::fabs(mean), 1.0L));
      WideComplex w = polishFinely(f, polish(wf, WideComplex(mean, half)));
      if (w.imag() < 0) w = std::conj(w);
      z[loose[k]] = w;
      z[loose[k + 1]] = std::conj(w);
    }
    return !retry || settleRealRoots(f, wf, z, false);
  }
  if (retry && real > proved) {
    // Close real roots that the finder took for a conjugate pair: each
    // polished again on the axis, from either side of the pair.
    for (std::size_t i : axis)
      if (z[i].imag() != 0) z[i] = polish(wf, WideComplex(z[i].real() + (z[i].imag() > 0 ? 1 : -1) * std::fabs(z[i].imag()), 0));
    return settleRealRoots(f, wf, z, false);
  }
  // Last resort: the Sturm count, given to the candidates nearest the axis.
  std::vector<std::size_t> order(d);
  for (std::size_t i = 0; i < d; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::fabs(z[a].imag()) < std::fabs(z[b].imag());
  });
  for (std::size_t k = 0; k < real && k < d; ++k) toAxis(order[k]);
  return true;
}

}  // namespace

bool companionRoots(std::span<const double> coef, int m, RootList& roots) {
  roots = RootList{};
  if (m < 1 || m > kMaxRootDegree || static_cast<int>(coef.size()) < m + 1 || coef[static_cast<std::size_t>(m)] == 0.0)
    return false;
  // Upper Hessenberg companion matrix, 1-based as in the classic routine.
  const int n = m;
  std::vector<std::vector<double>> a(static_cast<std::size_t>(n + 1), std::vector<double>(static_cast<std::size_t>(n + 1), 0.0));
  auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
  const double lead = coef[static_cast<std::size_t>(m)];
  for (int j = 1; j <= n; ++j) {
    A(1, j) = -coef[static_cast<std::size_t>(m - j)] / lead;
    if (!std::isfinite(A(1, j))) return false;  // the iteration needs a finite matrix
  }
  for (int i = 2; i <= n; ++i) A(i, i - 1) = 1.0;
  // Balancing by powers of two. Each sweep that changes the matrix brings a
  // row and its column closer in norm; the sweeps and the steps of each
  // scale are bounded all the same, so that no entry can run off the range.
  constexpr int kSweeps = 100, kScaleSteps = 64;
  bool done = false;
  for (int sweep = 0; !done && sweep < kSweeps; ++sweep) {
    done = true;
    for (int i = 1; i <= n; ++i) {
      double r = 0.0, c = 0.0;
      for (int j = 1; j <= n; ++j)
        if (j != i) {
          c += std::fabs(A(j, i));
          r += std::fabs(A(i, j));
        }
      if (c == 0.0 || r == 0.0) continue;
      double g = r / 2.0, f = 1.0;
      const double s = c + r;
      for (int step = 0; c < g && step < kScaleSteps; ++step) {
        f *= 2.0;
        c *= 4.0;
      }
      g = r * 2.0;
      for (int step = 0; c > g && step < kScaleSteps; ++step) {
        f /= 2.0;
        c /= 4.0;
      }
      if ((c + r) / f < 0.95 * s) {
        done = false;
        g = 1.0 / f;
        for (int j = 1; j <= n; ++j) A(i, j) *= g;
        for (int j = 1; j <= n; ++j) A(j, i) *= f;
      }
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!std::isfinite(A(i, j))) return false;
  // Francis double-shift QR (hqr).
  std::vector<double> wr(static_cast<std::size_t>(n + 1)), wi(static_cast<std::size_t>(n + 1));
  double anorm = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = std::max(i - 1, 1); j <= n; ++j) anorm += std::fabs(A(i, j));
  int nn = n;
  double t = 0.0, p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, z = 0.0;
  while (nn >= 1) {
    int its = 0, l = 0;
    do {
      for (l = nn; l >= 2; --l) {
        s = std::fabs(A(l - 1, l - 1)) + std::fabs(A(l, l));
        if (s == 0.0) s = anorm;
        if (std::fabs(A(l, l - 1)) + s == s) {
          A(l, l - 1) = 0.0;
          break;
        }
      }
      x = A(nn, nn);
      if (l == nn) {
        wr[static_cast<std::size_t>(nn)] = x + t;
        wi[static_cast<std::size_t>(nn--)] = 0.0;
      } else {
        y = A(nn - 1, nn - 1);
        w = A(nn, nn - 1) * A(nn - 1, nn);
        if (l == nn - 1) {
          p = 0.5 * (y - x);
          q = p * p + w;
          z = std::sqrt(std::fabs(q));
          x += t;
          if (q >= 0.0) {
            z = p + (p >= 0.0 ? std::fabs(z) : -std::fabs(z));
            wr[static_cast<std::size_t>(nn - 1)] = wr[static_cast<std::size_t>(nn)] = x + z;
            if (z != 0.0) wr[static_cast<std::size_t>(nn)] = x - w / z;
            wi[static_cast<std::size_t>(nn - 1)] = wi[static_cast<std::size_t>(nn)] = 0.0;
          } else {
            wr[static_cast<std::size_t>(nn - 1)] = wr[static_cast<std::size_t>(nn)] = x + p;
            wi[static_cast<std::size_t>(nn - 1)] = -(wi[static_cast<std::size_t>(nn)] = z);
          }
          nn -= 2;
        } else {
          if (its == 60) return false;
          if (its == 10 || its == 20) {
            t += x;
            for (int i = 1; i <= nn; ++i) A(i, i) -= x;
            s = std::fabs(A(nn, nn - 1)) + std::fabs(A(nn - 1, nn - 2));
            y = x = 0.75 * s;
            w = -0.4375 * s * s;
          }
          ++its;
          int mm = nn - 2;
          for (; mm >= l; --mm) {
            z = A(mm, mm);
            r = x - z;
            s = y - z;
            p = (r * s - w) / A(mm + 1, mm) + A(mm, mm + 1);
            q = A(mm + 1, mm + 1) - z - r - s;
            r = A(mm + 2, mm + 1);
            s = std::fabs(p) + std::fabs(q) + std::fabs(r);
            p /= s;
            q /= s;
            r /= s;
            if (mm == l) break;
            const double u = std::fabs(A(mm, mm - 1)) * (std::fabs(q) + std::fabs(r));
            const double v = std::fabs(p) * (std::fabs(A(mm - 1, mm - 1)) + std::fabs(z) + std::fabs(A(mm + 1, mm + 1)));
            if (u + v == v) break;
          }
          for (int i = mm + 2; i <= nn; ++i) {
            A(i, i - 2) = 0.0;
            if (i != mm + 2) A(i, i - 3) = 0.0;
          }
          for (int k = mm; k <= nn - 1; ++k) {
            if (k != mm) {
              p = A(k, k - 1);
              q = A(k + 1, k - 1);
              r = 0.0;
              if (k != nn - 1) r = A(k + 2, k - 1);
              if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0.0) {
                p /= x;
                q /= x;
                r /= x;
              }
            }
            const double sq = std::sqrt(p * p + q * q + r * r);
            if ((s = (p >= 0.0 ? sq : -sq)) != 0.0) {
              if (k == mm) {
                if (l != mm) A(k, k - 1) = -A(k, k - 1);
              } else {
                A(k, k - 1) = -s * x;
              }
              p += s;
              x = p / s;
              y = q / s;
              z = r / s;
              q /= p;
              r /= p;
              for (int j = k; j <= nn; ++j) {
                p = A(k, j) + q * A(k + 1, j);
                if (k != nn - 1) {
                  p += r * A(k + 2, j);
                  A(k + 2, j) -= p * z;
                }
                A(k + 1, j) -= p * y;
                A(k, j) -= p * x;
              }
              const int mmin = nn < k + 3 ? nn : k + 3;
              for (int i = l; i <= mmin; ++i) {
                p = x * A(i, k) + y * A(i, k + 1);
                if (k != nn - 1) {
                  p += z * A(i, k + 2);
                  A(i, k + 2) -= p * r;
                }
                A(i, k + 1) -= p * q;
                A(i, k) -= p;
              }
            }
          }
        }
      }
    } while (l < nn - 1);
  }
  // Conjugates next to each other, as polynomialRoots gives them.
  for (int i = 1; i <= n; ++i) {
    if (wi[static_cast<std::size_t>(i)] == 0.0) {
      record(roots, wr[static_cast<std::size_t>(i)], 0.0);
    } else if (wi[static_cast<std::size_t>(i)] > 0.0) {
      record(roots, wr[static_cast<std::size_t>(i)], wi[static_cast<std::size_t>(i)]);
      record(roots, wr[static_cast<std::size_t>(i)], -wi[static_cast<std::size_t>(i)]);
    }
  }
  return roots.count == n;
}

RootStatus accurateRoots(const ExactPolynomial& p0, RootList& roots) {
  roots = RootList{};
  const ExactPolynomial p = trimmed(p0);
  const int m = static_cast<int>(p.size()) - 1;
  if (m < 1) return RootStatus::DegreeBelowOne;
  if (m > kMaxRootDegree) return RootStatus::DegreeAboveLimit;
  ExactPolynomial monicP = p;
  for (mpq_class& c : monicP) c /= p.back();

  // The printed order: the root finder's on the whole polynomial.
  RootList order;
  if (!rawRoots(monicP, order)) return RootStatus::NoConvergence;

  // The exact roots as a multiset: each square-free factor's roots, polished on it.
  struct Root {
    WideComplex z;
    bool used = false;
  };
  std::vector<Root> exact;
  if (squarefree(monicP)) {
    const WidePoly f = widen(monicP);
    std::vector<WideComplex> z;
    for (int i = 0; i < order.count; ++i)
      z.push_back(polish(f, WideComplex(order.re[static_cast<std::size_t>(i)], order.im[static_cast<std::size_t>(i)])));
    if (!settleRealRoots(monicP, f, z)) return RootStatus::NoConvergence;
    for (const WideComplex& w : z) exact.push_back({w});
  } else {
    const std::vector<ExactPolynomial> factors = squarefreeFactors(monicP);
    for (std::size_t i = 0; i < factors.size(); ++i) {
      if (factors[i].size() <= 1) continue;
      RootList r;
      if (!rawRoots(factors[i], r)) return RootStatus::NoConvergence;
      const WidePoly f = widen(factors[i]);
      std::vector<WideComplex> z;
      for (int k = 0; k < r.count; ++k)
        z.push_back(polish(f, WideComplex(r.re[static_cast<std::size_t>(k)], r.im[static_cast<std::size_t>(k)])));
      if (!settleRealRoots(factors[i], f, z)) return RootStatus::NoConvergence;
      for (const WideComplex& w : z)
        for (std::size_t rep = 0; rep <= i; ++rep) exact.push_back({w});
    }
  }
  // Each root of the printed order takes the nearest exact one not yet taken.
  for (int i = 0; i < order.count; ++i) {
    const WideComplex z(order.re[static_cast<std::size_t>(i)], order.im[static_cast<std::size_t>(i)]);
    Root* best = nullptr;
    for (Root& e : exact)
      if (!e.used && (!best || std::abs(e.z - z) < std::abs(best->z - z))) best = &e;
    if (!best) break;
    best->used = true;
    record(roots, static_cast<double>(best->z.real()), static_cast<double>(best->z.imag()));
  }
  // Roots on the imaginary axis, decided exactly: they are common to p(s)
  // and p(-s), whose common factor h is even once its roots at 0 are taken
  // out; h(s) = H(s^2), and each negative real root x of H (counted by the
  // Sturm sequence) gives the pair +-j sqrt(-x), whose real part is 0.
  if (!coprime(monicP, reflected(monicP))) {
    ExactPolynomial h = gcd(monicP, reflected(monicP));
    while (h.size() > 1 && h[0] == 0) h.erase(h.begin());
    ExactPolynomial H;
    for (std::size_t k = 0; k < h.size(); k += 2) H.push_back(h[k]);
    const int axisPairs = negativeRealRoots(H);
    RootList xs;
    if (axisPairs > 0 && H.size() > 1 && accurateRoots(H, xs) == RootStatus::Ok) {
      // The negative real roots of H: its real roots come with imaginary part 0 (decided exactly), so they sort first.
      std::vector<std::pair<double, double>> candidates;  // (|im| / |x|, x)
      for (int i = 0; i < xs.count; ++i)
        if (xs.re[static_cast<std::size_t>(i)] < 0.0)
          candidates.emplace_back(std::fabs(xs.im[static_cast<std::size_t>(i)] / xs.re[static_cast<std::size_t>(i)]),
                                  xs.re[static_cast<std::size_t>(i)]);
      std::sort(candidates.begin(), candidates.end());
      std::vector<bool> fixed(static_cast<std::size_t>(roots.count), false);
      for (int k = 0; k < axisPairs && k < static_cast<int>(candidates.size()); ++k) {
        const double w = std::sqrt(-candidates[static_cast<std::size_t>(k)].second);
        for (double target : {w, -w}) {
          int best = -1;
          for (int i = 0; i < roots.count; ++i) {
            const std::size_t j = static_cast<std::size_t>(i);
            if (fixed[j]) continue;
            if (best < 0 || std::hypot(roots.re[j], roots.im[j] - target) <
                                std::hypot(roots.re[static_cast<std::size_t>(best)], roots.im[static_cast<std::size_t>(best)] - target))
              best = i;
          }
          if (best < 0) break;
          fixed[static_cast<std::size_t>(best)] = true;
          roots.re[static_cast<std::size_t>(best)] = 0.0;
          roots.im[static_cast<std::size_t>(best)] = roots.im[static_cast<std::size_t>(best)] < 0.0 ? -w : w;
        }
      }
    }
  }
  // A conjugate pair stays exactly conjugate.
  for (int i = 0; i + 1 < roots.count; ++i) {
    const std::size_t a = static_cast<std::size_t>(i), b = a + 1;
    if (roots.im[a] != 0.0 && roots.im[b] != 0.0 && order.im[a] != 0.0 && order.im[b] == -order.im[a] && order.re[a] == order.re[b]) {
      roots.re[b] = roots.re[a];
      roots.im[b] = -roots.im[a];
      ++i;
    }
  }
  if (roots.count != m || !finiteRoots(roots)) {
    roots = RootList{};
    return RootStatus::NoConvergence;
  }
  return RootStatus::Ok;
}

}  // namespace zarb
