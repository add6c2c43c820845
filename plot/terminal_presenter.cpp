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

// Shows the picture from the top of the screen and takes the plot's keys
// from the console. At a terminal a change of its size draws the picture
// again for the new size, so that it never wraps or scrolls away.
class TerminalPresenter : public PlotPresenter {
 public:
  explicit TerminalPresenter(Console& console) : console_(console) {}

  void begin() override {
    console_.setGraphicsMode();
    fresh_ = true;
    shown_ = nullptr;
  }
  void show(const PlotScreen& screen) override {
    shown_ = &screen;
    resizes_ = console_.resizeCount();
    home();
    draw(screen);
  }
  int getKey() override {
    for (;;) {
      const int key = console_.getKeyOrResize(shown_ ? std::optional<unsigned>(resizes_) : std::nullopt);
      if (key != Console::kTerminalResized) return key;
      console_.setGraphicsMode();  // what the old size left is wiped out
      show(*shown_);
    }
  }
  // Plain mode reads the line; a terminal takes keys up to RETURN, so that
  // nothing typed is echoed over the plot and a size change redraws it.
  // Ctrl-D ends the input there, as it does at a line.
  void waitForReturn() override {
    if (console_.mode() == ConsoleMode::Plain) {
      console_.readLine();
      return;
    }
    for (int key = getKey(); key != 13; key = getKey())
      if (key == kCtrlD) console_.endOfInput();
  }

 protected:
  virtual void draw(const PlotScreen& screen) = 0;
  Console& console_;

 private:
  static constexpr int kCtrlD = 4;
  // Back to the top of the screen for the next picture; in plain mode every
  // picture after the first of a plot starts a new page.
  void home() {
    if (console_.mode() == ConsoleMode::Plain && !fresh_) console_.setGraphicsMode();
    if (console_.mode() == ConsoleMode::Terminal) console_.beginFrame();
    fresh_ = false;
  }
  bool fresh_ = true;
  const PlotScreen* shown_ = nullptr;  // the screen last shown, drawn again after a size change
  unsigned resizes_ = 0;               // the console's count of size changes when it was shown
};

class BraillePresenter : public TerminalPresenter {
 public:
  using TerminalPresenter::TerminalPresenter;

 private:
  void draw(const PlotScreen& screen) override {
    const bool terminal = console_.mode() == ConsoleMode::Terminal;
    // A smaller terminal would wrap every line into garbage or scroll the top
    // rows away: one line says why instead, and the plot's keys still work
    // (the plot is drawn as soon as the terminal is large enough).
    if (const auto size = console_.terminalSize(); size && (size->columns < kTextColumns || size->rows < kTextRows)) {
      console_.put("\x1b[2J\x1b[H" + smallTerminalLine(size->columns, size->rows));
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

 private:
  void draw(const PlotScreen& screen) override {
    const SixelSize size = pictureSize();
    console_.put(sixelImage(screen, size.width, size.height));
    console_.put("\n");
  }

  // The terminal's text area in pixels: from the window size the terminal
  // keeps for its line, or else its answer to the text-area query
  // (CSI 14 t, answered CSI 4 ; height ; width t).
  SixelSize pictureSize() {
    const std::optional<Console::TerminalSize> size = console_.terminalSize();
    if (!size) return fitSixel(0, 0, 0, 0);
    int width = size->pixelWidth, height = size->pixelHeight;
    if (width <= 0 || height <= 0) {
      const std::string answer = console_.queryTerminal("\x1b[14t", "\x1b[4;", 't', kQueryTimeoutMs);
      if (std::sscanf(answer.c_str(), "\x1b[4;%d;%dt", &height, &width) != 2) width = height = 0;
    }
    return fitSixel(width, height, size->columns, size->rows);
  }
};

}  // namespace

std::string smallTerminalLine(int columns, int rows) {
  const std::string c = std::to_string(columns), r = std::to_string(rows);
  if (rows >= kTextRows) return "The plot needs 80 columns (this has " + c + ")";
  if (columns >= kTextColumns) return "The plot needs 24 rows (this has " + r + ")";
  return "The plot needs 80 columns and 24 rows (this has " + c + " x " + r + ")";
}

std::unique_ptr<PlotPresenter> makePresenter(PresenterChoice choice, Console& console) {
  if (choice == PresenterChoice::Window) {
    std::string reason;
    if (std::unique_ptr<PlotPresenter> window = makeWindowPresenter(console, reason)) return window;
    console.line("Cannot open the plot window (" + reason + "); plots are shown as text.");
    console.pauseToRead();
    choice = PresenterChoice::Braille;
  }
  if (choice == PresenterChoice::Automatic &&
      announcesSixel(console.queryTerminal("\x1b[c", "\x1b[?", 'c', kQueryTimeoutMs)))
    choice = PresenterChoice::Sixel;
  if (choice == PresenterChoice::Sixel) return std::make_unique<SixelPresenter>(console);
  return std::make_unique<BraillePresenter>(console);
}

}  // namespace zarb
