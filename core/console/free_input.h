// Formatted input: free-form numbers and column reads. Pure functions on the
// text of input lines; the console supplies the lines and repeats prompts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarb {

// Where one number of a free-form read goes: a 16-bit integer (node, device
// number), a 32-bit real (value) or a 64-bit real.
using NumberTarget = std::variant<std::int16_t*, float*, double*>;

// A free-form read of a fixed list of numbers, fed one input line at a time.
// Numbers are separated by blanks or commas and may span as many lines as
// needed; an empty line supplies nothing. Integers take an optional sign and
// digits only; reals take decimal or exponent notation (E or D, sign and point
// optional). Two commas in a row give a null value, which leaves its target as
// it was; a slash ends the list, leaving the remaining targets as they were.
// Values beyond those needed on the last line are ignored. A value that cannot
// be read, is out of its target's range, or is not finite makes the whole read
// Unreadable, and no target is changed. Targets are written only on Done.
class FreeFormRead {
 public:
  enum class Status { NeedMore, Done, Unreadable };

  explicit FreeFormRead(std::span<const NumberTarget> targets);
  Status feed(std::string_view line);

 private:
  std::span<const NumberTarget> targets_;
  std::size_t next_ = 0;
  std::variant<std::int16_t, float, double> staged_[8];
  bool set_[8] = {};
  bool afterValue_ = false;  // a value was read since the last comma
};

// Parses one free-form value into a staged copy; exposed for tests.
std::optional<long long> parseInteger(std::string_view token);
std::optional<double> parseReal(std::string_view token);

// (Iw): an integer from the first w columns of the line. Blanks are ignored
// (an all-blank field reads as 0); anything else but a sign and digits makes
// it unreadable.
std::optional<int> readIntegerColumns(std::string_view line, int width);

// (Aw): the first w characters of the line, padded with blanks to w.
std::string readTextColumns(std::string_view line, int width);

}  // namespace zarb
