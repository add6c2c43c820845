// The frequency response of N(s)/D(s) at s = j w.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/exact/exact_polynomial.h"
#include "reactive/transfer_function.h"

namespace zarb {

enum class FrequencyQuantity : std::uint8_t { Gain, Phase };  // the codes "F " and "A "

// "F " is the gain; any other code the phase.
FrequencyQuantity frequencyQuantityOf(std::string_view code);

// Gain in dB, 20 (log10|N| - log10|D|), or phase in degrees in [-180, 180],
// of N(jw)/D(jw) at the angular frequency |frequency|. Where |N| is exactly 0
// the gain is -infinity, where |D| is exactly 0 +infinity, and NaN where both
// are (the caller prints a line of its own for a value that is not finite).
// The phase of 0 is 0.
double gainPhaseAt(const TransferFunction& tf, double frequency, FrequencyQuantity quantity);

// The same from the exact polynomials, exactly and rounded once at the end:
// near 0 dB the gain keeps the digits of |H|^2 - 1 that the rounded
// coefficients lose, and the phase is that of N(jw) conj(D(jw)) taken
// exactly (the frequency is the double it is).
double exactGainPhaseAt(const ExactPolynomial& num, const ExactPolynomial& den, double frequency,
                        FrequencyQuantity quantity);

}  // namespace zarb
