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

// Roots of the monic square-free factor f, found on its rounded form.
bool rawRoots(const ExactPolynomial& f, RootList& roots) {
  const int m = static_cast<int>(f.size()) - 1;
  std::vector<double> coef(f.size());
  for (std::size_t k = 0; k < f.size(); ++k) coef[k] = ratioToDouble(f[k]);
  if (polynomialRoots(coef, m, roots) == RootStatus::Ok) return true;
  return companionRoots(coef, m, roots);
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
  for (int j = 1; j <= n; ++j) A(1, j) = -coef[static_cast<std::size_t>(m - j)] / lead;
  for (int i = 2; i <= n; ++i) A(i, i - 1) = 1.0;
  // Balancing by powers of two.
  for (bool done = false; !done;) {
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
      while (c < g) {
        f *= 2.0;
        c *= 4.0;
      }
      g = r * 2.0;
      while (c > g) {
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
    for (int i = 0; i < order.count; ++i)
      exact.push_back({polish(f, WideComplex(order.re[static_cast<std::size_t>(i)], order.im[static_cast<std::size_t>(i)]))});
  } else {
    const std::vector<ExactPolynomial> factors = squarefreeFactors(monicP);
    for (std::size_t i = 0; i < factors.size(); ++i) {
      if (factors[i].size() <= 1) continue;
      RootList r;
      if (!rawRoots(factors[i], r)) return RootStatus::NoConvergence;
      const WidePoly f = widen(factors[i]);
      for (int k = 0; k < r.count; ++k) {
        const WideComplex z = polish(f, WideComplex(r.re[static_cast<std::size_t>(k)], r.im[static_cast<std::size_t>(k)]));
        for (std::size_t rep = 0; rep <= i; ++rep) exact.push_back({z});
      }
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
    double re = static_cast<double>(best->z.real()), im = static_cast<double>(best->z.imag());
    if (order.im[static_cast<std::size_t>(i)] == 0.0) im = 0.0;
    record(roots, re, im);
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
      // The negative real roots of H are those of smallest relative imaginary part.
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
    if (order.im[a] != 0.0 && order.im[b] == -order.im[a] && order.re[a] == order.re[b]) {
      roots.re[b] = roots.re[a];
      roots.im[b] = -roots.im[a];
      ++i;
    }
  }
  return roots.count == m ? RootStatus::Ok : RootStatus::NoConvergence;
}

}  // namespace zarb
