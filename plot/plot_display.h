// Where a program's plots appear: the plot screen, the presenter chosen from
// the command line, and the optional copies of every plot shown: a PNG and an
// SVG picture, and its data as CSV tables.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plot/graphics.h"
#include "plot/presenter.h"

namespace zarb {

class Console;

struct PlotOptions {
  PresenterChoice presenter = PresenterChoice::Automatic;
  std::optional<std::filesystem::path> pngDirectory;
  std::optional<std::filesystem::path> svgDirectory;
  std::optional<std::filesystem::path> csvDirectory;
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
  // Shows the screen; the first showing of a plot also writes its PNG and
  // SVG copies.
  void present();
  int getKey();
  void waitForReturn();
  // Text mode again (the console screen is cleared); a copy that could not
  // be written is told now. A plot shown again after its copies were written
  // (a readout) has them written again as it was last shown, with the mark
  // at the point read.
  void endPlot();

  // What the CSV files of the next plots are named after: the circuit, or
  // the plot file that was loaded.
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  bool writesCsv() const { return options_.csvDirectory.has_value(); }
  // With --csv: the tables of the plot shown, SUBJECT-what-NNN.csv for the
  // first and SUBJECT-what-NNN-part.csv for each further one, all under one
  // number. Each table is a (part, text) pair; the first part is empty.
  void writeCsv(std::string_view what, const std::vector<std::pair<std::string, std::string>>& tables);

 private:
  PlotPresenter& presenter();
  // The PNG and SVG pictures of the screen under number n (0: the first
  // number free in both folders).
  void writePictureCopies(int n = 0);

  Console& console_;
  PlotOptions options_;
  PlotScreen screen_;
  Graphics graphics_;
  std::unique_ptr<PlotPresenter> presenter_;  // made at the first plot
  bool copiesPending_ = false;
  int copyNumber_ = 0;         // this plot's copies, once written
  std::vector<std::filesystem::path> copies_;  // the ones written
  bool shownSinceCopy_ = false;
  int pictureNumber_ = 0;
  std::string subject_ = "circuit";
  std::vector<std::string> problems_;  // told after the plot
};

}  // namespace zarb
