// The roots of the polynomials of one analysis run, each found once: the
// commands of a sub-menu ask for the same roots again and again while the
// circuit stays as it is, and root isolation is exact work.
#pragma once

#include <vector>

#include "core/exact/accurate_roots.h"

namespace zarb {

class RootMemo {
 public:
  // accurateRoots(p, roots), from memory where p was asked for before.
  RootStatus roots(const ExactPolynomial& p, RootList& roots);
  // A new run: nothing is remembered.
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    ExactPolynomial polynomial;
    RootStatus status;
    RootList roots;
  };
  std::vector<Entry> entries_;
};

}  // namespace zarb
