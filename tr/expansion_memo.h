// The expansions of one transient run, each made once: the sub-menu's
// commands (the printed terms, the plots, the pole map) ask for the same
// responses of the same circuit again and again.
#pragma once

#include <cstdint>
#include <vector>

#include "core/circuit/input_function.h"
#include "core/exact/root_memo.h"
#include "tr/response_kind.h"
#include "tr/term_lines.h"

namespace zarb {

enum class ResponseStatus : std::uint8_t {
  Ok,
  NotFactored,        // "Denominator polynomial could not be factored"
  NumeratorTooHigh,   // "Numerator order too high"
  MoreThanDoublePole,  // "More than a double pole"
  PoleBeyondRange,     // "Pole beyond the double-precision range": a pole a double cannot hold
  PolesTooClose        // "Poles too close together for double precision": distinct poles, one double
};

// Each expansion made since the run was built, for its response kind and the
// input it was made for, the roots of the polynomials they took apart (their
// denominators share the circuit's) and their poles refined in high
// precision (the zero-state and complete responses share a denominator).
struct ExpansionMemo {
  struct Entry {
    ResponseKind kind;
    InputFunction input;
    ResponseStatus status;
    ResponseExpansion expansion;
  };
  RootMemo roots;
  PoleRefinements refinements;
  std::vector<Entry> entries;

  void clear() {
    roots.clear();
    refinements.clear();
    entries.clear();
  }
};

}  // namespace zarb
