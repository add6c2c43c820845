// The printed form of a transient response: one or two lines per term, by the
// term's shape, and the impulse term last.
#pragma once

#include <array>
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
  // The rest of an improper response: derivative[k - 1] is the weight of the
  // k-th derivative of the impulse, for k up to derivativeCount.
  int derivativeCount = 0;
  std::array<double, 11> derivative{};
  // The same weights exactly, as they print: improper[k] that of the k-th
  // derivative (k0 first).
  ExactPolynomial improper;
  // The highest multiplicity of a pole, found exactly (the runs of poles
  // hold as many: distinct poles that round to one double make longer ones).
  int exactMultiplicity = 1;
};

// The term records in pole order, then (for an impulse or its derivatives) a
// blank record, the impulse line and one line per derivative of the impulse,
// which says that the response holds it. Every pole is at most double: the
// layouts have no shape for a longer run, which responseTerms refuses first.
std::vector<Record> termRecords(const ResponseExpansion& expansion);

}  // namespace zarb
