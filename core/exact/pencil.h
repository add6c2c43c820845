// Exact determinants of a matrix pencil M(s) = M0 + s M1 whose entries are
// sums of ratios of binary doubles (the stored device values, which are exact
// rationals), with border rows and columns: the polynomials det M(s) and
// det [[M(s), b_k], [c_r, d_rk]] with exact integer coefficients.
//
// The computation is multi-modular: the same elimination carried out modulo
// enough 62-bit primes that the coefficients, bounded by the row sums of the
// matrix made integer by scaling each row, are recovered exactly by the
// Chinese remainder theorem. No tolerance decides anything: a coefficient is
// zero exactly when its integer is 0.
#pragma once

#include <gmpxx.h>

#include <vector>

namespace zarb {

// One term of an entry: value / divisor, times s when power is 1.
struct PencilStamp {
  int row = 0;
  int col = 0;
  double value = 0.0;
  double divisor = 1.0;
  int power = 0;
};

// Rows and columns 0..size-1 are the pencil; rows size..size+borderRows-1 and
// columns size..size+borderColumns-1 the borders. Stamps with power 1 belong
// in the pencil only. Every value and divisor must be finite, divisors not 0.
struct PencilProblem {
  int size = 0;
  int borderRows = 0;
  int borderColumns = 0;
  std::vector<PencilStamp> stamps;

  void add(int row, int col, double value, double divisor = 1.0, int power = 0) {
    if (value != 0.0) stamps.push_back({row, col, value, divisor, power});
  }
};

// det M(s) L and, for border row r and column k, det [[M, b_k], [c_r, d_rk]] L L_r,
// in ascending powers of s, where L and L_r are the row scalings that make the
// rows integer; L cancels in every ratio, L_r is given exactly.
struct PencilResult {
  bool singular = true;  // det M(s) is identically 0
  std::vector<mpz_class> det;
  std::vector<std::vector<std::vector<mpz_class>>> bordered;  // [r][k][power]
  std::vector<mpq_class> borderScale;                       // L_r
  int primes = 0;                                            // how many were used
};

// False only for a problem that breaks the rules above.
bool solvePencil(const PencilProblem& problem, PencilResult& result);

// The degree of an exact polynomial: the highest power with a nonzero
// coefficient, -1 for the zero polynomial.
int exactDegree(const std::vector<mpz_class>& p);

// a / b rounded to the nearest double (b not 0).
double ratioToDouble(const mpz_class& a, const mpz_class& b);
double ratioToDouble(const mpq_class& q);

}  // namespace zarb
