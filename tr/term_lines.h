// The printed form of a transient response: one or two lines per term, by the
// term's shape, and the impulse term last.
#pragma once

#include <vector>

#include "core/console/format.h"
#include "tr/partial_fractions.h"

namespace zarb {

// A response as a sum of terms: the grouped poles with their residues and the
// coefficient of an impulse, if the response has one.
struct ResponseExpansion {
  PoleList poles;
  ResidueList residues{};
  bool impulse = false;
  double k0 = 0.0;
};

// The term records in pole order, then (for an impulse) a blank record and
// the impulse line.
std::vector<Record> termRecords(const ResponseExpansion& expansion);

}  // namespace zarb
