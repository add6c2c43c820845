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
    if (f == 0.0) return;
    if (sum == 0.0 || e > top) {
      sum = std::ldexp(sum, top - e) + f;
      top = e;
    } else {
      sum += std::ldexp(f, e - top);
    }
  }
  double log2() const { return sum == 0.0 ? -HUGE_VAL : std::log2(sum) + top; }
};

// log2 |x| for x != 0.
double log2Of(const ExactNumber& x) {
  constexpr double kLog2Of5 = 2.321928094887362;
  return std::log2(static_cast<double>(x.mantissa < 0 ? -x.mantissa : x.mantissa)) + x.twos + kLog2Of5 * x.fives;
}

// log2(2^x + 2^y), for x or y -infinity too.
double log2Sum(double x, double y) {
  if (x < y) std::swap(x, y);
  if (y == -HUGE_VAL) return x;
  return x + std::log2(1.0 + std::exp2(y - x));
}

// log2 of a bound on every coefficient of det(A + s B), from the L2 norms of
// the rows' constant parts (a) and s parts (b), as log2: by the rows'
// linearity det(A + s B) is the sum over the sets S of rows of s^|S| times
// the determinant whose rows in S come from B and the others from A, and
// Hadamard's inequality bounds each such determinant by the product of its
// rows' norms. The sum for one power of s is an elementary symmetric sum.
double hadamardBound(const std::vector<std::pair<double, double>>& rows) {
  std::vector<double> e{0.0};  // e[k]: log2 of the bound on the coefficient of s^k
  for (const auto& [a, b] : rows) {
    std::vector<double> next(e.size() + 1, -HUGE_VAL);
    for (std::size_t k = 0; k < e.size(); ++k) {
      next[k] = log2Sum(next[k], e[k] + a);
      next[k + 1] = log2Sum(next[k + 1], e[k] + b);
    }
    e = std::move(next);
  }
  return *std::max_element(e.begin(), e.end());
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
  // The magnitude of each entry, summed over its stamps: [row][col][power].
  std::vector<ScaledSum> entry(static_cast<std::size_t>(R * C * 2));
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
    entry[static_cast<std::size_t>((st.row * C + st.col) * 2 + st.power)].add(std::exp2(bits - e) * (1.0 + 1e-12),
                                                                             static_cast<int>(e));
    if (st.power) pr.sRow[static_cast<std::size_t>(st.row)] = true;
  }
  for (int i = 0; i < n; ++i)
    if (pr.sRow[static_cast<std::size_t>(i)]) ++pr.degree;
  // The norms of each row made integer (times L_i), as log2: the constant
  // part over the pencil's columns and over all, the s part.
  std::vector<double> a(static_cast<std::size_t>(R)), aAll(static_cast<std::size_t>(R)), b(static_cast<std::size_t>(R));
  for (int i = 0; i < R; ++i) {
    int& shift = pr.rowShift[static_cast<std::size_t>(i)];
    if (shift == std::numeric_limits<int>::min()) shift = 0;
    int& fives = pr.rowFives[static_cast<std::size_t>(i)];
    if (fives == std::numeric_limits<int>::min()) fives = 0;
    double scale = shift + fives * std::log2(5.0);
    for (int d : pr.rowDivisors[static_cast<std::size_t>(i)])
      scale += std::log2(static_cast<double>(pr.divisors[static_cast<std::size_t>(d)]));
    ScaledSum pencilSquares, allSquares, sSquares;
    for (int j = 0; j < C; ++j)
      for (int power = 0; power < 2; ++power) {
        const ScaledSum& e = entry[static_cast<std::size_t>((i * C + j) * 2 + power)];
        if (e.sum == 0.0) continue;
        int x = 0;
        const double f = std::frexp(e.sum, &x);
        (power ? sSquares : j < n ? pencilSquares : allSquares).add(f * f, 2 * (x + e.top));
        if (!power && j < n) allSquares.add(f * f, 2 * (x + e.top));
      }
    a[static_cast<std::size_t>(i)] = pencilSquares.log2() / 2 + scale;
    aAll[static_cast<std::size_t>(i)] = allSquares.log2() / 2 + scale;
    b[static_cast<std::size_t>(i)] = sSquares.log2() / 2 + scale;
  }
  // Every coefficient of det M L and of each det [[M, b_k], [c_r, d_rk]] L L_r
  // is below 2^bits: for the bordered ones each pencil row takes every
  // border column into its norm, and the border row the largest of them.
  std::vector<std::pair<double, double>> pencilRows, borderedRows;
  for (int i = 0; i < n; ++i) {
    pencilRows.emplace_back(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
    borderedRows.emplace_back(aAll[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
  }
  double bits = hadamardBound(pencilRows);
  if (R > n) {
    double borderRow = -HUGE_VAL;
    for (int i = n; i < R; ++i) borderRow = std::max(borderRow, aAll[static_cast<std::size_t>(i)]);
    bits = std::max(bits, hadamardBound(borderedRows) + borderRow);
  }
  // The primes (each above 2^61) must bound twice that; one bit more for
  // the rounding of the logarithms above.
  pr.needed = bits == -HUGE_VAL ? 1 : static_cast<std::size_t>(std::max(1.0, std::ceil((std::max(bits, 0.0) + 2.0) / 61.0)));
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

// Phase 1 eliminates with pivots in rows free of s, so that every entry
// stays of degree 1 in s; phase 2 evaluates the pencil that remains at
// degree + 1 points and eliminates there. The plan of phase 1 (pivots, and
// which rows and columns each step touches, from the pattern of entries
// that can be nonzero) is made on one prime and followed on the others:
// a pattern holds in every field, so only a pivot that is 0 modulo another
// prime makes a new plan. The plan of phase 2 lists, for each step without
// row exchanges, the rows and columns that can be nonzero; a point whose
// diagonal pivot is 0 is eliminated with exchanges instead.
struct Step {
  int row = 0, col = 0;
  bool original = false;  // the pivot entry is as stamped: its inverse comes in the batch
  std::size_t rowsBegin = 0, rowsEnd = 0, colsBegin = 0, colsEnd = 0;
};

struct Plan {
  std::vector<Step> steps;
  std::vector<int> rowList, colList;
  std::vector<int> restRows, restCols;  // of the pencil, in order
  int sign = 1;
  // Phase 2 on the H x W matrix of the rest and the borders.
  int H = 0, W = 0, m = 0;
  std::vector<std::size_t> rows2Begin, cols2Begin;  // per step k, into rows2 and cols2
  std::vector<int> rows2, cols2;
  std::vector<std::pair<int, int>> fill;  // (index into the H x W matrix, source index), the entries to fill
};

// The entries modulo one prime, dense, and the work of one factorisation.
class Elimination {
 public:
  Elimination(const Prepared& pr, const PencilProblem& problem) : pr_(pr), problem_(problem) {
    const auto area = static_cast<std::size_t>(pr.rows * pr.cols);
    a_.resize(area);
    b_.resize(area);
  }

  // Phase 1 and 2 modulo the prime, on the plan (made here on the first
  // prime); false when det M is 0 modulo it (zero set).
  bool factor(std::size_t field, Plan& plan, bool& planned, Pencil::PrimeValues& out, bool& zero) {
    const Field& f = Field::prime(field);
    zero = false;
    out = Pencil::PrimeValues{};
    out.field = field;
    stamp(f);
    if (planned && follow(plan, f)) return finish(plan, f, out, zero);
    // A pivot of the plan is 0 modulo this prime: it gets a plan of its own,
    // and the first plan stays for the primes after it.
    if (planned) stamp(f);
    Plan fresh;
    makePlan(fresh, f);
    if (planned) return finish(fresh, f, out, zero);
    plan = std::move(fresh);
    planned = true;
    return finish(plan, f, out, zero);
  }

 private:
  u64& A(int r, int c) { return a_[static_cast<std::size_t>(r * pr_.cols + c)]; }
  u64& B(int r, int c) { return b_[static_cast<std::size_t>(r * pr_.cols + c)]; }

  void stamp(const Field& f) {
    std::fill(a_.begin(), a_.end(), 0);
    std::fill(b_.begin(), b_.end(), 0);
    divInv_.resize(pr_.divisors.size());
    for (std::size_t i = 0; i < pr_.divisors.size(); ++i) divInv_[i] = f.fromInteger(static_cast<u64>(pr_.divisors[i]));
    f.invertAll(divInv_);
    for (std::size_t s = 0; s < problem_.stamps.size(); ++s) {
      const PencilStamp& st = problem_.stamps[s];
      u64 v = residue(pr_.terms[s].first, f);
      if (pr_.terms[s].second >= 0) v = f.mul(v, divInv_[static_cast<std::size_t>(pr_.terms[s].second)]);
      u64& e = st.power ? B(st.row, st.col) : A(st.row, st.col);
      e = f.add(e, v);
    }
  }

  // Chooses the pivots on this prime's values (the constant row with fewest
  // nonzeros, then its sparsest column) and eliminates, recording the plan.
  void makePlan(Plan& plan, const Field& f) {
    const int n = pr_.size, R = pr_.rows, C = pr_.cols;
    // The pattern: entries that can be nonzero (stamped, or filled).
    std::vector<unsigned char> pa(static_cast<std::size_t>(R * C), 0), pb(pa.size(), 0), touched(pa.size(), 0);
    auto at = [C](int r, int c) { return static_cast<std::size_t>(r * C + c); };
    // The same pattern as lists, by row and by column, for the counts.
    std::vector<std::vector<int>> rowCols(static_cast<std::size_t>(R)), colRows(static_cast<std::size_t>(C));
    auto mark = [&](int r, int c) {
      if (pa[at(r, c)] || pb[at(r, c)]) return;
      rowCols[static_cast<std::size_t>(r)].push_back(c);
      colRows[static_cast<std::size_t>(c)].push_back(r);
    };
    for (const PencilStamp& st : problem_.stamps) {
      mark(st.row, st.col);
      (st.power ? pb : pa)[at(st.row, st.col)] = 1;
    }
    std::vector<bool> rowDone(static_cast<std::size_t>(R), false), colDone(static_cast<std::size_t>(C), false);
    std::vector<int> rowOrder, colOrder;
    const u64 minusOne = f.neg(f.one());
    for (;;) {
      int r = -1, c = -1, best = 1 << 30;
      for (int i = 0; i < n; ++i) {
        if (rowDone[static_cast<std::size_t>(i)] || pr_.sRow[static_cast<std::size_t>(i)]) continue;
        int count = 0;
        for (int j : rowCols[static_cast<std::size_t>(i)])
          if (j < n && !colDone[static_cast<std::size_t>(j)] && A(i, j) != 0) ++count;
        if (count > 0 && count < best) {
          best = count;
          r = i;
        }
      }
      if (r < 0) break;
      best = 1 << 30;
      // The columns in ascending order, as the first of the sparsest wins.
      std::vector<int> candidates = rowCols[static_cast<std::size_t>(r)];
      std::sort(candidates.begin(), candidates.end());
      for (int j : candidates) {
        if (j >= n || colDone[static_cast<std::size_t>(j)] || A(r, j) == 0) continue;
        int count = 0;
        for (int i : colRows[static_cast<std::size_t>(j)])
          if (!rowDone[static_cast<std::size_t>(i)] && (A(i, j) != 0 || B(i, j) != 0)) ++count;
        if (count < best) {
          best = count;
          c = j;
        }
      }
      rowDone[static_cast<std::size_t>(r)] = true;
      colDone[static_cast<std::size_t>(c)] = true;
      rowOrder.push_back(r);
      colOrder.push_back(c);
      Step step;
      step.row = r;
      step.col = c;
      step.original = !touched[at(r, c)];
      step.colsBegin = plan.colList.size();
      for (int j = 0; j < C; ++j)
        if (!colDone[static_cast<std::size_t>(j)] && pa[at(r, j)]) plan.colList.push_back(j);
      step.colsEnd = plan.colList.size();
      step.rowsBegin = plan.rowList.size();
      for (int i = 0; i < R; ++i)
        if (!rowDone[static_cast<std::size_t>(i)] && (pa[at(i, c)] || pb[at(i, c)])) plan.rowList.push_back(i);
      step.rowsEnd = plan.rowList.size();
      // The pattern after the step.
      for (std::size_t x = step.rowsBegin; x < step.rowsEnd; ++x) {
        const int i = plan.rowList[x];
        const bool sPart = pb[at(i, c)] != 0;
        for (std::size_t y = step.colsBegin; y < step.colsEnd; ++y) {
          const int j = plan.colList[y];
          mark(i, j);
          pa[at(i, j)] = 1;
          touched[at(i, j)] = 1;
          if (sPart) pb[at(i, j)] = 1;
        }
      }
      plan.steps.push_back(step);
      eliminate(step, plan, f, pivotInverse(A(r, c), f, minusOne));
    }
    for (int i = 0; i < n; ++i)
      if (!rowDone[static_cast<std::size_t>(i)]) plan.restRows.push_back(i);
    for (int j = 0; j < n; ++j)
      if (!colDone[static_cast<std::size_t>(j)]) plan.restCols.push_back(j);
    std::vector<int> fullRows = rowOrder, fullCols = colOrder;
    fullRows.insert(fullRows.end(), plan.restRows.begin(), plan.restRows.end());
    fullCols.insert(fullCols.end(), plan.restCols.begin(), plan.restCols.end());
    plan.sign = permutationSign(fullRows) * permutationSign(fullCols);
    planPhase2(plan, pa, pb);
  }

  static u64 pivotInverse(u64 piv, const Field& f, u64 minusOne) {
    // Most pivots are +-1 (the nullor and source models): no inversion then.
    return piv == f.one() ? f.one() : piv == minusOne ? minusOne : f.inverse(piv);
  }

  void eliminate(const Step& step, const Plan& plan, const Field& f, u64 pivInv) {
    const int r = step.row, c = step.col;
    for (std::size_t x = step.rowsBegin; x < step.rowsEnd; ++x) {
      const int i = plan.rowList[x];
      const u64 ea = A(i, c), eb = B(i, c);
      if (ea == 0 && eb == 0) continue;
      // row_i := row_i - (e_ic / piv) row_r (row r is constant, so s stays of degree 1).
      const u64 fa = f.mul(ea, pivInv), fb = eb ? f.mul(eb, pivInv) : 0;
      for (std::size_t y = step.colsBegin; y < step.colsEnd; ++y) {
        const int j = plan.colList[y];
        const u64 rj = A(r, j);
        A(i, j) = f.sub(A(i, j), f.mul(fa, rj));
        if (fb) B(i, j) = f.sub(B(i, j), f.mul(fb, rj));
      }
      A(i, c) = 0;
      B(i, c) = 0;
    }
  }

  // Phase 1 on the plan; false when a pivot is 0 modulo this prime.
  bool follow(const Plan& plan, const Field& f) {
    const u64 minusOne = f.neg(f.one());
    // The inverses of the pivots as stamped, together.
    batch_.clear();
    for (const Step& s : plan.steps) {
      if (!s.original) continue;
      const u64 piv = A(s.row, s.col);
      if (piv == 0) return false;
      if (piv != f.one() && piv != minusOne) batch_.push_back(piv);
    }
    f.invertAll(batch_);
    std::size_t next = 0;
    for (const Step& s : plan.steps) {
      const u64 piv = A(s.row, s.col);
      if (piv == 0) return false;
      u64 inv = 0;
      if (piv == f.one() || piv == minusOne)
        inv = piv;
      else if (s.original)
        inv = batch_[next++];
      else
        inv = f.inverse(piv);
      eliminate(s, plan, f, inv);
    }
    return true;
  }

  // The rows and columns of phase 2 and, for its steps without exchanges,
  // those that can be nonzero.
  void planPhase2(Plan& plan, const std::vector<unsigned char>& pa, const std::vector<unsigned char>& pb) {
    const int n = pr_.size, rb = pr_.rows - n, cb = pr_.cols - n, C = pr_.cols;
    const int m = static_cast<int>(plan.restRows.size());
    plan.m = m;
    plan.H = m + rb;
    plan.W = m + cb;
    std::vector<int> srcRow(static_cast<std::size_t>(plan.H)), srcCol(static_cast<std::size_t>(plan.W));
    for (int i = 0; i < m; ++i) srcRow[static_cast<std::size_t>(i)] = plan.restRows[static_cast<std::size_t>(i)];
    for (int i = 0; i < rb; ++i) srcRow[static_cast<std::size_t>(m + i)] = n + i;
    for (int j = 0; j < m; ++j) srcCol[static_cast<std::size_t>(j)] = plan.restCols[static_cast<std::size_t>(j)];
    for (int j = 0; j < cb; ++j) srcCol[static_cast<std::size_t>(m + j)] = n + j;
    std::vector<unsigned char> p(static_cast<std::size_t>(plan.H * plan.W), 0);
    for (int i = 0; i < plan.H; ++i)
      for (int j = 0; j < plan.W; ++j) {
        const std::size_t src = static_cast<std::size_t>(srcRow[static_cast<std::size_t>(i)] * C + srcCol[static_cast<std::size_t>(j)]);
        if (pa[src] || pb[src]) {
          p[static_cast<std::size_t>(i * plan.W + j)] = 1;
          plan.fill.emplace_back(i * plan.W + j, static_cast<int>(src));
        }
      }
    for (int k = 0; k < m; ++k) {
      plan.rows2Begin.push_back(plan.rows2.size());
      plan.cols2Begin.push_back(plan.cols2.size());
      for (int i = k + 1; i < plan.H; ++i)
        if (p[static_cast<std::size_t>(i * plan.W + k)]) plan.rows2.push_back(i);
      for (int j = k + 1; j < plan.W; ++j)
        if (p[static_cast<std::size_t>(k * plan.W + j)]) plan.cols2.push_back(j);
      for (std::size_t x = plan.rows2Begin.back(); x < plan.rows2.size(); ++x)
        for (std::size_t y = plan.cols2Begin.back(); y < plan.cols2.size(); ++y)
          p[static_cast<std::size_t>(plan.rows2[x] * plan.W + plan.cols2[y])] = 1;
    }
    plan.rows2Begin.push_back(plan.rows2.size());
    plan.cols2Begin.push_back(plan.cols2.size());
  }

  // Phase 2 and the scales; false when det M is 0 modulo the prime (zero set).
  bool finish(const Plan& plan, const Field& f, Pencil::PrimeValues& out, bool& zero) {
    if (!evaluateAtPoints(plan, f, out)) {
      zero = true;
      return false;
    }
    u64 L = f.one();
    for (int i = 0; i < pr_.size; ++i) L = f.mul(L, rowScale(pr_, i, f));
    u64 pivots = f.one();
    for (const Step& s : plan.steps) pivots = f.mul(pivots, pivotValue(s));
    out.scale = f.mul(pivots, L);
    if (plan.sign < 0) out.scale = f.neg(out.scale);
    for (int r = pr_.size; r < pr_.rows; ++r) out.borderScale.push_back(rowScale(pr_, r, f));
    return true;
  }

  u64 pivotValue(const Step& s) { return A(s.row, s.col); }

  // Phase 2: the pencil that remains, bordered, at degree + 1 points t = 1,
  // 2, ...; the points of a batch are eliminated in step, so that the
  // pivots of one step are inverted together. A point where det M(t) = 0
  // drops out and the next batch takes further points. False when det M(t)
  // = 0 at more points than its degree allows (det M is 0 modulo the prime).
  bool evaluateAtPoints(const Plan& plan, const Field& f, Pencil::PrimeValues& out) {
    const int rb = pr_.rows - pr_.size, cb = pr_.cols - pr_.size;
    const int m = plan.m, H = plan.H, W = plan.W;
    const int points = pr_.degree + 1;
    out.bordered.assign(static_cast<std::size_t>(rb), std::vector<std::vector<u64>>(static_cast<std::size_t>(cb)));
    const int lastT = 2 * points + 2;
    const std::size_t area = static_cast<std::size_t>(W * H);
    for (int nextT = 1; static_cast<int>(out.points.size()) < points && nextT <= lastT;) {
      const int batch = std::min(points - static_cast<int>(out.points.size()), lastT - nextT + 1);
      mats_.assign(static_cast<std::size_t>(batch) * area, 0);
      sign_.assign(static_cast<std::size_t>(batch), 1);
      diag_.assign(static_cast<std::size_t>(batch), f.one());
      alive_.assign(static_cast<std::size_t>(batch), 1);
      exchanged_.assign(static_cast<std::size_t>(batch), 0);
      for (int q = 0; q < batch; ++q) {
        const u64 tm = f.fromInteger(static_cast<u64>(nextT + q));
        u64* mat = &mats_[static_cast<std::size_t>(q) * area];
        for (const auto& [to, from] : plan.fill)
          mat[to] = f.add(a_[static_cast<std::size_t>(from)], f.mul(b_[static_cast<std::size_t>(from)], tm));
      }
      for (int k = 0; k < m; ++k) {
        live_.clear();
        pivots_.clear();
        for (int q = 0; q < batch; ++q) {
          if (!alive_[static_cast<std::size_t>(q)]) continue;
          u64* mat = &mats_[static_cast<std::size_t>(q) * area];
          auto at = [&](int i, int j) -> u64& { return mat[static_cast<std::size_t>(i * W + j)]; };
          if (at(k, k) == 0) {
            // A row exchange: this point leaves the plan's pattern.
            int p = k + 1;
            while (p < m && at(p, k) == 0) ++p;
            if (p == m) {
              alive_[static_cast<std::size_t>(q)] = 0;
              continue;
            }
            for (int j = 0; j < W; ++j) std::swap(at(p, j), at(k, j));
            sign_[static_cast<std::size_t>(q)] = -sign_[static_cast<std::size_t>(q)];
            exchanged_[static_cast<std::size_t>(q)] = 1;
          }
          live_.push_back(q);
          pivots_.push_back(at(k, k));
        }
        inverses_ = pivots_;
        f.invertAll(inverses_);
        const std::size_t rowsBegin = plan.rows2Begin[static_cast<std::size_t>(k)], rowsEnd = plan.rows2Begin[static_cast<std::size_t>(k) + 1];
        const std::size_t colsBegin = plan.cols2Begin[static_cast<std::size_t>(k)], colsEnd = plan.cols2Begin[static_cast<std::size_t>(k) + 1];
        for (std::size_t l = 0; l < live_.size(); ++l) {
          const int q = live_[l];
          u64* mat = &mats_[static_cast<std::size_t>(q) * area];
          auto at = [&](int i, int j) -> u64& { return mat[static_cast<std::size_t>(i * W + j)]; };
          diag_[static_cast<std::size_t>(q)] = f.mul(diag_[static_cast<std::size_t>(q)], pivots_[l]);
          const u64 inv = inverses_[l];
          if (exchanged_[static_cast<std::size_t>(q)]) {
            for (int i = k + 1; i < H; ++i) {
              const u64 e = at(i, k);
              if (e == 0) continue;
              const u64 factor = f.mul(e, inv);
              for (int j = k + 1; j < W; ++j)
                if (const u64 kj = at(k, j); kj != 0) at(i, j) = f.sub(at(i, j), f.mul(factor, kj));
              at(i, k) = 0;
            }
            continue;
          }
          for (std::size_t x = rowsBegin; x < rowsEnd; ++x) {
            const int i = plan.rows2[x];
            const u64 e = at(i, k);
            if (e == 0) continue;
            const u64 factor = f.mul(e, inv);
            for (std::size_t y = colsBegin; y < colsEnd; ++y) {
              const int j = plan.cols2[y];
              at(i, j) = f.sub(at(i, j), f.mul(factor, at(k, j)));
            }
            at(i, k) = 0;
          }
        }
      }
      for (int q = 0; q < batch; ++q) {
        if (!alive_[static_cast<std::size_t>(q)]) continue;
        const u64* mat = &mats_[static_cast<std::size_t>(q) * area];
        const u64 d = diag_[static_cast<std::size_t>(q)];
        const u64 det = sign_[static_cast<std::size_t>(q)] < 0 ? f.neg(d) : d;
        out.points.push_back(nextT + q);
        out.det.push_back(det);
        // After the elimination a border entry is d - c P^-1 b.
        for (int r = 0; r < rb; ++r)
          for (int k = 0; k < cb; ++k)
            out.bordered[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)].push_back(
                f.mul(det, mat[static_cast<std::size_t>((m + r) * W + m + k)]));
      }
      nextT += batch;
    }
    return static_cast<int>(out.points.size()) == points;
  }

  const Prepared& pr_;
  const PencilProblem& problem_;
  std::vector<u64> a_, b_, divInv_, batch_;
  std::vector<u64> mats_, diag_, pivots_, inverses_;
  std::vector<int> sign_, live_;
  std::vector<unsigned char> alive_, exchanged_;
};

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

// Signed integers from their residues by the Chinese remainder theorem, in
// Garner's mixed radix x = v_0 + p_0 (v_1 + p_1 (v_2 + ...)): each digit is
// found in the Montgomery arithmetic of its prime, and only the last step
// works on big integers.
Pencil::Remainders remaindersOf(const std::vector<Pencil::PrimeValues>& primes) {
  Pencil::Remainders r;
  const std::size_t k = primes.size();
  for (const Pencil::PrimeValues& pv : primes) r.fields.push_back(pv.field);
  r.radix.assign(k * k, 0);
  r.inverses.assign(k, 0);
  for (std::size_t i = 0; i < k; ++i) {
    const Field& f = Field::prime(r.fields[i]);
    u64 product = f.one();
    for (std::size_t j = 0; j < i; ++j) {
      const u64 pj = f.fromInteger(Field::prime(r.fields[j]).modulus());
      r.radix[i * k + j] = pj;
      product = f.mul(product, pj);
    }
    r.inverses[i] = f.inverse(product);
  }
  r.product = 1;
  for (std::size_t field : r.fields)
    mpz_mul_ui(r.product.get_mpz_t(), r.product.get_mpz_t(), static_cast<unsigned long>(Field::prime(field).modulus()));
  r.half = r.product / 2;
  return r;
}

// residues[i]: the plain residue modulo prime i.
void reconstruct(const Pencil::Remainders& c, const std::vector<u64>& residues, std::vector<u64>& digits, mpz_class& x) {
  const std::size_t k = c.fields.size();
  digits.resize(k);
  for (std::size_t i = 0; i < k; ++i) {
    const Field& f = Field::prime(c.fields[i]);
    // The digits so far, modulo prime i, by Horner's rule on the radices.
    u64 acc = 0;
    for (std::size_t j = i; j-- > 0;) {
      acc = f.add(f.mul(acc, c.radix[i * k + j]), f.fromInteger(digits[j]));
    }
    digits[i] = f.toInteger(f.mul(f.sub(f.fromInteger(residues[i]), acc), c.inverses[i]));
  }
  mpz_set_ui(x.get_mpz_t(), static_cast<unsigned long>(digits[k - 1]));
  for (std::size_t j = k - 1; j-- > 0;) {
    mpz_mul_ui(x.get_mpz_t(), x.get_mpz_t(), static_cast<unsigned long>(Field::prime(c.fields[j]).modulus()));
    mpz_add_ui(x.get_mpz_t(), x.get_mpz_t(), static_cast<unsigned long>(digits[j]));
  }
  if (x > c.half) x -= c.product;
}

// Coefficient by coefficient, from the residues of each prime in order.
IntegerPolynomial reconstructPolynomial(const Pencil::Remainders& c, const std::vector<std::vector<u64>>& residues) {
  const std::size_t count = residues.empty() ? 0 : residues[0].size();
  IntegerPolynomial out(count);
  std::vector<u64> r(residues.size()), digits;
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t j = 0; j < residues.size(); ++j) r[j] = residues[j][k];
    reconstruct(c, r, digits, out[k]);
  }
  return out;
}

}  // namespace

PencilStatus Pencil::factor(const PencilProblem& problem) {
  *this = Pencil{};
  Prepared pr;
  if (!prepare(problem, pr)) return status_ = PencilStatus::Invalid;
  for (int r = 0; r < problem.borderRows; ++r) borderScale_.push_back(borderScaleOf(pr, problem.size + r));

  Elimination work(pr, problem);
  Plan plan;
  bool planned = false;
  std::size_t zeros = 0;
  for (std::size_t i = 0; primes_.size() < pr.needed && zeros < pr.needed; ++i) {
    PrimeValues pv;
    bool zero = false;
    const bool done = work.factor(i, plan, planned, pv, zero);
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
