#include "core/exact/pencil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarb {
namespace {

using Field = MontgomeryField;

// The problem with its values as binary fractions, the row scalings and the
// bound that sets how many primes are needed.
struct Prepared {
  int rows = 0, cols = 0, size = 0;
  std::vector<std::pair<ExactNumber, int>> terms;  // value, divisor index (-1 = none), per stamp
  std::vector<std::int64_t> divisors;              // the parts prime to 10, positive
  std::vector<int> rowShift;                       // a_i of L_i = 2^a_i 5^b_i prod(divisor parts)
  std::vector<int> rowFives;                       // b_i
  std::vector<std::vector<int>> rowDivisors;  // distinct divisor indices per row
  std::vector<bool> sRow;
  int degree = 0;  // number of pencil rows with an s term
  std::size_t needed = 0;
};

// A sum of magnitudes f 2^e held as sum 2^top, so that it cannot overflow
// for any finite doubles.
struct ScaledSum {
  double sum = 0.0;
  int top = 0;
  void add(double f, int e) {
    if (sum == 0.0 || e > top) {
      sum = std::ldexp(sum, top - e) + f;
      top = e;
    } else {
      sum += std::ldexp(f, e - top);
    }
  }
  double log2() const { return std::log2(sum) + top; }
};

// log2 |x| for x != 0.
double log2Of(const ExactNumber& x) {
  constexpr double kLog2Of5 = 2.321928094887362;
  return std::log2(static_cast<double>(x.mantissa < 0 ? -x.mantissa : x.mantissa)) + x.twos + kLog2Of5 * x.fives;
}

bool prepare(const PencilProblem& problem, Prepared& pr) {
  const int n = problem.size, R = n + problem.borderRows, C = n + problem.borderColumns;
  if (problem.invalid || n < 0 || problem.borderRows < 0 || problem.borderColumns < 0) return false;
  pr.rows = R;
  pr.cols = C;
  pr.size = n;
  pr.sRow.assign(static_cast<std::size_t>(R), false);
  pr.rowShift.assign(static_cast<std::size_t>(R), std::numeric_limits<int>::min());
  pr.rowFives.assign(static_cast<std::size_t>(R), std::numeric_limits<int>::min());
  pr.rowDivisors.resize(static_cast<std::size_t>(R));
  std::vector<ScaledSum> rowSum(static_cast<std::size_t>(R));
  for (const PencilStamp& st : problem.stamps) {
    if (st.row < 0 || st.row >= R || st.col < 0 || st.col >= C) return false;
    const ExactNumber& v = st.value;
    const ExactNumber& d = st.divisor;
    if (d.mantissa == 0 || v.mantissa == 0) return false;
    if (st.power != 0 && (st.power != 1 || st.row >= n || st.col >= n)) return false;
    int index = -1;
    if (d.mantissa != 1 && d.mantissa != -1) {
      const std::int64_t part = d.mantissa < 0 ? -d.mantissa : d.mantissa;
      for (std::size_t i = 0; i < pr.divisors.size(); ++i)
        if (pr.divisors[i] == part) index = static_cast<int>(i);
      if (index < 0) {
        index = static_cast<int>(pr.divisors.size());
        pr.divisors.push_back(part);
      }
      auto& list = pr.rowDivisors[static_cast<std::size_t>(st.row)];
      if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
    }
    // value / divisor = (v.m / d.m) 2^(v.a - d.a) 5^(v.b - d.b); the
    // divisor's sign and its powers of 2 and 5 go into the value.
    const ExactNumber term{d.mantissa < 0 ? -v.mantissa : v.mantissa, v.twos - d.twos, v.fives - d.fives};
    pr.terms.emplace_back(term, index);
    int& shift = pr.rowShift[static_cast<std::size_t>(st.row)];
    shift = std::max(shift, -term.twos);
    int& fives = pr.rowFives[static_cast<std::size_t>(st.row)];
    fives = std::max(fives, -term.fives);
    // |value / divisor| as 2^e f with 1 <= f < 2 (and a margin for the logarithms).
    const double bits = log2Of(v) - log2Of(d);
    const double e = std::floor(bits);
    rowSum[static_cast<std::size_t>(st.row)].add(std::exp2(bits - e) * (1.0 + 1e-12), static_cast<int>(e));
    if (st.power) pr.sRow[static_cast<std::size_t>(st.row)] = true;
  }
  // Bits of each integer row sum: |sum| 2^a prod(odd divisors), one bit of margin.
  std::vector<double> rowBits(static_cast<std::size_t>(R), 0.0);
  for (int i = 0; i < R; ++i) {
    int& shift = pr.rowShift[static_cast<std::size_t>(i)];
    if (shift == std::numeric_limits<int>::min()) shift = 0;
    int& fives = pr.rowFives[static_cast<std::size_t>(i)];
    if (fives == std::numeric_limits<int>::min()) fives = 0;
    if (rowSum[static_cast<std::size_t>(i)].sum == 0.0) continue;
    double bits = rowSum[static_cast<std::size_t>(i)].log2() + shift + fives * std::log2(5.0) + 1.0;
    for (int d : pr.rowDivisors[static_cast<std::size_t>(i)])
      bits += std::log2(static_cast<double>(pr.divisors[static_cast<std::size_t>(d)]));
    rowBits[static_cast<std::size_t>(i)] = std::max(bits, 0.0);
  }
  for (int i = 0; i < n; ++i)
    if (pr.sRow[static_cast<std::size_t>(i)]) ++pr.degree;
  double bits = 0.0;
  for (int i = 0; i < n; ++i) bits += rowBits[static_cast<std::size_t>(i)];
  double borderBits = 0.0;
  for (int i = n; i < R; ++i) borderBits = std::max(borderBits, rowBits[static_cast<std::size_t>(i)]);
  // Each coefficient is below 2^bits (the product of the row sums bounds the
  // sum of the coefficients' magnitudes); the primes' product must exceed twice that.
  const double total = bits + borderBits + 2.0;
  pr.needed = static_cast<std::size_t>(std::ceil(total / 61.0)) + 1;
  return true;
}

// The exact L_r of border row r.
mpq_class borderScaleOf(const Prepared& pr, int r) {
  mpq_class scale = 1;
  const int shift = pr.rowShift[static_cast<std::size_t>(r)];
  if (shift >= 0)
    mpz_mul_2exp(scale.get_num_mpz_t(), scale.get_num_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  else
    mpz_mul_2exp(scale.get_den_mpz_t(), scale.get_den_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
  const int fives = pr.rowFives[static_cast<std::size_t>(r)];
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 5, static_cast<unsigned long>(fives < 0 ? -fives : fives));
  if (fives >= 0)
    scale *= power;
  else
    scale /= power;
  for (int d : pr.rowDivisors[static_cast<std::size_t>(r)])
    scale *= mpz_class(static_cast<unsigned long>(pr.divisors[static_cast<std::size_t>(d)]));
  scale.canonicalize();
  return scale;
}

// The entries modulo one prime: dense, rows x cols, constant and s parts.
struct Work {
  int cols = 0;
  std::vector<u64> a, b;
  u64& A(int r, int c) { return a[static_cast<std::size_t>(r * cols + c)]; }
  u64& B(int r, int c) { return b[static_cast<std::size_t>(r * cols + c)]; }
  u64 A(int r, int c) const { return a[static_cast<std::size_t>(r * cols + c)]; }
  u64 B(int r, int c) const { return b[static_cast<std::size_t>(r * cols + c)]; }
};

Work stampModulo(const Prepared& pr, const PencilProblem& problem, const Field& f) {
  Work w;
  w.cols = pr.cols;
  w.a.assign(static_cast<std::size_t>(pr.rows * pr.cols), 0);
  w.b.assign(static_cast<std::size_t>(pr.rows * pr.cols), 0);
  std::vector<u64> divInv(pr.divisors.size());
  for (std::size_t i = 0; i < pr.divisors.size(); ++i) divInv[i] = f.fromInteger(static_cast<u64>(pr.divisors[i]));
  f.invertAll(divInv);
  for (std::size_t s = 0; s < problem.stamps.size(); ++s) {
    const PencilStamp& st = problem.stamps[s];
    u64 v = residue(pr.terms[s].first, f);
    if (pr.terms[s].second >= 0) v = f.mul(v, divInv[static_cast<std::size_t>(pr.terms[s].second)]);
    u64& e = st.power ? w.B(st.row, st.col) : w.A(st.row, st.col);
    e = f.add(e, v);
  }
  return w;
}

// L_i modulo the prime.
u64 rowScale(const Prepared& pr, int i, const Field& f) {
  u64 v = f.mul(f.powerOfTwo(pr.rowShift[static_cast<std::size_t>(i)]), f.powerOfFive(pr.rowFives[static_cast<std::size_t>(i)]));
  for (int d : pr.rowDivisors[static_cast<std::size_t>(i)])
    v = f.mul(v, f.fromInteger(static_cast<u64>(pr.divisors[static_cast<std::size_t>(d)])));
  return v;
}

int permutationSign(const std::vector<int>& order) {
  int inversions = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (order[i] > order[j]) ++inversions;
  return inversions % 2 == 0 ? 1 : -1;
}

using Pivots = std::vector<std::pair<int, int>>;

// Phase 1: elimination with pivots in rows free of s, so that every entry
// stays of degree 1 in s. It follows the given pivots, or (none given)
// chooses them: the constant row with fewest nonzeros, then its sparsest
// column. What remains is the pencil of restRows x restCols.
struct Phase1 {
  bool followed = true;  // false: a given pivot is 0 modulo this prime
  std::vector<int> restRows, restCols;
  u64 pivotProduct = 0;
  int sign = 1;
};

Phase1 eliminateConstantRows(const Prepared& pr, Work& w, const Field& f, Pivots& pivots, bool follow) {
  Phase1 out;
  const int n = pr.size, R = pr.rows, C = pr.cols;
  std::vector<bool> rowDone(static_cast<std::size_t>(R), false), colDone(static_cast<std::size_t>(C), false);
  std::vector<int> rowOrder, colOrder;
  out.pivotProduct = f.one();
  const std::size_t steps = follow ? pivots.size() : static_cast<std::size_t>(n);
  const u64 minusOne = f.neg(f.one());
  std::vector<int> nonzeroCols;
  for (std::size_t step = 0; step < steps; ++step) {
    int r = -1, c = -1;
    if (follow) {
      r = pivots[step].first;
      c = pivots[step].second;
      if (w.A(r, c) == 0) {
        out.followed = false;
        return out;
      }
    } else {
      int best = 1 << 30;
      for (int i = 0; i < n; ++i) {
        if (rowDone[static_cast<std::size_t>(i)] || pr.sRow[static_cast<std::size_t>(i)]) continue;
        int count = 0;
        for (int j = 0; j < n; ++j)
          if (!colDone[static_cast<std::size_t>(j)] && w.A(i, j) != 0) ++count;
        if (count > 0 && count < best) {
          best = count;
          r = i;
        }
      }
      if (r < 0) break;
      best = 1 << 30;
      for (int j = 0; j < n; ++j) {
        if (colDone[static_cast<std::size_t>(j)] || w.A(r, j) == 0) continue;
        int count = 0;
        for (int i = 0; i < R; ++i)
          if (!rowDone[static_cast<std::size_t>(i)] && (w.A(i, j) != 0 || w.B(i, j) != 0)) ++count;
        if (count < best) {
          best = count;
          c = j;
        }
      }
      pivots.emplace_back(r, c);
    }
    rowDone[static_cast<std::size_t>(r)] = true;
    colDone[static_cast<std::size_t>(c)] = true;
    rowOrder.push_back(r);
    colOrder.push_back(c);
    const u64 piv = w.A(r, c);
    out.pivotProduct = f.mul(out.pivotProduct, piv);
    // Most pivots are +-1 (the nullor and source models): no inversion then.
    const u64 pivInv = piv == f.one() ? f.one() : piv == minusOne ? minusOne : f.inverse(piv);
    nonzeroCols.clear();
    for (int j = 0; j < C; ++j)
      if (!colDone[static_cast<std::size_t>(j)] && w.A(r, j) != 0) nonzeroCols.push_back(j);
    for (int i = 0; i < R; ++i) {
      if (rowDone[static_cast<std::size_t>(i)]) continue;
      const u64 ea = w.A(i, c), eb = w.B(i, c);
      if (ea == 0 && eb == 0) continue;
      // row_i := row_i - (e_ic / piv) row_r (row r is constant, so s stays of degree 1).
      const u64 fa = f.mul(ea, pivInv), fb = eb ? f.mul(eb, pivInv) : 0;
      for (int j : nonzeroCols) {
        const u64 rj = w.A(r, j);
        w.A(i, j) = f.sub(w.A(i, j), f.mul(fa, rj));
        if (fb) w.B(i, j) = f.sub(w.B(i, j), f.mul(fb, rj));
      }
    }
  }
  for (int i = 0; i < n; ++i)
    if (!rowDone[static_cast<std::size_t>(i)]) out.restRows.push_back(i);
  for (int j = 0; j < n; ++j)
    if (!colDone[static_cast<std::size_t>(j)]) out.restCols.push_back(j);
  std::vector<int> fullRows = rowOrder, fullCols = colOrder;
  fullRows.insert(fullRows.end(), out.restRows.begin(), out.restRows.end());
  fullCols.insert(fullCols.end(), out.restCols.begin(), out.restCols.end());
  out.sign = permutationSign(fullRows) * permutationSign(fullCols);
  return out;
}

// Phase 2: the pencil that remains, bordered, evaluated at degree + 1
// points t = 1, 2, ... and eliminated there. The points of a batch are
// eliminated in step, so that the pivots of one step are inverted together;
// a point where det M(t) = 0 drops out and the next batch takes further
// points. False when det M(t) = 0 at more points than its degree allows
// (det M is 0 modulo the prime).
bool evaluateAtPoints(const Prepared& pr, const Work& w, const Phase1& p1, const Field& f, Pencil::PrimeValues& out) {
  const int n = pr.size, rb = pr.rows - n, cb = pr.cols - n;
  const int m = static_cast<int>(p1.restRows.size());
  const int points = pr.degree + 1;
  out.bordered.assign(static_cast<std::size_t>(rb), std::vector<std::vector<u64>>(static_cast<std::size_t>(cb)));
  const int W = m + cb, H = m + rb;
  std::vector<int> srcRow(static_cast<std::size_t>(H)), srcCol(static_cast<std::size_t>(W));
  for (int i = 0; i < m; ++i) srcRow[static_cast<std::size_t>(i)] = p1.restRows[static_cast<std::size_t>(i)];
  for (int i = 0; i < rb; ++i) srcRow[static_cast<std::size_t>(m + i)] = n + i;
  for (int j = 0; j < m; ++j) srcCol[static_cast<std::size_t>(j)] = p1.restCols[static_cast<std::size_t>(j)];
  for (int j = 0; j < cb; ++j) srcCol[static_cast<std::size_t>(m + j)] = n + j;
  const int lastT = 2 * points + 2;
  std::vector<u64> mats, pivotsOfStep;
  std::vector<int> live;
  for (int nextT = 1; static_cast<int>(out.points.size()) < points && nextT <= lastT;) {
    const int batch = std::min(points - static_cast<int>(out.points.size()), lastT - nextT + 1);
    const std::size_t area = static_cast<std::size_t>(W * H);
    mats.assign(static_cast<std::size_t>(batch) * area, 0);
    auto at = [&](int q, int i, int j) -> u64& {
      return mats[static_cast<std::size_t>(q) * area + static_cast<std::size_t>(i * W + j)];
    };
    std::vector<int> sign(static_cast<std::size_t>(batch), 1);
    std::vector<u64> diag(static_cast<std::size_t>(batch), f.one());
    std::vector<bool> alive(static_cast<std::size_t>(batch), true);
    for (int q = 0; q < batch; ++q) {
      const u64 tm = f.fromInteger(static_cast<u64>(nextT + q));
      for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
          const int si = srcRow[static_cast<std::size_t>(i)], sj = srcCol[static_cast<std::size_t>(j)];
          at(q, i, j) = f.add(w.A(si, sj), f.mul(w.B(si, sj), tm));
        }
    }
    for (int k = 0; k < m; ++k) {
      live.clear();
      pivotsOfStep.clear();
      for (int q = 0; q < batch; ++q) {
        if (!alive[static_cast<std::size_t>(q)]) continue;
        int p = k;
        while (p < m && at(q, p, k) == 0) ++p;
        if (p == m) {
          alive[static_cast<std::size_t>(q)] = false;
          continue;
        }
        if (p != k) {
          for (int j = 0; j < W; ++j) std::swap(at(q, p, j), at(q, k, j));
          sign[static_cast<std::size_t>(q)] = -sign[static_cast<std::size_t>(q)];
        }
        live.push_back(q);
        pivotsOfStep.push_back(at(q, k, k));
      }
      std::vector<u64> inverses = pivotsOfStep;
      f.invertAll(inverses);
      for (std::size_t l = 0; l < live.size(); ++l) {
        const int q = live[l];
        diag[static_cast<std::size_t>(q)] = f.mul(diag[static_cast<std::size_t>(q)], pivotsOfStep[l]);
        for (int i = k + 1; i < H; ++i) {
          const u64 e = at(q, i, k);
          if (e == 0) continue;
          const u64 factor = f.mul(e, inverses[l]);
          for (int j = k + 1; j < W; ++j) {
            const u64 kj = at(q, k, j);
            if (kj != 0) at(q, i, j) = f.sub(at(q, i, j), f.mul(factor, kj));
          }
          at(q, i, k) = 0;
        }
      }
    }
    for (int q = 0; q < batch; ++q) {
      if (!alive[static_cast<std::size_t>(q)]) continue;
      const u64 det = sign[static_cast<std::size_t>(q)] < 0 ? f.neg(diag[static_cast<std::size_t>(q)])
                                                              : diag[static_cast<std::size_t>(q)];
      out.points.push_back(nextT + q);
      out.det.push_back(det);
      // After the elimination a border entry is d - c P^-1 b.
      for (int r = 0; r < rb; ++r)
        for (int k = 0; k < cb; ++k)
          out.bordered[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)].push_back(f.mul(det, at(q, m + r, m + k)));
    }
    nextT += batch;
  }
  return static_cast<int>(out.points.size()) == points;
}

// Both phases modulo one prime; false when the given pivots fail there
// (choose afresh) or det M is 0 modulo it (zero set).
bool factorModulo(const Prepared& pr, const PencilProblem& problem, std::size_t field, Pivots& pivots, bool follow,
                  Pencil::PrimeValues& out, bool& zero) {
  const Field& f = Field::prime(field);
  zero = false;
  Work w = stampModulo(pr, problem, f);
  const Phase1 p1 = eliminateConstantRows(pr, w, f, pivots, follow);
  if (!p1.followed) return false;
  out = Pencil::PrimeValues{};
  out.field = field;
  if (!evaluateAtPoints(pr, w, p1, f, out)) {
    zero = true;
    return false;
  }
  u64 L = f.one();
  for (int i = 0; i < pr.size; ++i) L = f.mul(L, rowScale(pr, i, f));
  out.scale = f.mul(p1.pivotProduct, L);
  if (p1.sign < 0) out.scale = f.neg(out.scale);
  for (int r = pr.size; r < pr.rows; ++r) out.borderScale.push_back(rowScale(pr, r, f));
  return true;
}

// Newton interpolation through (t_j, v_j), to ascending coefficients.
std::vector<u64> interpolate(const std::vector<int>& t, std::vector<u64> v, const Field& f) {
  const std::size_t n = t.size();
  for (std::size_t j = 1; j < n; ++j)
    for (std::size_t i = n - 1; i >= j; --i) {
      const int diff = t[i] - t[i - j];
      const u64 q = f.mul(f.sub(v[i], v[i - 1]), f.smallInverse(diff < 0 ? -diff : diff));
      v[i] = diff < 0 ? f.neg(q) : q;
      if (i == j) break;
    }
  std::vector<u64> c(n, 0);
  // Horner on the Newton form: c := c (s - t_i) + v_i, from the last.
  for (std::size_t i = n; i-- > 0;) {
    const u64 ti = f.fromInteger(static_cast<u64>(t[i]));
    for (std::size_t k = n - 1; k > 0; --k) c[k] = f.sub(c[k - 1], f.mul(c[k], ti));
    c[0] = f.neg(f.mul(c[0], ti));
    c[0] = f.add(c[0], v[i]);
  }
  return c;
}

// The plain residues of a polynomial from its values at the prime's points, times scale.
std::vector<u64> coefficientsModulo(const Pencil::PrimeValues& pv, const std::vector<u64>& values, u64 scale) {
  const Field& f = Field::prime(pv.field);
  std::vector<u64> c = interpolate(pv.points, values, f);
  for (u64& x : c) x = f.toInteger(f.mul(x, scale));
  return c;
}

// Signed integers from their residues by the Chinese remainder theorem.
Pencil::Remainders remaindersOf(const std::vector<Pencil::PrimeValues>& primes) {
  Pencil::Remainders r;
  for (const Pencil::PrimeValues& pv : primes) {
    const u64 p = Field::prime(pv.field).modulus();
    if (!r.primes.empty()) {
      const Field f(p);
      const u64 pm = mpz_fdiv_ui(r.product.get_mpz_t(), p);
      r.inverses.push_back(f.toInteger(f.inverse(f.fromInteger(pm))));
    }
    r.primes.push_back(p);
    r.products.push_back(r.product);
    r.product *= mpz_class(static_cast<unsigned long>(p));
  }
  return r;
}

mpz_class reconstruct(const Pencil::Remainders& c, const std::vector<u64>& residues) {
  mpz_class x = static_cast<unsigned long>(residues[0]);
  for (std::size_t i = 1; i < c.primes.size(); ++i) {
    const u64 p = c.primes[i];
    const u64 xm = mpz_fdiv_ui(x.get_mpz_t(), p);
    const u64 diff = residues[i] >= xm ? residues[i] - xm : residues[i] + p - xm;
    const u64 u = static_cast<u64>(static_cast<u128>(diff) * c.inverses[i - 1] % p);
    mpz_addmul_ui(x.get_mpz_t(), c.products[i].get_mpz_t(), static_cast<unsigned long>(u));
  }
  const mpz_class half = c.product / 2;
  if (x > half) x -= c.product;
  return x;
}

// Coefficient by coefficient, from the residues of each prime in order.
IntegerPolynomial reconstructPolynomial(const Pencil::Remainders& c, const std::vector<std::vector<u64>>& residues) {
  const std::size_t count = residues.empty() ? 0 : residues[0].size();
  IntegerPolynomial out(count);
  std::vector<u64> r(residues.size());
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t j = 0; j < residues.size(); ++j) r[j] = residues[j][k];
    out[k] = reconstruct(c, r);
  }
  return out;
}

}  // namespace

PencilStatus Pencil::factor(const PencilProblem& problem) {
  *this = Pencil{};
  Prepared pr;
  if (!prepare(problem, pr)) return status_ = PencilStatus::Invalid;
  for (int r = 0; r < problem.borderRows; ++r) borderScale_.push_back(borderScaleOf(pr, problem.size + r));

  // The pivots chosen on the first prime where they work are followed on the others.
  Pivots pivots;
  bool chosen = false;
  std::size_t zeros = 0;
  for (std::size_t i = 0; primes_.size() < pr.needed && zeros < pr.needed; ++i) {
    PrimeValues pv;
    bool zero = false;
    bool done = chosen && factorModulo(pr, problem, i, pivots, true, pv, zero);
    if (!done && !zero) {
      Pivots fresh;
      done = factorModulo(pr, problem, i, fresh, false, pv, zero);
      if (!chosen && done) {
        pivots = std::move(fresh);
        chosen = true;
      }
    }
    if (zero) {
      ++zeros;
      continue;
    }
    if (done) primes_.push_back(std::move(pv));
  }
  primesUsed_ = static_cast<int>(primes_.size() + zeros);
  if (primes_.size() < pr.needed) return status_ = PencilStatus::Singular;  // zero modulo enough primes: exactly
  std::vector<std::vector<u64>> residues;
  for (const PrimeValues& pv : primes_) residues.push_back(coefficientsModulo(pv, pv.det, pv.scale));
  remainders_ = remaindersOf(primes_);
  det_ = reconstructPolynomial(remainders_, residues);
  return status_ = exactDegree(det_) < 0 ? PencilStatus::Singular : PencilStatus::Ok;
}

IntegerPolynomial Pencil::bordered(int row, int column) const {
  if (status_ != PencilStatus::Ok || primes_.empty() || row < 0 || column < 0 ||
      row >= static_cast<int>(primes_[0].bordered.size()) ||
      column >= static_cast<int>(primes_[0].bordered[static_cast<std::size_t>(row)].size()))
    return {};
  const auto r = static_cast<std::size_t>(row), k = static_cast<std::size_t>(column);
  std::vector<std::vector<u64>> residues;
  for (const PrimeValues& pv : primes_) {
    const Field& f = Field::prime(pv.field);
    residues.push_back(coefficientsModulo(pv, pv.bordered[r][k], f.mul(pv.scale, pv.borderScale[r])));
  }
  return reconstructPolynomial(remainders_, residues);
}

const mpq_class& Pencil::borderScale(int row) const {
  static const mpq_class kOne = 1;
  if (row < 0 || row >= static_cast<int>(borderScale_.size())) return kOne;
  return borderScale_[static_cast<std::size_t>(row)];
}

}  // namespace zarb
