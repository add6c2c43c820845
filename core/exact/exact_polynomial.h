// Exact polynomials (ascending coefficients): over the rationals, for the
// decisions the reactive programs take on their polynomials (common
// factors, repeated roots, improper parts), and with integer coefficients,
// as the exact determinants give them; their rounding to doubles.
#pragma once

#include <gmpxx.h>

#include <array>
#include <vector>

namespace zarb {

using ExactPolynomial = std::vector<mpq_class>;    // ascending, exact rationals
using IntegerPolynomial = std::vector<mpz_class>;  // ascending, integers

// The rounded coefficients of the programs' polynomials (transfer functions,
// responses): [k] multiplies s^k.
inline constexpr int kPolynomialSize = 12;
using Polynomial = std::array<double, kPolynomialSize>;

// The degree: the highest power with a nonzero coefficient, -1 for the zero
// polynomial.
int exactDegree(const ExactPolynomial& p);
int exactDegree(const IntegerPolynomial& p);

// a / b and q rounded once to the nearest double (b not 0).
double ratioToDouble(const mpz_class& a, const mpz_class& b);
double ratioToDouble(const mpq_class& q);
// p rounded once, coefficient by coefficient; entries beyond kPolynomialSize are dropped.
Polynomial rounded(const ExactPolynomial& p);

// p / d exactly, without zero leading coefficients (d not 0): a determinant
// over its leading coefficient is monic.
ExactPolynomial dividedBy(const IntegerPolynomial& p, const mpq_class& d);

ExactPolynomial trimmed(ExactPolynomial p);  // without zero leading coefficients
ExactPolynomial derivative(const ExactPolynomial& p);
ExactPolynomial product(const ExactPolynomial& a, const ExactPolynomial& b);
ExactPolynomial sum(const ExactPolynomial& a, const ExactPolynomial& b);
// q, r with p = q b + r and deg r < deg b (b not 0).
void divide(const ExactPolynomial& p, const ExactPolynomial& b, ExactPolynomial& q, ExactPolynomial& r);
// The monic greatest common divisor (1 when either is 0 and the other a nonzero constant).
ExactPolynomial gcd(ExactPolynomial a, ExactPolynomial b);
// Whether p (of degree >= 1) has no repeated root: decided modulo a prime
// first, which proves it in the usual case, and by the exact gcd otherwise.
bool squarefree(const ExactPolynomial& p);
// Whether a and b have no common root: the same way.
bool coprime(const ExactPolynomial& a, const ExactPolynomial& b);
// The Sturm sequence of p (of degree >= 1): p, p', then the negated
// remainders down to the last nonzero one, each times a positive factor
// that makes it a primitive integer polynomial.
std::vector<ExactPolynomial> sturmChain(const ExactPolynomial& p);
// The number of distinct real roots of p in (-infinity, 0), by the Sturm
// sequence (exact).
int negativeRealRoots(const ExactPolynomial& p);
// The number of distinct real roots of p, by the Sturm sequence (exact).
int realRoots(const ExactPolynomial& p);
// p times the least common multiple of its denominators: integer coefficients.
std::vector<mpz_class> integerMultiple(const ExactPolynomial& p);
// The sign of the integer polynomial p at a / b (b > 0), exactly.
int signAt(const std::vector<mpz_class>& p, const mpz_class& a, const mpz_class& b);
// p(-s).
ExactPolynomial reflected(const ExactPolynomial& p);

// p(2^t s) 2^-a: each coefficient p_k times 2^(t k - a), exactly.
ExactPolynomial scaled(const ExactPolynomial& p, int t, long a);
// The exponent t that brings the roots of p (degree >= 1) to a size near 1
// on the scaled variable s = 2^t z: the geometric mean of its nonzero roots,
// from the binary sizes of its lowest nonzero and its leading coefficient
// (0 when every root is 0).
int rootScaleExponent(const ExactPolynomial& p);
// The binary exponent of q (not 0): 2^(e-1) <= |q| < 2^(e+1).
long binaryExponent(const mpq_class& q);
// 2^e, exactly.
mpq_class powerOfTwo(long e);

// Yun's square-free factorisation: p = c * prod factors[i]^(i+1), each
// factor monic and square-free (a factor of degree 0 is 1).
std::vector<ExactPolynomial> squarefreeFactors(const ExactPolynomial& p);

}  // namespace zarb
