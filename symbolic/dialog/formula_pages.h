// A formula sheet on the screen, in pages that keep each formula whole where
// it fits, and on request in two files of one name: the listing (.LST, the
// lines as shown) and the LaTeX equations (.TEX).
#pragma once

#include <string>

#include "symbolic/formula_sheet.h"
#include "symbolic/symbolic_budget.h"

namespace zarb {

struct Session;

inline constexpr int kSheetPageLines = 19;

// The line for a result that could not be given (not Ok).
std::string symbolicFailure(SymbolicStatus status);

// P turns the page, W writes both files, RETURN goes back.
void showFormulaSheet(Session& session, const FormulaSheet& sheet);

}  // namespace zarb
