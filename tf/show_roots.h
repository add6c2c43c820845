// The poles and zeros display of the transfer-function program.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/exact/root_memo.h"
#include "reactive/transfer_function.h"

namespace zarb {

class Console;

enum class RootSelection : std::uint8_t { Poles, Zeros };  // den ("DE") or num ("NU")

// The roots of the exact polynomial (D for poles, N for zeros), each accurate
// to the last bit of a double (accurateRoots) and then printed rounded.
// Writes "Please stand by ...", then the heading and one line per root (or
// "None found" for a constant polynomial, "Algorithm could not find factors"
// when the finder fails), then waits at "Press <RETURN> to continue" for a
// line. A root beyond the range of doubles gets the line "Root beyond the
// double-precision range" in its place. Returns the finder's status (Ok for
// a constant polynomial, and where roots beyond the range were shown). The
// roots come from the run's memo.
RootStatus showRoots(Console& con, const ExactPolynomial& polynomial, RootSelection which, RootMemo& memo);

// The line that tells why the finder did not give every root as a double (a
// status other than Ok): "Root beyond the double-precision range", or
// "Algorithm could not find factors". The list of roots and the map say the same.
std::string_view rootStatusLine(RootStatus status);

}  // namespace zarb
