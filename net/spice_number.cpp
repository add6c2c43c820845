/*
 * Reads a token in three steps, the decimal part, one scale suffix and a unit of letters, each
 * taking up the text the step before has left, and writes values with std::to_chars.
 */
#include "net/spice_number.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zarb {
namespace {

struct Scale {
  std::string_view suffix;  // lower case
  double factor;
};

// Longer suffixes first, so "meg" and "mil" are not read as milli.
constexpr Scale kScales[] = {
    {"meg", 1e6}, {"mil", 25.4e-6}, {"t", 1e12}, {"g", 1e9}, {"k", 1e3}, {"m", 1e-3},
    {"u", 1e-6},  {"n", 1e-9},      {"p", 1e-12}, {"f", 1e-15},
};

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

}  // namespace

std::optional<double> parseSpiceNumber(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // from_chars takes no leading plus sign.
  std::string_view digits = token.front() == '+' ? token.substr(1) : token;
  // Without the second test "+-5" would read as -5 once its plus is gone.
  if (digits.empty() || (digits.front() == '-' && token.front() == '+')) return std::nullopt;
  double value = 0.0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                   std::chars_format::general);
  if (ec != std::errc()) return std::nullopt;
  std::string_view rest(end, static_cast<std::size_t>(digits.data() + digits.size() - end));
  // At most one suffix counts: "10uF" is scaled by 1e-6 and the loop stops, so the "F" left over
  // is a unit and not femto.
  for (const Scale& s : kScales) {
    if (startsWithNoCase(rest, s.suffix)) {
      value *= s.factor;
      rest.remove_prefix(s.suffix.size());
      break;
    }
  }
  // from_chars also accepts "inf" and "nan", which end here, as does a product that overflows,
  // such as "1e300t".
  if (!allLetters(rest) || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string spiceValue(float value) { return shortest(value); }
std::string spiceValue(double value) { return shortest(value); }

}  // namespace zarb
