#include "plot/plot_csv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/console/csv_table.h"
#include "plot/sample_times.h"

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

}  // namespace

std::string frequencyCsv(const FrequencyPlotData& d) {
  CsvTable table({"frequency (rad/sec)", isGain(d) ? "gain (dB)" : "phase (degrees)"});
  const int n = plottedIntervals(d.pointCount);
  // The frequencies of the sweep, evenly spaced in log10 between the ends
  // as typed, computed as the sweep computes them.
  const double lo = std::log10(endFrequency(d.logFreqLow)), hi = std::log10(endFrequency(d.logFreqHigh));
  // A sample of infinite gain says inf or -inf; one without a value is empty.
  for (int i = 0; i <= n; ++i) {
    const float v = d.plotSamples[static_cast<std::size_t>(i)];
    table.addRow({std::pow(10.0, lo + (hi - lo) * i / n), std::isnan(v) ? CsvCell(std::string()) : CsvCell(v)});
  }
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
  const std::vector<double> times = sampleTimes(d);
  for (std::size_t i = 0; i < times.size(); ++i) table.addRow({times[i], d.plotSamples[i]});
  return table.text();
}

std::string_view csvName(const FrequencyPlotData& d) { return isGain(d) ? "gain" : "phase"; }
std::string_view csvName(const TimePlotData& d) { return responseOf(d).file; }

}  // namespace zarb
