#include "core/console/raster.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarb {
namespace {

using Dot = std::pair<int, int>;
using Dots = std::set<Dot>;

constexpr ConsoleKind kBothKinds[] = {ConsoleKind::TerminalStyle, ConsoleKind::PcBios};

int rowCount(ConsoleKind kind) {
  return kind == ConsoleKind::TerminalStyle ? kTerminalRowCount : kPcBiosRowCount;
}

Dots setDots(const Raster& r) {
  Dots dots;
  for (int y = 0; y < rowCount(r.kind()); ++y)
    for (int x = 0; x < kRasterWidth; ++x)
      if (r.dot(x, y)) dots.insert({x, y});
  return dots;
}

int nonzeroBytes(const Raster& r) {
  int n = 0;
  for (auto b : r.memory()) n += b != 0;
  return n;
}

TEST(Raster, RowAddressesFollowEachConsolesLayout) {
  Raster terminal(ConsoleKind::TerminalStyle);
  Raster bios(ConsoleKind::PcBios);
  EXPECT_EQ(terminal.plotHeight(), 216);
  EXPECT_EQ(bios.plotHeight(), 192);
  EXPECT_EQ(Raster::textRows(), 24);
  struct Case {
    const Raster& raster;
    int y;
    int address;
  };
  const Case cases[] = {
      {terminal, 0, 0},     {terminal, 1, 128},   {terminal, 8, 1024},  {terminal, 9, 2048},
      {terminal, 10, 2176}, {terminal, 216, 49152}, {terminal, 217, -1}, {terminal, -1, -1},
      {bios, 0, 0},         {bios, 1, 8192},      {bios, 2, 80},        {bios, 191, 15792},
      {bios, 192, 7680},    {bios, 193, -1},      {bios, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.raster.rowAddress(c.y), c.address) << "y = " << c.y;
}

TEST(Raster, PlotDotSetsOneBitAtTheTableAddress) {
  // (10, 10) on the terminal-style console: row 1 of character row 1, byte 1, bit 0x20.
  Raster terminal(ConsoleKind::TerminalStyle);
  terminal.plotDot(10, 10, 1);
  EXPECT_EQ(terminal.memory()[2048 + 128 + 1], 0x20);
  EXPECT_EQ(nonzeroBytes(terminal), 1);
  // (10, 3) on the PC-BIOS console: odd bank, line 1 of it.
  Raster bios(ConsoleKind::PcBios);
  bios.plotDot(10, 3, 7);  // any nonzero ink sets
  EXPECT_EQ(bios.memory()[8192 + 80 + 1], 0x20);
  EXPECT_EQ(nonzeroBytes(bios), 1);
  // Ink 0 clears only its own bit.
  bios.plotDot(8, 3, 1);
  bios.plotDot(10, 3, 0);
  EXPECT_EQ(bios.memory()[8192 + 80 + 1], 0x80);
}

TEST(Raster, PlotDotIgnoresDotsOffTheRaster) {
  struct Case {
    ConsoleKind kind;
    int x;
    int y;
    bool drawn;
  };
  const Case cases[] = {
      {ConsoleKind::TerminalStyle, 0, 216, true}, {ConsoleKind::TerminalStyle, 0, 217, false},
      {ConsoleKind::PcBios, 0, 192, true},        {ConsoleKind::PcBios, 0, 193, false},
      {ConsoleKind::PcBios, 639, 0, true},        {ConsoleKind::PcBios, 640, 0, false},
      {ConsoleKind::PcBios, -1, 0, false},        {ConsoleKind::PcBios, 0, -1, false},
      {ConsoleKind::PcBios, 65536, 0, false},     {ConsoleKind::TerminalStyle, -32768, -32768, false},
  };
  for (const Case& c : cases) {
    Raster r(c.kind);
    r.plotDot(c.x, c.y, 1);
    EXPECT_EQ(nonzeroBytes(r), c.drawn ? 1 : 0) << c.x << ", " << c.y;
    EXPECT_EQ(r.dot(c.x, c.y), c.drawn);
  }
}

// Each shape below is worked out by hand from the drawing rules:
//
// drawLine walks from (x2, y2) towards (x1, y1) with err = d/2 of the major
// axis; a flat line plots, adds dy to err, steps y when err >= dx, steps x; a
// steep line plots, adds dx, and on err >= dy steps x and plots again, then
// steps y.
//
// drawEllipse walks x = r, y = 0, s = 0 while x >= y: plot, s += x, then
// either y += 1, s -= x, s -= y or x -= 1; the shorter axis is scaled by
// f = (short * 65536) div long, v -> (v * f) div 65536.
struct ShapeCase {
  const char* name;
  std::function<void(Raster&)> draw;
  Dots dots;
};

const std::vector<ShapeCase>& shapeCases() {
  static const std::vector<ShapeCase> cases = {
      {"single point", [](Raster& r) { r.drawLine(10, 10, 10, 10, 1); }, {{10, 10}}},
      {"horizontal, walked from x2 = 4 down to 0", [](Raster& r) { r.drawLine(0, 0, 4, 0, 1); },
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {"vertical", [](Raster& r) { r.drawLine(3, 7, 3, 4, 1); }, {{3, 4}, {3, 5}, {3, 6}, {3, 7}}},
      // dx 4, dy 1, err 2: (0,0) err 3; (1,0) err 4 -> 0, y 1; (2,1) 1; (3,1) 2; (4,1).
      {"flat, from (0,0) to (4,1)", [](Raster& r) { r.drawLine(4, 1, 0, 0, 1); },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      // The same end points walked the other way: (4,1) err 3; (3,1) err 4 -> 0, y 0; (2,0) ...
      {"flat, from (4,1) to (0,0)", [](Raster& r) { r.drawLine(0, 0, 4, 1, 1); },
       {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      // dx 5, dy 2, err 2: (0,0) 4; (1,0) 6 -> 1, y 1; (2,1) 3; (3,1) 5 -> 0, y 2; (4,2) 2; (5,2).
      {"flat, from (0,0) to (5,2)", [](Raster& r) { r.drawLine(5, 2, 0, 0, 1); },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {"diagonal is flat", [](Raster& r) { r.drawLine(0, 3, 3, 0, 1); },
       {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      // dx 1, dy 3, err 1: (0,0) err 2; (0,1) err 3 -> 0, x 1, plot (1,1); (1,2) 1; (1,3) 2.
      {"steep, 4-connected", [](Raster& r) { r.drawLine(1, 3, 0, 0, 1); },
       {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}}},
      // dx 1, dy 2, err 1: (0,0) err 2 -> 0, x 1, plot (1,0); (1,1) 1; (1,2) err 2 -> 0,
      // x 2, plot (2,2). The rule's last sideways step lands one dot past the end point.
      {"steep, last sideways dot past the end", [](Raster& r) { r.drawLine(1, 2, 0, 0, 1); },
       {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}}},
      {"line partly off the raster", [](Raster& r) { r.drawLine(-2, 1, 2, 1, 1); },
       {{0, 1}, {1, 1}, {2, 1}}},
      {"erasing with ink 0",
       [](Raster& r) {
         r.drawLine(0, 0, 9, 0, 1);
         r.drawLine(2, 0, 7, 0, 0);
       },
       {{0, 0}, {1, 0}, {8, 0}, {9, 0}}},
      {"ellipse with rx 0", [](Raster& r) { r.drawEllipse(20, 20, 0, 5, 1, 15); }, {}},
      {"ellipse with ry 0", [](Raster& r) { r.drawEllipse(20, 20, 5, 0, 1, 15); }, {}},
      {"ellipse with mask 0", [](Raster& r) { r.drawEllipse(20, 20, 3, 2, 1, 0); }, {}},
      // r 1: (x,y) = (1,0) then (0,0), which plots the centre itself.
      {"circle of radius 1", [](Raster& r) { r.drawEllipse(10, 10, 1, 1, 1, 15); },
       {{10, 9}, {11, 10}, {9, 10}, {10, 11}, {10, 10}}},
      // rx 3, ry 2: r 3, the walk gives (3,0), (2,0), (2,1), (2,2); f = 131072 div 3 = 43690
      // scales y offsets: 0 -> 0, 1 -> 0, 2 -> 1, 3 -> 1 (so the top is one dot short).
      // Upper right plots (xc + y, yc - f(x)) and (xc + x, yc - f(y)).
      {"ellipse 3 x 2, upper right", [](Raster& r) { r.drawEllipse(20, 20, 3, 2, 1, 1); },
       {{20, 19}, {21, 19}, {22, 19}, {22, 20}, {23, 20}}},
      {"ellipse 3 x 2, upper left", [](Raster& r) { r.drawEllipse(20, 20, 3, 2, 1, 2); },
       {{20, 19}, {19, 19}, {18, 19}, {18, 20}, {17, 20}}},
      {"ellipse 3 x 2, lower left", [](Raster& r) { r.drawEllipse(20, 20, 3, 2, 1, 4); },
       {{17, 20}, {18, 20}, {18, 21}, {19, 21}, {20, 21}}},
      {"ellipse 3 x 2, lower right", [](Raster& r) { r.drawEllipse(20, 20, 3, 2, 1, 8); },
       {{23, 20}, {22, 20}, {22, 21}, {21, 21}, {20, 21}}},
      {"ellipse 3 x 2, upper right and lower left", [](Raster& r) { r.drawEllipse(20, 20, 3, 2, 1, 5); },
       {{20, 19}, {21, 19}, {22, 19}, {22, 20}, {23, 20}, {17, 20}, {18, 20}, {18, 21}, {19, 21}, {20, 21}}},
      // rx 2, ry 3: now x offsets are scaled; upper right plots (xc + f(y), yc - x) and
      // (xc + f(x), yc - y) for the same four (x,y).
      {"ellipse 2 x 3, upper right", [](Raster& r) { r.drawEllipse(20, 20, 2, 3, 1, 1); },
       {{20, 17}, {20, 18}, {21, 18}, {21, 19}, {21, 20}}},
      {"ellipse around a corner keeps only the dots on the raster",
       [](Raster& r) { r.drawEllipse(0, 0, 1, 1, 1, 15); }, {{0, 0}, {1, 0}, {0, 1}}},
  };
  return cases;
}

TEST(Raster, ShapesDrawExactlyTheirDotsOnBothConsoles) {
  for (ConsoleKind kind : kBothKinds) {
    for (const ShapeCase& c : shapeCases()) {
      Raster r(kind);
      c.draw(r);
      EXPECT_EQ(setDots(r), c.dots) << c.name << " (kind " << static_cast<int>(kind) << ")";
    }
  }
}

TEST(Raster, LinesAreCutAtEachConsolesLastRow) {
  Raster terminal(ConsoleKind::TerminalStyle);
  terminal.drawLine(5, 220, 5, 210, 1);
  Dots expected;
  for (int y = 210; y <= 216; ++y) expected.insert({5, y});
  EXPECT_EQ(setDots(terminal), expected);

  Raster bios(ConsoleKind::PcBios);
  bios.drawLine(5, 220, 5, 190, 1);
  EXPECT_EQ(setDots(bios), (Dots{{5, 190}, {5, 191}, {5, 192}}));
}

TEST(Raster, HugeCoordinatesAreHeldToSixteenBitsAndFinish) {
  Raster r(ConsoleKind::PcBios);
  r.drawLine(-1000000, 5, 1000000, 5, 1);
  Dots row;
  for (int x = 0; x < kRasterWidth; ++x) row.insert({x, 5});
  EXPECT_EQ(setDots(r), row);

  Raster e(ConsoleKind::PcBios);
  e.drawEllipse(0, 0, 2000000000, 1, 1, 15);  // radius held at 32767: a flat arc along row 0
  e.drawEllipse(320, 96, -5, -3, 1, 15);      // negative radii: the walk has nothing to do
  EXPECT_LE(setDots(e).size(), static_cast<std::size_t>(kRasterWidth));
}

TEST(Raster, ClearEmptiesTheRaster) {
  Raster r(ConsoleKind::TerminalStyle);
  r.drawEllipse(100, 100, 50, 30, 1, 15);
  EXPECT_GT(nonzeroBytes(r), 0);
  r.clear();
  EXPECT_EQ(nonzeroBytes(r), 0);
}

}  // namespace
}  // namespace zarb
