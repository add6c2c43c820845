// The graphics screen of a plot: the 640 x 192 dot raster and the 80 x 24
// grid of characters written over it, with the text cursor. Drawing writes
// here only; a presenter then shows the whole screen to a person.
#pragma once

#include <array>
#include <optional>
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

  void clear();  // no dots, no characters, no hints, no mark; cursor at row 1, column 1

  // Rows 1 to 24 and columns 1 to 80. A character written outside the grid is
  // dropped; the cursor moves one column right after each character.
  void setCursor(int row, int column);
  void putChar(char c);
  void put(std::string_view text);

  // Texts for the person at the screen only (the keys of a plot, the
  // readout's instructions), written over the plot: the presenters of the
  // screen show them, the PNG copy of the plot does not. clearHints removes
  // them all, so that the plot shows again under them.
  void putHint(int row, int column, std::string_view text);
  void clearHints();

  // The character shown in a cell (row, column 1-based): a hint, else the
  // plot's own label; 0 for none. A character hides the dots of its cell, as
  // on the old graphics screen. plotLabel leaves the hints out.
  char label(int row, int column) const;
  char plotLabel(int row, int column) const;
  std::string labelRow(int row) const;  // 80 characters, blanks where none

  // The straight lines drawn on the raster since the screen was cleared, in
  // dots, as drawn: the vector form of the picture (SVG copies).
  struct Stroke {
    int x1, y1, x2, y2;
  };
  void addStroke(int x1, int y1, int x2, int y2);
  const std::vector<Stroke>& strokes() const { return strokes_; }

  // A mark that comes and goes (the readout's, Graphics::markPoint): what is
  // drawn after beginMark, dots and strokes, is taken away again by the next
  // beginMark, by clearMark or by clear, and the dots it covered come back.
  // Nothing else may draw while a mark is set.
  void beginMark();
  void clearMark();
  bool marked() const { return unmarked_.has_value(); }

  // Dot (x, y) of the screen as shown: the raster, or the font's glyph of
  // the character in that cell.
  bool shownDot(int x, int y) const;

  // The whole screen as shown, 80 bytes a dot row (bit 7 the leftmost dot),
  // for the presenters; the copies of a plot (PNG) leave the hints out.
  static constexpr int kShownRows = kTextRows * kCellDots;
  using ShownBits = std::array<unsigned char, kShownRows * kTextColumns>;
  enum class Hints { Shown, Left };
  ShownBits shownBits(Hints hints = Hints::Shown) const;

 private:
  using TextGrid = std::array<std::array<char, kTextColumns>, kTextRows>;
  static char cell(const TextGrid& grid, int row, int column);

  Raster raster_;
  std::optional<Raster> unmarked_;  // the raster as it was before the mark
  std::size_t strokesBeforeMark_ = 0;
  TextGrid labels_{};
  TextGrid hints_{};
  std::vector<Stroke> strokes_;
  int row_ = 1;
  int column_ = 1;
};

// The 8 x 8 glyph of a character: row r (0 at the top) as a byte, bit 7 the
// leftmost dot.
std::array<unsigned char, 8> glyph(char c);

}  // namespace zarb
