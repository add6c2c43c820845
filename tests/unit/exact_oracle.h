// The tests' own exact arithmetic: determinants of small matrices whose
// entries are polynomials in s with rational coefficients, by rational
// Gaussian elimination at integer points and Lagrange interpolation (GMP
// mpq). Independent of the engine's multi-modular route.
#pragma once

#include <gmpxx.h>

#include <vector>

namespace zarb::test {

using QPoly = std::vector<mpq_class>;  // ascending powers of s

inline mpq_class evaluate(const QPoly& p, const mpq_class& s) {
  mpq_class v = 0;
  for (std::size_t k = p.size(); k-- > 0;) v = v * s + p[k];
  return v;
}

// det of a rational matrix (copied), by elimination with any nonzero pivot.
inline mpq_class rationalDet(std::vector<std::vector<mpq_class>> m) {
  const std::size_t n = m.size();
  mpq_class det = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    while (p < n && m[p][k] == 0) ++p;
    if (p == n) return 0;
    if (p != k) {
      std::swap(m[p], m[k]);
      det = -det;
    }
    det *= m[k][k];
    for (std::size_t i = k + 1; i < n; ++i) {
      if (m[i][k] == 0) continue;
      const mpq_class f = m[i][k] / m[k][k];
      for (std::size_t j = k; j < n; ++j) m[i][j] -= f * m[k][j];
    }
  }
  return det;
}

// det of a matrix of polynomials of total degree at most `degree`.
inline QPoly polynomialDet(const std::vector<std::vector<QPoly>>& m, int degree) {
  const std::size_t n = m.size();
  std::vector<mpq_class> xs, ys;
  for (int t = 0; t <= degree; ++t) {
    std::vector<std::vector<mpq_class>> v(n, std::vector<mpq_class>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) v[i][j] = evaluate(m[i][j], t);
    xs.emplace_back(t);
    ys.push_back(rationalDet(v));
  }
  // Lagrange: sum y_i prod_{j != i} (s - x_j) / (x_i - x_j).
  QPoly out(static_cast<std::size_t>(degree) + 1);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    QPoly basis{1};
    mpq_class denom = 1;
    for (std::size_t j = 0; j < xs.size(); ++j) {
      if (j == i) continue;
      QPoly next(basis.size() + 1);
      for (std::size_t k = 0; k < basis.size(); ++k) {
        next[k + 1] += basis[k];
        next[k] -= basis[k] * xs[j];
      }
      basis = next;
      denom *= xs[i] - xs[j];
    }
    for (std::size_t k = 0; k < out.size() && k < basis.size(); ++k) out[k] += ys[i] * basis[k] / denom;
  }
  return out;
}

inline int degreeOf(const QPoly& p) {
  for (int k = static_cast<int>(p.size()) - 1; k >= 0; --k)
    if (p[static_cast<std::size_t>(k)] != 0) return k;
  return -1;
}

}  // namespace zarb::test
