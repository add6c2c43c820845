// The multi-modular pencil determinants against the tests' rational oracle.
#include "core/exact/pencil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/unit/exact_oracle.h"

namespace zarb {
namespace {

using test::QPoly;

// The engine's sequence is fixed by the seed, but the standard leaves the distributions'
// algorithms open, so another standard library may draw other pencils for the same trial number.
struct Random {
  std::mt19937_64 g;
  explicit Random(unsigned seed) : g(seed) {}
  // A float in [0.5, 1) times a power of two from 2^-30 to 2^30, with a random sign. It is never
  // 0, so it can also serve as a divisor.
  double value() {
    std::uniform_real_distribution<float> m(0.5f, 1.0f);
    std::uniform_int_distribution<int> e(-30, 30), sign(0, 1);
    const float f = std::ldexp(m(g), e(g));
    return sign(g) ? -static_cast<double>(f) : static_cast<double>(f);
  }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
};

// The oracle matrix of a problem: stamps summed as exact rationals.
std::vector<std::vector<QPoly>> oracleMatrix(const PencilProblem& p, int rows, int cols) {
  // QPoly(2) starts each entry as 0 + 0 s, so a stamp's power, 0 or 1, is the index of its
  // coefficient.
  std::vector<std::vector<QPoly>> m(static_cast<std::size_t>(rows), std::vector<QPoly>(static_cast<std::size_t>(cols), QPoly(2)));
  // Stamps on the same place add up, and value / divisor is divided as rationals: 1 over 3 stays
  // 1/3, where a double quotient would already be rounded.
  for (const PencilStamp& s : p.stamps)
    m[static_cast<std::size_t>(s.row)][static_cast<std::size_t>(s.col)][static_cast<std::size_t>(s.power)] +=
        rational(s.value) / rational(s.divisor);
  return m;
}

TEST(ExactPencil, AgreesWithRationalEliminationOnRandomPencils) {
  Random r(7);
  int checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    PencilProblem p;
    p.size = 1 + r.pick(7);
    p.borderRows = 1;
    p.borderColumns = 1 + r.pick(2);
    const int n = p.size;
    for (int i = 0; i < n; ++i) {
      // About one row in three gets an s term, so the degree of the determinant varies and is
      // often below n.
      const bool sRow = r.pick(3) == 0;
      const int entries = 1 + r.pick(3);
      for (int e = 0; e < entries; ++e)
        p.add(i, r.pick(n), r.value(), r.pick(3) == 0 ? r.value() : 1.0, 0);
      if (sRow) p.add(i, r.pick(n), r.value(), 1.0, 1);
      // A nonzero stamp on every diagonal place keeps singular pencils rare; the count at the end
      // relies on that.
      p.add(i, i, r.value());
      if (r.pick(2)) p.add(i, n + r.pick(p.borderColumns), r.value());
    }
    for (int j = 0; j < n; ++j)
      if (r.pick(2)) p.add(n, j, r.value(), r.pick(4) == 0 ? r.value() : 1.0);
    // The corner of the first border column. A second border column has 0 there.
    p.add(n, n, r.value());
    Pencil res;
    const PencilStatus status = res.factor(p);
    ASSERT_NE(status, PencilStatus::Invalid);
    // The border row is row n and the border columns start at column n, so the pencil itself is
    // the leading n by n block.
    const auto full = oracleMatrix(p, n + 1, n + p.borderColumns);
    std::vector<std::vector<QPoly>> m(static_cast<std::size_t>(n), std::vector<QPoly>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = full[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    // Each entry has degree at most 1 in s, so n bounds the degree of the determinant.
    const QPoly det = test::polynomialDet(m, n);
    const int d = test::degreeOf(det);
    // degreeOf gives -1 for the zero polynomial: the pencil must be reported singular exactly when
    // its determinant vanishes for every s.
    ASSERT_EQ(status == PencilStatus::Singular, d < 0) << trial;
    if (d < 0) continue;
    ASSERT_EQ(exactDegree(res.determinant()), d) << trial;
    // The integer coefficients match the rational ones only up to a common factor, so both sides
    // are divided by their leading coefficient: 2 + 4 s and 1/2 + s both become 1/2 + s. The
    // degree check above makes this divisor nonzero.
    const mpq_class lead(res.determinant()[static_cast<std::size_t>(d)]);
    for (int k = 0; k <= d; ++k)
      EXPECT_EQ(mpq_class(res.determinant()[static_cast<std::size_t>(k)]) / lead, det[static_cast<std::size_t>(k)] / det[static_cast<std::size_t>(d)]) << trial;
    for (int c = 0; c < p.borderColumns; ++c) {
      // The pencil with the border row below it and border column c at its right, as one square
      // matrix of size n + 1.
      std::vector<std::vector<QPoly>> b(static_cast<std::size_t>(n + 1), std::vector<QPoly>(static_cast<std::size_t>(n + 1)));
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
          b[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = full[static_cast<std::size_t>(i)][static_cast<std::size_t>(j < n ? j : n + c)];
      const QPoly theta = test::polynomialDet(b, n + 1);
      const auto got = res.bordered(0, c);
      for (int k = 0; k <= n + 1; ++k) {
        // The bordered determinant carries the determinant's common factor and the scale of its
        // border row; dividing by both leaves the exact ratio to the leading coefficient.
        // Coefficients beyond the end of `got` count as 0.
        const mpq_class want = theta[static_cast<std::size_t>(k)] / det[static_cast<std::size_t>(d)];
        const mpq_class have = k < static_cast<int>(got.size()) ? mpq_class(got[static_cast<std::size_t>(k)]) / (lead * res.borderScale(0)) : mpq_class(0);
        EXPECT_EQ(have, want) << trial << " column " << c << " power " << k;
      }
    }
    ++checked;
  }
  // Singular trials skip the comparison, so this keeps the test from passing with hardly anything
  // compared.
  EXPECT_GT(checked, 200);
}

TEST(ExactPencil, AZeroRowMakesItSingular) {
  PencilProblem p;
  p.size = 2;
  // Row 1 gets no stamp at all, so the determinant is 0 whatever s is.
  p.add(0, 0, 1.0);
  p.add(0, 1, 2.0, 1.0, 1);
  Pencil res;
  EXPECT_EQ(res.factor(p), PencilStatus::Singular);
  EXPECT_TRUE(res.determinant().empty());
}

TEST(ExactPencil, CancellingStampsGiveAnExactZero) {
  // det [[1/3 - 1/3 + s, 1], [1, 1]] = s - 1: the constant part cancels exactly.
  PencilProblem p;
  p.size = 2;
  p.add(0, 0, 1.0, 3.0);
  p.add(0, 0, -1.0, 3.0);
  p.add(0, 0, 1.0, 1.0, 1);
  p.add(0, 1, 1.0);
  p.add(1, 0, 1.0);
  p.add(1, 1, 1.0);
  Pencil res;
  ASSERT_EQ(res.factor(p), PencilStatus::Ok);
  ASSERT_EQ(exactDegree(res.determinant()), 1);
  EXPECT_EQ(res.determinant()[0], -res.determinant()[1]);
}

// Any finite doubles, whatever their exponents, and pencils of more s rows
// than the tables of one prime cover.
TEST(ExactPencil, ExactForAnyFiniteValuesAndSizes) {
  struct Case {
    const char* name;
    double a, b, c, d;  // [[a/b, 1], [c, d + s]]
  };
  // In doubles the quotient a/b would underflow to 0 in the first case and overflow to infinity in
  // the second, so value and divisor must reach the result as exact numbers.
  const Case cases[] = {
      {"a tiny value over a huge divisor", 1e-300, 3e300, 1.0, 2.0},
      {"a huge value over a tiny divisor", 1e300, 3e-300, 1e-300, 1.0},
      {"subnormal values", 4.9e-324, 1.0, 1e-310, 7.0},
      {"the largest doubles", 1.7976931348623157e308, 1.0, -1.7976931348623157e308, 1e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PencilProblem p;
    p.size = 2;
    p.borderRows = 1;
    p.borderColumns = 1;
    p.add(0, 0, c.a, c.b);
    p.add(0, 1, 1.0);
    p.add(1, 0, c.c);
    p.add(1, 1, c.d);
    p.add(1, 1, 1.0, 1.0, 1);
    p.add(0, 2, 1.0);
    p.add(2, 0, 1.0);
    Pencil res;
    ASSERT_EQ(res.factor(p), PencilStatus::Ok);
    // det = (a/b)(d + s) - c, up to the row scaling L.
    const mpq_class ab = mpq_class(c.a) / mpq_class(c.b);
    const IntegerPolynomial& det = res.determinant();
    ASSERT_EQ(exactDegree(det), 1);
    EXPECT_EQ(mpq_class(det[0]) / mpq_class(det[1]), (ab * mpq_class(c.d) - mpq_class(c.c)) / ab);
    // The border: det [[a/b, 1, 1], [c, d + s, 0], [1, 0, 0]] = -(d + s).
    const IntegerPolynomial b = res.bordered(0, 0);
    ASSERT_EQ(b.size(), 2u);
    // The bordered determinant is -(d + s) and det[1] stands for a/b, so the constant coefficient
    // over the scaled det[1] must be -d / (a/b).
    EXPECT_EQ(mpq_class(b[0]) / (mpq_class(det[1]) * res.borderScale(0)), -mpq_class(c.d) / ab);
  }
  // A chain of 70 integrators: det (sI - A) = s^70 takes 71 points, more
  // than the table of small inverses.
  PencilProblem chain;
  chain.size = 70;
  for (int i = 0; i < chain.size; ++i) {
    chain.add(i, i, 1.0, 1.0, 1);
    // These stamps lie below the diagonal, so the matrix is triangular and its determinant is the
    // product of the diagonal alone.
    if (i > 0) chain.add(i, i - 1, -1.0);
  }
  Pencil res;
  ASSERT_EQ(res.factor(chain), PencilStatus::Ok);
  const IntegerPolynomial& det = res.determinant();
  ASSERT_EQ(exactDegree(det), 70);
  for (int k = 0; k < 70; ++k) EXPECT_EQ(det[static_cast<std::size_t>(k)], 0) << k;
}

// Entries that are multiples of the fields' own primes: a pivot chosen on the
// first prime is 0 modulo the second (which then chooses its own), or the
// whole determinant is 0 modulo the first (which then counts for nothing).
TEST(ExactPencil, ExactWhereAnEntryVanishesModuloOneOfThePrimes) {
  const auto prime = [](std::size_t i) { return mpz_class(static_cast<unsigned long>(MontgomeryField::prime(i).modulus())); };
  // q as the sum of 2^62 and q - 2^62, each an exact double.
  const auto stampPrime = [](PencilProblem& p, int row, int col, std::size_t i, int power) {
    // A double holds 53 significant bits, too few for a 62-bit prime in general, so the prime is
    // only formed when the two stamps are summed exactly.
    p.add(row, col, std::ldexp(1.0, 62), 1.0, power);
    p.add(row, col, -static_cast<double>((1ULL << 62) - MontgomeryField::prime(i).modulus()), 1.0, power);
  };
  {
    SCOPED_TRACE("[[q1, 1], [1, 1 + s]]: the pivot q1 vanishes modulo the second prime");
    PencilProblem p;
    p.size = 2;
    stampPrime(p, 0, 0, 1, 0);
    p.add(0, 1, 1.0);
    p.add(1, 0, 1.0);
    p.add(1, 1, 1.0);
    p.add(1, 1, 1.0, 1.0, 1);
    Pencil res;
    ASSERT_EQ(res.factor(p), PencilStatus::Ok);
    const IntegerPolynomial& det = res.determinant();
    ASSERT_EQ(exactDegree(det), 1);
    // The determinant is q1 (1 + s) - 1 = (q1 - 1) + q1 s. mpq_class does not reduce a pair of
    // integers, so the equality also needs det[0] and det[1] to have no common factor.
    EXPECT_EQ(mpq_class(det[0], det[1]), mpq_class(prime(1) - 1, prime(1)));
  }
  {
    SCOPED_TRACE("[[q0 + q0 s]]: zero modulo the first prime");
    PencilProblem p;
    p.size = 1;
    stampPrime(p, 0, 0, 0, 0);
    stampPrime(p, 0, 0, 0, 1);
    Pencil res;
    ASSERT_EQ(res.factor(p), PencilStatus::Ok);
    const IntegerPolynomial& det = res.determinant();
    ASSERT_EQ(exactDegree(det), 1);
    // Here the coefficients are compared themselves, not their ratio: the common factor q0 must
    // stay in the result.
    EXPECT_EQ(det[0], prime(0));
    EXPECT_EQ(det[1], prime(0));
  }
}

TEST(ExactPencil, RefusesWhatBreaksItsRules) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    PencilProblem p;
    p.size = 1;
    p.add(0, 0, bad);
    EXPECT_EQ(Pencil{}.factor(p), PencilStatus::Invalid);
  }
  PencilProblem outside;
  outside.size = 1;
  // With size 1 and no border set, row 1 lies outside the matrix.
  outside.add(1, 0, 1.0);
  EXPECT_EQ(Pencil{}.factor(outside), PencilStatus::Invalid);
  PencilProblem zeroDivisor;
  zeroDivisor.size = 1;
  zeroDivisor.add(0, 0, 1.0, 0.0);
  EXPECT_EQ(Pencil{}.factor(zeroDivisor), PencilStatus::Invalid);
}

TEST(ExactPencil, RoundsRatiosToNearest) {
  // IEEE division rounds once to nearest, so for operands that are exact doubles the quotient is
  // the nearest double to the true ratio and can serve as the expected value.
  EXPECT_EQ(ratioToDouble(mpz_class(1), mpz_class(3)), 1.0 / 3.0);
  EXPECT_EQ(ratioToDouble(mpz_class(-2), mpz_class(3)), -2.0 / 3.0);
  EXPECT_EQ(ratioToDouble(mpz_class(0), mpz_class(3)), 0.0);
  mpz_class big = 1;
  big <<= 300;
  // 2^300 is beyond any machine integer yet an exact double, so the expected quotient is still
  // rounded only once.
  EXPECT_EQ(ratioToDouble(big, mpz_class(7)), std::ldexp(1.0, 300) / 7.0);
}

}  // namespace
}  // namespace zarb
