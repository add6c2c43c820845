// Extended-precision arithmetic with proved error bounds, the first try of
// the exact decisions: a sign, or a double nearest to a value, that these
// bounds settle is the exact answer, and only what they leave open goes to
// the exact integers. Values are long doubles (64-bit significands); the
// error-free transformations (Knuth's sum, Dekker's product) and the
// compensated Horner rule of Graillat, Langlois and Louvet give results as
// good as twice that precision, rounded once.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <optional>
#include <vector>

namespace zarb {

using Wide = long double;

// Whether long double arithmetic carries its 64-bit significands here: under
// valgrind, for one, it is done in double precision, the bounds below do not
// hold, and every caller takes its exact route instead.
bool wideArithmetic();

// An integer as hi + lo, its leading 128 bits (each part truncated), so that
// |x - hi - lo| < 2^-126 |x|.
struct WidePair {
  Wide hi = 0, lo = 0;
};

// False beyond the range of long double (more than 16000 bits).
bool widePairOf(const mpz_class& x, WidePair& out);

// The coefficients of an integer polynomial (ascending) as pairs; false when
// one lies beyond the range.
bool widePairsOf(const std::vector<mpz_class>& p, std::vector<WidePair>& out);

// A value and a bound of its error: the exact one lies in
// [value - error, value + error].
struct Bounded {
  Wide value = 0, error = 0;
};

// p(x) for the exact point x, by the compensated Horner rule; nothing where
// a value leaves the range of long double (or nears the end of it, where
// the transformations are no longer exact).
std::optional<Bounded> compensatedValue(const std::vector<WidePair>& p, Wide x);

// p(jw) for the exact w >= 0, its real and imaginary parts, by the same rule
// on v := v j w + p_k; and by the plain Horner rule (the first halves of the
// coefficients only), cheaper and good where the terms cancel little.
bool compensatedValueAtJw(const std::vector<WidePair>& p, Wide w, Bounded& re, Bounded& im);
bool plainValueAtJw(const std::vector<WidePair>& p, Wide w, Bounded& re, Bounded& im);

// The sign of a bounded value, where the bound settles it.
inline std::optional<int> signOf(const Bounded& v) {
  if (v.value > v.error) return 1;
  if (-v.value > v.error) return -1;
  return std::nullopt;
}

// x y and x + y, each with a bound of its error from those of x and y and
// the one rounding (2^-64 of the result), widened for the roundings of the
// bound itself.
inline Bounded times(const Bounded& x, const Bounded& y) {
  constexpr Wide kRound = 0x1p-64L;
  const Wide v = x.value * y.value;
  return {v, (std::fabs(x.value) * y.error + std::fabs(y.value) * x.error + x.error * y.error + kRound * std::fabs(v)) *
                 (1 + 8 * kRound)};
}

inline Bounded plus(const Bounded& x, const Bounded& y) {
  constexpr Wide kRound = 0x1p-64L;
  const Wide v = x.value + y.value;
  return {v, (x.error + y.error + kRound * std::fabs(v)) * (1 + 8 * kRound)};
}

// The double nearest to every number of [lo, hi], if they share one and it
// is finite.
inline std::optional<double> sharedDouble(Wide lo, Wide hi) {
  const double a = static_cast<double>(lo), b = static_cast<double>(hi);
  if (a != b || !std::isfinite(a)) return std::nullopt;
  return a;
}

}  // namespace zarb
