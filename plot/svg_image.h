// The plot screen as an SVG picture: the lines drawn, as vector lines, and the
// labels, as text in the cells they were written to, on 640 x 384 units (every
// dot row shown twice, as on the screen and in the PNG copy), black on white.
// A label hides the lines under its cell, as it does on the screen.
#pragma once

#include <string>

#include "plot/plot_screen.h"

namespace zarb {

std::string svgImage(const PlotScreen& screen);

}  // namespace zarb
