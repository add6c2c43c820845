// The world-coordinate layer of the plots: a window of world coordinates
// mapped onto the plot raster, a pen that moves and draws straight lines, and
// labels and numbers placed in the text cell nearest the pen. Also the axis
// rule that rounds limits to 1, 2 or 5 times a power of ten.
#pragma once

#include <cstdint>
#include <string_view>

#include "plot/plot_screen.h"

namespace zarb {

struct GraphicsState {
  double xLeft = 0.0, xRight = 1.0, yBottom = 0.0, yTop = 1.0;  // the window
  std::int16_t penX = 0, penY = 0;                                  // dots
  std::int16_t justification = 1;  // 1 left, 2 centre, 3 right
  std::int16_t direction = 0;      // 0 horizontal, 90 vertical (top to bottom)
};

inline constexpr std::int16_t kJustifyLeft = 1;
inline constexpr std::int16_t kJustifyCentre = 2;
inline constexpr std::int16_t kJustifyRight = 3;

// The nearest integer as the plots take it: w = v + 0.5, then trunc(w), or
// trunc(w) - 1 when w <= 0 (so -0.5 gives -1 and -0.2 gives 0).
int nearInt(double v);

struct DotPoint {
  int x = 0;
  int y = 0;
};
struct TextCell {
  int row = 1;
  int column = 1;
};

class Graphics {
 public:
  explicit Graphics(PlotScreen& screen) : screen_(screen) {}

  const GraphicsState& state() const { return state_; }
  PlotScreen& screen() { return screen_; }

  // Clears the screen; left justified, horizontal text.
  void beginPlot();
  void setWindow(double xl, double xr, double yb, double yt);
  void setJustification(int j) { state_.justification = static_cast<std::int16_t>(j); }
  void setTextDirection(int d) { state_.direction = static_cast<std::int16_t>(d); }

  DotPoint toDots(double x, double y) const;
  void moveTo(double x, double y);
  void lineTo(double x, double y);  // draws with ink 7
  // A line between two dots, for marks whose size is set in dots.
  void lineDots(DotPoint from, DotPoint to);

  // The readout's mark at the point (x, y) of the window, its line reaching
  // from yLow to yHigh (the frame); a y that is not a number (a gain of a
  // zero divided by zero) has the line alone, and one beyond the frame is
  // marked at its edge. PlotScreen::setMark draws it.
  void markPoint(double x, double y, double yLow, double yHigh);

  TextCell labelCell(int n) const;
  void drawLabel(std::string_view text, int n);
  // One number at the pen, in a layout such as "(1P,E9.2\)"; it counts as
  // 9 characters for justification.
  void drawNumber(double value, std::string_view layout);

 private:
  PlotScreen& screen_;
  GraphicsState state_;
};

struct NiceScale {
  double low = 0.0;
  double high = 0.0;
  double step = 0.0;
};

// Rounded limits around [low, high] with about m intervals of 1, 2, 5 or 10
// times a power of ten; a limit within a hundredth of a step of a tick counts
// as that tick, and the result never cuts into [low, high].
NiceScale niceScale(double low, double high, int m);

}  // namespace zarb
