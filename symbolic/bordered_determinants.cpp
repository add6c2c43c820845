#include "symbolic/bordered_determinants.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <utility>

namespace zarb {
namespace {

using GiNaC::ex;
using GiNaC::exvector;

// Products and sums of expanded polynomials, formed term by term and
// brought into GiNaC's canonical form once: GiNaC's own expansion of a
// product of two sums, and a sum grown by one polynomial at a time, take
// time that grows with the square of the terms.
void appendTerms(const ex& p, exvector& out, bool negate = false) {
  if (p.is_zero()) return;
  if (GiNaC::is_a<GiNaC::add>(p)) {
    for (std::size_t i = 0; i < p.nops(); ++i) out.push_back(negate ? -p.op(i) : p.op(i));
  } else {
    out.push_back(negate ? -p : p);
  }
}

void appendProduct(const ex& a, const ex& b, exvector& out, bool negate = false) {
  exvector as, bs;
  appendTerms(a, as, negate);
  appendTerms(b, bs);
  for (const ex& x : as)
    for (const ex& y : bs) out.push_back(x * y);
}

ex sumOf(exvector terms) { return terms.empty() ? ex(0) : ex(GiNaC::add(std::move(terms))); }

ex product(const ex& a, const ex& b) {
  exvector terms;
  appendProduct(a, b, terms);
  return sumOf(std::move(terms));
}

// Gaussian elimination on the pivots that are numbers. Afterwards the rows
// and columns of M left are in rows and columns; the border rows and b have
// taken part in every step, so the determinants of what is left equal the
// ones asked for up to the product of the pivots.
class NumericPivots {
 public:
  NumericPivots(BorderedMatrix& m, SymbolicBudget& budget) : m_(m), budget_(budget) {
    for (int i = 0; i < m.size; ++i) rows.push_back(i), columns.push_back(i);
  }

  bool run() {
    for (;;) {
      const auto [pivotRow, pivotColumn] = choose();
      if (pivotRow < 0) return true;
      if (!eliminate(rows[pivotRow], columns[pivotColumn])) return false;
      rows.erase(rows.begin() + pivotRow);
      columns.erase(columns.begin() + pivotColumn);
    }
  }

  std::vector<int> rows;
  std::vector<int> columns;

 private:
  int allRows() const { return m_.size + m_.borderRows; }

  // The numeric entry of M left whose row and column hold the fewest other
  // nonzero entries (border rows and b counted, since they fill in too).
  std::pair<int, int> choose() const {
    std::vector<int> rowCount(rows.size(), 0), columnCount(columns.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < columns.size(); ++j)
        if (!m_.entries[rows[i]][columns[j]].is_zero()) ++rowCount[i], ++columnCount[j];
      if (!m_.entries[rows[i]][m_.size].is_zero()) ++rowCount[i];
    }
    for (int r = m_.size; r < allRows(); ++r)
      for (std::size_t j = 0; j < columns.size(); ++j)
        if (!m_.entries[r][columns[j]].is_zero()) ++columnCount[j];
    std::pair<int, int> best{-1, -1};
    long bestCost = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < columns.size(); ++j) {
        const ex& e = m_.entries[rows[i]][columns[j]];
        if (e.is_zero() || !GiNaC::is_a<GiNaC::numeric>(e)) continue;
        const long cost = static_cast<long>(rowCount[i] - 1) * (columnCount[j] - 1);
        if (cost < bestCost) bestCost = cost, best = {static_cast<int>(i), static_cast<int>(j)};
      }
    return best;
  }

  bool eliminate(int p, int q) {
    const ex inverse = GiNaC::ex_to<GiNaC::numeric>(m_.entries[p][q]).inverse();
    std::vector<int> targets;  // the columns of the pivot row to carry, b included
    for (int c : columns)
      if (c != q && !m_.entries[p][c].is_zero()) targets.push_back(c);
    if (!m_.entries[p][m_.size].is_zero()) targets.push_back(m_.size);
    for (int r = 0; r < allRows(); ++r) {
      if (r == p || m_.entries[r][q].is_zero() || (r < m_.size && std::find(rows.begin(), rows.end(), r) == rows.end()))
        continue;
      const ex factor = product(m_.entries[r][q], inverse);
      for (int c : targets) {
        if (!budget_.product(factor, m_.entries[p][c])) return false;
        ex& e = m_.entries[r][c];
        exvector terms;
        appendTerms(e, terms);
        appendProduct(factor, m_.entries[p][c], terms, true);
        e = sumOf(std::move(terms));
        if (!budget_.holds(e)) return false;
      }
      m_.entries[r][q] = 0;
    }
    return true;
  }

  BorderedMatrix& m_;
  SymbolicBudget& budget_;
};

// A minor: the rows of M it takes (a bit per row left) and the border row
// it takes as well (-1: none).
struct MinorKey {
  std::uint64_t rows = 0;
  int border = -1;
  bool operator<(const MinorKey& o) const { return std::pair(rows, border) < std::pair(o.rows, o.border); }
};

using Minors = std::map<MinorKey, ex>;
using MinorTerms = std::map<MinorKey, exvector>;

// The order of the columns: each next one brings in the fewest rows that no
// column taken so far has, so the minors kept stay few for banded networks.
std::vector<int> columnOrder(const BorderedMatrix& m, const std::vector<int>& rows, const std::vector<int>& columns) {
  std::vector<std::uint64_t> reach(columns.size(), 0);
  for (std::size_t j = 0; j < columns.size(); ++j)
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (!m.entries[rows[i]][columns[j]].is_zero()) reach[j] |= std::uint64_t{1} << i;
  std::vector<int> order;
  std::vector<bool> taken(columns.size(), false);
  std::uint64_t seen = 0;
  for (std::size_t step = 0; step < columns.size(); ++step) {
    std::size_t best = 0;
    int bestNew = std::numeric_limits<int>::max(), bestAll = 0;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      if (taken[j]) continue;
      const int fresh = std::popcount(reach[j] & ~seen), all = std::popcount(reach[j]);
      if (fresh < bestNew || (fresh == bestNew && all < bestAll)) best = j, bestNew = fresh, bestAll = all;
    }
    taken[best] = true;
    seen |= reach[best];
    order.push_back(columns[best]);
  }
  return order;
}

// The expansion by minors of what the numeric pivots left: after the k columns
// of M, the minor of all k rows is det M, and the minors that leave out one
// row of M for a border row give the bordered determinants along b.
DeterminantStatus expandByMinors(const BorderedMatrix& m, const std::vector<int>& rows, const std::vector<int>& columns,
                                 SymbolicBudget& budget, BorderedDeterminants& out) {
  const int k = static_cast<int>(rows.size());
  if (k > 64) {
    budget.minors(std::numeric_limits<std::size_t>::max());
    return DeterminantStatus::OverBudget;
  }
  Minors minors{{MinorKey{}, ex(1)}};
  for (int column : columnOrder(m, rows, columns)) {
    MinorTerms next;
    for (const auto& [key, value] : minors) {
      const int taken = std::popcount(key.rows) + (key.border >= 0 ? 1 : 0);
      // Along the new, last column: a row's sign is that of its place among
      // the rows of the larger minor (the border row last).
      for (int i = 0; i < k; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const ex& entry = m.entries[rows[i]][column];
        if ((key.rows & bit) || entry.is_zero()) continue;
        const int place = std::popcount(key.rows & (bit - 1));
        if (!budget.product(entry, value)) return DeterminantStatus::OverBudget;
        appendProduct(entry, value, next[MinorKey{key.rows | bit, key.border}], (place + taken) % 2 != 0);
      }
      if (key.border >= 0) continue;
      for (int r = 0; r < m.borderRows; ++r) {
        const ex& entry = m.entries[m.size + r][column];
        if (entry.is_zero()) continue;
        if (!budget.product(entry, value)) return DeterminantStatus::OverBudget;
        appendProduct(entry, value, next[MinorKey{key.rows, r}]);  // the border row's place is the last one
      }
    }
    minors.clear();
    for (auto& [key, terms] : next) {
      if (!budget.inTime()) return DeterminantStatus::OverBudget;
      ex sum = sumOf(std::move(terms));
      if (!budget.holds(sum)) return DeterminantStatus::OverBudget;
      if (!sum.is_zero()) minors.emplace(key, std::move(sum));
    }
    if (!budget.minors(minors.size())) return DeterminantStatus::OverBudget;
  }

  const std::uint64_t all = k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
  const auto find = [&](MinorKey key) {
    const auto found = minors.find(key);
    return found == minors.end() ? ex(0) : found->second;
  };
  out.det = find(MinorKey{all, -1});
  out.bordered.assign(static_cast<std::size_t>(m.borderRows), 0);
  for (int r = 0; r < m.borderRows; ++r) {
    // Along b: row i of M at place i, the border row at place k.
    const ex& corner = m.entries[m.size + r][m.size];
    if (!budget.product(corner, out.det)) return DeterminantStatus::OverBudget;
    exvector terms;
    appendProduct(corner, out.det, terms);
    for (int i = 0; i < k; ++i) {
      const ex& entry = m.entries[rows[i]][m.size];
      if (entry.is_zero()) continue;
      const ex minor = find(MinorKey{all & ~(std::uint64_t{1} << i), r});
      if (!budget.product(entry, minor)) return DeterminantStatus::OverBudget;
      appendProduct(entry, minor, terms, (i + k) % 2 != 0);
    }
    out.bordered[static_cast<std::size_t>(r)] = sumOf(std::move(terms));
    if (!budget.holds(out.bordered[static_cast<std::size_t>(r)])) return DeterminantStatus::OverBudget;
  }
  return out.det.is_zero() ? DeterminantStatus::Singular : DeterminantStatus::Ok;
}

}  // namespace

BorderedMatrix::BorderedMatrix(int n, int border)
    : size(n), borderRows(border),
      entries(static_cast<std::size_t>(n + border), std::vector<ex>(static_cast<std::size_t>(n + 1), ex(0))) {}

void BorderedMatrix::add(int row, int column, const ex& value) {
  ex& e = entries[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  e = GiNaC::expand(e + value);  // entries are small: a few element values
}

DeterminantStatus borderedDeterminants(BorderedMatrix matrix, SymbolicBudget& budget, BorderedDeterminants& out) {
  out = BorderedDeterminants{};
  NumericPivots pivots(matrix, budget);
  if (!pivots.run()) return DeterminantStatus::OverBudget;
  return expandByMinors(matrix, pivots.rows, pivots.columns, budget, out);
}

}  // namespace zarb
