/*
 * Checks evaluateExpression on literal texts, with parameter names resolved by a lookup callback.
 * Each test passes its text through eval, which supplies the same two parameters, and then reads
 * the returned result: ok and value for good input, ok and error for bad input. One table pins
 * values, another pins error messages, and a last test feeds in very long nested input.
 */
#include "net/spice_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace zarb {
namespace {

// Parameters a = 2, b = 1k; any other name is unknown.
ExpressionResult eval(const std::string& text) {
  const std::map<std::string, double> values = {{"a", 2.0}, {"b", 1000.0}};
  return evaluateExpression(text, [&](const std::string& name) {
    ParameterValue p;
    auto it = values.find(name);
    // The untouched p is what reports a name as unknown; the "rx + 1" row below relies on it.
    if (it == values.end()) return p;
    p.known = true;
    p.result.ok = true;
    p.result.value = it->second;
    return p;
  });
}

// The values are those a SPICE simulator's parameters give for the same text
// (powers left to right, a sign before a power applying to the power).
TEST(SpiceExpression, ValuesOfOperatorsFunctionsAndNames) {
  struct Case {
    const char* text;
    double value;
  };
  // Rows where another reading gives another number: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512; nint
  // takes ties to the even integer, so 2.5 gives 2 and 3.5 gives 4; pwr(-2, 3) raises the
  // magnitude, giving 8, not -8. "A * B" finds its values only if names reach the lookup in lower
  // case, as the map's keys are.
  const Case cases[] = {
      {"1k*1meg/1g", 1.0},     {"2.2kohm", 2200.0},   {"10u * 3", 30e-6},   {".5", 0.5},
      {"1e3", 1000.0},         {"1e-3k", 1.0},        {"10 - 2 - 3", 5.0},  {"2 + 3 * 4", 14.0},
      {"(2 + 3) * 4", 20.0},   {"2^3", 8.0},          {"2**3", 8.0},        {"2^3^2", 64.0},
      {"-2^2", -4.0},          {"2^-1", 0.5},         {"2*-3", -6.0},       {"--2", 2.0},
      {"7 % 3", 1.0},          {"A * B", 2000.0},     {"b/a", 500.0},       {"a > 1 ? 5 : 7", 5.0},
      {"a < 1 ? 5 : a == 2 ? 6 : 7", 6.0},            {"1 < 2 && 2 < 1", 0.0}, {"0 || a", 1.0},
      {"!0", 1.0},             {"a != 2", 0.0},       {"a >= 2", 1.0},      {"a <= 1", 0.0},
      {"sqrt(16)", 4.0},       {"exp(0)", 1.0},       {"log(exp(2))", 2.0}, {"ln(1)", 0.0},
      {"log10(1000)", 3.0},    {"abs(-3)", 3.0},      {"sgn(-3)", -1.0},    {"int(-2.7)", -2.0},
      {"nint(2.5)", 2.0},      {"nint(3.5)", 4.0},    {"floor(-2.5)", -3.0}, {"ceil(2.1)", 3.0},
      {"min(a, b)", 2.0},      {"MAX(a,b)", 1000.0},  {"pow(a, 10)", 1024.0}, {"pwr(-2, 3)", 8.0},
      {"ternary_fcn(a > 1, 3, 4)", 3.0},               {"cos(0) + sin(0) + atan(0)", 1.0},
      {"tanh(0) + cosh(0)", 1.0}, {"  ( ( a ) )  ", 2.0},
  };
  for (const Case& c : cases) {
    const ExpressionResult r = eval(c.text);
    ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
    // The tolerance is relative, so a row that expects 0 must come out as exactly 0.
    EXPECT_NEAR(r.value, c.value, 1e-12 * std::fabs(c.value)) << c.text;
  }
}

TEST(SpiceExpression, ErrorsSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1/0", "division by zero"},
      {"5 % 0", "division by zero"},
      {"sqrt(-1)", "sqrt(...) is not a finite number here"},
      {"log(0)", "log(...) is not a finite number here"},
      {"1e300*1e300", "not a finite number"},
      {"1e300*1e300 > 1", "not a finite number"},  // an overflow on the way is one too
      {"10^400", "not a finite number"},
      {"rx + 1", "unknown parameter 'rx'"},
      {"foo(1)", "unknown function 'foo'"},
      {"min(1)", "min takes 2 arguments"},
      {"sqrt(1, 2)", "sqrt takes 1 argument"},
      {"(1 + 2", "'(' without its ')'"},
      {"1 +", "a value is missing at the end"},
      {"1 2", "'2' cannot follow"},
      {"a ? 1", "'?' without its ':'"},
      {"#", "'#' is not a value"},
      {"5k1", "'1' cannot follow"},
      {"", "the expression is empty"},
      {"   ", "the expression is empty"},
  };
  for (const Case& c : cases) {
    const ExpressionResult r = eval(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    // A substring is enough, so a message may carry more text around the expected words.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
  }
}

// Nesting deep enough to exhaust the stack is refused, however it is written.
TEST(SpiceExpression, DeepNestingIsRefusedNotFollowed) {
  for (const std::string& open : {std::string("("), std::string("-"), std::string("sqrt("), std::string("!")}) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += open;
    text += "1";
    // Only the forms that open a parenthesis need closing. With them balanced, depth is the one
    // reason left to refuse the text; the sign and "!" chains are complete as they stand.
    if (open.back() == '(') text += std::string(100000, ')');
    const ExpressionResult r = eval(text);
    EXPECT_FALSE(r.ok) << open;
    EXPECT_NE(r.error.find("nests too deeply"), std::string::npos) << open << ": " << r.error;
  }
}

}  // namespace
}  // namespace zarb
