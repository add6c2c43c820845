#include "core/console/raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace zarb {
namespace {

// Row addresses are looked up, never computed per dot, as on the real
// graphics memory.
template <int Rows, typename Rule>
constexpr std::array<int, Rows> makeRowTable(Rule rule) {
  std::array<int, Rows> table{};
  for (int y = 0; y < Rows; ++y) table[static_cast<std::size_t>(y)] = rule(y);
  return table;
}

// Terminal-style console: a bit plane in character rows of 9 dot lines, each
// character row 2048 bytes apart and each dot line 128 bytes apart in it.
constexpr auto kTerminalRows =
    makeRowTable<kTerminalRowCount>([](int y) { return (y / 9) * 2048 + (y % 9) * 128; });
// PC-BIOS console: even dot lines in the first 8 KiB bank, odd ones in the second.
constexpr auto kPcBiosRows =
    makeRowTable<kPcBiosRowCount>([](int y) { return (y % 2) * 8192 + (y / 2) * 80; });

// The bytes of graphics memory a console's rows reach.
template <std::size_t Rows>
constexpr std::size_t bytesOf(const std::array<int, Rows>& rows) {
  return static_cast<std::size_t>(*std::max_element(rows.begin(), rows.end()) + kRasterWidth / 8);
}

int clamp16(int v) { return std::clamp(v, -32768, 32767); }

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

Raster::Raster(ConsoleKind kind)
    : kind_(kind), memory_(kind == ConsoleKind::TerminalStyle ? bytesOf(kTerminalRows) : bytesOf(kPcBiosRows)) {}

int Raster::plotHeight() const { return kind_ == ConsoleKind::TerminalStyle ? 216 : 192; }

void Raster::clear() { std::fill(memory_.begin(), memory_.end(), std::uint8_t{0}); }

int Raster::rowAddress(int y) const {
  if (kind_ == ConsoleKind::TerminalStyle) {
    if (y < 0 || y >= kTerminalRowCount) return -1;
    return kTerminalRows[static_cast<std::size_t>(y)];
  }
  if (y < 0 || y >= kPcBiosRowCount) return -1;
  return kPcBiosRows[static_cast<std::size_t>(y)];
}

void Raster::plotDot(int x, int y, int ink) {
  int row = rowAddress(y);
  if (row < 0 || x < 0 || x >= kRasterWidth) return;
  auto& byte = memory_[static_cast<std::size_t>(row + x / 8)];
  auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
  if (ink != 0)
    byte = static_cast<std::uint8_t>(byte | mask);
  else
    byte = static_cast<std::uint8_t>(byte & ~mask);
}

bool Raster::dot(int x, int y) const {
  int row = rowAddress(y);
  if (row < 0 || x < 0 || x >= kRasterWidth) return false;
  return (memory_[static_cast<std::size_t>(row + x / 8)] & (0x80u >> (x % 8))) != 0;
}

// Walks from (x2, y2) towards (x1, y1). A steep line plots the dot after each
// sideways step as well, so it comes out 4-connected; a flat one is
// 8-connected.
void Raster::drawLine(int x1, int y1, int x2, int y2, int ink, int /*reserved*/) {
  x1 = clamp16(x1);
  y1 = clamp16(y1);
  x2 = clamp16(x2);
  y2 = clamp16(y2);
  const int dx = std::abs(x1 - x2);
  const int dy = std::abs(y1 - y2);
  const int xStep = sign(x1 - x2);
  const int yStep = sign(y1 - y2);
  int x = x2;
  int y = y2;
  if (dx == 0 && dy == 0) {
    plotDot(x, y, ink);
    return;
  }
  if (dx < dy) {
    int err = dy / 2;
    for (int i = 0; i <= dy; ++i) {
      plotDot(x, y, ink);
      err += dx;
      if (err >= dy) {
        err -= dy;
        x += xStep;
        plotDot(x, y, ink);
      }
      y += yStep;
    }
  } else {
    int err = dx / 2;
    for (int i = 0; i <= dx; ++i) {
      plotDot(x, y, ink);
      err += dy;
      if (err >= dx) {
        err -= dx;
        y += yStep;
      }
      x += xStep;
    }
  }
}

// A circle of the larger radius walked over one octant, with the offsets
// along the shorter axis scaled by a 16.16 fixed-point factor.
void Raster::drawEllipse(int xc, int yc, int rx, int ry, int ink, int mask) {
  xc = clamp16(xc);
  yc = clamp16(yc);
  rx = clamp16(rx);
  ry = clamp16(ry);
  if (rx == 0 || ry == 0) return;
  const int r = std::max(rx, ry);
  std::int64_t f = 65536;
  const bool scaleVertical = rx > ry;
  const bool scaleHorizontal = ry > rx;
  if (scaleVertical) f = (std::int64_t{ry} * 65536) / rx;
  if (scaleHorizontal) f = (std::int64_t{rx} * 65536) / ry;
  auto scaled = [f](int v) { return static_cast<int>((std::int64_t{v} * f) / 65536); };
  auto horizontal = [&](int v) { return scaleHorizontal ? scaled(v) : v; };
  auto vertical = [&](int v) { return scaleVertical ? scaled(v) : v; };

  int x = r;
  int y = 0;
  int s = 0;
  while (x >= y) {
    const int a = horizontal(x);
    const int c = horizontal(y);
    const int b = vertical(x);
    const int d = vertical(y);
    if (mask & 1) {
      plotDot(xc + c, yc - b, ink);
      plotDot(xc + a, yc - d, ink);
    }
    if (mask & 2) {
      plotDot(xc - c, yc - b, ink);
      plotDot(xc - a, yc - d, ink);
    }
    if (mask & 4) {
      plotDot(xc - a, yc + d, ink);
      plotDot(xc - c, yc + b, ink);
    }
    if (mask & 8) {
      plotDot(xc + a, yc + d, ink);
      plotDot(xc + c, yc + b, ink);
    }
    s += x;
    if (s > x + y) {
      y += 1;
      s -= x;
      s -= y;
    } else {
      x -= 1;
    }
  }
}

}  // namespace zarb
