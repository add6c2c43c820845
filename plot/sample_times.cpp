#include "plot/sample_times.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/console/csv_table.h"

namespace zarb {
namespace {

// The decimal of end times i / n, written out to 40 digits and read by
// strtod, which rounds correctly.
double decimalStep(float end, int i, int n) {
  std::string text = shortestDecimal(end);
  if (!std::isfinite(end)) return static_cast<double>(end) * i / n;
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  int exponent = 0;
  if (const std::size_t e = text.find('e'); e != std::string::npos) {
    exponent = std::atoi(text.c_str() + e + 1);
    text.resize(e);
  }
  if (const std::size_t point = text.find('.'); point != std::string::npos) {
    exponent -= static_cast<int>(text.size() - point - 1);
    text.erase(point, 1);
  }
  // text: the decimal's digits (at most 9, a 32-bit real's shortest form).
  unsigned long long rest = std::strtoull(text.c_str(), nullptr, 10) * static_cast<unsigned long long>(i);
  const auto divisor = static_cast<unsigned long long>(n);
  std::string digits = std::to_string(rest / divisor);
  rest %= divisor;
  int fraction = 0;
  for (; fraction < 40 && rest != 0; ++fraction) {
    rest *= 10;
    digits += static_cast<char>('0' + rest / divisor);
    rest %= divisor;
  }
  const std::string number = (negative ? "-" : "") + digits + "e" + std::to_string(exponent - fraction);
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double sampleTime(const TimePlotData& plot, int i) {
  const int n = plottedIntervals(plot.pointCount);
  if (plot.tStart == 0.0f) return decimalStep(plot.tEnd, i, n);
  const double span = static_cast<double>(plot.tEnd) - plot.tStart;
  return plot.tStart + span * i / n;
}

}  // namespace zarb
