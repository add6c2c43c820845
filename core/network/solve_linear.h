// Gauss-Jordan elimination with row pivoting on a fixed-size system. It is a
// template on the real type and the capacity, so every analysis (all in double
// precision) and the tests of the pivoting rule share one routine.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace zarb {

// A(row, column), B and C, all indexed from 1 (index 0 is the ground entry
// and is never touched by the elimination).
template <typename Real, int Size>
struct LinearSystem {
  static constexpr int capacity = Size;
  std::array<std::array<Real, Size + 1>, Size + 1> A{};
  std::array<Real, Size + 1> B{};
  std::array<Real, Size + 1> C{};  // second right-hand side (the imaginary parts)

  Real& a(int row, int column) { return A[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }
  Real& b(int row) { return B[static_cast<std::size_t>(row)]; }
  Real& c(int row) { return C[static_cast<std::size_t>(row)]; }
};

enum class LinearStatus : std::uint8_t {
  Ok,
  Singular,  // some pivot was exactly zero; B and C hold no solution
  TooLarge,  // n beyond the capacity; nothing was touched
};

enum class RightHandSides : std::uint8_t { One, Two };

// Solves A x = B (and A y = C with RightHandSides::Two) for the leading n x n
// block in place; on Ok, B(1..n) and C(1..n) hold x and y. The pivot of a
// column is the entry of largest magnitude on or below the diagonal, the last
// such row when several are equal. There is no scaling and no tolerance: only
// an exactly zero pivot is singular. Such a column is neither exchanged nor
// divided, but the elimination goes on to the end as usual; the caller must
// not use the result. Only the columns from k on are worked in step k: the
// ones before it are eliminated, and the solution does not depend on them.
template <typename Real, int Size>
LinearStatus solveLinear(LinearSystem<Real, Size>& s, int n, RightHandSides rhs = RightHandSides::One) {
  if (n > Size) return LinearStatus::TooLarge;
  const bool second = rhs == RightHandSides::Two;
  bool singular = false;
  for (int k = 1; k <= n; ++k) {
    Real biggest = std::fabs(s.a(k, k));
    int p = k;
    for (int j = k; j <= n; ++j) {
      Real size = std::fabs(s.a(j, k));
      if (size > biggest) biggest = size;
      if (size == biggest) p = j;
    }
    Real pivot = s.a(p, k);
    if (pivot == Real(0)) {
      singular = true;
    } else {
      std::swap(s.b(p), s.b(k));
      s.b(k) = s.b(k) / pivot;
      if (second) {
        std::swap(s.c(p), s.c(k));
        s.c(k) = s.c(k) / pivot;
      }
      // Columns before k are eliminated already: in rows p and k they hold
      // zeros that nothing reads again, so the work starts at column k.
      for (int l = k; l <= n; ++l) {
        std::swap(s.a(p, l), s.a(k, l));
        s.a(k, l) = s.a(k, l) / pivot;
      }
    }
    for (int m = 1; m <= n; ++m) {
      if (m == k) continue;
      Real f = s.a(m, k);
      s.b(m) = s.b(m) - f * s.b(k);
      if (second) s.c(m) = s.c(m) - f * s.c(k);
      for (int l = k; l <= n; ++l) s.a(m, l) = s.a(m, l) - f * s.a(k, l);
    }
  }
  return singular ? LinearStatus::Singular : LinearStatus::Ok;
}

}  // namespace zarb
