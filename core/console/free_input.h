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

// How the reals of a read are written. Typed answers take unit prefixes
// (Prefixed); files keep the plain notation.
enum class ValueNotation : std::uint8_t { Plain, Prefixed };

class FreeFormRead {
 public:
  enum class Status { NeedMore, Done, Unreadable };

  // More than kMaxFreeFormTargets targets is a programming error and aborts.
  explicit FreeFormRead(std::span<const NumberTarget> targets, ValueNotation notation = ValueNotation::Plain);
  Status feed(std::string_view line);
  // While NeedMore: how many of the targets the lines so far have given.
  std::size_t given() const { return next_; }
  // After Done: where the part of the last line that the read left unused
  // begins, past the blanks and the one comma that end the last value (the
  // line's size when nothing is left or a slash ended the list).
  std::size_t unread() const { return unread_; }
  // After Unreadable: the target whose value could not be read, whether
  // that value was a real where a whole number was wanted, and whether it was
  // a number too large or too small for the 32-bit (or 64-bit) real it was
  // typed for, however large (1e39 and 1e400 alike).
  std::size_t failedTarget() const { return failedTarget_; }
  bool wantedWholeNumber() const { return wantedWholeNumber_; }
  bool beyondSingleRange() const { return beyondRange_ == Beyond::Single; }
  bool beyondDoubleRange() const { return beyondRange_ == Beyond::Double; }

 private:
  using Staged = std::variant<std::int16_t, float, double>;
  bool stage(std::string_view token);  // r*c, r* or c; false when unreadable
  Status finish(Status status);        // commits on Done, then starts afresh

  std::span<const NumberTarget> targets_;
  ValueNotation notation_;
  std::size_t next_ = 0;
  std::size_t failedTarget_ = 0;
  bool wantedWholeNumber_ = false;
  enum class Beyond : std::uint8_t { No, Single, Double };
  Beyond beyondRange_ = Beyond::No;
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

// The same with the notation of typed answers as well: an SI prefix, case
// sensitive (f p n u µ m k M G T, and meg for mega, as M is), optionally
// followed by a unit (ohm, ohms, Ohm, Ω, F, H, V, A, s): 2.2kohm, 10uF, 1mH,
// 1meg; a unit alone (10V); and the resistor-code form, where the prefix
// stands for the decimal point (4k7, 2M2). The value is rounded once, from the
// decimal text with the prefix's power of ten.
std::optional<double> parsePrefixedReal(std::string_view token);
std::optional<float> parsePrefixedFloat(std::string_view token);

// The line printed before a numeric prompt is repeated: "Expected 3 numbers:
// From node, To node, Resistance", the names taken from the prompt itself
// (its units in parentheses and its colon left out). When the prompt does not
// list one name per number, the line names the prompt's text instead. After
// a failed read whose value wanted a whole number, "; From node is a whole
// number" follows if the line stays within kExpectationWidth characters.
inline constexpr std::size_t kExpectationWidth = 79;

// The line after the expectation when a value was a number but beyond what a
// 32-bit real holds (values are stored so).
inline constexpr std::string_view kBeyondSingleRange =
    "The value typed is beyond the range of 32-bit reals (sizes 1.4E-45 to 3.4E+38)";
inline constexpr std::string_view kBeyondDoubleRange =
    "The value typed is beyond the range of 64-bit reals (sizes 4.9E-324 to 1.8E+308)";
std::string expectationLine(std::string_view promptRecord, std::size_t count, const FreeFormRead* failed = nullptr);

// The prompt record shown at a terminal when a line gave only the first
// `given` of the count numbers that promptRecord asks for: the rest of the
// prompt after "... " (" ... v(0) (in volts) : "), or, when the prompt does
// not list one name per number, how many are still to come (" ... 2 more
// numbers : "); with none given, the prompt itself.
std::string continuationPrompt(std::string_view promptRecord, std::size_t count, std::size_t given);

// (Iw): an integer from the first w columns of the line (a shorter line is
// padded with blanks). Blanks are ignored (an all-blank field reads as 0);
// anything else but a sign and digits makes it unreadable, and so does a sign
// without digits.
std::optional<int> readIntegerColumns(std::string_view line, int width);

// (Aw): the first w characters of the line, padded with blanks to w.
std::string readTextColumns(std::string_view line, int width);

}  // namespace zarb
