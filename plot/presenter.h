// Presenters show a plot screen to a person and read the keys of the plot.
//
//   braille  any terminal and plain mode: one text line per text row, each
//            cell its label character or the braille character of its dots;
//   sixel    a terminal that answers the device-attributes query with sixel
//            support: the whole screen as one picture;
//   window   --plot=window: an X11 window, keys read from it.
// Every presenter shows dot rows twice, so the picture keeps the proportions
// of the old screen, whose dots were about twice as tall as wide.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot_screen.h"

namespace zarb {

class Console;

class PlotPresenter {
 public:
  virtual ~PlotPresenter() = default;
  virtual void begin() {}  // a plot starts: graphics mode
  virtual void show(const PlotScreen& screen) = 0;
  virtual int getKey() = 0;        // one key; RETURN is 13
  virtual void waitForReturn() = 0;  // keys up to RETURN (a line)
  virtual void leave() {}          // the plot ends
};

enum class PresenterChoice { Automatic, Braille, Sixel, Window };

// The presenter for a choice; Automatic asks the terminal once (terminal mode
// only) and falls back to braille. A window that cannot be opened gives
// braille, after a message that says why and waits for RETURN (the plot's
// screen would wipe it out at once).
std::unique_ptr<PlotPresenter> makePresenter(PresenterChoice choice, Console& console);

// --- the renderings, exposed for tests and benchmarks ------------------------

// What the braille presenter shows in a terminal of fewer than 80 columns
// or 24 rows.
std::string smallTerminalLine(int columns, int rows);

// 24 lines of UTF-8 text, trailing blanks removed.
std::vector<std::string> brailleLines(const PlotScreen& screen);

// The sixel picture of the screen: DCS, two colours, 640 x 384 pixels, ST;
// or scaled to width x height (the height taken down to a multiple of 6), a
// pixel lit when any of the screen's pixels under it is.
std::string sixelImage(const PlotScreen& screen);
std::string sixelImage(const PlotScreen& screen, int width, int height);

// The size of the sixel picture for a terminal of columns x rows text cells
// whose window is pixelWidth x pixelHeight: as large as fits in the cells
// above the last row (the prompt's), with the proportions of 640 x 384,
// smaller or larger; 640 x 384 when the size is not known. A window may count
// a border around its text (xterm's 2 pixels each side), so the text area
// is taken as the whole cells that the window holds: a picture a few pixels
// too wide would lose the end of its right-most label.
struct SixelSize {
  int width = 0;
  int height = 0;
};
SixelSize fitSixel(int pixelWidth, int pixelHeight, int columns, int rows);

// Whether a primary device-attributes answer ("ESC [ ? 62 ; 4 ; 22 c")
// announces sixel graphics (attribute 4).
bool announcesSixel(std::string_view answer);

// The plot on the screen as a 640 x 384 grey PNG (black dots on white, as
// printed; the hints for the keys left out), or nothing when it cannot be
// encoded.
std::optional<std::vector<std::uint8_t>> pngImage(const PlotScreen& screen);

// A portable bitmap (P4, binary) of the raster alone, one dot per pixel.
std::string rasterPbm(const Raster& raster);

}  // namespace zarb
