// The graphics screen of a plot: the 640 x 192 dot raster and the 80 x 24
// grid of characters written over it, with the text cursor. Drawing writes
// here only; a presenter then shows the whole screen to a person.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/console/raster.h"

namespace zarb {

inline constexpr int kTextColumns = 80;
inline constexpr int kCellDots = 8;  // a text cell covers 8 x 8 dots

class PlotScreen {
 public:
  PlotScreen() : raster_(ConsoleKind::PcBios) { clear(); }

  Raster& raster() { return raster_; }
  const Raster& raster() const { return raster_; }
  int plotHeight() const { return raster_.plotHeight(); }

  void clear();  // no dots, no characters, cursor at row 1, column 1

  // Rows 1 to 24 and columns 1 to 80. A character written outside the grid is
  // dropped; the cursor moves one column right after each character.
  void setCursor(int row, int column);
  void putChar(char c);
  void put(std::string_view text);

  // The character written in a cell (row, column 1-based), or 0 for none. A
  // character hides the dots of its cell, as on the old graphics screen.
  char label(int row, int column) const;
  std::string labelRow(int row) const;  // 80 characters, blanks where none

  // The straight lines drawn on the raster since the screen was cleared, in
  // dots, as drawn: the vector form of the picture (SVG copies).
  struct Stroke {
    int x1, y1, x2, y2;
  };
  void addStroke(int x1, int y1, int x2, int y2);
  const std::vector<Stroke>& strokes() const { return strokes_; }

  // Dot (x, y) of the screen as shown: the raster, or the font's glyph of
  // the character in that cell.
  bool shownDot(int x, int y) const;

  // The whole screen as shown, 80 bytes a dot row (bit 7 the leftmost dot),
  // for the presenters.
  static constexpr int kShownRows = kTextRows * kCellDots;
  using ShownBits = std::array<unsigned char, kShownRows * kTextColumns>;
  ShownBits shownBits() const;

 private:
  Raster raster_;
  std::array<std::array<char, kTextColumns>, kTextRows> labels_{};
  std::vector<Stroke> strokes_;
  int row_ = 1;
  int column_ = 1;
};

// The 8 x 8 glyph of a character: row r (0 at the top) as a byte, bit 7 the
// leftmost dot.
std::array<unsigned char, 8> glyph(char c);

}  // namespace zarb
