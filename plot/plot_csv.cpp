#include "plot/plot_csv.h"

#include <cmath>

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

}  // namespace

std::string frequencyCsv(const FrequencyPlotData& d) {
  CsvTable table({"frequency (rad/sec)", isGain(d) ? "gain (dB)" : "phase (degrees)"});
  const int n = plottedIntervals(d.pointCount);
  const double lo = d.logFreqLow, hi = d.logFreqHigh;
  // Sample i lies where the plot draws it: 10^x at x = lo + (hi - lo) i / N.
  for (int i = 0; i <= n; ++i)
    table.addRow({std::pow(10.0, lo + (hi - lo) * i / n), static_cast<double>(d.plotSamples[static_cast<std::size_t>(i)])});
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
    std::vector<CsvCell> row{static_cast<double>(p.frequency[k])};
    if (magnitude) row.emplace_back(static_cast<double>(p.magnitude[k]));
    if (phase) row.emplace_back(static_cast<double>(p.phase[k]));
    table.addRow(row);
  }
  return table.text();
}

std::string timeCsv(const TimePlotData& d) {
  const std::string unit = sameCode(d.quantityCode, "C ") ? " (A)" : " (V)";
  CsvTable table({"time (s)", std::string(responseOf(d).column) + unit});
  const int n = plottedIntervals(d.pointCount);
  const double ts = d.tStart, span = static_cast<double>(d.tEnd) - d.tStart;
  for (int i = 0; i <= n; ++i)
    table.addRow({ts + span * i / n, static_cast<double>(d.plotSamples[static_cast<std::size_t>(i)])});
  return table.text();
}

std::string_view csvName(const FrequencyPlotData& d) { return isGain(d) ? "gain" : "phase"; }
std::string_view csvName(const TimePlotData& d) { return responseOf(d).file; }

}  // namespace zarb
