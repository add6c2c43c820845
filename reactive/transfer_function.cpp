#include "reactive/transfer_function.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarb {
namespace {

using Coefficients = std::array<double, kMaxStates + 1>;  // c_1 .. c_n of one recurrence

double& at(StateMatrix& m, int r, int c) { return m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; }
double at(const StateMatrix& m, int r, int c) { return m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; }
double at(const StateVector& v, int i) { return v[static_cast<std::size_t>(i)]; }

// A computed value no larger than the rounding error its terms allow is an
// exact zero.
bool isResidue(double value, double bound, int n) {
  const double tolerance = 64.0 * std::max(n, 1) * std::numeric_limits<double>::epsilon();
  return std::fabs(value) <= tolerance * bound;
}

StateMatrix absolute(const StateMatrix& x, int n) {
  StateMatrix a{};
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) at(a, r, c) = std::fabs(at(x, r, c));
  return a;
}

enum class Terms : bool { Signed, Magnitudes };

// Faddeev-LeVerrier: W := X; for i = 1..count: c_i := -(trace W / i), and
// while i < count, M_i := W + c_i I and W := X M_i. The trace is summed in
// ascending rows, the products in ascending k, rows outer, columns inner.
// With Magnitudes on |X|, c_i := +(trace W / i) instead: every entry is then
// the size of the terms the signed recurrence sums there.
void recurrence(const StateMatrix& x, int n, int count, Coefficients& coef, std::array<StateMatrix, kMaxStates>& m,
                Terms terms = Terms::Signed) {
  StateMatrix w = x;
  for (int i = 1; i <= count; ++i) {
    double t = 0.0;
    for (int r = 1; r <= n; ++r) t = at(w, r, r) + t;
    const double ci = terms == Terms::Signed ? -(t / static_cast<double>(i)) : t / static_cast<double>(i);
    coef[static_cast<std::size_t>(i)] = ci;
    if (i >= count) break;
    StateMatrix& mi = m[static_cast<std::size_t>(i)];
    mi = w;
    for (int r = 1; r <= n; ++r) at(mi, r, r) = at(mi, r, r) + ci;
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) {
        double sum = 0.0;
        for (int k = 1; k <= n; ++k) sum = sum + at(x, r, k) * at(mi, k, c);
        at(w, r, c) = sum;
      }
  }
}

// Gauss-Jordan inversion with partial pivoting (the first of equal largest
// magnitudes wins). Also gives det(-A) from the pivots. A pivot that is 0, or
// no more than rounding residue of the matrix's size, means A is singular.
bool invertMatrix(const StateMatrix& a, int n, StateMatrix& inverse, double& determinant) {
  StateMatrix w = a, e{};
  double norm = 0.0;
  for (int r = 1; r <= n; ++r) {
    at(e, r, r) = 1.0;
    double row = 0.0;
    for (int c = 1; c <= n; ++c) row += std::fabs(at(a, r, c));
    norm = std::max(norm, row);
  }
  double det = 1.0;
  for (int k = 1; k <= n; ++k) {
    int p = k;
    for (int j = k; j <= n; ++j)
      if (std::fabs(at(w, j, k)) > std::fabs(at(w, p, k))) p = j;
    if (p != k) {
      std::swap(w[static_cast<std::size_t>(p)], w[static_cast<std::size_t>(k)]);
      std::swap(e[static_cast<std::size_t>(p)], e[static_cast<std::size_t>(k)]);
      det = -det;
    }
    if (at(w, k, k) == 0.0 || isResidue(at(w, k, k), norm, n)) return false;
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      const double f = at(w, j, k) / at(w, k, k);
      for (int c = 1; c <= n; ++c) {
        at(w, j, c) = at(w, j, c) - f * at(w, k, c);
        at(e, j, c) = at(e, j, c) - at(e, k, c) * f;
      }
    }
  }
  for (int i = 1; i <= n; ++i) {
    const double q = at(w, i, i);
    det *= q;
    for (int c = 1; c <= n; ++c) at(inverse, i, c) = at(e, i, c) / q;
  }
  determinant = n % 2 == 0 ? det : -det;
  return std::isfinite(determinant) && determinant != 0.0;
}

// y = M x over states 1..n.
StateVector times(const StateMatrix& m, const StateVector& x, int n) {
  StateVector y{};
  for (int r = 1; r <= n; ++r) {
    double sum = 0.0;
    for (int c = 1; c <= n; ++c) sum = sum + at(m, r, c) * at(x, c);
    y[static_cast<std::size_t>(r)] = sum;
  }
  return y;
}

StateVector absolute(const StateVector& v, int n) {
  StateVector a{};
  for (int i = 1; i <= n; ++i) a[static_cast<std::size_t>(i)] = std::fabs(at(v, i));
  return a;
}

// C M_p v summed as v(r) C(c) M_p(c, r), r outer, c inner; M_0 = I.
double weigh(const StateVector& cRow, const StateMatrix* m, const StateVector& v, int n) {
  double sum = 0.0;
  if (!m) {
    for (int r = 1; r <= n; ++r) sum = sum + at(cRow, r) * at(v, r);
    return sum;
  }
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) sum = sum + at(v, r) * at(cRow, c) * at(*m, c, r);
  return sum;
}

const StateMatrix* term(const std::array<StateMatrix, kMaxStates>& m, int p) {
  return p == 0 ? nullptr : &m[static_cast<std::size_t>(p)];
}

bool finite(const StateModel& m) {
  if (!std::isfinite(m.d)) return false;
  for (int r = 1; r <= m.order; ++r) {
    if (!std::isfinite(at(m.b, r)) || !std::isfinite(at(m.c, r))) return false;
    for (int c = 1; c <= m.order; ++c)
      if (!std::isfinite(at(m.a, r, c))) return false;
  }
  return true;
}

}  // namespace

int polynomialDegree(const Polynomial& p) {
  for (int k = kPolynomialSize - 1; k > 0; --k)
    if (p[static_cast<std::size_t>(k)] != 0.0) return k;
  return 0;
}

namespace {

// den and num by the plain recurrence, or by the split one when terms.split
// (A^-1 and det(-A) are in terms). Returns whether every coefficient is finite.
bool fillPolynomials(const StateModel& model, TransferFunction& tf, AdjugateTerms& terms) {
  const int n = model.order;
  tf.num = {};
  tf.den = {};
  tf.den[static_cast<std::size_t>(n)] = 1.0;
  Polynomial denBound{};
  const StateMatrix absA = absolute(model.a, n);
  Coefficients c{}, cb{};
  // The upper coefficients from A: all n of them, or the upper ceil(n/2).
  const int upper = terms.split ? (n + 1) / 2 : n, lower = n / 2;
  terms.directSteps = std::max(upper - 1, 0);
  terms.inverseSteps = terms.split ? lower - 1 : 0;
  recurrence(model.a, n, upper, c, terms.direct);
  recurrence(absA, n, upper, cb, terms.directBound, Terms::Magnitudes);
  for (int i = 1; i <= upper; ++i) {
    tf.den[static_cast<std::size_t>(n - i)] = c[static_cast<std::size_t>(i)];
    denBound[static_cast<std::size_t>(n - i)] = cb[static_cast<std::size_t>(i)];
  }
  if (terms.split) {
    // The lower floor(n/2) from A^-1: det(sI - A^-1) = (s^n p(1/s)) / c_n
    // with p(s) = det(sI - A), so den[j] = c_n d_j, where d_j are the
    // coefficients of A^-1 and c_n = det(-A) comes from the pivots of the
    // inversion.
    Coefficients d{}, db{};
    recurrence(terms.stateInverse, n, lower, d, terms.inverse);
    recurrence(absolute(terms.stateInverse, n), n, lower, db, terms.inverseBound, Terms::Magnitudes);
    const double cn = terms.determinant;
    tf.den[0] = cn;
    denBound[0] = std::fabs(cn);
    for (int j = 1; j < lower; ++j) {
      tf.den[static_cast<std::size_t>(j)] = cn * d[static_cast<std::size_t>(j)];
      denBound[static_cast<std::size_t>(j)] = std::fabs(cn) * db[static_cast<std::size_t>(j)];
    }
  }
  for (int k = 0; k < n; ++k)
    if (isResidue(tf.den[static_cast<std::size_t>(k)], denBound[static_cast<std::size_t>(k)], n))
      tf.den[static_cast<std::size_t>(k)] = 0.0;
  tf.num = numeratorPolynomial(model, tf, terms, model.b, model.d);
  for (int k = 0; k <= n; ++k)
    if (!std::isfinite(tf.num[static_cast<std::size_t>(k)]) || !std::isfinite(tf.den[static_cast<std::size_t>(k)]))
      return false;
  return true;
}

}  // namespace

bool computeTransferFunction(const StateModel& model, Program program, TransferFunction& tf, AdjugateTerms& terms,
                             ReactiveReport& report) {
  tf = TransferFunction{};
  terms = AdjugateTerms{};
  const int n = model.order;
  const ReactiveMessage failed =
      program == Program::TF ? ReactiveMessage::CouldNotSolveSystem : ReactiveMessage::NoSolutionFound;
  if (n < 0 || n > kMaxStates || !finite(model)) {
    report.add(failed);
    return false;
  }
  tf.order = terms.order = n;
  // The split for order 2 and more when A is invertible; should the A^-1
  // half come out not finite, the plain recurrence on A for all of it.
  if (n >= 2) terms.split = invertMatrix(model.a, n, terms.stateInverse, terms.determinant);
  bool ok = fillPolynomials(model, tf, terms);
  if (!ok && terms.split) {
    terms.split = false;
    ok = fillPolynomials(model, tf, terms);
  }
  if (!ok) report.add(failed);
  return ok;
}

Polynomial numeratorPolynomial(const StateModel& model, const TransferFunction& tf, const AdjugateTerms& terms,
                               const StateVector& v, double s0) {
  Polynomial r{}, bound{};
  const int n = std::clamp(terms.order, 0, kMaxStates);
  r[static_cast<std::size_t>(n)] = s0;
  if (n == 0) return r;
  const StateVector cAbs = absolute(model.c, n), vAbs = absolute(v, n);
  // C adj(sI - A) v: the coefficient of s^(n-1-p) is C M_p v.
  for (int p = 0; p <= terms.directSteps; ++p) {
    const std::size_t j = static_cast<std::size_t>(n - 1 - p);
    r[j] = weigh(model.c, term(terms.direct, p), v, n);
    bound[j] = weigh(cAbs, term(terms.directBound, p), vAbs, n);
  }
  if (terms.split) {
    // The coefficient of s^p is -c_n C N_p A^-1 v, N_p those of A^-1.
    const StateVector w = times(terms.stateInverse, v, n);
    const StateVector wAbs = times(absolute(terms.stateInverse, n), vAbs, n);
    const double cn = terms.determinant;
    for (int p = 0; p <= terms.inverseSteps; ++p) {
      const std::size_t j = static_cast<std::size_t>(p);
      r[j] = -cn * weigh(model.c, term(terms.inverse, p), w, n);
      bound[j] = std::fabs(cn) * weigh(cAbs, term(terms.inverseBound, p), wAbs, n);
    }
  }
  for (int k = 0; k < n; ++k) {
    const std::size_t j = static_cast<std::size_t>(k);
    const double feed = s0 * tf.den[j];
    r[j] = r[j] + feed;
    bound[j] += std::fabs(feed);
    if (isResidue(r[j], bound[j], n)) r[j] = 0.0;
  }
  return r;
}

}  // namespace zarb
