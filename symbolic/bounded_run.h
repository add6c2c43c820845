// A symbolic result computed in a child process, so that its time budget
// holds whatever a GiNaC call does: no call can be interrupted, and some
// (greatest common divisors of polynomials in many symbols) take minutes on
// inputs of a few hundred terms. The child's own budget ends the work a
// little before the deadline when it can; a child still running at the
// deadline is killed. What it computed comes back through a pipe.
#pragma once

#include <functional>

#include "symbolic/formula_sheet.h"
#include "symbolic/symbolic_budget.h"

namespace zarb {

struct SheetResult {
  SymbolicStatus status = SymbolicStatus::Ok;
  FormulaSheet sheet;  // when Ok
};

// compute runs in the child with a budget of most of limits.seconds.
SheetResult computeWithinBudget(const std::function<SheetResult(SymbolicBudget&)>& compute,
                                const SymbolicLimits& limits = kSymbolicLimits);

}  // namespace zarb
