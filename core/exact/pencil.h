// Exact determinants of a matrix pencil M(s) = M0 + s M1 whose entries are
// sums of ratios of exact numbers (the decimals of the stored device values,
// or binary doubles), with border rows and columns: the polynomials det M(s)
// and det [[M(s), b_k], [c_r, d_rk]] with exact integer coefficients.
//
// The computation is multi-modular: the pencil is factored once modulo
// enough 62-bit primes that the coefficients, bounded by the row sums of the
// matrix made integer by scaling each row, are recovered exactly by the
// Chinese remainder theorem; the determinant and each bordered determinant
// are uses of that factorisation. No tolerance decides anything: a
// coefficient is zero exactly when its integer is 0.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/exact/exact_polynomial.h"
#include "core/exact/fields.h"

namespace zarb {

// One term of an entry: value / divisor, times s when power is 1.
struct PencilStamp {
  int row = 0;
  int col = 0;
  ExactNumber value;
  ExactNumber divisor{1, 0, 0};
  int power = 0;
};

// Rows and columns 0..size-1 are the pencil; rows size..size+borderRows-1 and
// columns size..size+borderColumns-1 the borders. Stamps with power 1 belong
// in the pencil only. Divisors must not be 0; a double must be finite, and is
// taken exactly, whatever its exponent.
struct PencilProblem {
  int size = 0;
  int borderRows = 0;
  int borderColumns = 0;
  std::vector<PencilStamp> stamps;
  bool invalid = false;  // a value given that breaks the rules

  void add(int row, int col, const ExactNumber& value, const ExactNumber& divisor = {1, 0, 0}, int power = 0) {
    if (value.mantissa != 0) stamps.push_back({row, col, value, divisor, power});
  }
  void add(int row, int col, double value, double divisor = 1.0, int power = 0) {
    if (!std::isfinite(value) || !std::isfinite(divisor)) {
      invalid = true;
      return;
    }
    add(row, col, exactNumber(value), exactNumber(divisor), power);
  }
};

enum class PencilStatus : std::uint8_t {
  Ok,
  Singular,  // det M(s) is identically 0
  Invalid,   // a stamp breaks the rules of PencilProblem
};

// The factored pencil. L and L_r are the row scalings that make the pencil's
// rows and border row r integer: L cancels in every ratio, L_r is given
// exactly (borderScale).
class Pencil {
 public:
  PencilStatus factor(const PencilProblem& problem);

  PencilStatus status() const { return status_; }
  // det M(s) L in ascending powers of s; empty unless Ok.
  const IntegerPolynomial& determinant() const { return det_; }
  // det [[M, b_k], [c_r, d_rk]] L L_r in ascending powers of s, for border
  // row r and column k; empty unless Ok or out of range.
  IntegerPolynomial bordered(int row, int column) const;
  // L_r; 1 for a row out of range.
  const mpq_class& borderScale(int row) const;
  int primes() const { return primesUsed_; }  // how many were used, those where det M = 0 too

  // One prime's factorisation: det M(t) and the bordered values at the
  // points t, with the scale that turns their interpolants into the
  // coefficients above.
  // The Chinese remainder theorem over the primes used, in mixed radix:
  // radix[i k + j] is prime j modulo prime i and inverses[i] the inverse of
  // the primes before i modulo prime i (both in prime i's Montgomery form).
  struct Remainders {
    std::vector<std::size_t> fields;  // MontgomeryField::prime(fields[i])
    std::vector<u64> radix;
    std::vector<u64> inverses;
    mpz_class product = 1;
    mpz_class half;  // product / 2: a value above it stands for a negative one
  };

  struct PrimeValues {
    std::size_t field = 0;  // MontgomeryField::prime(field)
    std::vector<int> points;
    std::vector<u64> det;
    std::vector<std::vector<std::vector<u64>>> bordered;  // [r][k][point]
    u64 scale = 0;                                        // pivots, L and the sign of the permutations
    std::vector<u64> borderScale;                         // L_r, per border row
  };

 private:
  PencilStatus status_ = PencilStatus::Invalid;
  std::vector<PrimeValues> primes_;
  Remainders remainders_;
  IntegerPolynomial det_;
  std::vector<mpq_class> borderScale_;
  int primesUsed_ = 0;
};

}  // namespace zarb
