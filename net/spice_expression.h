// Arithmetic in SPICE parameters: the text inside "{...}" or "'...'" and the
// right-hand side of a .param. Numbers take the engineering suffixes of
// netlist values (2.2k, 10u, 1meg); names are parameters, looked up by the
// caller, case-insensitive. In order of precedence, loosest first:
//   c ? a : b      || (or)      && (and)      == != < <= > >=
//   + -            * / %        unary - + !   ^ or ** (left to right: 2^3^2 is 64)
// and the functions of kFunctions (sqrt, exp, log, min, max, pow, ...).
// Truth values are 1 and 0; any nonzero number is true. Every step is in
// double precision, and a result that is not a finite number is an error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zarb {

struct ExpressionResult {
  bool ok = false;
  double value = 0.0;
  std::string error;  // when not ok: "division by zero", "unknown parameter 'rx'", ...
};

// What a name stands for: its value, or why it has none. known = false means
// no parameter has that name.
struct ParameterValue {
  bool known = false;
  ExpressionResult result;
};

using ParameterLookup = std::function<ParameterValue(const std::string& foldedName)>;

ExpressionResult evaluateExpression(std::string_view text, const ParameterLookup& lookup);

}  // namespace zarb
