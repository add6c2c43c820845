// The frequency-response plot: the measured-points dialogue, the drawing of
// the gain or phase curve with its frame, grid and labels, and the readout
// in which the user steps a frequency across the plot.
#pragma once

#include "plot/gain_source.h"
#include "plot/measured_points.h"
#include "plot/plot_data.h"

namespace zarb {

class PlotDisplay;
class Console;

// Asks about measured points (text mode), draws the plot, waits for a key and
// runs the readout unless it was RETURN; returns in text mode.
void drawFrequencyPlot(PlotDisplay& display, const FrequencyPlotData& data, const GainPhaseSource& source);

// The readout of a plot loaded from a file: the plot's own samples, linear
// in the logarithm of the frequency between them. data must outlive it.
GainPhaseSource sampleSource(const FrequencyPlotData& data);

// The value axis of a plot with measured points: widened so that every point
// within the frequency axis shows. outside counts the points whose frequency
// lies off the axis (or is not positive), which cannot be placed.
FrequencyPlotData withMeasuredPoints(const FrequencyPlotData& data, const ExperimentalData& points, int& outside);

// The keys of the plot, on its last row beside the frequency label: before
// the readout, and (for a loaded plot) what the readout reads.
inline constexpr std::string_view kFrequencyPlotKeys = "RETURN ends, other keys: readout";
inline constexpr std::string_view kInterpolatedReadout = "Read between the plotted samples";

// The parts of drawFrequencyPlot, for tests.
ExperimentalData askExperimentalData(Console& console);
void drawFrequencyResponse(PlotDisplay& display, const FrequencyPlotData& data, const ExperimentalData& points);
void readoutDialog(PlotDisplay& display, const FrequencyPlotData& data, const GainPhaseSource& source);

}  // namespace zarb
