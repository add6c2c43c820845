#include "plot/plot_display.h"

#include <cstdio>
#include <system_error>

#include "core/circuit/disk_file.h"
#include "core/console/console.h"

namespace zarb {

PlotDisplay::PlotDisplay(Console& console, PlotOptions options)
    : console_(console), options_(std::move(options)), graphics_(screen_) {}

PlotDisplay::PlotDisplay(Console& console, std::unique_ptr<PlotPresenter> presenter, PlotOptions options)
    : console_(console), options_(std::move(options)), graphics_(screen_), presenter_(std::move(presenter)) {}

PlotDisplay::~PlotDisplay() = default;

PlotPresenter& PlotDisplay::presenter() {
  if (!presenter_) presenter_ = makePresenter(options_.presenter, console_);
  return *presenter_;
}

void PlotDisplay::beginPlot() {
  presenter().begin();
  graphics_.beginPlot();
  pngPending_ = options_.pngDirectory.has_value();
  pngFile_.reset();
  shownSincePng_ = false;
  pngProblem_.clear();
}

void PlotDisplay::present() {
  if (pngPending_) {
    pngPending_ = false;
    choosePngFile();
    if (pngFile_) writePngCopy();
  } else {
    shownSincePng_ = true;
  }
  presenter().show(screen_);
}

int PlotDisplay::getKey() { return presenter().getKey(); }

void PlotDisplay::waitForReturn() { presenter().waitForReturn(); }

void PlotDisplay::endPlot() {
  if (pngFile_ && shownSincePng_ && pngProblem_.empty()) writePngCopy();
  pngFile_.reset();
  presenter().leave();
  console_.setTextMode();
  // Said only now, so that it does not spoil the plot.
  if (!pngProblem_.empty()) console_.line(pngProblem_);
  pngProblem_.clear();
}

// plot-001.png, plot-002.png, ...: the first number not yet taken in the folder.
void PlotDisplay::choosePngFile() {
  const std::filesystem::path& dir = *options_.pngDirectory;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {  // the real cause, not the missing folder it leaves
    pngProblem_ = "Cannot create the folder " + dir.string() + ": " + ec.message();
    return;
  }
  std::filesystem::path file;
  do {
    char name[32];
    std::snprintf(name, sizeof name, "plot-%03d.png", ++pngNumber_);
    file = dir / name;
  } while (std::filesystem::exists(file, ec) && pngNumber_ < 100000);
  pngFile_ = file;
}

void PlotDisplay::writePngCopy() {
  const std::filesystem::path& file = *pngFile_;
  std::optional<std::vector<std::uint8_t>> png = pngImage(screen_);
  if (!png) {
    pngProblem_ = "Cannot write " + file.string() + ": the picture could not be encoded";
    return;
  }
  FileWriteResult written = writeFileAtomic(file, *png);
  if (!written.ok()) pngProblem_ = "Cannot write " + file.string() + ": " + written.reason;
}

}  // namespace zarb
