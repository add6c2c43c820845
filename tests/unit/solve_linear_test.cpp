/*
 * Runs the solver on systems with known answers and on generated ones, where a plain reference
 * elimination supplies the expected bits. Each test fills a 1-based system, solves it in place and
 * reads the solution back from B, and from C when two right-hand sides were asked for. The fixed
 * cases cover row exchange, ties between pivots, singular matrices and sizes at and beyond the
 * capacity.
 */
#include "core/network/solve_linear.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zarb {
namespace {

// Shifts the zero-based vectors to the 1-based indices of the system. With an empty c the C
// entries are left alone; otherwise b and c need at least as many entries as a has rows.
template <typename Real, int Size>
void load(LinearSystem<Real, Size>& s, const std::vector<std::vector<Real>>& a, const std::vector<Real>& b,
          const std::vector<Real>& c = {}) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < a[i].size(); ++j) s.a(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = a[i][j];
    s.b(static_cast<int>(i) + 1) = b[i];
    if (!c.empty()) s.c(static_cast<int>(i) + 1) = c[i];
  }
}

// The elimination worked on whole rows, every column in every step, as the
// textbook writes it: the solver, which leaves out the columns already
// eliminated, must give the same bits.
template <int Size>
void wholeRowElimination(LinearSystem<double, Size>& s, int n) {
  for (int k = 1; k <= n; ++k) {
    double biggest = std::fabs(s.a(k, k));
    int p = k;
    // The equality test runs after biggest is updated, so a later row of equal size replaces an
    // earlier one: for a column holding 1 and -1, p ends at the second row. The solver must break
    // ties the same way or the bits differ.
    for (int j = k; j <= n; ++j) {
      const double size = std::fabs(s.a(j, k));
      if (size > biggest) biggest = size;
      if (size == biggest) p = j;
    }
    // Copied before the exchange, because the loop over l overwrites both a(p, k) and a(k, k).
    const double pivot = s.a(p, k);
    if (pivot != 0.0) {
      std::swap(s.b(p), s.b(k));
      s.b(k) = s.b(k) / pivot;
      std::swap(s.c(p), s.c(k));
      s.c(k) = s.c(k) / pivot;
      for (int l = 1; l <= n; ++l) {
        std::swap(s.a(p, l), s.a(k, l));
        s.a(k, l) = s.a(k, l) / pivot;
      }
    }
    for (int m = 1; m <= n; ++m) {
      if (m == k) continue;
      // Kept in a local because the loop below changes a(m, k) when l reaches k, while later
      // columns still need the old factor.
      const double f = s.a(m, k);
      s.b(m) = s.b(m) - f * s.b(k);
      s.c(m) = s.c(m) - f * s.c(k);
      for (int l = 1; l <= n; ++l) s.a(m, l) = s.a(m, l) - f * s.a(k, l);
    }
  }
}

TEST(SolveLinear, SolutionIsBitForBitThatOfWholeRowElimination) {
  // The fixed seed makes every run generate the same systems; the unsigned multiplication wraps
  // modulo 2^64 by definition.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The shift leaves 53 bits, which a double holds exactly, so the division by 2^53 adds no
    // rounding.
    return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;  // [-0.5, 0.5)
  };
  for (int trial = 0; trial < 60; ++trial) {
    // Sizes run from 1 to the full capacity of 50, then from 1 to 10 again.
    const int n = 1 + trial % 50;
    const bool sparse = trial % 2 == 1;  // nodal systems are mostly zeros
    auto solver = std::make_unique<LinearSystem<double, 50>>();
    for (int i = 1; i <= n; ++i) {
      // Diagonal entries are spread over [-2, 2), the others over [-0.5, 0.5). In sparse trials
      // about 80% of the off-diagonal entries become zero, since next() falls below 0.3 that
      // often.
      for (int j = 1; j <= n; ++j)
        solver->a(i, j) = (sparse && i != j && next() < 0.3) ? 0.0 : next() * (i == j ? 4.0 : 1.0);
      solver->b(i) = next();
      solver->c(i) = next();
    }
    // Copied before solving, as the solver works in place and the reference must start from the
    // same numbers.
    auto reference = std::make_unique<LinearSystem<double, 50>>(*solver);
    ASSERT_EQ(solveLinear(*solver, n, RightHandSides::Two), LinearStatus::Ok);
    wholeRowElimination(*reference, n);
    for (int i = 1; i <= n; ++i) {
      // Comparing bit patterns also tells -0.0 from 0.0, which a floating-point comparison would
      // treat as equal.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(solver->b(i)), std::bit_cast<std::uint64_t>(reference->b(i))) << n;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(solver->c(i)), std::bit_cast<std::uint64_t>(reference->c(i))) << n;
    }
  }
}

TEST(SolveLinear, SolvesAndLeavesTheIdentity) {
  LinearSystem<float, 50> s;
  // Each right-hand side is its row's sum (2+1=3, 1+3+1=5, 1+4=5), so the solution is 1
  // throughout.
  load<float, 50>(s, {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, {3, 5, 5});
  ASSERT_EQ(solveLinear(s, 3), LinearStatus::Ok);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(s.b(i), 1.0f, 1e-6f) << i;
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s.a(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
  }
  EXPECT_EQ(s.b(0), 0.0f);  // the ground entry is never touched
}

TEST(SolveLinear, TheSecondRightHandSideGoesThroughEveryStep) {
  LinearSystem<float, 50> s;
  // Row 1 gives x2 directly and row 2 gives 2 x1, so B yields (4/2, 3) and C yields (6/2, -1).
  load<float, 50>(s, {{0, 1}, {2, 0}}, {3, 4}, {-1, 6});  // needs an exchange
  ASSERT_EQ(solveLinear(s, 2, RightHandSides::Two), LinearStatus::Ok);
  EXPECT_FLOAT_EQ(s.b(1), 2.0f);
  EXPECT_FLOAT_EQ(s.b(2), 3.0f);
  EXPECT_FLOAT_EQ(s.c(1), 3.0f);
  EXPECT_FLOAT_EQ(s.c(2), -1.0f);

  LinearSystem<float, 50> one;  // with one right-hand side C stays as it was
  load<float, 50>(one, {{0, 1}, {2, 0}}, {3, 4}, {-1, 6});
  ASSERT_EQ(solveLinear(one, 2), LinearStatus::Ok);
  EXPECT_FLOAT_EQ(one.c(1), -1.0f);
  EXPECT_FLOAT_EQ(one.c(2), 6.0f);
}

TEST(SolveLinear, AmongEqualPivotsTheLastRowWins) {
  // Both rows offer |1| in column 1. With row 2 as the pivot row the solution
  // is x2 = (b1 + b2)/(a + b), x1 = -b2 + b x2; with row 1 it would be
  // x1 = b1 - a x2, which rounds differently for these values.
  const float a = 0.1f, b = 0.7f, b1 = 0.3f, b2 = 0.9f;
  LinearSystem<float, 50> s;
  load<float, 50>(s, {{1, a}, {-1, b}}, {b1, b2});
  ASSERT_EQ(solveLinear(s, 2), LinearStatus::Ok);
  // These follow the elimination operation by operation so that exact equality can be asked for.
  // In round numbers x2 = 1.2/0.8 = 1.5, and x1 is 0.15 by either route, apart from the last bits.
  const float x2 = (b1 + b2) / (a + b);
  const float lastRow = -b2 - (-b) * x2;
  const float firstRow = b1 - a * x2;
  // Guards the test itself: if both routes rounded alike, the check on b(1) could not show which
  // row was chosen.
  ASSERT_NE(lastRow, firstRow);
  EXPECT_EQ(s.b(1), lastRow);
  EXPECT_EQ(s.b(2), x2);
}

TEST(SolveLinear, OnlyAnExactlyZeroPivotIsSingular) {
  struct Case {
    std::vector<std::vector<float>> a;
    LinearStatus status;
  };
  // In the first matrix, pivoting on row 2 leaves 2 - 1*2 = 0 exactly. In the last, the two rows
  // differ by one float step in column 2, so a tiny but nonzero pivot remains.
  const Case cases[] = {
      {{{1, 2}, {2, 4}}, LinearStatus::Singular},
      {{{0, 0}, {0, 1}}, LinearStatus::Singular},
      {{{1e-30f, 0}, {0, 1e-30f}}, LinearStatus::Ok},
      {{{1, 1}, {1, 1.0000001f}}, LinearStatus::Ok},
  };
  for (const Case& c : cases) {
    LinearSystem<float, 50> s;
    load<float, 50>(s, c.a, {1, 1});
    EXPECT_EQ(solveLinear(s, 2), c.status);
  }
}

TEST(SolveLinear, SizesOutsideTheCapacity) {
  LinearSystem<float, 3> s;
  EXPECT_EQ(solveLinear(s, 4), LinearStatus::TooLarge);
  // An empty system counts as solved; nothing has been loaded into s yet.
  EXPECT_EQ(solveLinear(s, 0), LinearStatus::Ok);
  load<float, 3>(s, {{1, 0, 0}, {0, 2, 0}, {0, 0, 4}}, {1, 1, 1});
  ASSERT_EQ(solveLinear(s, 3), LinearStatus::Ok);
  EXPECT_FLOAT_EQ(s.b(3), 0.25f);
}

TEST(SolveLinear, DoublePrecisionForm) {
  LinearSystem<double, 10> s;
  // Built from the solution (1, -2, 3): the first row gives 4 + 4 + 3 = 11.
  load<double, 10>(s, {{4, -2, 1}, {-2, 4, -2}, {1, -2, 4}}, {11, -16, 17});
  ASSERT_EQ(solveLinear(s, 3), LinearStatus::Ok);
  EXPECT_NEAR(s.b(1), 1.0, 1e-14);
  EXPECT_NEAR(s.b(2), -2.0, 1e-14);
  EXPECT_NEAR(s.b(3), 3.0, 1e-14);
}

}  // namespace
}  // namespace zarb
