/*
 * Keeps a plot as layers: raster dots, the plot's labels and the hints over them, with the strokes
 * listed alongside the dots. On reading, a hint hides the label in its cell, and either hides the
 * dots there. A mark is undone by restoring a saved raster and cutting the stroke list back to its
 * saved length.
 */
#include "plot/plot_screen.h"

#include <algorithm>
#include <utility>

namespace zarb {
namespace {

// The 8 x 8 font, converted at build time from a console font of Debian's
// console-setup-linux package (see the README).
constexpr std::array<std::array<unsigned char, 8>, 256> kGlyphs = {{
#include "plot_font.inc"
}};

}  // namespace

// A char may be signed; without the cast, codes from 128 up could become negative indexes.
std::array<unsigned char, 8> glyph(char c) { return kGlyphs[static_cast<unsigned char>(c)]; }

void PlotScreen::clear() {
  // Dropped, not restored: the saved raster belongs to the picture being cleared.
  unmarked_.reset();
  raster_.clear();
  for (auto& row : labels_) row.fill(0);
  strokes_.clear();
  clearHints();
  row_ = 1;
  column_ = 1;
}

void PlotScreen::putHint(int row, int column, std::string_view text) {
  for (char c : text) {
    if (row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns)
      hints_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = c;
    // Advances for dropped characters too, so a text that starts left of column 1 still shows its
    // tail in the right place. The cursor of putChar is not touched. A blank is a character as
    // well and hides what is under it.
    ++column;
  }
}

void PlotScreen::clearHints() {
  for (auto& row : hints_) row.fill(0);
}

// Held within 16 bits, as the raster's line walk holds them.
void PlotScreen::addStroke(int x1, int y1, int x2, int y2) {
  // For example, 40000 is held as 32767.
  auto held = [](int v) { return std::clamp(v, -32768, 32767); };
  strokes_.push_back({held(x1), held(y1), held(x2), held(y2)});
}

void PlotScreen::beginMark() {
  // The old mark goes first, or it would be saved as part of the plot and could no longer be
  // removed.
  clearMark();
  unmarked_ = raster_;
  strokesBeforeMark_ = strokes_.size();
}

void PlotScreen::clearMark() {
  if (!unmarked_) return;
  raster_ = *unmarked_;
  unmarked_.reset();
  // Strokes are only ever appended while a mark is set, so cutting the list to its old length
  // removes just those of the mark.
  strokes_.resize(strokesBeforeMark_);
}

// Any position is accepted; putChar checks it when it writes.
void PlotScreen::setCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void PlotScreen::putChar(char c) {
  if (row_ >= 1 && row_ <= kTextRows && column_ >= 1 && column_ <= kTextColumns)
    labels_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
  ++column_;
}

void PlotScreen::put(std::string_view text) {
  for (char c : text) putChar(c);
}

char PlotScreen::cell(const TextGrid& grid, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return 0;
  return grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

char PlotScreen::label(int row, int column) const {
  const char hint = cell(hints_, row, column);
  return hint != 0 ? hint : cell(labels_, row, column);
}

char PlotScreen::plotLabel(int row, int column) const { return cell(labels_, row, column); }

std::string PlotScreen::labelRow(int row) const {
  std::string text(kTextColumns, ' ');
  for (int c = 1; c <= kTextColumns; ++c)
    if (char l = label(row, c)) text[static_cast<std::size_t>(c - 1)] = l;
  return text;
}

bool PlotScreen::shownDot(int x, int y) const {
  if (x < 0 || x >= kRasterWidth || y < 0 || y >= kTextRows * kCellDots) return false;
  // Dot (100, 50) lies in text row 7, column 13; within that cell it is glyph row 2, mask 0x08.
  const char l = label(y / kCellDots + 1, x / kCellDots + 1);
  if (l == 0) return raster_.dot(x, y);
  return (glyph(l)[static_cast<std::size_t>(y % kCellDots)] & (0x80u >> (x % kCellDots))) != 0;
}

PlotScreen::ShownBits PlotScreen::shownBits(Hints hints) const {
  ShownBits bits{};
  const auto& memory = raster_.memory();
  for (int y = 0; y < kShownRows; ++y) {
    // The raster has its own row order, so its address is asked for each row, while bits runs
    // straight down the screen: row 10, column index 3 is byte 803. A cell is 8 dots wide, so one
    // byte comes whole from either the raster or a glyph.
    const auto row = static_cast<std::size_t>(raster_.rowAddress(y));
    const auto cellRow = static_cast<std::size_t>(y / kCellDots);
    for (std::size_t c = 0; c < static_cast<std::size_t>(kTextColumns); ++c) {
      const char hint = hints == Hints::Shown ? hints_[cellRow][c] : 0;
      const char l = hint != 0 ? hint : labels_[cellRow][c];
      bits[static_cast<std::size_t>(y) * kTextColumns + c] =
          l == 0 ? memory[row + c] : glyph(l)[static_cast<std::size_t>(y % kCellDots)];
    }
  }
  return bits;
}

}  // namespace zarb
