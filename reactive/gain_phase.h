// The frequency response of N(s)/D(s) at s = j w.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/exact/wide_arithmetic.h"
#include "reactive/transfer_function.h"

namespace zarb {

enum class FrequencyQuantity : std::uint8_t { Gain, Phase };  // the codes "F " and "A "

// "F " is the gain; any other code the phase.
FrequencyQuantity frequencyQuantityOf(std::string_view code);

// Gain in dB, 20 (log10|N| - log10|D|), or phase in degrees in [-180, 180],
// of N(jw)/D(jw) at the angular frequency |frequency|, from the exact
// polynomials: N(jw) and D(jw) are exact (w is a double, a dyadic rational),
// and each result is their exact gain or phase rounded once, in any range,
// with no digit lost to cancellation (a gain a hair from 0 dB included).
// Where |N| is exactly 0 the gain is -infinity, where |D| is exactly 0
// +infinity, and NaN where both are (the caller prints a line of its own for
// a value that is not finite). The phase is NaN where either is exactly 0:
// it has no value there.
double gainPhaseAt(const TransferFunction& tf, double frequency, FrequencyQuantity quantity);

// The same at many frequencies of one transfer function (a sweep): its
// polynomials made integer once.
class FrequencyEvaluator {
 public:
  explicit FrequencyEvaluator(const TransferFunction& tf);
  double at(double frequency, FrequencyQuantity quantity) const;
  // The exact route alone: N(jw) and D(jw) in integers.
  double exactAt(double frequency, FrequencyQuantity quantity) const;
  // The first try of at(): the exact route's double from extended precision,
  // where its error bound proves it (core/exact/wide_arithmetic.h); nothing
  // where it does not.
  std::optional<double> wideAt(double frequency, FrequencyQuantity quantity) const;

 private:
  // The exact route's steps from bounded values of N(jw) and D(jw).
  std::optional<double> fromBounded(const Bounded& nr, const Bounded& ni, const Bounded& dr, const Bounded& di,
                                    double frequency, FrequencyQuantity quantity) const;
  std::vector<mpz_class> num_, den_;  // N and D times their common denominators
  mpz_class numScale_, denScale_;     // those denominators
  std::size_t size_ = 0;
  // The same in extended precision, where they lie within its range.
  bool wide_ = false;
  std::vector<WidePair> numWide_, denWide_;
  long double numScale2_ = 0, denScale2_ = 0;  // numScale_^2, denScale_^2
};

}  // namespace zarb
