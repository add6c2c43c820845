/*
 * Empties the caller's root list and returns NoConvergence for every input.
 */
#include "reactive/polynomial_roots.h"

namespace zarb {

RootStatus polynomialRoots(std::span<const double>, int, RootList& roots) {
  roots = RootList{};
  return RootStatus::NoConvergence;
}

}  // namespace zarb
