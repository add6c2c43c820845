// Determinants of a sparse matrix of polynomials M and of M bordered by one
// column b and by one of several rows c_r with its corner e_r:
//   det M   and   det [[M, b], [c_r, e_r]]   for every r,
// which give any linear quantity y = c x + d of the solution of M x = b as
// y = -det [[M, b], [c, -d]] / det M.
//
// First every entry that is a nonzero number is used as a pivot of Gaussian
// elimination, in the order that keeps the fill-in small (Markowitz): that
// creates no fractions. The rest, whose entries all hold symbols, is expanded
// by minors column by column, keeping each nonzero minor once. Both halves
// are steps of single GiNaC operations whose sizes the budget bounds.
#pragma once

#include <ginac/ginac.h>

#include <cstdint>
#include <vector>

#include "symbolic/symbolic_budget.h"

namespace zarb {

struct BorderedMatrix {
  BorderedMatrix(int size, int borderRows);

  // Adds to entry (row, column): rows 0..size-1 are M's, size + r is border
  // row r; columns 0..size-1 are M's, column size is b.
  void add(int row, int column, const GiNaC::ex& value);

  int size;
  int borderRows;
  std::vector<std::vector<GiNaC::ex>> entries;  // [row][column]
};

enum class DeterminantStatus : std::uint8_t { Ok, Singular, OverBudget };

// Both up to one nonzero constant factor, the same for all of them.
struct BorderedDeterminants {
  GiNaC::ex det;
  std::vector<GiNaC::ex> bordered;  // by border row
};

DeterminantStatus borderedDeterminants(BorderedMatrix matrix, SymbolicBudget& budget, BorderedDeterminants& out);

}  // namespace zarb
