// Real roots of an exact polynomial, isolated by exact signs: bisection
// within the Sturm count, never an interval that can hold two roots, each
// root then given as the double nearest to it. The exact sign tests are here,
// in one place: each a 128-bit evaluation with a bound on its rounding
// errors, exact arithmetic where that bound does not settle it.
#pragma once

#include <gmpxx.h>

#include <limits>
#include <optional>
#include <vector>

#include "core/exact/exact_polynomial.h"
#include "core/exact/wide_arithmetic.h"

namespace zarb {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The sign of one integer polynomial at rational points: at a point that a
// long double holds, from the compensated Horner rule where its error bound
// settles it (wide_arithmetic.h); else from its value in 128 bits where that
// exceeds the bound of its rounding errors (the sum of the magnitudes of its
// terms, times 2^-100, is far above them); exactly where neither does.
class ExactSign {
 public:
  explicit ExactSign(std::vector<mpz_class> p);
  int at(const mpq_class& x) const;
  int at(double x) const { return at(mpq_class(x)); }
  const std::vector<mpz_class>& polynomial() const { return exact_; }
  // Newton's method on the real axis in 128 bits from x, which long double
  // cannot do for a root whose condition is poor (a ladder's highest pole).
  double polished(double x) const;
  // Whether the polynomial changes sign across the half-ulps around x: a
  // root lies there, and x is the double nearest to it.
  bool brackets(double x) const;

 private:
  static constexpr mp_bitcnt_t kFilterBits = 128;
  // The sign at a long double point, where the bound settles it.
  std::optional<int> wideSign(long double x) const;
  std::vector<mpz_class> exact_;
  std::vector<mpf_class> rounded_, magnitude_;
  std::vector<WidePair> wide_;
  bool wideHeld_ = false;  // the coefficients in the range of long double
};

// Every real root of the square-free f (degree >= 1), each the double
// nearest to it, or where no normal double is near (beyond the range of
// doubles) in extended precision; hints: approximations, any number of them.
// A cluster of roots closer together than the doubles tell apart gives that
// double once per root. False when the bounds of the bisection were reached.
bool realRoots(const ExactPolynomial& f, const std::vector<long double>& hints, std::vector<long double>& roots);

// The positive real roots of the square-free g (degree >= 1) in ascending
// order, each as realRoots gives it.
bool positiveRealRoots(const ExactPolynomial& g, const std::vector<long double>& hints, std::vector<long double>& roots);

}  // namespace zarb
