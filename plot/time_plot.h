// The time-response plot: the sampled response against time, with a frame,
// a grid at rounded values, tick labels, the title naming the response, the
// time unit and the unit of the quantity.
#pragma once

#include <string_view>

#include "plot/plot_data.h"

namespace zarb {

class PlotDisplay;

// The labels, kept between plots: a code that matches no case keeps the last
// text (blank before the first plot).
struct TimePlotLabels {
  std::string_view unit = "     ";
  std::string_view title = "                   ";
  std::string_view time = "Seconds";
};

// The line of keys written on the last row of a time plot.
inline constexpr std::string_view kTimePlotKeys = "<RETURN> ends the plot";

// Draws the plot (with a mark at t = 0 for an impulse in the response),
// waits for RETURN and returns in text mode.
void drawTimePlot(PlotDisplay& display, const TimePlotData& data, TimePlotLabels& labels);

// The drawing alone (no waiting), for tests.
void drawTimeResponse(PlotDisplay& display, const TimePlotData& data, TimePlotLabels& labels);

}  // namespace zarb
