/*
 * Evaluates an expression while reading it from left to right, with no tree in between. One method
 * stands for each level of precedence and calls the next tighter one, from ternary down to
 * primary, which returns to ternary for a parenthesis or a function argument. They share a read
 * position, a nesting depth and the first error; run turns these into the result. A parameter's
 * value comes from the caller's lookup, which may start another evaluation for the parameter's own
 * expression.
 */
#include "net/spice_expression.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "net/node_names.h"
#include "net/spice_number.h"

namespace zarb {
namespace {

struct Function {
  std::string_view name;
  int arity;
  double (*apply)(const double* x);
};

double sign(double x) { return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0; }

// The functions a parameter expression may call, by name and number of arguments.
constexpr Function kFunctions[] = {
    {"sqrt", 1, [](const double* x) { return std::sqrt(x[0]); }},
    {"exp", 1, [](const double* x) { return std::exp(x[0]); }},
    {"log", 1, [](const double* x) { return std::log(x[0]); }},  // natural, as in ln
    {"ln", 1, [](const double* x) { return std::log(x[0]); }},
    {"log10", 1, [](const double* x) { return std::log10(x[0]); }},
    {"abs", 1, [](const double* x) { return std::fabs(x[0]); }},
    {"sgn", 1, [](const double* x) { return sign(x[0]); }},
    {"int", 1, [](const double* x) { return std::trunc(x[0]); }},
    {"nint", 1, [](const double* x) { return std::nearbyint(x[0]); }},  // halves to even
    {"floor", 1, [](const double* x) { return std::floor(x[0]); }},
    {"ceil", 1, [](const double* x) { return std::ceil(x[0]); }},
    {"sin", 1, [](const double* x) { return std::sin(x[0]); }},
    {"cos", 1, [](const double* x) { return std::cos(x[0]); }},
    {"tan", 1, [](const double* x) { return std::tan(x[0]); }},
    {"asin", 1, [](const double* x) { return std::asin(x[0]); }},
    {"acos", 1, [](const double* x) { return std::acos(x[0]); }},
    {"atan", 1, [](const double* x) { return std::atan(x[0]); }},
    {"sinh", 1, [](const double* x) { return std::sinh(x[0]); }},
    {"cosh", 1, [](const double* x) { return std::cosh(x[0]); }},
    {"tanh", 1, [](const double* x) { return std::tanh(x[0]); }},
    {"asinh", 1, [](const double* x) { return std::asinh(x[0]); }},
    {"acosh", 1, [](const double* x) { return std::acosh(x[0]); }},
    {"atanh", 1, [](const double* x) { return std::atanh(x[0]); }},
    {"min", 2, [](const double* x) { return std::fmin(x[0], x[1]); }},
    {"max", 2, [](const double* x) { return std::fmax(x[0], x[1]); }},
    {"pow", 2, [](const double* x) { return std::pow(x[0], x[1]); }},
    // |x|^y, defined for a negative x and any y (as .param reads it: pwr(-2, 3) is 8).
    {"pwr", 2, [](const double* x) { return std::pow(std::fabs(x[0]), x[1]); }},
    {"ternary_fcn", 3, [](const double* x) { return x[0] != 0.0 ? x[1] : x[2]; }},
};

// Deeper nesting than this (of parentheses, operators or calls) is refused
// rather than followed down the stack.
constexpr int kMaxDepth = 300;

// Serves one run: neither the position nor the error is reset. The text is a view and the lookup a
// reference, so both must outlive it.
class Evaluator {
 public:
  Evaluator(std::string_view text, const ParameterLookup& lookup) : text_(text), lookup_(lookup) {}

  ExpressionResult run() {
    ExpressionResult r;
    // Set before the reading starts, so that this message stands and not primary's about a value
    // missing at the end.
    if (text_.find_first_not_of(" \t") == std::string_view::npos) fail("the expression is empty");
    const double v = ternary();
    skipBlanks();
    if (error_.empty() && at_ < text_.size()) fail(quoted(text_.substr(at_)) + " cannot follow");
    if (error_.empty() && !std::isfinite(v)) fail("the value is not a finite number");
    r.ok = error_.empty();
    r.value = r.ok ? v : 0.0;
    r.error = error_;
    return r;
  }

 private:
  // The first error stops the evaluation: every step after it returns 0.
  double fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return 0.0;
  }
  bool failed() const { return !error_.empty(); }
  // Every step's result is checked: an overflow or an undefined value stops
  // the evaluation where it happens.
  double finite(double v) { return std::isfinite(v) ? v : fail("the value is not a finite number"); }

  void skipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(std::string_view op) {
    skipBlanks();
    // Matches a beginning, so "<" also matches "<="; callers try the longer operator first. On a
    // mismatch only blanks are consumed.
    if (text_.substr(at_, op.size()) != op) return false;
    at_ += op.size();
    return true;
  }
  bool peek(std::string_view op) {
    skipBlanks();
    return text_.substr(at_, op.size()) == op;
  }

  // A step down into a sub-expression; false (with the error set) when too deep.
  struct Deeper {
    explicit Deeper(Evaluator& e) : e_(e) { ++e_.depth_; }
    ~Deeper() { --e_.depth_; }
    // One parenthesis costs three steps, through ternary, unary and primary: a value inside 99 of
    // them sits at depth 300 and is read, one inside 100 is refused.
    bool ok() const { return e_.depth_ <= kMaxDepth || (e_.fail("the expression nests too deeply"), false); }
    Evaluator& e_;
  };

  double ternary() {
    Deeper d(*this);
    if (!d.ok()) return 0.0;
    const double c = logicalOr();
    if (failed() || !take("?")) return c;
    // Both branches are evaluated, since evaluating is also what moves past their text; an error
    // in the one not chosen fails the expression too.
    const double a = ternary();
    if (!take(":")) return fail("'?' without its ':'");
    const double b = ternary();
    return c != 0.0 ? a : b;
  }

  double logicalOr() {
    double v = logicalAnd();
    while (!failed() && take("||")) {
      // The right side is read even when v already decides the result, or its text would be left
      // over as something that cannot follow.
      const double w = logicalAnd();
      v = (v != 0.0 || w != 0.0) ? 1.0 : 0.0;
    }
    return v;
  }

  double logicalAnd() {
    double v = comparison();
    while (!failed() && take("&&")) {
      const double w = comparison();
      v = (v != 0.0 && w != 0.0) ? 1.0 : 0.0;
    }
    return v;
  }

  double comparison() {
    // Chains run left to right on truth values: 3 > 2 > 1 becomes 1 > 1, which is 0.
    double v = sum();
    while (!failed()) {
      // Two-character operators before their one-character beginnings.
      if (take("==")) v = v == sum() ? 1.0 : 0.0;
      else if (take("!=")) v = v != sum() ? 1.0 : 0.0;
      else if (take("<=")) v = v <= sum() ? 1.0 : 0.0;
      else if (take(">=")) v = v >= sum() ? 1.0 : 0.0;
      else if (take("<")) v = v < sum() ? 1.0 : 0.0;
      else if (take(">")) v = v > sum() ? 1.0 : 0.0;
      else break;
    }
    return v;
  }

  double sum() {
    double v = product();
    while (!failed()) {
      if (take("+")) v = finite(v + product());
      else if (take("-")) v = finite(v - product());
      else break;
    }
    return v;
  }

  double product() {
    double v = unary();
    while (!failed()) {
      if (peek("**")) break;  // a power, not a product
      if (take("*")) {
        v = finite(v * unary());
      } else if (take("/")) {
        const double d = unary();
        if (d == 0.0) return fail("division by zero");
        v = finite(v / d);
      } else if (take("%")) {
        const double d = unary();
        if (d == 0.0) return fail("division by zero");
        // The remainder takes the sign of the left side: -7 % 3 is -1.
        v = std::fmod(v, d);
      } else {
        break;
      }
    }
    return v;
  }

  double unary() {
    Deeper d(*this);
    if (!d.ok()) return 0.0;
    // The sign applies to the whole power after it: -2^2 is -(2^2), so -4.
    if (take("-")) return -unary();
    if (take("+")) return unary();
    // Without this test "!" would be taken alone and the message would complain about the "=" left
    // behind.
    if (peek("!=")) return fail("'!=' needs a value before it");
    if (take("!")) return unary() == 0.0 ? 1.0 : 0.0;
    return power();
  }

  // Left to right, as SPICE parameters read it; the exponent may carry a sign.
  double power() {
    double v = primary();
    while (!failed() && (take("**") || take("^"))) {
      double sign = 1.0;
      while (peek("-") || peek("+"))
        if (take("-")) sign = -sign;
        else take("+");
      // A primary and not a unary: unary would read the next "^" into the exponent and make 2^3^2
      // come out as 512 in place of 64.
      const double e = sign * primary();
      // A negative base with a fractional exponent, such as (-8)^0.5, gives no real number and is
      // stopped by finite.
      v = finite(std::pow(v, e));
    }
    return v;
  }

  double primary() {
    Deeper d(*this);
    if (!d.ok()) return 0.0;
    skipBlanks();
    if (at_ >= text_.size()) return fail("a value is missing at the end");
    const char c = text_[at_];
    if (c == '(') {
      ++at_;
      const double v = ternary();
      if (!take(")")) return fail("'(' without its ')'");
      return v;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name();
    return fail(quoted(text_.substr(at_)) + " is not a value");
  }

  // Digits, a point, an exponent, then letters (a scale and a unit).
  double number() {
    const std::size_t start = at_;
    auto digits = [&] {
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    };
    digits();
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      digits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      std::size_t e = at_ + 1;
      if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
      // An "e" is an exponent only when a digit follows it, after a sign or not. In 3e+x the
      // letter is read as a unit, and the sum goes on with + x.
      if (e < text_.size() && std::isdigit(static_cast<unsigned char>(text_[e]))) {
        at_ = e;
        digits();
      }
    }
    while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
    const std::string_view token = text_.substr(start, at_ - start);
    const std::optional<double> v = parseSpiceNumber(token);
    if (!v) return fail(quoted(token) + " is not a number");
    return *v;
  }

  double name() {
    const std::size_t start = at_;
    while (at_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
      ++at_;
    const std::string key = foldCase(text_.substr(start, at_ - start));
    // take skips blanks, so "max (1, 2)" is a call too, and a name before "(" is never looked up
    // as a parameter.
    if (take("(")) return call(key);
    const ParameterValue p = lookup_(key);
    if (!p.known) return fail("unknown parameter '" + key + "'");
    if (!p.result.ok) return fail(p.result.error);
    return p.result.value;
  }

  double call(const std::string& key) {
    const Function* f = nullptr;
    for (const Function& candidate : kFunctions)
      if (candidate.name == key) f = &candidate;
    // Refused before its arguments are read, so this message comes ahead of errors inside them.
    // key is in lower case, so the names in kFunctions must be too.
    if (!f) return fail("unknown function '" + key + "'");
    std::vector<double> args;
    if (!take(")")) {
      do {
        args.push_back(ternary());
      } while (!failed() && take(","));
      if (!failed() && !take(")")) return fail(key + "(: ')' or ',' is missing");
    }
    if (failed()) return 0.0;
    // Must come before apply, which reads x[0] to x[arity - 1] without a bound: min(1) would read
    // past the end of args.
    if (static_cast<int>(args.size()) != f->arity)
      return fail(key + " takes " + std::to_string(f->arity) + (f->arity == 1 ? " argument" : " arguments"));
    const double v = f->apply(args.data());
    // Arguments outside a function's domain end here: sqrt(-1) is a NaN, log(0) minus infinity.
    if (!std::isfinite(v)) return fail(key + "(...) is not a finite number here");
    return v;
  }

  std::string_view text_;
  const ParameterLookup& lookup_;
  // The next unread character; never beyond text_.size(), or substr would throw.
  std::size_t at_ = 0;
  int depth_ = 0;
  // Empty means no error so far, so a message given to fail must not be empty.
  std::string error_;
};

}  // namespace

ExpressionResult evaluateExpression(std::string_view text, const ParameterLookup& lookup) {
  return Evaluator(text, lookup).run();
}

}  // namespace zarb
