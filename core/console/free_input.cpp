#include "core/console/free_input.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

// Out of range covers both overflow and a value below the smallest subnormal.
template <typename Real>
std::optional<Real> parseRealAs(std::string_view token) {
  std::optional<std::string> text = canonicalReal(token);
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

FreeFormRead::FreeFormRead(std::span<const NumberTarget> targets) : targets_(targets) {
  if (targets.size() > kMaxFreeFormTargets) {
    std::fprintf(stderr, "FreeFormRead: %zu targets, at most %zu\n", targets.size(), kMaxFreeFormTargets);
    std::abort();
  }
}

bool FreeFormRead::stage(std::string_view token) {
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
    if (std::holds_alternative<std::int16_t*>(target)) {
      std::optional<long long> v = parseInteger(value);
      if (!v || *v < std::numeric_limits<std::int16_t>::min() || *v > std::numeric_limits<std::int16_t>::max())
        return false;
      staged_[next_] = static_cast<std::int16_t>(*v);
    } else if (std::holds_alternative<float*>(target)) {
      std::optional<float> v = parseFloat(value);
      if (!v) return false;
      staged_[next_] = *v;
    } else {
      std::optional<double> v = parseReal(value);
      if (!v) return false;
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
