// The choice of what stays a symbol: the circuit's element symbols are
// listed, and the answer names the ones to keep (names such as R2, or device
// numbers for all of a device's values); RETURN keeps every one, 0 none.
// The others enter the formulas as numbers.
#pragma once

#include <vector>

#include "symbolic/element_symbols.h"

namespace zarb {

class Console;

void chooseSymbols(Console& con, SymbolList& symbols);

// The devices whose results to give: RETURN for every one of 1..deviceCount,
// or their numbers.
std::vector<int> chooseDevices(Console& con, int deviceCount);

}  // namespace zarb
