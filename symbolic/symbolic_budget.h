// The bounds of one symbolic result. A call into GiNaC cannot be interrupted,
// so what each call is given is bounded before it starts and the clock is read
// between calls: no polynomial beyond a number of terms, no product of two
// polynomials beyond a number of term pairs, no expansion beyond a number of
// minors, and no new call once the time is up. A result that would need more
// stops, and says so, instead of running on.
#pragma once

#include <ginac/ginac.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zarb {

// How a symbolic result ended.
enum class SymbolicStatus : std::uint8_t {
  Ok,
  OverBudget,  // the budget ran out
  Singular,    // the equations have no solution in the symbols
  Disagrees,   // the values put in do not give the numeric result
  Failed,      // the computation could not be run, or ended abnormally
};

struct SymbolicLimits {
  double seconds = 2.0;
  std::size_t terms = 4000;       // of any one polynomial
  std::size_t termPairs = 400000; // of one product, and of one reduction to lowest terms
  std::size_t minors = 20000;     // kept at one step of the expansion by minors
};

inline constexpr SymbolicLimits kSymbolicLimits{};

class SymbolicBudget {
 public:
  explicit SymbolicBudget(SymbolicLimits limits = kSymbolicLimits);

  // Each test that fails ends the budget for good.
  bool product(const GiNaC::ex& a, const GiNaC::ex& b);  // may a * b be formed
  bool holds(const GiNaC::ex& e);                        // e is within the term limit
  bool minors(std::size_t count);
  bool inTime();

  bool exceeded() const { return exceeded_; }
  const SymbolicLimits& limits() const { return limits_; }

  // The number of terms of an expanded polynomial (0 for 0).
  static std::size_t terms(const GiNaC::ex& e);

 private:
  bool fail() {
    exceeded_ = true;
    return false;
  }

  SymbolicLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
  bool exceeded_ = false;
};

}  // namespace zarb
