/*
 * Carries a plot from graphics mode back to text mode: beginPlot arms the picture copies, present
 * writes them just before the first showing, and endPlot brings them up to date, leaves the
 * presenter and prints the problems gathered on the way. Drawing, showing and copying share the
 * one screen_. A copy that fails does not stop the plot; it adds a line to problems_.
 */
#include "plot/plot_display.h"

#include <algorithm>

#include "core/circuit/disk_file.h"
#include "core/console/console.h"
#include "core/console/export_files.h"
#include "plot/svg_image.h"

namespace zarb {

PlotDisplay::PlotDisplay(Console& console, PlotOptions options)
    : console_(console), options_(std::move(options)), graphics_(screen_) {}

PlotDisplay::PlotDisplay(Console& console, std::unique_ptr<PlotPresenter> presenter, PlotOptions options)
    : console_(console), options_(std::move(options)), graphics_(screen_), presenter_(std::move(presenter)) {}

PlotDisplay::~PlotDisplay() = default;

// Made on first use and then kept; a presenter handed to the constructor is used as it is.
PlotPresenter& PlotDisplay::presenter() {
  if (!presenter_) presenter_ = makePresenter(options_.presenter, console_);
  return *presenter_;
}

void PlotDisplay::beginPlot() {
  presenter().begin();
  graphics_.beginPlot();
  copiesPending_ = options_.pngDirectory.has_value() || options_.svgDirectory.has_value();
  copyNumber_ = 0;
  shownSinceCopy_ = false;
}

// Later showings only set shownSinceCopy_, so however often a plot is shown again, its copies are
// rewritten once, in endPlot.
void PlotDisplay::present() {
  if (copiesPending_) {
    copiesPending_ = false;
    writePictureCopies();
  } else {
    shownSinceCopy_ = true;
  }
  presenter().show(screen_);
}

int PlotDisplay::getKey() { return presenter().getKey(); }

void PlotDisplay::waitForReturn() { presenter().waitForReturn(); }

void PlotDisplay::endPlot() {
  // copyNumber_ is still 0 when no copy was written, and then there is nothing to rewrite. This
  // must come before copies_ is cleared, as the rewrite looks its paths up there.
  if (copyNumber_ != 0 && shownSinceCopy_) writePictureCopies(copyNumber_);
  copyNumber_ = 0;
  copies_.clear();
  presenter().leave();
  console_.setTextMode();
  // Said only now, so that it does not spoil the plot.
  for (const std::string& problem : problems_) console_.line(problem);
  problems_.clear();
}

// plot-001.png and plot-001.svg, plot-002...: the first number that neither
// folder holds yet; the copies of a plot shown again are written again under
// their own number (those that could be written the first time).
void PlotDisplay::writePictureCopies(int n) {
  std::vector<ExportFile> files;
  if (const auto& dir = options_.pngDirectory) {
    std::optional<std::vector<std::uint8_t>> png = pngImage(screen_);
    if (!png) {
      problems_.push_back("Cannot write a PNG copy in " + dir->string() + ": the picture could not be encoded");
    } else {
      files.push_back({{*dir, "plot-", ".png"}, std::string(png->begin(), png->end())});
    }
  }
  if (const auto& dir = options_.svgDirectory) files.push_back({{*dir, "plot-", ".svg"}, svgImage(screen_)});
  if (n != 0) {
    for (const ExportFile& f : files) {
      const std::filesystem::path path = numberedPath(f.name, n);
      // A path not in copies_ was not written for this plot, so whatever stands there is left
      // alone.
      if (std::find(copies_.begin(), copies_.end(), path) == copies_.end()) continue;
      FileWriteResult rewritten = writeFileAtomic(path, std::string_view(f.contents));
      if (!rewritten.ok()) problems_.push_back("Cannot write " + path.string() + ": " + rewritten.reason);
    }
    return;
  }
  // Numbers below the last one taken are not looked at again.
  NumberedWrite written = writeNumberedFiles(files, pictureNumber_ + 1);
  // Kept from plot to plot: after number 4 the next search starts at 5.
  if (written.number != 0) pictureNumber_ = written.number;
  if (!written.written.empty()) copyNumber_ = written.number;
  copies_ = written.written;
  problems_.insert(problems_.end(), written.problems.begin(), written.problems.end());
}

void PlotDisplay::writeCsv(std::string_view what, const std::vector<std::pair<std::string, std::string>>& tables) {
  if (!options_.csvDirectory || tables.empty()) return;
  std::vector<ExportFile> files;
  // With subject "circuit", what "map" and number 1, the empty part becomes circuit-map-001.csv
  // and a part "x" becomes circuit-map-001-x.csv.
  const std::string before = subject_ + "-" + std::string(what) + "-";
  for (const auto& [part, text] : tables)
    files.push_back({{*options_.csvDirectory, before, (part.empty() ? "" : "-" + part) + ".csv"}, text});
  const NumberedWrite written = writeNumberedFiles(files);
  problems_.insert(problems_.end(), written.problems.begin(), written.problems.end());
}

}  // namespace zarb
