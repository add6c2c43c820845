#include "tr/partial_fractions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <initializer_list>
#include <vector>

#include "core/exact/pencil.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {
namespace {

using C = std::complex<double>;

PoleList poleList(std::initializer_list<C> poles) {
  PoleList list;
  for (C p : poles) list.pole[static_cast<std::size_t>(++list.count)] = {p.real(), p.imag()};
  return list;
}

// The numerator as exact rationals.
ExactPolynomial exact(const Polynomial& n) {
  ExactPolynomial out;
  for (double c : n) out.emplace_back(c);
  return trimmed(out);
}

// The monic polynomial whose roots are the poles of the list (exact: each
// pole as the double it is; a non-real one with its conjugate, which the
// list holds too).
ExactPolynomial denominatorOf(const PoleList& list) {
  ExactPolynomial d{1};
  for (int k = 1; k <= list.count; ++k) {
    const mpq_class re(list.pole[k].re), im(list.pole[k].im);
    if (im == 0)
      d = product(d, ExactPolynomial{-re, 1});
    else if (im > 0)
      d = product(d, ExactPolynomial{re * re + im * im, -2 * re, 1});
  }
  return d;
}

std::vector<C> polesOf(const PoleList& list) {
  std::vector<C> out;
  for (int k = 1; k <= list.count; ++k) out.emplace_back(list.pole[k].re, list.pole[k].im);
  return out;
}

TEST(MultiplyQuadratic, MultipliesAndCutsToTwelveCoefficients) {
  Polynomial p{1.0, 2.0};  // 1 + 2s
  multiplyQuadratic(p, {3.0, 0.0, 1.0});
  EXPECT_EQ(p, (Polynomial{3.0, 6.0, 1.0, 2.0}));

  Polynomial high{};
  high[10] = 1.0;  // s^10 times (1 + s + s^2): s^12 is cut
  multiplyQuadratic(high, {1.0, 1.0, 1.0});
  Polynomial expected{};
  expected[10] = 1.0;
  expected[11] = 1.0;
  EXPECT_EQ(high, expected);
}

TEST(GroupPoles, OrdersConjugatesAndPairs) {
  struct Case {
    const char* what;
    std::vector<C> in;
    std::vector<C> out;
    std::vector<int> flagged;  // positions with doubleFlag
  };
  const C p(-1.0, 2.0);
  const std::vector<Case> cases = {
      {"conjugate moves up", {p, {-3.0, 0.0}, std::conj(p)}, {p, std::conj(p), {-3.0, 0.0}}, {}},
      {"double complex pole", {p, std::conj(p), p, std::conj(p)}, {p, p, std::conj(p), std::conj(p)}, {1, 3}},
      {"zero and minus zero", {{0.0, 0.0}, {-2.0, 0.0}, {-0.0, -0.0}}, {{0.0, 0.0}, {-0.0, -0.0}, {-2.0, 0.0}}, {1}},
      // Poles compare exactly: distinct simple poles stay simple however close.
      {"equal in single precision", {{-1.0, 0.0}, {-1.0 + 1e-12, 0.0}}, {{-1.0, 0.0}, {-1.0 + 1e-12, 0.0}}, {}},
      {"close is not identical", {{-1.0, 0.0}, {-1.01, 0.0}}, {{-1.0, 0.0}, {-1.01, 0.0}}, {}},
      {"imaginary input poles", {{0.0, 3.0}, {0.0, -3.0}, {0.0, 3.0}, {0.0, -3.0}},
       {{0.0, 3.0}, {0.0, 3.0}, {0.0, -3.0}, {0.0, -3.0}}, {1, 3}},
  };
  for (const Case& c : cases) {
    PoleList list;
    for (C v : c.in) list.pole[static_cast<std::size_t>(++list.count)] = {v.real(), v.imag()};
    groupPoles(list);
    EXPECT_EQ(polesOf(list), c.out) << c.what;
    for (int k = 1; k <= list.count; ++k) {
      const bool expected = std::find(c.flagged.begin(), c.flagged.end(), k) != c.flagged.end();
      EXPECT_EQ(list.doubleFlag[k], expected) << c.what << " position " << k;
    }
  }
}

// Longer runs: every identical pole joins the run, flagged but the last,
// and a conjugate's run follows its pole's.
TEST(GroupPoles, RunsOfAnyLength) {
  const C p(-1.0, 2.0), q = std::conj(p);
  struct Case {
    const char* what;
    std::vector<C> in;
    std::vector<C> out;
    std::vector<bool> flags;
    std::vector<int> multiplicities;  // at each term's first position
    int highest;
  };
  const std::vector<Case> cases = {
      {"triple pole at the origin", {0.0, -1.0, 0.0, 0.0}, {0.0, 0.0, 0.0, -1.0}, {true, true, false, false}, {3, 1}, 3},
      {"triple complex pole", {p, q, -2.0, q, p, p, q}, {p, p, p, q, q, q, -2.0},
       {true, true, false, true, true, false, false}, {3, 3, 1}, 3},
      {"four and two", {-3.0, 0.0, -3.0, 0.0, 0.0, 0.0}, {-3.0, -3.0, 0.0, 0.0, 0.0, 0.0},
       {true, false, true, true, true, false}, {2, 4}, 4},
      {"all simple", {-1.0, p, q}, {-1.0, p, q}, {false, false, false}, {1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    PoleList list;
    for (C v : c.in) list.pole[static_cast<std::size_t>(++list.count)] = {v.real(), v.imag()};
    groupPoles(list);
    EXPECT_EQ(polesOf(list), c.out) << c.what;
    std::vector<bool> flags;
    std::vector<int> runs;
    for (int k = 1; k <= list.count; ++k) flags.push_back(list.doubleFlag[k]);
    for (int k = 1; k <= list.count; k += multiplicity(list, k)) runs.push_back(multiplicity(list, k));
    EXPECT_EQ(flags, c.flags) << c.what;
    EXPECT_EQ(runs, c.multiplicities) << c.what;
    EXPECT_EQ(highestMultiplicity(list), c.highest) << c.what;
  }
  EXPECT_EQ(highestMultiplicity(PoleList{}), 0);
}

// Residues of known expansions, each worked by hand.
TEST(ComputeResidues, MatchesExactPartialFractions) {
  struct Case {
    const char* what;
    Polynomial n;
    std::vector<C> poles;  // already grouped
    std::vector<bool> flags;
    std::vector<C> residues;
  };
  const C j(0.0, 1.0);
  const std::vector<Case> cases = {
      // 1/((s+1)(s+2)) = 1/(s+1) - 1/(s+2)
      {"two real poles", {1.0}, {-1.0, -2.0}, {false, false}, {1.0, -1.0}},
      // 1/(s(s+1)) = 1/s - 1/(s+1)
      {"pole at the origin", {1.0}, {0.0, -1.0}, {false, false}, {1.0, -1.0}},
      // (s+3)/((s+1)^2 (s+2)) = 2/(s+1)^2 - 1/(s+1) + 1/(s+2). A forward
      // difference over 0.001 would give -0.999 for the second coefficient.
      {"double real pole", {3.0, 1.0}, {-1.0, -1.0, -2.0}, {true, false, false}, {2.0, -1.0, 1.0}},
      // 1/(s^2+1)^2: at j, -1/4 on 1/(s-j)^2 and -j/4 on 1/(s-j).
      {"double imaginary pair", {1.0}, {j, j, -j, -j}, {true, false, true, false},
       {-0.25, -0.25 * j, -0.25, 0.25 * j}},
      // 1/s^2 (s+2) = 0.5/s^2 - 0.25/s + 0.25/(s+2)
      {"double pole at the origin", {1.0}, {0.0, 0.0, -2.0}, {true, false, false}, {0.5, -0.25, 0.25}},
      // (s^2 + 1)/s^3: a triple pole whose middle coefficient is 0.
      {"triple pole at the origin", {1.0, 0.0, 1.0}, {0.0, 0.0, 0.0}, {true, true, false}, {1.0, 0.0, 1.0}},
      // 1/((s+1)^3 (s+2)) = 1/(s+1)^3 - 1/(s+1)^2 + 1/(s+1) - 1/(s+2)
      {"triple real pole", {1.0}, {-1.0, -1.0, -1.0, -2.0}, {true, true, false, false}, {1.0, -1.0, 1.0, -1.0}},
      // (s+3)/(s^4 (s+1)) = 3/s^4 - 2/s^3 + 2/s^2 - 2/s + 2/(s+1)
      {"fourfold pole at the origin", {3.0, 1.0}, {0.0, 0.0, 0.0, 0.0, -1.0}, {true, true, true, false, false},
       {3.0, -2.0, 2.0, -2.0, 2.0}},
      // 1/(s^2+1)^3: at j, the coefficients of 1/(s-j)^3, ^2, ^1 are j/8, -3/16, -3j/16.
      {"triple imaginary pair", {1.0}, {j, j, j, -j, -j, -j}, {true, true, false, true, true, false},
       {0.125 * j, -0.1875, -0.1875 * j, -0.125 * j, -0.1875, 0.1875 * j}},
  };
  for (const Case& c : cases) {
    PoleList list;
    for (std::size_t i = 0; i < c.poles.size(); ++i) {
      list.pole[i + 1] = {c.poles[i].real(), c.poles[i].imag()};
      list.doubleFlag[i + 1] = c.flags[i];
    }
    list.count = static_cast<int>(c.poles.size());
    ResidueList k;
    computeResidues(list, exact(c.n), denominatorOf(list), {}, k);
    for (std::size_t i = 0; i < c.residues.size(); ++i) {
      EXPECT_NEAR(k[i + 1].re, c.residues[i].real(), 1e-13) << c.what << " K" << i + 1;
      EXPECT_NEAR(k[i + 1].im, c.residues[i].imag(), 1e-13) << c.what << " K" << i + 1;
    }
  }
}

// 4s/(s^2+4)^2 = t sin 2t: the 1/(s-2j) coefficient is 0 up to rounding and
// is returned as 0, so it prints as 0.00 with phase 0.00.
// Poles that are close but not identical are simple poles, each with its own
// residue N(p) / prod (p - p(j)): large terms of opposite sign, as the exact
// expansion has them. Only what groupPoles paired is a double pole, and the
// other poles near it still enter its coefficients exactly.
TEST(ComputeResidues, ClosePolesAreSimplePoles) {
  struct Case {
    const char* what;
    Polynomial n;
    std::vector<C> poles;  // in any order: grouped here
    std::vector<C> residues;
  };
  const C j(0.0, 1.0);
  const std::vector<Case> cases = {
      // 1/((s+1)(s+1.01)) = 100/(s+1) - 100/(s+1.01)
      {"near real pair", {1.0}, {-1.0, -1.01}, {100.0, -100.0}},
      // A step into an RC of time constant 25 s: 0.04/(s(s+0.04)) = 1/s - 1/(s+0.04)
      {"slow RC step", {0.04}, {0.0, -0.04}, {1.0, -1.0}},
      // 1/((s+1)^2 + 1e-4): the conjugates lie 0.02 apart; -50j on 1/(s+1-0.01j).
      {"underdamped pair", {1.0}, {-1.0 + 0.01 * j, -1.0 - 0.01 * j}, {-50.0 * j, 50.0 * j}},
      // 1/((s+1)^2 (s+1.01)) = 100/(s+1)^2 - 10000/(s+1) + 10000/(s+1.01)
      {"double pole beside a near pole", {1.0}, {-1.0, -1.01, -1.0}, {100.0, -10000.0, 10000.0}},
  };
  for (const Case& c : cases) {
    PoleList list;
    for (C v : c.poles) list.pole[static_cast<std::size_t>(++list.count)] = {v.real(), v.imag()};
    groupPoles(list);
    ResidueList k;
    computeResidues(list, exact(c.n), denominatorOf(list), {}, k);
    for (std::size_t i = 0; i < c.residues.size(); ++i) {
      const double tolerance = 1e-9 * std::abs(c.residues[i]);
      EXPECT_NEAR(k[i + 1].re, c.residues[i].real(), tolerance) << c.what << " K" << i + 1;
      EXPECT_NEAR(k[i + 1].im, c.residues[i].imag(), tolerance) << c.what << " K" << i + 1;
    }
  }
}

// Poles a few ulps apart and coefficients beyond the double range: the
// expansion is the exact one, rounded once, each residue over its own binary
// exponent where a double cannot hold it.
TEST(ComputeResidues, ExactExpansionInAnyRange) {
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 10, 400);
  // (s+1)(s+1+2^-50): 1 over it is 2^50/(s+1) - 2^50/(s+1+2^-50).
  PoleList close = poleList({-1.0, -1.0 - std::ldexp(1.0, -50)});
  ResidueList k;
  computeResidues(close, ExactPolynomial{1}, denominatorOf(close), {}, k);
  EXPECT_EQ(k[1].re, std::ldexp(1.0, 50));
  EXPECT_EQ(k[2].re, -std::ldexp(1.0, 50));
  // The buffered RC sections of 1.0000001 and 0.9999999 (32-bit values):
  // a/((s+1)(s+a)) with a = 1/(1 - 2^-46), not a double: K = +-a/(a - 1) = +-2^46.
  const mpq_class a = 1 / (1 - mpq_class(1) / (mpz_class(1) << 46));
  PoleList rc = poleList({-1.0, -ratioToDouble(a)});
  computeResidues(rc, ExactPolynomial{a}, product(ExactPolynomial{1, 1}, ExactPolynomial{a, 1}), {}, k);
  EXPECT_EQ(k[1].re, std::ldexp(1.0, 46));
  EXPECT_EQ(k[2].re, -std::ldexp(1.0, 46));
  EXPECT_EQ(k[1].exponent, 0);
  // 10^400 / ((s+1)(s+2)): +-10^400, a binary exponent apart.
  PoleList two = poleList({-1.0, -2.0});
  computeResidues(two, ExactPolynomial{mpq_class(big)}, denominatorOf(two), {}, k);
  EXPECT_NEAR(k[1].re, 0.8533668389533203, 1e-15);  // 10^400 / 2^1329
  EXPECT_EQ(k[1].exponent, 1329);
  EXPECT_EQ(k[2].re, -k[1].re);
  EXPECT_EQ(k[2].exponent, 1329);
}

TEST(TermShape, ClassOfThePoleSimpleOrDouble) {
  PoleList list = poleList({{0.0, 0.0}, {-1.0, 0.0}, {0.0, 2.0}, {-1.0, 2.0}, {1e-50, 2.0}});
  const PoleClass expected[] = {PoleClass::Origin, PoleClass::Real, PoleClass::Imaginary, PoleClass::Complex,
                                PoleClass::Imaginary};
  for (int k = 1; k <= list.count; ++k) {
    EXPECT_EQ(termShape(list, k).pole, expected[k - 1]) << k;
    EXPECT_FALSE(termShape(list, k).doubled) << k;
  }
  list.doubleFlag[2] = true;
  EXPECT_TRUE(termShape(list, 2).doubled);
  EXPECT_EQ(termAdvance({PoleClass::Origin, false}), 1);
  EXPECT_EQ(termAdvance({PoleClass::Complex, false}), 2);
  EXPECT_EQ(termAdvance({PoleClass::Real, true}), 2);
  EXPECT_EQ(termAdvance({PoleClass::Complex, true}), 4);
}

}  // namespace
}  // namespace zarb
