// Partial fractions of a transient response Y(s) = N(s) / (D(s) Ud(s)): the
// poles grouped into real, conjugate-pair and repeated-pole terms, and the
// residue of every pole. Pure arithmetic on polynomials and pole lists; the
// response program (response_terms.h) supplies them from the exact analysis.
#pragma once

#include <array>
#include <cstdint>

#include "core/exact/exact_polynomial.h"
#include "core/exact/mpf_complex.h"
#include "core/network/complex.h"
#include "reactive/transfer_function.h"

namespace zarb {

using Quadratic = std::array<double, 3>;

inline constexpr int kPoleListCapacity = 12;

// The poles of a response, indexed from 1 like the residues that go with them.
// A pole of multiplicity r takes r positions in a row; doubleFlag(k) says that
// pole k + 1 is pole k again, so it is set on the first of a double pole and on
// all but the last of a longer run.
struct PoleList {
  int count = 0;  // m
  std::array<ComplexValue, kPoleListCapacity + 1> pole{};
  std::array<bool, kPoleListCapacity + 1> doubleFlag{};
};

// A coefficient of the expansion, (re + j im) 2^exponent: one that a double
// cannot hold keeps its binary exponent apart, every other has exponent 0.
struct Residue : ComplexValue {
  int exponent = 0;
  Residue() = default;
  Residue(ComplexValue v, int e = 0) : ComplexValue(v), exponent(e) {}  // NOLINT: a value converts
  Residue(double real, double imag, int e = 0) : ComplexValue{real, imag}, exponent(e) {}
};

// K(1..m). The run of a pole p of multiplicity r at k .. k + r - 1 holds at
// k + i the coefficient of 1/(s-p)^(r-i): a simple pole its residue, a double
// pole the coefficient of 1/(s-p)^2 and then that of 1/(s-p).
using ResidueList = std::array<Residue, kPoleListCapacity + 1>;

// The number of positions from k on that hold pole k (1 for a simple pole).
int multiplicity(const PoleList& poles, int k);

// The largest multiplicity of any pole (0 without poles).
int highestMultiplicity(const PoleList& poles);

// P(s) := P(s) Q(s), the product cut to 12 coefficients.
void multiplyQuadratic(Polynomial& p, const Quadratic& q);

// Orders the poles so that the identical poles of a repeated pole follow the
// first (with doubleFlag on all but the last) and the run of its conjugate
// follows the run of a complex pole: a double complex pole p ends as p, p,
// conj(p), conj(p), flagged on the first p and the first conj(p). Poles compare
// exactly: the response program gives an exact repeated pole (found by exact
// arithmetic on the denominator) as equal values and conjugates as exact
// conjugates.
void groupPoles(PoleList& poles);

// The residue pass: K(k) for every pole of Y = numerator / denominator, the
// grouped poles being the roots of the monic denominator with their
// multiplicities (the numerator of lower degree). The run of a pole p of
// multiplicity r gets the Taylor coefficients at p of numerator / R, R the
// denominator without (s-p)^r: the coefficients of 1/(s-p)^r down to
// 1/(s-p). A simple pole is the case r = 1, however close it lies to
// another one: the exact expansion, whose large terms of opposite sign add up
// to the response. Each pole is first refined on the exact denominator in
// 256-bit arithmetic (its double the start), and every sum is taken there;
// where the sums that matter (the numerator's value, the denominator's
// coefficient of (s-p)^r) lose more digits to cancellation than that leaves,
// the pole is done again in 512, 1024, ... 8192 bits. So the coefficients are
// those of the exact expansion rounded once, in any range. The zeros, which
// the response program decides by exact arithmetic (modes the input or the
// initial state does not excite), are left 0.
// zeros: the residues known to be exactly 0, left 0.
using ZeroResidues = std::array<bool, kPoleListCapacity + 1>;

// A pole refined on a denominator in one precision, with the denominator's
// Taylor sums there: kept, another expansion over the same denominator (the
// zero-state and the complete response share theirs) starts from it.
struct RefinedPole {
  ExactPolynomial denominator;
  ComplexValue start;
  double nearest = 0.0;
  mp_bitcnt_t precision = 0;
  std::size_t count = 0;  // of Taylor coefficients
  MpfComplex z{64};
  std::vector<MpfComplex> taylor;
  std::vector<mpf_class> sizes;
};
using PoleRefinements = std::vector<RefinedPole>;

// kept: where given, the refinements are taken from it and added to it.
void computeResidues(const PoleList& poles, const ExactPolynomial& numerator, const ExactPolynomial& denominator,
                     const ZeroResidues& zeros, ResidueList& k, PoleRefinements* kept = nullptr);

// The class of a pole as it prints (its parts rounded to single precision).
enum class PoleClass : std::uint8_t { Origin, Real, Imaginary, Complex };

PoleClass poleClass(const PoleList& poles, int k);
constexpr bool hasRealPart(PoleClass c) { return c == PoleClass::Real || c == PoleClass::Complex; }
constexpr bool isPair(PoleClass c) { return c == PoleClass::Imaginary || c == PoleClass::Complex; }

// The shape of the printed term that starts at pole k: the class of its
// pole, simple or double (the printed terms hold no longer runs).
struct TermShape {
  PoleClass pole = PoleClass::Origin;
  bool doubled = false;
};
TermShape termShape(const PoleList& poles, int k);

// How many pole positions a term of that shape takes: its pole (two for a
// pair, with its conjugate), twice for a double pole.
int termAdvance(TermShape shape);

}  // namespace zarb
