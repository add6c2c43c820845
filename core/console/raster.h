// The graphics screen as an in-memory raster of 640 dot columns, addressed as
// the graphics memory of either console kind: the PC-BIOS display (8 dot rows
// per text row, interleaved banks) or the terminal-style console (9 dot rows
// per text row). Dots, lines and ellipses are drawn by the classic integer
// rules; presenting the raster to a person is the plot display's business.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarb {

enum class ConsoleKind : std::uint8_t { TerminalStyle = 0, PcBios = 1 };

inline constexpr int kRasterWidth = 640;
inline constexpr int kTextRows = 24;
// Addressable dot rows (0 to 216, or 0 to 192): one more than plotHeight, as
// the graphics memory has that row and plotDot accepts it.
inline constexpr int kTerminalRowCount = 217;
inline constexpr int kPcBiosRowCount = 193;

class Raster {
 public:
  explicit Raster(ConsoleKind kind = ConsoleKind::PcBios);

  ConsoleKind kind() const { return kind_; }
  // 192 dot rows on the PC-BIOS console, 216 on the terminal-style console.
  int plotHeight() const;
  static int textRows() { return kTextRows; }

  void clear();
  // Sets (ink != 0) or clears (ink == 0) the dot at (x, y); coordinates are
  // compared as unsigned 16-bit numbers, so off-raster dots do nothing.
  void plotDot(int x, int y, int ink);
  bool dot(int x, int y) const;  // false off the raster

  // Coordinates and radii are 16-bit integers; values outside that range are
  // held at its ends, which keeps every walk below 65536 steps.
  void drawLine(int x1, int y1, int x2, int y2, int ink, int reserved = 0);
  // Draws the quarters of an axis-parallel ellipse chosen by mask: 1 upper
  // right, 2 upper left, 4 lower left, 8 lower right.
  void drawEllipse(int xc, int yc, int rx, int ry, int ink, int mask);

  // Byte offset of dot row y in graphics memory (from the row-address table),
  // or -1 for a row the console does not have.
  int rowAddress(int y) const;

  // Graphics memory, up to the last byte of the console's last dot row.
  std::span<const std::uint8_t> memory() const { return memory_; }

 private:
  ConsoleKind kind_;
  std::vector<std::uint8_t> memory_;
};

}  // namespace zarb
