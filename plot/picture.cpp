// The renderings of a plot screen: braille text, sixel, PNG and PBM.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>
#include <string>

#include "plot/presenter.h"

namespace zarb {
namespace {

constexpr int kPictureRows = kTextRows * kCellDots * 2;  // every dot row twice

// Braille dot bits of the 2 x 4 grid of one character (column, row).
constexpr unsigned kBrailleBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The addresses in graphics memory of the 8 dot rows of one text row.
using CellRows = std::array<const std::uint8_t*, kCellDots>;
CellRows cellRows(const Raster& raster, int cellY) {
  CellRows rows{};
  for (int dy = 0; dy < kCellDots; ++dy)
    rows[static_cast<std::size_t>(dy)] = raster.memory().data() + raster.rowAddress(cellY * kCellDots + dy);
  return rows;
}

// Braille dot bits of one 8 x 8 cell: each braille dot stands for 4 x 2
// raster dots and is shown when any of them is set.
unsigned brailleCell(const CellRows& rows, std::size_t cellX) {
  unsigned bits = 0;
  for (std::size_t r = 0; r < 4; ++r) {
    const unsigned pair = rows[2 * r][cellX] | rows[2 * r + 1][cellX];
    if (pair & 0xF0u) bits |= kBrailleBit[r][0];
    if (pair & 0x0Fu) bits |= kBrailleBit[r][1];
  }
  return bits;
}

bool shown(const PlotScreen::ShownBits& bits, int x, int y) {
  return (bits[static_cast<std::size_t>(y * kTextColumns + x / 8)] & (0x80u >> (x % 8))) != 0;
}

void appendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// A two-level grey PNG of 640 x 384 pixels, one bit each, from rows of 80
// bytes where a set bit is black. libpng reports errors by a long jump, so
// nothing here needs a destructor.
bool encodePng(const unsigned char* rows, std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, appendPng, nullptr);
  png_set_IHDR(png, info, kRasterWidth, kPictureRows, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kPictureRows; ++y)
    png_write_row(png, rows + static_cast<std::size_t>(y / 2) * kTextColumns);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::string> brailleLines(const PlotScreen& screen) {
  std::vector<std::string> lines(kTextRows);
  std::array<char, 3 * kTextColumns> text{};  // a row: at most 3 UTF-8 bytes a cell
  for (int row = 1; row <= kTextRows; ++row) {
    const CellRows rows = cellRows(screen.raster(), row - 1);
    std::size_t size = 0, used = 0;  // used: bytes up to the last cell that is not blank
    for (int col = 1; col <= kTextColumns; ++col) {
      const char l = screen.label(row, col);
      if (l != 0) {
        // Labels are the program's own ASCII texts; anything else shows as '?'.
        text[size++] = (l >= 0x20 && l < 0x7F) ? l : '?';
        if (l != ' ') used = size;
      } else if (const unsigned b = brailleCell(rows, static_cast<std::size_t>(col - 1)); b != 0) {
        // U+2800 + b: E2, A0 + b / 64, 80 + b % 64.
        text[size++] = static_cast<char>(0xE2);
        text[size++] = static_cast<char>(0xA0 | (b >> 6));
        text[size++] = static_cast<char>(0x80 | (b & 0x3F));
        used = size;
      } else {
        text[size++] = ' ';
      }
    }
    lines[static_cast<std::size_t>(row - 1)].assign(text.data(), used);
  }
  return lines;
}

std::string sixelImage(const PlotScreen& screen) { return sixelImage(screen, kRasterWidth, kPictureRows); }

std::string sixelImage(const PlotScreen& screen, int width, int height) {
  width = std::clamp(width, 8, 8 * kRasterWidth);
  height = std::clamp(height / 6 * 6, 6, 8 * kPictureRows);
  const PlotScreen::ShownBits bits = screen.shownBits();
  // A pixel of the picture is lit when any pixel of the 640 x 384 screen
  // under it is lit, so that scaling down keeps every line and letter stroke.
  auto span = [](int i, int to, int from) {
    const int first = i * from / to;
    return std::pair<int, int>{first, std::max(first + 1, (i + 1) * from / to)};
  };
  std::vector<std::pair<int, int>> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = span(x, width, kRasterWidth);
  std::vector<unsigned char> lit(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto [top, bottom] = span(y, height, kPictureRows);
    for (int x = 0; x < width; ++x) {
      const auto [left, right] = columns[static_cast<std::size_t>(x)];
      bool on = false;
      for (int py = top; py < bottom && !on; ++py)
        for (int px = left; px < right && !on; ++px) on = shown(bits, px, py / 2);
      lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = on;
    }
  }
  std::string out = "\x1bP0;0;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height) +
                    "#0;2;0;0;0#1;2;100;100;100";
  auto flush = [&out](char c, int count) {
    if (count >= 4) {
      out += '!';
      out += std::to_string(count);
      out += c;
    } else {
      out.append(static_cast<std::size_t>(count), c);
    }
  };
  // Each band is six pixel rows; colour 0 paints the pixels that are not
  // lit, colour 1 those that are.
  for (int band = 0; band < height / 6; ++band) {
    for (int colour = 0; colour < 2; ++colour) {
      out += colour == 0 ? "#0" : "$#1";
      char last = 0;
      int count = 0;
      for (int x = 0; x < width; ++x) {
        int sixel = 0;
        for (int r = 0; r < 6; ++r) {
          const auto at = static_cast<std::size_t>(band * 6 + r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
          if ((lit[at] != 0) == (colour == 1)) sixel |= 1 << r;
        }
        const char c = static_cast<char>(63 + sixel);
        if (c == last) {
          ++count;
          continue;
        }
        if (count) flush(last, count);
        last = c;
        count = 1;
      }
      if (count) flush(last, count);
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

SixelSize fitSixel(int pixelWidth, int pixelHeight, int columns, int rows) {
  const SixelSize full{kRasterWidth, kPictureRows};
  if (pixelWidth <= 0 || pixelHeight <= 0 || columns < 1 || rows < 2) return full;
  // Whole cells: a border the window counts is left out.
  const int cellWidth = pixelWidth / columns, cellHeight = pixelHeight / rows;
  if (cellWidth < 1 || cellHeight < 1) return full;
  const int width = cellWidth * columns;
  const int height = cellHeight * (rows - 1);  // the last row stays for the prompt
  // The proportions kept, as large as fits.
  const double scale = std::min(width / static_cast<double>(kRasterWidth), height / static_cast<double>(kPictureRows));
  const int w = std::min(width, static_cast<int>(kRasterWidth * scale));
  const int h = std::min(height, static_cast<int>(kPictureRows * scale)) / 6 * 6;
  if (w < 8 || h < 6) return full;
  return {w, h};
}

bool announcesSixel(std::string_view answer) {
  // ESC [ ? Ps ; Ps ... c: attribute 4 is sixel graphics.
  const std::size_t start = answer.find("[?");
  if (start == std::string_view::npos) return false;
  std::size_t pos = start + 2;
  int value = 0;
  bool digits = false;
  for (; pos < answer.size(); ++pos) {
    const char c = answer[pos];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
      if (value > 10000) return false;
      continue;
    }
    if (digits && value == 4 && (c == ';' || c == 'c')) return true;
    if (c != ';') return false;
    value = 0;
    digits = false;
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> pngImage(const PlotScreen& screen) {
  // A copy of the plot, for a report: the keys of the screen are left out.
  PlotScreen::ShownBits rows = screen.shownBits(PlotScreen::Hints::Left);
  for (unsigned char& byte : rows) byte = static_cast<unsigned char>(~byte);  // a set dot prints black
  std::vector<std::uint8_t> out;
  if (!encodePng(rows.data(), out)) return std::nullopt;
  return out;
}

std::string rasterPbm(const Raster& raster) {
  const int height = raster.plotHeight();
  std::string out = "P4\n" + std::to_string(kRasterWidth) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < kRasterWidth; x += 8) {
      unsigned byte = 0;
      for (int b = 0; b < 8; ++b)
        if (raster.dot(x + b, y)) byte |= 0x80u >> b;
      out += static_cast<char>(byte);
    }
  return out;
}

}  // namespace zarb
