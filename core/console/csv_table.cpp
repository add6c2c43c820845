/*
 * Turns a table into CSV text: one generic line writer joins the cells with commas, for the header
 * with quoting and for rows by the type each cell holds.
 */
#include "core/console/csv_table.h"

#include <charconv>
#include <cmath>

namespace zarb {
namespace {

std::string quoted(std::string_view text) {
  // A line break forces quoting too, since it would otherwise end the row. Inner quotes are
  // doubled: a"b becomes "a""b".
  const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string cellText(const CsvCell& cell) {
  if (const double* v = std::get_if<double>(&cell)) return shortestDecimal(*v);
  // A float keeps its own overload: widened to double, 0.1f would print as 0.10000000149011612.
  if (const float* f = std::get_if<float>(&cell)) return shortestDecimal(*f);
  if (const long long* i = std::get_if<long long>(&cell)) return std::to_string(*i);
  return quoted(std::get<std::string>(cell));
}

}  // namespace

namespace {

template <typename Real>
std::string shortest(Real v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The longest shortest form of a double takes 24 characters, so the conversion fits; it writes
  // no terminator, hence the length from r.ptr.
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

}  // namespace

std::string shortestDecimal(double v) { return shortest(v); }
std::string shortestDecimal(float v) { return shortest(v); }

std::string CsvTable::text() const {
  std::string out;
  auto line = [&out](const auto& cells, auto toText) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) out += ',';
      out += toText(cells[i]);
    }
    out += '\n';
  };
  line(header_, [](const std::string& h) { return quoted(h); });
  for (const auto& row : rows_) line(row, cellText);
  return out;
}

}  // namespace zarb
