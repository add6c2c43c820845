#include "net/spice_number.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace zarb {
namespace {

// A scale is a power of ten (a mil is 254 times 10^-7), so that "10u" is
// read as the one nearest double to 10e-6, as "10e-6" is.
struct Scale {
  std::string_view suffix;  // lower case
  int exponent;
  double factor = 1.0;      // beyond the power of ten (exact)
};

// Longer suffixes first, so "meg" and "mil" are not read as milli.
constexpr Scale kScales[] = {
    {"meg", 6}, {"mil", -7, 254.0}, {"t", 12}, {"g", 9}, {"k", 3}, {"m", -3},
    {"u", -6},  {"n", -9},          {"p", -12}, {"f", -15},
};

// The exponent of a decimal text (0 when it has none), within +-100000: an
// exponent too long for a long is far beyond any double, zero or infinity.
long exponentOf(std::string_view number) {
  const std::size_t e = number.find_first_of("eE");
  if (e == std::string_view::npos) return 0;
  std::string_view digits = number.substr(e + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long exponent = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
  if (ec != std::errc() || end != digits.data() + digits.size())
    exponent = (!digits.empty() && digits.front() == '-') ? -100000 : 100000;
  return std::clamp(exponent, -100000L, 100000L);
}

// A decimal text beyond the doubles: infinity when it is too large for
// them, else the smallest nonzero double (a nonzero value is never read as
// 0), with its sign.
double outOfRange(std::string_view number) {
  const bool negative = !number.empty() && number.front() == '-';
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) number.remove_prefix(1);
  // The power of ten of the first nonzero digit.
  const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  const long position = first == std::string_view::npos ? 0
                        : first < point ? static_cast<long>(point - first) - 1
                                        : -static_cast<long>(first - point);
  const double magnitude = exponentOf(number) + position >= 0 ? HUGE_VAL : std::numeric_limits<double>::denorm_min();
  return negative ? -magnitude : magnitude;
}

// The decimal text number times 10^shift, rounded once.
std::optional<double> shifted(std::string_view number, int shift) {
  const std::size_t e = number.find_first_of("eE");
  const long exponent = exponentOf(number) + shift;
  const std::string text = std::string(number.substr(0, e)) + "e" + std::to_string(exponent);
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return outOfRange(text);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
  return true;
}

bool allLetters(std::string_view text) {
  for (char c : text)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

template <typename T>
std::string shortest(T value) {
  // The shortest form of a double takes at most 24 characters, so the buffer has room to spare.
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

// The token's value, infinite when it is too large for a double.
std::optional<double> readSpiceNumber(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // from_chars takes no leading plus sign.
  std::string_view digits = token.front() == '+' ? token.substr(1) : token;
  if (digits.empty() || (digits.front() == '-' && token.front() == '+')) return std::nullopt;
  double value = 0.0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                   std::chars_format::general);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  const std::string_view number(digits.data(), static_cast<std::size_t>(end - digits.data()));
  if (ec == std::errc::result_out_of_range) value = outOfRange(number);
  std::string_view rest(end, static_cast<std::size_t>(digits.data() + digits.size() - end));
  for (const Scale& s : kScales) {
    if (startsWithNoCase(rest, s.suffix)) {
      const std::optional<double> scaled = shifted(number, s.exponent);
      if (!scaled) return std::nullopt;
      value = *scaled * s.factor;
      rest.remove_prefix(s.suffix.size());
      break;
    }
  }
  if (!allLetters(rest) || std::isnan(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parseSpiceNumber(std::string_view token) {
  const std::optional<double> value = readSpiceNumber(token);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

bool isSpiceNumberTooLarge(std::string_view token) {
  const std::optional<double> value = readSpiceNumber(token);
  return value && std::isinf(*value);
}

std::string spiceValue(float value) { return shortest(value); }
std::string spiceValue(double value) { return shortest(value); }

}  // namespace zarb
