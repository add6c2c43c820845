// Where a program's plots appear: the plot screen, the presenter chosen from
// the command line, and the optional PNG copy of every plot shown.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plot/graphics.h"
#include "plot/presenter.h"

namespace zarb {

class Console;

struct PlotOptions {
  PresenterChoice presenter = PresenterChoice::Automatic;
  std::optional<std::filesystem::path> pngDirectory;
};

class PlotDisplay {
 public:
  PlotDisplay(Console& console, PlotOptions options);
  // For tests: a given presenter.
  PlotDisplay(Console& console, std::unique_ptr<PlotPresenter> presenter, PlotOptions options = {});
  ~PlotDisplay();

  Console& console() { return console_; }
  PlotScreen& screen() { return screen_; }
  Graphics& graphics() { return graphics_; }

  // Graphics mode: the console is cleared and the world layer starts afresh.
  void beginPlot();
  // Shows the screen; the first showing of a plot also writes its PNG copy.
  void present();
  int getKey();
  void waitForReturn();
  // Text mode again (the console screen is cleared). A plot shown again
  // after its PNG copy was written (a readout) has the copy written again as
  // it was last shown, the mark at the point read.
  void endPlot();

 private:
  PlotPresenter& presenter();
  void choosePngFile();
  void writePngCopy();

  Console& console_;
  PlotOptions options_;
  PlotScreen screen_;
  Graphics graphics_;
  std::unique_ptr<PlotPresenter> presenter_;  // made at the first plot
  bool pngPending_ = false;
  std::optional<std::filesystem::path> pngFile_;  // this plot's copy, once written
  bool shownSincePng_ = false;
  int pngNumber_ = 0;
  std::string pngProblem_;  // told after the plot
};

}  // namespace zarb
