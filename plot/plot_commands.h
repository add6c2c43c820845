// The plot commands of the two plotting programs, on the session: what the
// analyses call after filling a plot record, the save dialogue offered after a
// new plot, and the main menu's command that plots a saved file.
//
// The transfer-function run fills plotStorage(s).frequencyPlot, calls
// drawFrequencyPlot(s) and then savePlotFile(s, plotStorage(s).frequencyPlot);
// it publishes its transfer function for the readout in
// plotStorage(s).transferFunction. The transient run does the same with
// timePlot and drawTimePlot(s).
#pragma once

#include <memory>
#include <span>

#include "core/console/profile.h"
#include "plot/frequency_plot.h"
#include "plot/gain_source.h"
#include "plot/plot_data.h"
#include "plot/plot_display.h"
#include "plot/pole_zero_map.h"
#include "plot/time_plot.h"

namespace zarb {

struct Session;

// The plot tables of a program's run; allocated at start-up by the profile's
// allocatePlotStorage (allocatePlotStorage below).
struct PlotStorage : AnalysisStorage {
  FrequencyPlotData frequencyPlot;
  TimePlotData timePlot;
  TimePlotLabels timeLabels;
  // The transfer function of the last analysis, for the readout; unset until
  // an analysis has computed one.
  GainPhaseSource transferFunction;
  std::unique_ptr<PlotDisplay> display;  // made at the first plot
};

std::unique_ptr<AnalysisStorage> allocatePlotStorage();
PlotStorage& plotStorage(Session& session);
// The display, made from the command-line options at the first plot.
PlotDisplay& plotDisplay(Session& session);

// The command-line options of the plotting programs: --plot=KIND, --png DIR,
// --svg DIR, --csv DIR.
std::span<const ProgramOption> plotProgramOptions();

// Draws the record (with the measured-points dialogue and the readout for a
// frequency plot) and returns in text mode, with the screen cleared.
void drawFrequencyPlot(Session& session);
void drawTimePlot(Session& session);

// The pole-zero map of the last analysis; its CSV file is named after the
// circuit and csvName ("poles-zeros", "poles").
void showPoleZeroMap(Session& session, const PoleZeroMap& map, std::string_view csvName);

// The save dialogue after a new plot: "S" saves the record under a name
// completed with the program's plot extension; it ends in text mode.
void savePlotFile(Session& session, const FrequencyPlotData& data);
void savePlotFile(Session& session, const TimePlotData& data);

// The load dialogue: 0 when the record was replaced, 1 when no file was
// found or the file was refused (a one-line message; the record unchanged).
int loadPlotFile(Session& session, FrequencyPlotData& data);
int loadPlotFile(Session& session, TimePlotData& data);

// Main menu: plot previously saved data (transfer-function option 2,
// transient option 1). The points setting is the same afterwards.
void plotSavedFrequencyData(Session& session);
void plotSavedTimeData(Session& session);

}  // namespace zarb
