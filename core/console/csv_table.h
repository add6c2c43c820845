// Tables as CSV text for spreadsheets, pandas and Octave: one header line of
// column names with their units, then one line per row. Numbers are written
// as the shortest decimal that reads back as the same value: a double in
// full double precision, and a value held as a 32-bit real (a plot sample,
// a measured point) as the 32-bit real it is, so no digit is printed that
// the value does not hold. Texts are quoted when they hold a comma, a quote
// or a blank at either end.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarb {

using CsvCell = std::variant<double, float, long long, std::string>;

class CsvTable {
 public:
  explicit CsvTable(std::vector<std::string> header) : header_(std::move(header)) {}
  void addRow(std::vector<CsvCell> row) { rows_.push_back(std::move(row)); }
  std::size_t rowCount() const { return rows_.size(); }
  std::string text() const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<CsvCell>> rows_;
};

// The shortest decimal that reads back as v ("0.1", "-3.0102999210357666",
// "1e+20"); "inf", "-inf" or "nan" for the values that are no numbers.
std::string shortestDecimal(double v);
std::string shortestDecimal(float v);  // "0.1" for 0.1f

}  // namespace zarb
