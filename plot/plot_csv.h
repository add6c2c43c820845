// The data of the plots as CSV tables (--csv): one row per plotted sample,
// its value as the plot holds it (the record's 32-bit sample, as the plot
// files keep it) and its frequency or time in full double precision, and
// the measured points of a frequency plot as read from their file. The axis
// ends stand for what was typed (a 32-bit end time for its shortest
// decimal, a 32-bit log10 end for the shortest frequency that rounds to it),
// so a plot loaded from its file gives the same table as the run that saved
// it.
#pragma once

#include <string>
#include <string_view>

#include "plot/measured_points.h"
#include "plot/plot_data.h"

namespace zarb {

// "frequency (rad/sec)" and "gain (dB)" or "phase (degrees)".
std::string frequencyCsv(const FrequencyPlotData& data);

// The points read, in the columns of their format: frequency, then
// magnitude and phase, magnitude, or phase.
std::string measuredCsv(const ExperimentalData& points);

// "time (s)" and the response in volts or amps.
std::string timeCsv(const TimePlotData& data);

// What the files of a plot are named after the circuit: "gain", "phase",
// "zero-input", "zero-state" or "complete".
std::string_view csvName(const FrequencyPlotData& data);
std::string_view csvName(const TimePlotData& data);

}  // namespace zarb
