#include "plot/plot_csv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/console/csv_table.h"

namespace zarb {
namespace {

struct ResponseName {
  std::string_view code, file, column;
};
constexpr ResponseName kResponses[] = {
    {"I ", "zero-input", "zero input response"},
    {"S ", "zero-state", "zero state response"},
    {"C ", "complete", "complete response"},
};

const ResponseName& responseOf(const TimePlotData& d) {
  for (const ResponseName& r : kResponses)
    if (sameCode(d.responseCode, r.code)) return r;
  return kResponses[2];
}

bool isGain(const FrequencyPlotData& d) { return sameCode(d.plotKind, kGainPlot); }

// The end frequency a 32-bit log10 end stands for: the shortest decimal whose
// log10 rounds to it, as the typed end of the sweep (3 for the log10 of 3,
// however it rounded), so that a plot loaded from its file gives the
// frequencies of the run that made it.
double endFrequency(float logEnd) {
  const double direct = std::pow(10.0, static_cast<double>(logEnd));
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, direct);
    const double typed = std::strtod(text, nullptr);
    if (typed > 0.0 && static_cast<float>(std::log10(typed)) == logEnd) return typed;
  }
  return direct;
}

// A time kept as a 32-bit real stands for the shortest decimal that rounds
// to it, the time as typed; the sample times are that decimal times i / N,
// rounded once (0.1 over 4 intervals gives 0.075, not 0.07500000000000001).
// The quotient is written out to 40 digits and read by strtod, which rounds
// correctly.
double typedTimeStep(float end, int i, int n) {
  std::string text = shortestDecimal(end);
  if (!std::isfinite(end) || n <= 0) return static_cast<double>(end) * i / (n > 0 ? n : 1);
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

std::string frequencyCsv(const FrequencyPlotData& d) {
  CsvTable table({"frequency (rad/sec)", isGain(d) ? "gain (dB)" : "phase (degrees)"});
  const int n = plottedIntervals(d.pointCount);
  // The frequencies of the sweep, evenly spaced in log10 between the ends
  // as typed, computed as the sweep computes them.
  const double lo = std::log10(endFrequency(d.logFreqLow)), hi = std::log10(endFrequency(d.logFreqHigh));
  for (int i = 0; i <= n; ++i)
    table.addRow({std::pow(10.0, lo + (hi - lo) * i / n), d.plotSamples[static_cast<std::size_t>(i)]});
  return table.text();
}

std::string measuredCsv(const ExperimentalData& p) {
  const bool magnitude = p.expFormat == 1 || p.expFormat == 2;
  const bool phase = p.expFormat == 1 || p.expFormat == 3;
  std::vector<std::string> header{"frequency (rad/sec)"};
  if (magnitude) header.push_back("magnitude (dB)");
  if (phase) header.push_back("phase (degrees)");
  CsvTable table(header);
  for (int i = 0; i < p.expCount && i < kMaxMeasuredPoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::vector<CsvCell> row{p.frequency[k]};
    if (magnitude) row.emplace_back(p.magnitude[k]);
    if (phase) row.emplace_back(p.phase[k]);
    table.addRow(row);
  }
  return table.text();
}

std::string timeCsv(const TimePlotData& d) {
  const std::string unit = sameCode(d.quantityCode, "C ") ? " (A)" : " (V)";
  CsvTable table({"time (s)", std::string(responseOf(d).column) + unit});
  const int n = plottedIntervals(d.pointCount);
  // The plots start at t = 0; a record from elsewhere with another start is
  // spaced from it in double precision.
  const double ts = d.tStart, span = static_cast<double>(d.tEnd) - d.tStart;
  for (int i = 0; i <= n; ++i) {
    const double t = d.tStart == 0.0f ? typedTimeStep(d.tEnd, i, n) : ts + span * i / n;
    table.addRow({t, d.plotSamples[static_cast<std::size_t>(i)]});
  }
  return table.text();
}

std::string_view csvName(const FrequencyPlotData& d) { return isGain(d) ? "gain" : "phase"; }
std::string_view csvName(const TimePlotData& d) { return responseOf(d).file; }

}  // namespace zarb
