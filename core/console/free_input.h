// Formatted input: free-form numbers and column reads. Pure functions on the
// text of input lines; the console supplies the lines and repeats prompts.
#pragma once

#include <array>
#include <cstddef>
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
// optional; a signed exponent may also stand without its letter, 1.5-3). Two
// commas in a row, or a comma before the first value, give a null value,
// which leaves its target as it was; a slash ends the list, leaving the
// remaining targets as they were. r*c stands for r copies of c, and r* for r
// null values. Values beyond those needed on the last line are ignored. A
// value that cannot be read, is out of its target's range (a real beyond the
// range of its type, or so small it would not even be a subnormal), or is not
// finite (Infinity and NaN are not numbers here) makes the whole read
// Unreadable, and no target is changed. Targets are written only on Done.
// After Done or Unreadable the next line starts the read afresh, so one object
// serves a prompt that is repeated.
inline constexpr std::size_t kMaxFreeFormTargets = 8;

class FreeFormRead {
 public:
  enum class Status { NeedMore, Done, Unreadable };

  // More than kMaxFreeFormTargets targets is a programming error and aborts.
  explicit FreeFormRead(std::span<const NumberTarget> targets);
  Status feed(std::string_view line);
  // After Done: where the part of the last line that the read left unused
  // begins, past the blanks and the one comma that end the last value (the
  // line's size when nothing is left or a slash ended the list).
  std::size_t unread() const { return unread_; }

 private:
  using Staged = std::variant<std::int16_t, float, double>;
  bool stage(std::string_view token);  // r*c, r* or c; false when unreadable
  Status finish(Status status);        // commits on Done, then starts afresh

  std::span<const NumberTarget> targets_;
  std::size_t next_ = 0;
  std::array<Staged, kMaxFreeFormTargets> staged_{};
  std::array<bool, kMaxFreeFormTargets> set_{};
  bool afterValue_ = false;  // a value was read since the last comma
  std::size_t unread_ = 0;
};

// Parses one free-form value into a staged copy; exposed for tests. Each
// rejects what its target could not hold: a real beyond the type's range, an
// integer beyond long long.
std::optional<long long> parseInteger(std::string_view token);
std::optional<double> parseReal(std::string_view token);
std::optional<float> parseFloat(std::string_view token);  // rounded once, from the decimal text

// (Iw): an integer from the first w columns of the line (a shorter line is
// padded with blanks). Blanks are ignored (an all-blank field reads as 0);
// anything else but a sign and digits makes it unreadable, and so does a sign
// without digits.
std::optional<int> readIntegerColumns(std::string_view line, int width);

// (Aw): the first w characters of the line, padded with blanks to w.
std::string readTextColumns(std::string_view line, int width);

}  // namespace zarb
