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

// The parts of drawFrequencyPlot, for tests.
ExperimentalData askExperimentalData(Console& console);
void drawFrequencyResponse(PlotDisplay& display, const FrequencyPlotData& data, const ExperimentalData& points);
void readoutDialog(PlotDisplay& display, const FrequencyPlotData& data, const GainPhaseSource& source);

}  // namespace zarb
