// Formatted output: every record of the dialogues, tables and listing files is
// produced here from a format text in the classic edit-descriptor notation,
// so a layout reads in the code exactly as it is documented, for example
//
//   formatRecord("(' | #', I2, 2X, A3, ' |  ',I3)", {k, code, node})
//
// Supported: quoted pieces ('it''s'; pieces side by side without a comma are
// printed one after the other), nX, Iw, Iw.m, A, Aw, Fw.d, Ew.d, Ew.dEe, Gw.d,
// Gw.dEe, kP (scale factor, 1PE9.2 or 1P,E9.2), repeat counts (3I3, 3(I3),
// nested groups), the colon (stop here when no item is left), commas and
// blanks between items (blanks count only inside quoted pieces; a comma is
// optional between two items), and a trailing backslash (also directly after
// a descriptor: (E9.3\)) that keeps the line open. Descriptors may be written
// in either case. A slash (a second record) is not supported: a record is one
// line.
//
// Output rules, as the classic formatted output has them:
// - nX moves n columns on; blanks appear only when something follows them.
// - Iw: right-aligned; Iw.m: at least m digits.
// - A: the text at its own length; Aw: a longer text gives its first w
//   characters, a shorter one is right-aligned after leading blanks.
// - Reals are printed from their exact binary value, rounded to nearest (an
//   exact tie to the even digit). The zero before the decimal point is left
//   out when the field is too narrow for it. A value that does not fit its
//   field prints as asterisks. Negative zero, and a negative value that rounds
//   to zero, keep their sign. Infinities and NaN print as "Infinity", "Inf",
//   "-Infinity", "-Inf" or "NaN", right-aligned, as wide as the field allows.
// - Gw.d: Fw'.d' followed by 4 blanks (e + 2 blanks for Gw.dEe) when the value
//   rounded to d significant digits lies in 0.1 <= |v| < 10**d (zero
//   included), otherwise Ew.d with the scale factor in effect. As in the
//   reference runtime (gfortran), the range boundaries 10**s - 0.5*10**(s-d)
//   are computed in the precision of the value, so the 32-bit real nearest
//   to a boundary (0.9995 for G9.3) counts as reaching it: " 1.00    ". A
//   double item that holds a 32-bit value is treated as a 32-bit real.
// - kP: Ew.d with 1P gives one digit before the point and d after it; Fw.d
//   prints the value times 10**k; Gw.d in fixed form ignores it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/exact/decimal_real.h"

namespace zarb {

// One output item: an integer, a real (a float converts exactly; a
// DecimalReal prints by the same rules), or a text.
using FormatItem = std::variant<long long, double, std::string_view, DecimalReal>;

struct Record {
  std::string text;   // the whole record, its carriage-control blank included
  bool open = false;  // the format ended with a backslash: the line stays open
};

// Applies a format text to the items in order. A text is parsed at its first
// use in a thread and its layout kept for the next. Output stops at the first data
// descriptor (or colon) for which no item is left. A malformed format text, an
// item of the wrong type for its descriptor (I takes integers; F, E and G
// reals; A texts) or more items than the format takes is a programming error:
// a message on stderr names the format, and the program aborts.
Record formatRecord(std::string_view formatText, std::span<const FormatItem> items);
inline Record formatRecord(std::string_view formatText, std::initializer_list<FormatItem> items = {}) {
  return formatRecord(formatText, std::span<const FormatItem>(items.begin(), items.size()));
}

// List-directed output of items (the layout of a bare PRINT *): a record that
// starts with the carriage-control blank; texts as they stand, integers and
// reals in the processor's free layout. Each item after the first is preceded
// by one blank, except a text that follows a text; no items give an empty
// record. A 16-bit integer takes 6
// columns, a 32-bit integer 11; a 32-bit real takes 16 columns: 9 significant
// digits in fixed form followed by 4 blanks when 0.1 <= |v| < 10**9 (or zero),
// otherwise one digit before the point and 8 after it with a two-digit
// exponent (1.00000000E+10).
using ListItem = std::variant<std::int16_t, std::int32_t, float, std::string_view>;
std::string listDirected(std::span<const ListItem> items);

// The same for the formatter's items: integers print as 32-bit integers and
// reals as 32-bit reals. An integer beyond 32 bits or a real that is not a
// 32-bit value is a programming error and aborts.
std::string listDirected(std::initializer_list<FormatItem> items);

}  // namespace zarb
