#include "core/console/free_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>
#include <system_error>
#include <type_traits>

namespace zarb {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A tab or a carriage return left by another system's line end counts as a blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

// The text of a real in the one notation from_chars reads: [-]digits.digits[e[-]digits].
std::optional<std::string> canonicalReal(std::string_view t) {
  std::size_t i = 0;
  std::string out;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') out += '-';
    ++i;
  }
  std::size_t start = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  std::string_view whole = t.substr(start, i - start);
  std::string_view fraction;
  if (i < t.size() && t[i] == '.') {
    std::size_t f = ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
    fraction = t.substr(f, i - f);
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  out += whole.empty() ? std::string_view("0") : whole;
  out += '.';
  out += fraction.empty() ? std::string_view("0") : fraction;
  if (i == t.size()) return out;
  // Exponent: a letter E or D with an optional sign, or a sign alone.
  char c = t[i];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c = t[i++];
  } else if (c == '+' || c == '-') {
    ++i;
  } else {
    return std::nullopt;
  }
  std::size_t e = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  if (i == e || i != t.size()) return std::nullopt;
  out += 'e';
  if (c == '-') out += '-';
  out += t.substr(e);
  return out;
}

// The prefixes of typed values and their powers of ten; the longer spellings
// come first, so that "meg" is not read as milli.
struct UnitPrefix {
  std::string_view text;
  int power;
};
constexpr UnitPrefix kPrefixes[] = {
    {"meg", 6}, {"Meg", 6}, {"MEG", 6}, {"\xC2\xB5", -6}, {"\xCE\xBC", -6},  // micro sign, Greek mu
    {"f", -15}, {"p", -12},  {"n", -9},   {"u", -6},          {"m", -3},
    {"k", 3},   {"M", 6},    {"G", 9},    {"T", 12},
};

// The units a typed value may end with. They are not checked against the
// quantity asked for: they only make the value readable as written.
constexpr std::string_view kUnits[] = {
    "ohm", "ohms", "Ohm", "Ohms", "\xCE\xA9", "\xE2\x84\xA6",  // Greek omega, ohm sign
    "F",   "H",    "V",   "A",    "s",
};

bool isUnit(std::string_view t) {
  if (t.empty()) return true;
  for (std::string_view u : kUnits)
    if (t == u) return true;
  return false;
}

// The power of ten of a tail "[prefix][unit]"; nothing when it is neither.
std::optional<int> tailPower(std::string_view tail) {
  for (const UnitPrefix& p : kPrefixes)
    if (tail.starts_with(p.text) && isUnit(tail.substr(p.text.size()))) return p.power;
  if (isUnit(tail)) return 0;
  return std::nullopt;
}

// The canonical text of a real written with a prefix or unit: the digits of
// the number as typed and the exponent raised by the prefix's power, so that
// the one conversion rounds it.
std::optional<std::string> canonicalPrefixedReal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t wholeStart = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  const std::string_view whole = t.substr(wholeStart, i - wholeStart);
  const std::string_view sign = t.substr(0, wholeStart);
  // The resistor code: digits, the prefix for the point, digits, a unit.
  if (!whole.empty()) {
    for (const UnitPrefix& p : kPrefixes) {
      if (!t.substr(i).starts_with(p.text)) continue;
      std::size_t j = i + p.text.size();
      const std::size_t fracStart = j;
      while (j < t.size() && isDigit(t[j])) ++j;
      if (j == fracStart || !isUnit(t.substr(j))) continue;
      std::string text(sign);
      text += whole;
      text += '.';
      text += t.substr(fracStart, j - fracStart);
      text += 'e' + std::to_string(p.power);
      return canonicalReal(text);
    }
  }
  // A number in any notation, then the prefix and unit.
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
  }
  std::size_t numberEnd = i;
  if (i < t.size()) {
    std::size_t e = i;
    if (t[e] == 'E' || t[e] == 'e' || t[e] == 'D' || t[e] == 'd') ++e;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    const std::size_t digits = e;
    while (e < t.size() && isDigit(t[e])) ++e;
    if (e > digits && digits > i) numberEnd = e;  // a letter or a sign, then digits
  }
  const std::optional<int> power = tailPower(t.substr(numberEnd));
  if (!power) return std::nullopt;
  std::optional<std::string> text = canonicalReal(t.substr(0, numberEnd));
  if (!text || *power == 0) return text;
  // Raise the exponent; one too long to hold is out of range either way.
  long long exponent = 0;
  if (std::size_t e = text->find('e'); e != std::string::npos) {
    const std::string digits = text->substr(text->find_first_of("0123456789", e));
    if (digits.size() > 9) return std::nullopt;
    exponent = std::stoll(digits) * ((*text)[e + 1] == '-' ? -1 : 1);
    text->resize(e);
  }
  *text += 'e' + std::to_string(exponent + *power);
  return text;
}

// Whether the token is written as a number, whatever its size.
bool isNumberText(std::string_view token, ValueNotation notation) {
  return canonicalReal(token) || (notation == ValueNotation::Prefixed && canonicalPrefixedReal(token));
}

// Out of range covers both overflow and a value below the smallest subnormal.
template <typename Real>
std::optional<Real> parseRealAs(std::string_view token, ValueNotation notation = ValueNotation::Plain) {
  std::optional<std::string> text = canonicalReal(token);
  if (!text && notation == ValueNotation::Prefixed) text = canonicalPrefixedReal(token);
  if (!text) return std::nullopt;
  Real value{};
  auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || ptr != text->data() + text->size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<long long> parseInteger(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == token.size()) return std::nullopt;
  // Accumulate negatively, so that the most negative value fits.
  long long value = 0;
  for (; i < token.size(); ++i) {
    if (!isDigit(token[i])) return std::nullopt;
    int digit = token[i] - '0';
    if (value < (std::numeric_limits<long long>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == std::numeric_limits<long long>::min()) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<double> parseReal(std::string_view token) { return parseRealAs<double>(token); }
std::optional<float> parseFloat(std::string_view token) { return parseRealAs<float>(token); }
std::optional<double> parsePrefixedReal(std::string_view token) {
  return parseRealAs<double>(token, ValueNotation::Prefixed);
}
std::optional<float> parsePrefixedFloat(std::string_view token) {
  return parseRealAs<float>(token, ValueNotation::Prefixed);
}

FreeFormRead::FreeFormRead(std::span<const NumberTarget> targets, ValueNotation notation)
    : targets_(targets), notation_(notation) {
  if (targets.size() > kMaxFreeFormTargets) {
    std::fprintf(stderr, "FreeFormRead: %zu targets, at most %zu\n", targets.size(), kMaxFreeFormTargets);
    std::abort();
  }
}

bool FreeFormRead::stage(std::string_view token) {
  failedTarget_ = next_;
  wantedWholeNumber_ = false;
  beyondRange_ = Beyond::No;
  // r*c: r copies of c; r*: r null values. r is a count without a sign.
  std::size_t repeat = 1;
  std::string_view value = token;
  if (std::size_t star = token.find('*'); star != std::string_view::npos) {
    std::string_view count = token.substr(0, star);
    if (count.empty() || count[0] == '+' || count[0] == '-') return false;
    std::optional<long long> r = parseInteger(count);
    if (!r || *r < 1) return false;
    std::size_t left = targets_.size() - next_;
    repeat = static_cast<unsigned long long>(*r) < left ? static_cast<std::size_t>(*r) : left;
    value = token.substr(star + 1);
    if (value.empty()) {  // null values
      next_ += repeat;
      return true;
    }
  }
  for (std::size_t n = 0; n < repeat; ++n, ++next_) {
    const NumberTarget& target = targets_[next_];
    failedTarget_ = next_;
    if (std::holds_alternative<std::int16_t*>(target)) {
      std::optional<long long> v = parseInteger(value);
      if (!v || *v < std::numeric_limits<std::int16_t>::min() || *v > std::numeric_limits<std::int16_t>::max()) {
        wantedWholeNumber_ = !v && isNumberText(value, notation_);
        return false;
      }
      staged_[next_] = static_cast<std::int16_t>(*v);
    } else if (std::holds_alternative<float*>(target)) {
      std::optional<float> v = parseRealAs<float>(value, notation_);
      if (!v) {
        if (isNumberText(value, notation_)) beyondRange_ = Beyond::Single;
        return false;
      }
      staged_[next_] = *v;
    } else {
      std::optional<double> v = parseRealAs<double>(value, notation_);
      if (!v) {
        if (isNumberText(value, notation_)) beyondRange_ = Beyond::Double;
        return false;
      }
      staged_[next_] = *v;
    }
    set_[next_] = true;
  }
  return true;
}

FreeFormRead::Status FreeFormRead::finish(Status status) {
  if (status == Status::Done) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      if (!set_[i]) continue;
      std::visit(
          [&](auto* target) { *target = std::get<std::remove_pointer_t<decltype(target)>>(staged_[i]); },
          targets_[i]);
    }
  }
  next_ = 0;
  set_.fill(false);
  afterValue_ = false;
  return status;
}

FreeFormRead::Status FreeFormRead::feed(std::string_view line) {
  std::size_t pos = 0;
  unread_ = line.size();
  while (next_ < targets_.size()) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos == line.size()) return Status::NeedMore;  // the end of a line separates like a blank
    char c = line[pos];
    if (c == ',') {
      if (!afterValue_) ++next_;  // nothing since the last comma: a null value
      afterValue_ = false;
      ++pos;
      continue;
    }
    if (c == '/') return finish(Status::Done);
    std::size_t end = pos;
    while (end < line.size() && !endsValue(line[end])) ++end;
    if (!stage(line.substr(pos, end - pos))) return finish(Status::Unreadable);
    afterValue_ = true;
    pos = end;
  }
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  if (pos < line.size() && line[pos] == ',') ++pos;
  unread_ = pos;
  return finish(Status::Done);
}

std::string expectationLine(std::string_view promptRecord, std::size_t count, const FreeFormRead* failed) {
  // The prompt without its carriage-control blank, its units in parentheses
  // (" (in ohms)", not the "(0)" of "v(0)") and its closing colon.
  std::string text;
  std::string_view p = promptRecord.substr(promptRecord.empty() ? 0 : 1);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '(' && i > 0 && p[i - 1] == ' ') {
      const std::size_t close = p.find(')', i);
      if (close != std::string_view::npos) {
        if (!text.empty() && text.back() == ' ') text.pop_back();
        i = close;
        continue;
      }
    }
    text += p[i];
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    name.erase(0, name.find_first_not_of(' '));
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string line = "Expected " + std::to_string(count) + (count == 1 ? " number: " : " numbers: ");
  if (names.size() != count) return line + text;
  for (std::size_t i = 0; i < names.size(); ++i) line += (i ? ", " : "") + names[i];
  if (failed && failed->wantedWholeNumber() && failed->failedTarget() < names.size()) {
    const std::string detail = "; " + names[failed->failedTarget()] + " is a whole number";
    if (line.size() + detail.size() <= kExpectationWidth) line += detail;
  }
  return line;
}

std::string continuationPrompt(std::string_view promptRecord, std::size_t count, std::size_t given) {
  if (given == 0 || given >= count) return std::string(promptRecord);
  // The prompt's text without its carriage-control blank and closing colon,
  // cut at the commas outside parentheses: one piece per number asked for.
  std::string_view text = promptRecord.substr(promptRecord.empty() ? 0 : 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.remove_suffix(1);
  std::vector<std::string_view> pieces;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '(') ++depth;
    if (i < text.size() && text[i] == ')') --depth;
    if (i == text.size() || (text[i] == ',' && depth == 0)) {
      std::string_view piece = text.substr(start, i - start);
      piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
      pieces.push_back(piece);
      start = i + 1;
    }
  }
  std::string rest;
  if (pieces.size() == count) {
    for (std::size_t i = given; i < count; ++i) rest += (i > given ? ", " : "") + std::string(pieces[i]);
  } else {
    const std::size_t left = count - given;
    rest = std::to_string(left) + (left == 1 ? " more number" : " more numbers");
  }
  return " ... " + rest + " : ";
}

std::optional<int> readIntegerColumns(std::string_view line, int width) {
  std::string_view field = line.substr(0, width > 0 ? static_cast<std::size_t>(width) : 0);
  std::string compact;  // the field without its blanks
  for (char c : field)
    if (c != ' ') compact += c;
  if (compact.empty()) return 0;
  std::optional<long long> v = parseInteger(compact);
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

std::string readTextColumns(std::string_view line, int width) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::string text(line.substr(0, w));
  text.resize(w, ' ');
  return text;
}

}  // namespace zarb
