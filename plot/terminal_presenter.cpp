// The presenters that draw on the console itself: braille text and sixel.
#include <cstdio>
#include <optional>
#include <string>

#include "core/console/console.h"
#include "plot/presenter.h"
#include "plot/window_presenter.h"

namespace zarb {
namespace {

constexpr int kQueryTimeoutMs = 300;

class TerminalPresenter : public PlotPresenter {
 public:
  explicit TerminalPresenter(Console& console) : console_(console) {}

  void begin() override {
    console_.setGraphicsMode();
    fresh_ = true;
  }
  int getKey() override { return console_.getKey(); }
  void waitForReturn() override { console_.readLine(); }

 protected:
  // Back to the top of the screen for the next picture; in plain mode every
  // picture after the first of a plot starts a new page.
  void home() {
    if (console_.mode() == ConsoleMode::Plain && !fresh_) console_.setGraphicsMode();
    if (console_.mode() == ConsoleMode::Terminal) console_.beginFrame();
    fresh_ = false;
  }
  Console& console_;

 private:
  bool fresh_ = true;
};

class BraillePresenter : public TerminalPresenter {
 public:
  using TerminalPresenter::TerminalPresenter;
  void show(const PlotScreen& screen) override {
    home();
    const bool terminal = console_.mode() == ConsoleMode::Terminal;
    // A narrower terminal would wrap every line into garbage: one line says
    // why instead, and the plot's keys still work (a widened terminal shows
    // the plot at the next key of a readout).
    if (const auto size = console_.terminalSize(); size && size->columns < kTextColumns) {
      console_.put("\x1b[2J\x1b[H" + narrowTerminalLine(size->columns));
      return;
    }
    std::string text;
    const std::vector<std::string> lines = brailleLines(screen);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i];
      if (terminal) text += "\x1b[K";  // the rest of a shorter line than before
      // No line feed after the last row, so a 24-row terminal does not scroll.
      if (i + 1 < lines.size() || !terminal) text += '\n';
    }
    console_.put(text);
  }
};

class SixelPresenter : public TerminalPresenter {
 public:
  using TerminalPresenter::TerminalPresenter;
  void show(const PlotScreen& screen) override {
    home();
    const SixelSize size = pictureSize();
    console_.put(sixelImage(screen, size.width, size.height));
    console_.put("\n");
  }

 private:
  // The terminal's text area in pixels: from the window size the terminal
  // keeps for its line, or else its answer to the text-area query
  // (CSI 14 t, answered CSI 4 ; height ; width t).
  SixelSize pictureSize() {
    const std::optional<Console::TerminalSize> size = console_.terminalSize();
    if (!size) return fitSixel(0, 0, 0);
    int width = size->pixelWidth, height = size->pixelHeight;
    if (width <= 0 || height <= 0) {
      const std::string answer = console_.queryTerminal("\x1b[14t", "\x1b[4;", 't', kQueryTimeoutMs);
      if (std::sscanf(answer.c_str(), "\x1b[4;%d;%dt", &height, &width) != 2) width = height = 0;
    }
    return fitSixel(width, height, size->rows);
  }
};

}  // namespace

std::string narrowTerminalLine(int columns) {
  return "The plot needs 80 columns (this has " + std::to_string(columns) + ")";
}

std::unique_ptr<PlotPresenter> makePresenter(PresenterChoice choice, Console& console) {
  if (choice == PresenterChoice::Window) {
    std::string reason;
    if (std::unique_ptr<PlotPresenter> window = makeWindowPresenter(console, reason)) return window;
    console.line("Cannot open the plot window (" + reason + "); plots are shown as text.");
    console.line("Hit <RETURN> to continue.");
    console.readLine();
    choice = PresenterChoice::Braille;
  }
  if (choice == PresenterChoice::Automatic &&
      announcesSixel(console.queryTerminal("\x1b[c", "\x1b[?", 'c', kQueryTimeoutMs)))
    choice = PresenterChoice::Sixel;
  if (choice == PresenterChoice::Sixel) return std::make_unique<SixelPresenter>(console);
  return std::make_unique<BraillePresenter>(console);
}

}  // namespace zarb
