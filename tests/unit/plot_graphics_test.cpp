#include "plot/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zarb {
namespace {

TEST(PlotGraphics, NearestIntegerRule) {
  struct Case {
    double v;
    int near;
  };
  const Case cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {2.5, 3}, {-0.2, 0}, {-0.5, -1},
                        {-0.7, -1}, {-1.2, -1}, {-1.5, -2}, {-2.5, -3}, {1e30, 40000}, {-1e30, -40001}};
  for (const Case& c : cases) EXPECT_EQ(nearInt(c.v), c.near) << c.v;
  EXPECT_EQ(nearInt(std::nan("")), 0);
}

TEST(PlotGraphics, WorldToDots) {
  PlotScreen screen;
  Graphics g(screen);
  g.setWindow(0, 10, 0, 1);
  struct Case {
    double x, y;
    int px, py;
  };
  const Case cases[] = {{0, 1, 0, 0}, {10, 0, 639, 191}, {5, 0.5, 320, 96}, {-10, 2, -639, -191}, {1e9, 0, 40000, 191}};
  for (const Case& c : cases) {
    DotPoint p = g.toDots(c.x, c.y);
    EXPECT_EQ(p.x, c.px) << c.x;
    EXPECT_EQ(p.y, c.py) << c.y;
  }
}

TEST(PlotGraphics, LineToDrawsFromThePenAndMovesIt) {
  PlotScreen screen;
  Graphics g(screen);
  g.setWindow(0, 639, 191, 0);  // one unit is one dot, y downwards
  g.moveTo(10, 10);
  g.lineTo(14, 10);
  for (int x = 10; x <= 14; ++x) EXPECT_TRUE(screen.raster().dot(x, 10)) << x;
  EXPECT_FALSE(screen.raster().dot(15, 10));
  EXPECT_EQ(g.state().penX, 14);
  g.lineTo(14, 14);
  EXPECT_TRUE(screen.raster().dot(14, 14));
  // Far off the raster: nothing is drawn and nothing breaks.
  g.moveTo(-1e12, 5);
  g.lineTo(1e12, 5);
}

TEST(PlotGraphics, LabelCells) {
  PlotScreen screen;
  Graphics g(screen);
  g.setWindow(0, 639, 191, 0);
  struct Case {
    int x, y, justification, n;
    int row, column;
  };
  const Case cases[] = {
      {320, 0, kJustifyCentre, 10, 1, 36},   // column 41 - 5
      {320, 0, kJustifyCentre, 9, 1, 37},    // 9 div 2 = 4
      {16, 0, kJustifyRight, 9, 1, 1},       // column 3 - 9 held at 1
      {639, 191, kJustifyLeft, 5, 24, 80},   // the last cell
      {700, 100, kJustifyLeft, 1, 13, 80},   // held at column 80
      {0, 200, kJustifyLeft, 1, 25, 1},      // below the raster: row 25
      {0, 500, kJustifyLeft, 1, 25, 1},
      {0, -100, kJustifyLeft, 1, 1, 1},
  };
  for (const Case& c : cases) {
    g.moveTo(c.x, c.y);
    g.setJustification(c.justification);
    TextCell cell = g.labelCell(c.n);
    EXPECT_EQ(cell.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(cell.column, c.column) << c.x << "," << c.y;
  }
}

TEST(PlotGraphics, LabelsAndNumbers) {
  PlotScreen screen;
  Graphics g(screen);
  g.beginPlot();
  g.setWindow(0, 639, 191, 0);

  g.moveTo(320, 8);  // row 2, column 41, so the label starts in column 38
  g.setJustification(kJustifyCentre);
  g.drawLabel("Seconds", 7);
  EXPECT_EQ(screen.labelRow(2).substr(36, 9), " Seconds ");

  // Vertical labels go down one row per character and are not shifted.
  g.setTextDirection(90);
  g.moveTo(8, 80);  // row 11, column 2
  g.drawLabel("Volts", 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(screen.label(11 + i, 2), "Volts"[i]);
  EXPECT_EQ(screen.label(16, 2), 0);

  // A number counts as 9 characters: right justified, it ends before the pen.
  g.setTextDirection(0);
  g.setJustification(kJustifyRight);
  g.moveTo(160, 40);  // row 6, column 21
  g.drawNumber(-0.5, "(E9.3\\)");
  EXPECT_EQ(screen.labelRow(6).substr(11, 10), "-.500E+00 ");
  g.drawNumber(12.5, "(1P,E9.2\\)");
  EXPECT_EQ(screen.labelRow(6).substr(11, 9), " 1.25E+01");

  // A label shorter than its count is padded with blanks; one past the grid is dropped.
  g.setJustification(kJustifyLeft);
  g.moveTo(632, 190);
  g.drawLabel("AB", 4);
  EXPECT_EQ(screen.label(24, 80), 'A');
}

TEST(PlotGraphics, NiceScale) {
  struct Case {
    double low, high;
    int m;
    double low2, high2, step;
  };
  const Case cases[] = {
      {0, 1, 4, 0, 1, 0.2},
      {0, 7, 6, 0, 7, 1},
      {3, 3, 6, 3, 3, 0.002},         // equal limits: the range counts as 0.01
      {-0.43, 1.5, 6, -0.5, 1.5, 0.5},
      {0, 0.02, 4, 0, 0.02, 0.005},
      {-46, 6, 6, -50, 10, 10},
      {0.999, 2.0, 4, 0.999, 2.0, 0.2},  // 1.0 is taken as the tick, then widened back to 0.999
      {-1, -0.001, 6, -1, 0, 0.2},
      {1e-9, 5e-9, 4, 1e-9, 5e-9, 1e-9},
  };
  for (const Case& c : cases) {
    NiceScale s = niceScale(c.low, c.high, c.m);
    EXPECT_NEAR(s.step, c.step, 1e-12 * std::fabs(c.step)) << c.low << " " << c.high;
    EXPECT_NEAR(s.low, c.low2, 1e-9 * c.step) << c.low << " " << c.high;
    EXPECT_NEAR(s.high, c.high2, 1e-9 * c.step) << c.low << " " << c.high;
  }
}

TEST(PlotGraphics, NiceScaleOfLimitsThatAreNoNumbersIsDefined) {
  // Nothing of the programs passes these; the rule must still not be undefined.
  niceScale(0, std::numeric_limits<double>::infinity(), 6);
  niceScale(std::nan(""), 1, 6);
}

TEST(PlotGraphics, NiceScaleCountsALimitNearATickAsTheTick) {
  // 2.004 lies within a hundredth of a step (0.5) of the tick at 2: the
  // upper limit is the tick, then widened back to the data.
  NiceScale s = niceScale(0, 2.004, 4);
  EXPECT_DOUBLE_EQ(s.step, 0.5);
  EXPECT_DOUBLE_EQ(s.high, 2.004);
  // 1.996 is within the tolerance below 2: the limit is 2.
  s = niceScale(0.004, 1.996, 4);
  EXPECT_DOUBLE_EQ(s.high, 2.0);
  EXPECT_DOUBLE_EQ(s.low, 0.0);
}

}  // namespace
}  // namespace zarb
