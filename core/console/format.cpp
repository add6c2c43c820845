#include "core/console/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarb {
namespace {

// Bounds that keep an absurd format text from asking for absurd output; the
// widest field of any layout is a few dozen columns.
constexpr int kMaxCount = 255;             // any w, d, e, n or repeat count
constexpr std::size_t kMaxOperations = 4096;  // after repeat counts are expanded
constexpr int kMaxScale = 9;

[[noreturn]] void programmingError(std::string_view routine, std::string_view what) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(routine.size()), routine.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

[[noreturn]] void formatFault(std::string_view formatText, std::string_view what) {
  std::string message(what);
  message += " in format \"";
  message += formatText;
  message += '"';
  programmingError("formatRecord", message);
}

// ---------------------------------------------------------------------------
// The format text, parsed into a flat list of operations (repeat counts are
// expanded, so the interpreter is one loop).

enum class Op { Text, Skip, Scale, Colon, KeepOpen, Integer, Alpha, Fixed, Exponent, General };

struct Operation {
  Op op = Op::Text;
  int width = 0;           // w; 0 for A without a width; n of nX; k of kP
  int digits = 0;          // d, or m of Iw.m (-1 when not given)
  int exponentDigits = 0;  // e of Ew.dEe, 0 when not given
  int scale = 0;           // scale factor in effect (reals)
  std::string text;        // quoted piece, doubled apostrophes undone
};

bool isData(Op op) { return op >= Op::Integer; }

class FormatParser {
 public:
  explicit FormatParser(std::string_view formatText) : text_(formatText) {}

  std::vector<Operation> parse() {
    std::vector<Operation> ops;
    skipBlanks();
    if (!take('(')) fail("missing '(' at the start");
    parseList(ops, 0);
    skipBlanks();
    if (pos_ != text_.size()) fail("text after the closing ')'");
    // The scale factor stays in effect until the next kP, across groups.
    int scale = 0;
    for (Operation& o : ops) {
      if (o.op == Op::Scale) scale = o.width;
      if (o.op == Op::Fixed || o.op == Op::Exponent || o.op == Op::General) o.scale = scale;
      // kPEw.d needs -d < k < d + 2 (so E9.0 without 1P has no digit at all).
      if ((o.op == Op::Exponent || o.op == Op::General) && !(-o.digits < scale && scale < o.digits + 2))
        fail("scale factor out of range for an E or G descriptor");
    }
    return ops;
  }

 private:
  [[noreturn]] void fail(std::string_view what) const {
    char where[64];
    std::snprintf(where, sizeof where, " (column %zu)", pos_ + 1);
    std::string message(what);
    message += where;
    formatFault(text_, message);
  }

  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  char peek() {
    skipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  char peekUpper() {
    char c = peek();
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Digits, blanks between them being insignificant as everywhere outside
  // quoted pieces.
  int readNumber() {
    if (!isDigit(peek())) fail("number expected");
    int n = 0;
    while (isDigit(peek())) {
      n = n * 10 + (text_[pos_++] - '0');
      if (n > kMaxCount) fail("number too large");
    }
    return n;
  }

  static Operation simple(Op op) {
    Operation o;
    o.op = op;
    return o;
  }

  void add(std::vector<Operation>& ops, Operation o) {
    if (ops.size() >= kMaxOperations) fail("format too long after repeat counts");
    ops.push_back(std::move(o));
  }

  void parseList(std::vector<Operation>& ops, int depth) {
    bool empty = true;
    bool afterComma = false;
    for (;;) {
      char c = peek();
      if (c == '\0') fail("missing ')'");
      if (c == ')') {
        if (afterComma) fail("comma before ')'");
        if (empty && depth > 0) fail("empty group");
        ++pos_;
        return;
      }
      if (c == ',') {
        if (empty || afterComma) fail("misplaced comma");
        ++pos_;
        afterComma = true;
        continue;
      }
      parseItem(ops, depth);
      empty = false;
      afterComma = false;
    }
  }

  void parseItem(std::vector<Operation>& ops, int depth) {
    char c = peek();
    if (c == '\'' || c == '"') {
      Operation o;
      o.op = Op::Text;
      o.text = readQuoted(c);
      add(ops, std::move(o));
      return;
    }
    if (c == '\\') {
      ++pos_;
      if (depth > 0 || peek() != ')') fail("backslash that is not the last item");
      add(ops, simple(Op::KeepOpen));
      return;
    }
    if (c == ':') {
      ++pos_;
      add(ops, simple(Op::Colon));
      return;
    }
    if (c == '/') fail("slash: a record is one line");

    bool negative = false;
    bool signPresent = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      signPresent = true;
      ++pos_;
    }
    bool counted = isDigit(peek());
    int count = counted ? readNumber() : 1;
    char letter = peekUpper();
    if (letter == 'P') {
      ++pos_;
      if (!counted) fail("P without a scale factor");
      if (count > kMaxScale) fail("scale factor too large");
      Operation o;
      o.op = Op::Scale;
      o.width = negative ? -count : count;
      add(ops, std::move(o));
      return;
    }
    if (signPresent) fail("sign before something other than P");
    if (counted && count == 0) fail("zero count");
    if (letter == 'X') {
      ++pos_;
      Operation o;
      o.op = Op::Skip;
      o.width = count;
      add(ops, std::move(o));
      return;
    }
    if (letter == '(') {
      ++pos_;
      std::vector<Operation> group;
      parseList(group, depth + 1);
      for (int r = 0; r < count; ++r)
        for (const Operation& o : group) add(ops, o);
      return;
    }
    Operation o = parseDescriptor(letter);
    for (int r = 0; r < count; ++r) add(ops, o);
  }

  std::string readQuoted(char quote) {
    ++pos_;  // opening quote; blanks inside count
    std::string piece;
    for (;;) {
      if (pos_ >= text_.size()) fail("unterminated quoted piece");
      char c = text_[pos_++];
      if (c == quote) {
        if (pos_ < text_.size() && text_[pos_] == quote) {
          piece += quote;  // doubled: one quote character
          ++pos_;
          continue;
        }
        return piece;
      }
      piece += c;
    }
  }

  Operation parseDescriptor(char letter) {
    Operation o;
    switch (letter) {
      case 'I':
        ++pos_;
        o.op = Op::Integer;
        o.width = readWidth();
        o.digits = -1;
        if (take('.')) {
          o.digits = readNumber();
          if (o.digits > o.width) fail("Iw.m with m greater than w");
        }
        return o;
      case 'A':
        ++pos_;
        o.op = Op::Alpha;
        if (isDigit(peek())) o.width = readWidth();
        return o;
      case 'F':
      case 'E':
      case 'G':
        ++pos_;
        o.op = letter == 'F' ? Op::Fixed : letter == 'E' ? Op::Exponent : Op::General;
        o.width = readWidth();
        if (!take('.')) fail("real descriptor without .d");
        o.digits = readNumber();
        if (o.op == Op::General && o.digits == 0) fail("Gw.0");
        if (o.op != Op::Fixed && peekUpper() == 'E') {
          ++pos_;
          o.exponentDigits = readNumber();
          if (o.exponentDigits == 0) fail("exponent of zero digits");
        }
        return o;
      default:
        fail("unknown edit descriptor");
    }
  }

  int readWidth() {
    int w = readNumber();
    if (w == 0) fail("field width 0");
    return w;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Exact decimal digits of a binary real, and rounding to nearest on them.

// value = 0.digits x 10**exponent; digits has no trailing zeros, and is empty
// for zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool isZero() const { return digits.empty(); }
  // The digit worth 10**place.
  char digitAt(int place) const {
    long index = static_cast<long>(exponent) - 1 - place;
    return (index >= 0 && index < static_cast<long>(digits.size())) ? digits[static_cast<std::size_t>(index)] : '0';
  }
};

// The n most significant digits of a binary real, rounded to nearest on its
// exact value (an exact tie to the even digit), as the shortest-or-precision
// conversion of the standard library gives them (n >= 1).
Decimal significantDigits(double magnitude, int n) {
  Decimal d;
  if (magnitude == 0.0) return d;
  std::array<char, 900> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific, n - 1);
  std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
  std::size_t e = s.find('e');
  d.digits.reserve(e);
  d.digits += s[0];
  if (e > 2) d.digits.append(s.substr(2, e - 2));
  int exp10 = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
  d.exponent = exp10 + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The standard library's fixed form of a binary real to the given number of
// places after the point (places >= 0), rounded as above: "0.50", "12".
using FixedBuffer = std::array<char, 1024>;  // up to 309 digits before the point, kMaxCount after it
std::string_view fixedText(double magnitude, int places, FixedBuffer& buf) {
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, places);
  return std::string_view(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
}

// A binary real rounded to the given number of places after the point
// (places >= 0), the same way.
Decimal digitsToPlaces(double magnitude, int places) {
  Decimal d;
  FixedBuffer buf;
  const std::string_view s = fixedText(magnitude, places, buf);
  const std::size_t point = std::min(s.find('.'), s.size());
  int exponent = static_cast<int>(point);
  std::size_t first = 0;
  for (; first < s.size() && (s[first] == '0' || s[first] == '.'); ++first)
    if (s[first] == '0') --exponent;
  if (first == s.size()) return d;  // rounds to zero
  for (std::size_t i = first; i < s.size(); ++i)
    if (s[i] != '.') d.digits += s[i];
  d.exponent = exponent;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// A double has a finite decimal expansion; enough digits give it exactly (at
// most 767 significant digits, for the smallest subnormals).
Decimal exactDecimal(double magnitude) {
  int e2 = 0;
  std::frexp(magnitude, &e2);
  // magnitude = M * 2**(e2-53) with M < 2**53: below 2**53 its expansion ends
  // within 53 - e2 places after the point, above it the value is an integer.
  return significantDigits(magnitude, e2 < 53 ? 20 + (7 * (53 - e2)) / 10 : (302 * e2) / 1000 + 3);
}

// Rounds to the n most significant digits (n may be 0 or less: the value is
// then rounded at a place above its first digit), ties to the even digit.
// sticky: nonzero digits follow those of x (which then must hold more than n).
Decimal roundToDigits(const Decimal& x, long n, bool sticky = false) {
  if (x.isZero() || n >= static_cast<long>(x.digits.size())) return x;
  Decimal r;
  if (n < 0) return r;
  std::size_t kept = static_cast<std::size_t>(n);
  char next = x.digits[kept];
  bool beyond = sticky || x.digits.size() > kept + 1;  // nonzero digits follow (no trailing zeros)
  bool lastOdd = kept > 0 && (x.digits[kept - 1] - '0') % 2 == 1;
  bool up = next > '5' || (next == '5' && (beyond || lastOdd));
  r.digits = x.digits.substr(0, kept);
  r.exponent = x.exponent;
  if (up) {
    std::size_t i = kept;
    while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
    if (i == 0) {
      r.digits.insert(r.digits.begin(), '1');
      r.exponent += 1;
    } else {
      r.digits[i - 1] = static_cast<char>(r.digits[i - 1] + 1);
    }
  }
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

std::string asterisks(int width) { return std::string(static_cast<std::size_t>(width), '*'); }

std::string rightAligned(std::string_view s, int width) {
  std::string out(static_cast<std::size_t>(width) - s.size(), ' ');
  out += s;
  return out;
}

// Infinities and NaN, as wide as the field allows.
std::string infinityOrNan(double v, int width) {
  if (width < 3) return asterisks(width);
  if (std::isnan(v)) return rightAligned("NaN", width);
  if (std::signbit(v)) {
    if (width == 3) return asterisks(width);
    return rightAligned(width > 8 ? "-Infinity" : "-Inf", width);
  }
  return rightAligned(width > 7 ? "Infinity" : "Inf", width);
}

// The sign, then the body, where the body may begin with an optional zero
// ("0.50"): the zero goes when the field is too narrow for it. Empty when
// nothing fits.
std::string fitField(bool negative, std::string_view body, bool optionalZero, int width) {
  std::size_t sign = negative ? 1 : 0;
  std::size_t w = static_cast<std::size_t>(width);
  if (optionalZero && sign + body.size() > w) body.remove_prefix(1);
  if (sign + body.size() > w) return {};
  std::string out(w - sign - body.size(), ' ');
  if (negative) out += '-';
  out += body;
  return out;
}

// Gw.d chooses fixed form by comparing the value with the range boundaries
// 10**(s-1) * (1 - 0.5 / 10**d), computed in the precision of the value as the
// reference runtime computes them. The result is the number of digits after
// the point in fixed form, or -1 for exponent form. A value that is the
// nearest real to a boundary (0.9995 for G9.3) thus counts as reaching it.
template <typename Real>
Real powerOfTen(int k) {
  Real r = 1;
  for (int i = 0; i < (k >= 0 ? k : -k); ++i) r *= 10;
  return k >= 0 ? r : 1 / r;
}

template <typename Real>
int generalFixedDigits(Real m, int d) {
  const Real r = Real(0.5);
  const Real expD = powerOfTen<Real>(d);
  const Real rsc = 1 - r / expD;
  volatile Real temp = static_cast<Real>(0.1 * rsc);  // a double constant, as the runtime has it
  if (m < temp || r >= static_cast<Real>(expD - m)) return -1;
  int low = 0, high = d + 1, lbound = 0, ubound = d + 1, mid = 0;
  while (low <= high) {
    mid = (low + high) / 2;
    temp = powerOfTen<Real>(mid - 1) * rsc;
    if (m < temp) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      high = mid - 1;
    } else if (m > temp) {
      lbound = mid;
      if (ubound == lbound + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  return d + 1 - mid;
}

// Items are doubles; a 32-bit real arrives exactly, and is tested as one.
int generalFixedDigits(double magnitude, int d) {
  if (magnitude == 0.0) return d - 1;
  float f = static_cast<float>(magnitude);
  if (static_cast<double>(f) == magnitude) return generalFixedDigits<float>(f, d);
  return generalFixedDigits<double>(magnitude, d);
}

// Fw.d of a value rounded to d places (its point already moved by the scale
// factor); empty when it does not fit.
std::string fixedBody(const Decimal& r, bool negative, int width, int d) {
  if (!r.isZero() && r.exponent > width) return {};  // more digits before the point than the field holds
  std::string body;
  if (!r.isZero())
    for (int place = r.exponent - 1; place >= 0; --place) body += r.digitAt(place);
  bool optionalZero = false;
  if (body.empty()) {
    body += '0';
    optionalZero = d > 0;  // "0." keeps its zero: a field needs a digit
  }
  body += '.';
  for (int place = -1; place >= -d; --place) body += r.digitAt(place);
  return fitField(negative, body, optionalZero, width);
}

// Fw.d of a finite value with scale factor k; empty when it does not fit.
std::string fixedField(double v, int width, int d, int k) {
  if (k == 0) {
    // The library's fixed form is the body as it stands, its point added when
    // d is 0; a leading zero before the point is the optional one.
    FixedBuffer buf;
    std::string body(fixedText(std::fabs(v), d, buf));
    if (d == 0) body += '.';
    return fitField(std::signbit(v), body, d > 0 && body.front() == '0', width);
  }
  // The digits of the value times 10**k down to 10**-d: those of the value
  // down to 10**-(d+k), the point moved. A negative scale factor can put that
  // place above the units: then the value is rounded on its exact digits.
  Decimal r;
  if (d + k >= 0) {
    r = digitsToPlaces(std::fabs(v), d + k);
    if (!r.isZero()) r.exponent += k;
  } else {
    Decimal x = exactDecimal(std::fabs(v));
    if (!x.isZero()) x.exponent += k;
    r = roundToDigits(x, static_cast<long>(x.exponent) + d);
  }
  return fixedBody(r, std::signbit(v), width, d);
}

// The significant digits of kPEw.d: at least 1, since -d < k < d + 2.
int exponentDigitsShown(int d, int k) { return k <= 0 ? d + k : d + 1; }

// kPEw.dEe of a value rounded to its significant digits; empty when it does not fit.
std::string exponentBody(const Decimal& r, bool negative, int width, int d, int e, int k) {
  const int significant = exponentDigitsShown(d, k);
  const long exponent = r.isZero() ? 0 : r.exponent - k;
  std::string body;
  auto digit = [&](int i) {
    return i < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(i)] : '0';
  };
  if (k <= 0) {
    body = "0.";
    body.append(static_cast<std::size_t>(-k), '0');
    for (int i = 0; i < significant; ++i) body += digit(i);
  } else {
    for (int i = 0; i < k; ++i) body += digit(i);
    body += '.';
    for (int i = k; i < significant; ++i) body += digit(i);
  }
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  char sign = exponent < 0 ? '-' : '+';
  if (e > 0) {
    if (digits.size() > static_cast<std::size_t>(e)) return {};
    body += 'E';
    body += sign;
    body.append(static_cast<std::size_t>(e) - digits.size(), '0');
  } else if (digits.size() <= 2) {
    body += 'E';
    body += sign;
    if (digits.size() < 2) body += '0';
  } else if (digits.size() == 3) {
    body += sign;  // the letter gives way to the third digit
  } else {
    return {};
  }
  body += digits;
  return fitField(negative, body, k <= 0, width);
}

// kPEw.dEe of a finite value; empty when it does not fit.
std::string exponentField(double v, int width, int d, int e, int k) {
  return exponentBody(significantDigits(std::fabs(v), exponentDigitsShown(d, k)), std::signbit(v), width, d, e, k);
}

// The three forms for a real given by its decimal digits, by the same rules.
std::string decimalField(const Operation& o, const DecimalReal& v) {
  Decimal x;
  x.digits.assign(v.digits.data(), static_cast<std::size_t>(std::clamp(v.count, 0, DecimalReal::kDigits)));
  while (!x.digits.empty() && x.digits.back() == '0') x.digits.pop_back();
  x.exponent = static_cast<int>(std::clamp<long>(v.exponent, -(1L << 30), 1L << 30));
  const bool sticky = v.inexact && !x.isZero();
  auto fixed = [&](int width, int d, int k) {
    Decimal shifted = x;
    if (!shifted.isZero()) shifted.exponent += k;
    return fixedBody(roundToDigits(shifted, static_cast<long>(shifted.exponent) + d, sticky), v.negative, width, d);
  };
  auto exponent = [&]() {
    return exponentBody(roundToDigits(x, exponentDigitsShown(o.digits, o.scale), sticky), v.negative, o.width,
                        o.digits, o.exponentDigits, o.scale);
  };
  std::string field;
  switch (o.op) {
    case Op::Fixed:
      field = fixed(o.width, o.digits, o.scale);
      break;
    case Op::Exponent:
      field = exponent();
      break;
    default: {  // General: fixed form when 0.1 <= |v| < 10**d after rounding to d digits
      const int blanks = o.exponentDigits > 0 ? o.exponentDigits + 2 : 4;
      const Decimal r = roundToDigits(x, o.digits, sticky);
      const int fixedDigits = r.isZero() ? o.digits - 1 : (r.exponent >= 0 && r.exponent <= o.digits) ? o.digits - r.exponent : -1;
      if (fixedDigits >= 0) {
        if (o.width > blanks) field = fixed(o.width - blanks, fixedDigits, 0);
        if (!field.empty()) field.append(static_cast<std::size_t>(blanks), ' ');
      } else {
        field = exponent();
      }
    }
  }
  return field.empty() ? asterisks(o.width) : field;
}

std::string realField(const Operation& o, double v) {
  if (!std::isfinite(v)) return infinityOrNan(v, o.width);
  std::string field;
  switch (o.op) {
    case Op::Fixed:
      field = fixedField(v, o.width, o.digits, o.scale);
      break;
    case Op::Exponent:
      field = exponentField(v, o.width, o.digits, o.exponentDigits, o.scale);
      break;
    default: {  // General
      int blanks = o.exponentDigits > 0 ? o.exponentDigits + 2 : 4;
      int fixedDigits = generalFixedDigits(std::fabs(v), o.digits);
      if (fixedDigits >= 0) {
        if (o.width > blanks) field = fixedField(v, o.width - blanks, fixedDigits, 0);
        if (!field.empty()) field.append(static_cast<std::size_t>(blanks), ' ');
      } else {
        field = exponentField(v, o.width, o.digits, o.exponentDigits, o.scale);
      }
    }
  }
  return field.empty() ? asterisks(o.width) : field;
}

std::string integerField(long long v, int width, int minDigits) {
  unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits;
  if (!(minDigits == 0 && v == 0)) digits = std::to_string(magnitude);  // Iw.0 prints 0 as blanks
  if (minDigits > 0 && digits.size() < static_cast<std::size_t>(minDigits))
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  if (v < 0) digits.insert(digits.begin(), '-');
  if (digits.size() > static_cast<std::size_t>(width)) return asterisks(width);
  return rightAligned(digits, width);
}

std::string textField(std::string_view s, int width) {
  if (width == 0) return std::string(s);
  std::size_t w = static_cast<std::size_t>(width);
  if (s.size() >= w) return std::string(s.substr(0, w));
  return rightAligned(s, width);
}

const char* descriptorName(Op op) {
  switch (op) {
    case Op::Integer:
      return "I";
    case Op::Alpha:
      return "A";
    case Op::Fixed:
      return "F";
    case Op::Exponent:
      return "E";
    default:
      return "G";
  }
}

[[noreturn]] void wrongItem(std::string_view formatText, const Operation& o, std::size_t index, const char* wanted) {
  char what[128];
  std::snprintf(what, sizeof what, "item %zu is not %s for the %s descriptor", index + 1, wanted,
                descriptorName(o.op));
  formatFault(formatText, what);
}

// Blanks from nX are written only when something follows them.
class RecordWriter {
 public:
  RecordWriter() { text_.reserve(96); }  // the widest table records, in one allocation
  void skip(int n) { pending_ += static_cast<std::size_t>(n); }
  void put(std::string_view s) {
    text_.append(pending_, ' ');
    pending_ = 0;
    text_ += s;
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  std::size_t pending_ = 0;
};

// List-directed fields.
std::string listInteger(long long v, int width) { return integerField(v, width, -1); }

std::string listReal(float value) {
  constexpr int kWidth = 16;
  constexpr int kDigits = 9;
  double v = value;
  if (!std::isfinite(v)) return infinityOrNan(v, kWidth);
  int fixedDigits = generalFixedDigits(std::fabs(v), kDigits);
  std::string field;
  if (fixedDigits >= 0)
    field = fixedField(v, kWidth - 4, fixedDigits, 0) + "    ";
  else
    field = exponentField(v, kWidth, kDigits - 1, 2, 1);  // 1P with one digit fewer: 9 in all
  return field;
}

// The operations of a format text, parsed at its first use. The programs'
// format texts are constants, so a run parses each of them once. This memo is
// the one piece of state of the formatter: it holds for each text what the
// parser gives for it, so it never changes a record; per thread, so that
// threads share nothing, and emptied when full, so that it stays small
// whatever texts come.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const std::vector<Operation>& compiledLayout(std::string_view formatText) {
  constexpr std::size_t kMaxLayouts = 1024;  // the programs have about a hundred
  thread_local std::unordered_map<std::string, std::vector<Operation>, TextHash, std::equal_to<>> layouts;
  if (auto found = layouts.find(formatText); found != layouts.end()) return found->second;
  if (layouts.size() >= kMaxLayouts) layouts.clear();
  return layouts.emplace(std::string(formatText), FormatParser(formatText).parse()).first->second;
}

}  // namespace

Record formatRecord(std::string_view formatText, std::span<const FormatItem> items) {
  const std::vector<Operation>& ops = compiledLayout(formatText);
  RecordWriter out;
  Record record;
  std::size_t next = 0;
  for (const Operation& o : ops) {
    if ((isData(o.op) || o.op == Op::Colon) && next == items.size()) break;
    switch (o.op) {
      case Op::Text:
        out.put(o.text);
        break;
      case Op::Skip:
        out.skip(o.width);
        break;
      case Op::Scale:
      case Op::Colon:
        break;
      case Op::KeepOpen:
        record.open = true;
        break;
      case Op::Integer: {
        const long long* v = std::get_if<long long>(&items[next]);
        if (v == nullptr) wrongItem(formatText, o, next, "an integer");
        out.put(integerField(*v, o.width, o.digits));
        ++next;
        break;
      }
      case Op::Alpha: {
        const std::string_view* s = std::get_if<std::string_view>(&items[next]);
        if (s == nullptr) wrongItem(formatText, o, next, "a text");
        out.put(textField(*s, o.width));
        ++next;
        break;
      }
      case Op::Fixed:
      case Op::Exponent:
      case Op::General: {
        if (const DecimalReal* decimal = std::get_if<DecimalReal>(&items[next])) {
          out.put(decimalField(o, *decimal));
          ++next;
          break;
        }
        const double* v = std::get_if<double>(&items[next]);
        if (v == nullptr) wrongItem(formatText, o, next, "a real");
        out.put(realField(o, *v));
        ++next;
        break;
      }
    }
  }
  if (next < items.size()) formatFault(formatText, "more items than the format takes");
  record.text = out.take();
  return record;
}

std::string listDirected(std::span<const ListItem> items) {
  if (items.empty()) return {};  // the blank comes with the first item
  std::string record = " ";
  bool previousText = false;
  bool first = true;
  for (const ListItem& item : items) {
    const std::string_view* text = std::get_if<std::string_view>(&item);
    if (!first && !(text != nullptr && previousText)) record += ' ';
    first = false;
    previousText = text != nullptr;
    if (text != nullptr)
      record += *text;
    else if (const std::int16_t* i16 = std::get_if<std::int16_t>(&item))
      record += listInteger(*i16, 6);
    else if (const std::int32_t* i32 = std::get_if<std::int32_t>(&item))
      record += listInteger(*i32, 11);
    else
      record += listReal(std::get<float>(item));
  }
  return record;
}

std::string listDirected(std::initializer_list<FormatItem> items) {
  std::vector<ListItem> converted;
  converted.reserve(items.size());
  for (const FormatItem& item : items) {
    if (const long long* i = std::get_if<long long>(&item)) {
      if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max())
        programmingError("listDirected", "integer beyond 32 bits");
      converted.emplace_back(static_cast<std::int32_t>(*i));
    } else if (std::holds_alternative<DecimalReal>(item)) {
      programmingError("listDirected", "real that is not a 32-bit value");
    } else if (const double* v = std::get_if<double>(&item)) {
      float f = static_cast<float>(*v);
      bool same = std::isnan(*v) ? std::isnan(f) : static_cast<double>(f) == *v;
      if (!same) programmingError("listDirected", "real that is not a 32-bit value");
      converted.emplace_back(f);
    } else {
      converted.emplace_back(std::get<std::string_view>(item));
    }
  }
  return listDirected(std::span<const ListItem>(converted));
}

}  // namespace zarb
