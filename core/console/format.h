// Formatted output: every record of the dialogues, tables and listing files is
// produced here from a format text in the classic edit-descriptor notation,
// so a layout reads in the code exactly as it is documented, for example
//
//   formatRecord("(' | #', I2, 2X, A3, ' |  ',I3)", {k, code, node})
//
// Supported: quoted pieces ('it''s'; pieces side by side without a comma are
// printed one after the other), nX, Iw, A, Aw, Fw.d, Ew.d, Ew.dEe, Gw.d,
// Gw.dEe, kP (scale factor), repeat counts (3I3, 3(I3)), commas and blanks
// between items, and a trailing backslash that keeps the line open.
//
// Reals are printed from their exact binary value, rounded to nearest; a value
// that does not fit its field prints as asterisks. Negative zero keeps its sign.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarb {

// One output item: an integer, a real (a float converts exactly) or a text.
using FormatItem = std::variant<long long, double, std::string_view>;

struct Record {
  std::string text;   // the whole record, its carriage-control blank included
  bool open = false;  // the format ended with a backslash: the line stays open
};

// Applies a format text to the items in order. Output stops at the first data
// descriptor for which no item is left. A malformed format text, or an item of
// the wrong type for its descriptor, is a programming error and aborts.
Record formatRecord(std::string_view formatText, std::span<const FormatItem> items);
inline Record formatRecord(std::string_view formatText, std::initializer_list<FormatItem> items = {}) {
  return formatRecord(formatText, std::span<const FormatItem>(items.begin(), items.size()));
}

// List-directed output of items (the layout of a bare PRINT *): a record that
// starts with the carriage-control blank; texts as they stand, integers and
// reals in the processor's free layout.
std::string listDirected(std::initializer_list<FormatItem> items);

}  // namespace zarb
