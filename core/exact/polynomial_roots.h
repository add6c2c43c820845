// The root finder of both reactive programs: Newton-Raphson in the complex
// plane, one root at a time, each found on the deflated polynomial and refined
// on the undeflated one, then divided out as a real factor or as the
// quadratic factor of a complex-conjugate pair.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zarb {

inline constexpr int kMaxRootDegree = 36;  // the method's own limit

enum class RootStatus : std::uint8_t {
  Ok = 0,
  DegreeBelowOne = 1,
  DegreeAboveLimit = 2,  // m > 36
  NoConvergence = 3,     // none of five starting points converged
  ZeroLeading = 4,       // coef[m] is exactly 0
  BeyondRange = 5,       // accurateRoots: a root lies beyond the range of doubles
};

// Roots in the order found, indexed from 0; a conjugate pair takes two
// consecutive entries: the root as the iteration found it (its imaginary part
// of either sign), then its conjugate.
struct RootList {
  int count = 0;
  std::array<double, kMaxRootDegree> re{};
  std::array<double, kMaxRootDegree> im{};
  // accurateRoots: a root whose parts a double cannot hold (re and im are 0).
  std::array<bool, kMaxRootDegree> beyondRange{};
};

// coef holds the polynomial in ascending powers (coef[k] multiplies s^k) and
// must have at least m + 1 entries, else DegreeAboveLimit. The tests run in
// this order: leading coefficient 0, m < 1, m > 36. On any error roots.count
// is 0.
RootStatus polynomialRoots(std::span<const double> coef, int m, RootList& roots);

}  // namespace zarb
