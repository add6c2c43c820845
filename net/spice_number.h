// Numbers in SPICE netlists: a value with an optional engineering suffix
// (4.7k, 1meg, 10u, 22pF), and the shortest text that reads back to the
// same value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarb {

// Reads a whole token as a number: a decimal real, then optionally one of the
// scale suffixes t g meg k m mil u n p f (in any case; "m" is milli, "meg"
// mega), then optionally letters only, which name a unit and are ignored
// ("10uF", "1kohm"). Anything else, or a value too large for a double, gives
// nothing; a nonzero value too small for a double is the smallest nonzero
// one, never 0.
std::optional<double> parseSpiceNumber(std::string_view token);

// Whether the token is a number of the form above, too large for a double.
bool isSpiceNumberTooLarge(std::string_view token);

// The shortest decimal text that reads back to exactly this single-precision
// value ("1000", "4.7e-06"): device values are stored as 32-bit reals.
std::string spiceValue(float value);

// The shortest text that reads back to exactly this double (derived values
// such as a frequency in hertz or a coupling coefficient).
std::string spiceValue(double value);

}  // namespace zarb
