/*
 * Turns a plot's end time and interval count into sample times, one at a time or as a whole list.
 * For a plot that starts at 0 with a finite end, the end time is split into integer digits and a
 * power of ten, and each time is divided out in integers, so only the last conversion to double
 * rounds. Other plots use plain double arithmetic.
 */
#include "plot/sample_times.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/console/csv_table.h"

namespace zarb {
namespace {

// The shortest decimal of a finite end time: sign, digits (at most 9, a
// 32-bit real's shortest form) and power of ten.
struct EndDecimal {
  bool negative = false;
  unsigned long long digits = 0;
  int exponent = 0;
};

EndDecimal endDecimal(float end) {
  std::string text = shortestDecimal(end);
  EndDecimal d;
  d.negative = text[0] == '-';
  if (d.negative) text.erase(0, 1);
  // The exponent is read before the point is removed, which lowers it further: 1.25e-3 becomes
  // digits 125, exponent -5.
  if (const std::size_t e = text.find('e'); e != std::string::npos) {
    d.exponent = std::atoi(text.c_str() + e + 1);
    text.resize(e);
  }
  if (const std::size_t point = text.find('.'); point != std::string::npos) {
    d.exponent -= static_cast<int>(text.size() - point - 1);
    text.erase(point, 1);
  }
  d.digits = std::strtoull(text.c_str(), nullptr, 10);
  return d;
}

// The decimal of end times i / n, written out to 40 digits and read by
// strtod, which rounds correctly.
double decimalStep(const EndDecimal& end, int i, int n) {
  char number[96];
  char* out = number;
  if (end.negative) *out++ = '-';
  // i must not be negative and n must be positive; nine digits times any int i still fit in 64
  // bits.
  unsigned long long rest = end.digits * static_cast<unsigned long long>(i);
  const auto divisor = static_cast<unsigned long long>(n);
  char* const last = number + sizeof number;
  out = std::to_chars(out, last, rest / divisor).ptr;
  rest %= divisor;
  int fraction = 0;
  // Long division: for 0.1 at i = 3, n = 4 it writes 075, then e-3, giving 0.075. A quotient such
  // as 1/3 stops at 40 digits.
  for (; fraction < 40 && rest != 0; ++fraction) {
    rest *= 10;
    *out++ = static_cast<char>('0' + rest / divisor);
    rest %= divisor;
  }
  *out++ = 'e';
  out = std::to_chars(out, last, end.exponent - fraction).ptr;
  *out = '\0';
  return std::strtod(number, nullptr);
}

}  // namespace

double sampleTime(const TimePlotData& plot, int i) {
  const int n = plottedIntervals(plot.pointCount);
  if (plot.tStart == 0.0f) {
    if (!std::isfinite(plot.tEnd)) return static_cast<double>(plot.tEnd) * i / n;
    return decimalStep(endDecimal(plot.tEnd), i, n);
  }
  const double span = static_cast<double>(plot.tEnd) - plot.tStart;
  return plot.tStart + span * i / n;
}

std::vector<double> sampleTimes(const TimePlotData& plot) {
  const int n = plottedIntervals(plot.pointCount);
  std::vector<double> times(static_cast<std::size_t>(n) + 1);
  // Same choice as in sampleTime, but the end time is parsed once for all samples.
  if (plot.tStart == 0.0f && std::isfinite(plot.tEnd)) {
    const EndDecimal end = endDecimal(plot.tEnd);
    for (int i = 0; i <= n; ++i) times[static_cast<std::size_t>(i)] = decimalStep(end, i, n);
  } else {
    for (int i = 0; i <= n; ++i) times[static_cast<std::size_t>(i)] = sampleTime(plot, i);
  }
  return times;
}

}  // namespace zarb
