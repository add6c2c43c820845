/*
 * Decides whether symbolic work may go on, by elapsed time and by size. The clock starts at
 * construction, and once exceeded_ is set every check refuses.
 */
#include "symbolic/symbolic_budget.h"

namespace zarb {

SymbolicBudget::SymbolicBudget(SymbolicLimits limits)
    : limits_(limits),
      deadline_(std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limits.seconds))) {}

// An unexpanded product counts as one term, so sizes mean something only for expanded polynomials.
std::size_t SymbolicBudget::terms(const GiNaC::ex& e) {
  if (e.is_zero()) return 0;
  return GiNaC::is_a<GiNaC::add>(e) ? e.nops() : 1;
}

bool SymbolicBudget::inTime() {
  if (exceeded_) return false;
  return std::chrono::steady_clock::now() < deadline_ || fail();
}

bool SymbolicBudget::product(const GiNaC::ex& a, const GiNaC::ex& b) {
  // Bounds the term pairs before like terms combine: 200 by 300 terms count as 60000.
  return inTime() && (terms(a) * terms(b) <= limits_.termPairs || fail());
}

bool SymbolicBudget::holds(const GiNaC::ex& e) { return !exceeded_ && (terms(e) <= limits_.terms || fail()); }

bool SymbolicBudget::minors(std::size_t count) { return !exceeded_ && (count <= limits_.minors || fail()); }

}  // namespace zarb
