// The exported pictures and tables: CSV numbers, numbered file names, the
// SVG form of a plot screen, the CSV of the plots, and the pole-zero map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/console/csv_table.h"
#include "core/console/export_files.h"
#include "plot/graphics.h"
#include "plot/plot_csv.h"
#include "plot/plot_display.h"
#include "plot/pole_zero_map.h"
#include "plot/svg_image.h"
#include "plot_test_support.h"
#include "test_temp_dir.h"

namespace zarb {
namespace {

TEST(CsvTable, NumbersReadBackExactlyAndTextsAreQuotedWhereNeeded) {
  // One cell at a time (an array of variants holding strings trips a false
  // warning of gcc 12 at -O3).
  const auto expectCell = [](const CsvCell& cell, const std::string& text) {
    CsvTable t({"x"});
    t.addRow({cell});
    EXPECT_EQ(t.text(), "x\n" + text + "\n") << text;
  };
  expectCell(0.1, "0.1");
  expectCell(1.0 / 3.0, "0.3333333333333333");
  expectCell(-0.0, "-0");
  expectCell(1e20, "1e+20");
  expectCell(0.1f, "0.1");  // a 32-bit value as the 32-bit real it is
  expectCell(static_cast<float>(1.0 / 3.0), "0.33333334");
  expectCell(42LL, "42");
  expectCell(std::string("RES"), "RES");
  expectCell(std::string("a,b"), "\"a,b\"");
  expectCell(std::string("say \"hi\""), "\"say \"\"hi\"\"\"");
  expectCell(std::string(" padded"), "\" padded\"");
  expectCell(std::numeric_limits<double>::infinity(), "inf");
  // Every double comes back as itself.
  for (double v : {M_PI, 1e-300, 6.02214076e23, -2.5e-7, 5000.000030387355}) {
    const std::string text = shortestDecimal(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
  CsvTable t({"frequency (rad/sec)", "gain (dB)"});
  t.addRow({1000.0, -3.0f});
  EXPECT_EQ(t.text(), "frequency (rad/sec),gain (dB)\n1000,-3\n");
}

TEST(ExportFiles, NumbersAreSharedByAGroupAndNothingIsReplaced) {
  test::TempDir dir;
  const std::filesystem::path a = dir / "a", b = dir / "b";
  std::vector<ExportFile> files{{{a, "plot-", ".png"}, "png"}, {{b, "plot-", ".svg"}, "svg"}};
  NumberedWrite first = writeNumberedFiles(files);
  EXPECT_TRUE(first.problems.empty());
  EXPECT_EQ(first.number, 1);
  // plot-002.svg is taken in b: the group goes on at 3 in both folders.
  std::ofstream(b / "plot-002.svg") << "mine";
  NumberedWrite next = writeNumberedFiles(files, 2);
  EXPECT_EQ(next.number, 3);
  EXPECT_TRUE(std::filesystem::exists(a / "plot-003.png"));
  EXPECT_FALSE(std::filesystem::exists(a / "plot-002.png"));
  std::ifstream kept(b / "plot-002.svg");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "mine");

  // A companion shares its table's number.
  std::vector<ExportFile> tables{{{a, "RC-gain-", ".csv"}, "1"}, {{a, "RC-gain-", "-measured.csv"}, "2"}};
  std::ofstream(a / "RC-gain-001-measured.csv") << "old";
  EXPECT_EQ(writeNumberedFiles(tables).number, 2);
  EXPECT_TRUE(std::filesystem::exists(a / "RC-gain-002.csv"));
  EXPECT_FALSE(std::filesystem::exists(a / "RC-gain-001.csv"));

  // A folder that cannot be made says why.
  std::ofstream(dir / "file") << "x";
  std::vector<ExportFile> blocked{{{dir / "file" / "sub", "t-", ".csv"}, "x"}};
  NumberedWrite failed = writeNumberedFiles(blocked);
  ASSERT_EQ(failed.problems.size(), 1u);
  EXPECT_NE(failed.problems[0].find("Not a directory"), std::string::npos) << failed.problems[0];
  EXPECT_EQ(failed.number, 0);

  // It loses only its own files, whichever comes first in the group; the
  // others are written under one number, and the folder is told once.
  const std::filesystem::path bad = dir / "file" / "sub";
  for (bool badFirst : {true, false}) {
    const std::filesystem::path good = dir / (badFirst ? "after" : "before");
    std::vector<ExportFile> mixed{{{good, "plot-", ".png"}, "png"}, {{bad, "plot-", ".svg"}, "svg"},
                                  {{bad, "plot-", ".csv"}, "csv"}, {{good, "plot-", ".txt"}, "txt"}};
    if (badFirst) std::swap(mixed[0], mixed[1]);
    std::filesystem::create_directory(good);
    std::ofstream(good / "plot-001.txt") << "taken";
    NumberedWrite partly = writeNumberedFiles(mixed);
    ASSERT_EQ(partly.problems.size(), 1u) << badFirst;
    EXPECT_EQ(partly.problems[0], "Cannot create the folder " + bad.string() + ": Not a directory");
    EXPECT_EQ(partly.number, 2) << badFirst;
    EXPECT_EQ(partly.written, (std::vector<std::filesystem::path>{good / "plot-002.png", good / "plot-002.txt"}));
    EXPECT_TRUE(std::filesystem::exists(good / "plot-002.png"));
    EXPECT_TRUE(std::filesystem::exists(good / "plot-002.txt"));
  }
}

TEST(ExportFiles, StemsAreTheNameWithoutFolderAndExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"SALLEN.CTF", "SALLEN"}, {"rc.CTF", "rc"}, {"", "circuit"}, {"  ", "circuit"}, {"dir/LOWPASS.PTF", "LOWPASS"}};
  for (const auto& [name, stem] : cases) EXPECT_EQ(exportStem(name), stem) << name;
}

// The SVG holds the screen's lines as vector strokes at the dots' centres,
// shown twice as high, and its labels as text over white boxes.
TEST(SvgImage, LinesAndLabelsOfTheScreen) {
  PlotScreen screen;
  Graphics g(screen);
  g.beginPlot();
  g.lineDots({10, 20}, {30, 20});
  g.lineDots({30, 20}, {30, 40});
  g.lineDots({5, 5}, {5, 5});
  screen.setCursor(3, 2);
  screen.put("a<b");
  const std::string svg = svgImage(screen);
  EXPECT_NE(svg.find("width=\"640\" height=\"384\""), std::string::npos);
  EXPECT_NE(svg.find("transform=\"scale(1,2)\""), std::string::npos);
  EXPECT_NE(svg.find("M10.5 20.5 L30.5 20.5 L30.5 40.5"), std::string::npos) << svg;  // one joined path
  EXPECT_NE(svg.find("<rect x=\"5\" y=\"5\" width=\"1\" height=\"1\"/>"), std::string::npos);  // a single dot
  EXPECT_NE(svg.find("<rect x=\"8\" y=\"32\" width=\"24\" height=\"16\"/>"), std::string::npos);  // the label's cells
  EXPECT_NE(svg.find(">a&lt;b</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
}

TEST(PlotCsv, TheSweepsFrequenciesWithTheEndsAsTyped) {
  // The record keeps log10 of the ends as 32-bit reals; the table gives the
  // sweep's frequencies back from the ends as typed.
  for (const auto& [low, high] : {std::pair{3.0, 3000.0}, {0.5, 2.5e4}, {1000.0, 1e6}, {7.3, 19.0}, {1e-3, 1e12}}) {
    FrequencyPlotData d;
    d.pointCount = 10;
    d.logFreqLow = static_cast<float>(std::log10(low));
    d.logFreqHigh = static_cast<float>(std::log10(high));
    for (std::size_t i = 0; i <= 10; ++i) d.plotSamples[i] = static_cast<float>(i) / 3.0f;
    const std::string csv = frequencyCsv(d);
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frequency (rad/sec),gain (dB)");
    for (int i = 0; i <= 10; ++i) {
      ASSERT_TRUE(std::getline(lines, line));
      const double expected = std::pow(10.0, std::log10(low) + (std::log10(high) - std::log10(low)) * i / 10);
      EXPECT_EQ(std::strtod(line.c_str(), nullptr), expected) << line;
      EXPECT_EQ(std::strtof(line.c_str() + line.find(',') + 1, nullptr), static_cast<float>(i) / 3.0f) << line;
    }
  }
  TimePlotData t;
  t.pointCount = 4;
  t.tEnd = 0.1f;  // typed 0.1: the times are 0.1 i / 4, not those of the 32-bit real
  t.quantityCode = code2("C ");
  t.responseCode = code2("S ");
  EXPECT_EQ(timeCsv(t), "time (s),zero state response (A)\n0,0\n0.025,0\n0.05,0\n0.075,0\n0.1,0\n");
  EXPECT_EQ(csvName(t), "zero-state");
  // An end typed with more digits than a 32-bit real keeps stands for the
  // shortest decimal of that real, 0.011962891 for 0.011962890625.
  t.tEnd = static_cast<float>(std::strtod("0.011962890625", nullptr));
  t.pointCount = 50;
  const std::string firstRows = "time (s),zero state response (A)\n0,0\n0.00023925782,0\n";
  EXPECT_EQ(timeCsv(t).substr(0, firstRows.size()), firstRows);
  // Every time the decimal that was typed gives, rounded once.
  for (const auto& [end, n] : {std::pair{0.3f, 7}, {2.5e-6f, 200}, {-1.7f, 50}, {1e20f, 3}, {123456.7f, 199}}) {
    t.tEnd = end;
    t.pointCount = static_cast<std::int16_t>(n);
    std::istringstream lines(timeCsv(t));
    std::string line;
    std::getline(lines, line);
    const long double typed = std::strtold(shortestDecimal(end).c_str(), nullptr);
    for (int i = 0; i <= n; ++i) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(std::strtod(line.c_str(), nullptr), static_cast<double>(typed * i / n)) << end << " " << i;
    }
  }
}

PoleZeroMap butterworth() {
  // The fifth-order Butterworth poles, and a double zero at the origin.
  PoleZeroMap map;
  std::vector<double> re, im;
  for (int k = 0; k < 5; ++k) {
    const double a = M_PI * (2 * k + 6) / 10;
    re.push_back(std::cos(a));
    im.push_back(std::sin(a));
  }
  addRoots(map, re, im, true);
  addRoots(map, std::vector<double>{0.0, 0.0}, std::vector<double>{0.0, 0.0}, false);
  return map;
}

TEST(PoleZeroMap, EqualRootsAreOneMarkOfTheirMultiplicity) {
  const PoleZeroMap map = butterworth();
  ASSERT_EQ(map.points.size(), 6u);
  EXPECT_FALSE(map.points[5].pole);
  EXPECT_EQ(map.points[5].multiplicity, 2);
  EXPECT_EQ(poleZeroCsv(map).substr(0, 69), "kind,real part (1/sec),imaginary part (rad/sec),multiplicity\npole,-0.");
  EXPECT_NE(poleZeroCsv(map).find("\nzero,0,0,2\n"), std::string::npos);
}

// The marks in the frame: the poles on a circle round the origin, as far
// from it across as up and down (the scale is the same both ways).
TEST(PoleZeroMap, TheScaleIsTheSameBothWays) {
  const PoleZeroMap map = butterworth();
  test::MemoryConsole console("");
  test::RecordingPresenter::Log log;
  PlotDisplay display(console.console(), std::make_unique<test::RecordingPresenter>(log, ""));
  drawPoleZeroMap(display, map, MapView{});
  Graphics& g = display.graphics();
  const DotPoint origin = g.toDots(0.0, 0.0), left = g.toDots(-1.0, 0.0), up = g.toDots(0.0, 1.0);
  EXPECT_NEAR(origin.x - left.x, 2 * (origin.y - up.y), 2);  // a dot row is shown twice
  EXPECT_EQ(pointsBeyond(map, MapView{}), 0);
  EXPECT_EQ(display.screen().labelRow(1).find("Poles and zeros"), 33u);
}

TEST(PoleZeroMap, ZoomCountsTheRootsBeyondAndLogPolarHoldsAll) {
  PoleZeroMap map;
  addRoots(map, std::vector<double>{-1.0, -1e5, -1e5}, std::vector<double>{0.0, 1e5, -1e5}, true);
  EXPECT_EQ(decadeSpread(map), 6);
  MapView view;
  EXPECT_EQ(pointsBeyond(map, view), 0);
  view.zoom = 3;
  EXPECT_EQ(pointsBeyond(map, view), 2);
  view.scale = MapScale::LogPolar;
  EXPECT_EQ(pointsBeyond(map, view), 0);

  test::MemoryConsole console("");
  test::RecordingPresenter::Log log;
  PlotDisplay display(console.console(), std::make_unique<test::RecordingPresenter>(log, ""));
  MapView zoomed;
  zoomed.zoom = 3;
  drawPoleZeroMap(display, map, zoomed);
  EXPECT_NE(display.screen().labelRow(24).find("2 roots beyond the frame"), std::string::npos);
  drawPoleZeroMap(display, map, MapView{});
  EXPECT_NE(display.screen().labelRow(24).find("Roots span 6 decades"), std::string::npos);
}

// Both axes carry labels at rounded values in equal steps, the jw axis on
// either side of 0 however much wider the frame is than tall.
TEST(PoleZeroMap, BothAxesAreLabelledBeyondZero) {
  const struct {
    std::vector<double> re, im;
  } cases[] = {
      {{-500.0, -500.0, 0.0}, {3122.0, -3122.0, 0.0}},  // a band-pass pair
      {{-1.0, -1e6}, {0.0, 0.0}},                       // real roots only
      {{-1e-20, -1e-20}, {5e-21, -5e-21}},
      {{-2.0, 3.0}, {40.0, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.re[1]);
    PoleZeroMap map;
    addRoots(map, c.re, c.im, true);
    test::MemoryConsole console("");
    test::RecordingPresenter::Log log;
    PlotDisplay display(console.console(), std::make_unique<test::RecordingPresenter>(log, ""));
    drawPoleZeroMap(display, map, MapView{});
    std::vector<double> across, up;
    for (int row = 2; row <= 21; ++row) {
      const std::string text = display.screen().labelRow(row).substr(1, 11);
      if (text.find_first_not_of(' ') != std::string::npos) up.push_back(std::stod(text));
    }
    std::istringstream bottom(display.screen().labelRow(22));
    for (double v; bottom >> v;) across.push_back(v);
    // The jw axis runs as far up as down.
    ASSERT_GE(up.size(), 3u);
    EXPECT_LT(*std::min_element(up.begin(), up.end()), 0.0);
    EXPECT_GT(*std::max_element(up.begin(), up.end()), 0.0);
    for (const std::vector<double>* axis : {&across, &up}) {
      const std::vector<double>& v = *axis;
      ASSERT_GE(v.size(), 2u);
      EXPECT_NE(std::find(v.begin(), v.end(), 0.0), v.end());
      for (std::size_t i = 1; i < v.size(); ++i)
        EXPECT_NEAR(std::fabs(v[i] - v[i - 1]), std::fabs(v[1] - v[0]), 1e-9 * std::fabs(v[1] - v[0]));
    }
  }
}

// The last row holds the keys and the note on the view whole, in 80 columns,
// however many decades or roots the note counts; a copy (no hints) keeps the note.
TEST(PoleZeroMap, TheLastRowIsNeverCut) {
  auto roots = [](std::vector<double> re, std::vector<double> im, int times = 1) {
    PoleZeroMap map;
    for (int k = 0; k < times; ++k) addRoots(map, re, im, true);
    return map;
  };
  const struct {
    PoleZeroMap map;
    MapView view;
    std::string row;
  } cases[] = {
      {roots({-1.0, -1.0}, {1.0, -1.0}), MapView{}, "RETURN ends, L/R/U/D readout, Z/O zoom, P log-polar"},
      {roots({-1.0, -500.0, -5e5}, {0.0, 0.0, 0.0}), MapView{},
       "RETURN ends, L/R/U/D readout; Roots span 6 decades: Z zooms, P log-polar"},
      {roots({-1e-300, -1e300}, {0.0, 0.0}), MapView{},
       "RETURN ends, L/R/U/D readout; Roots span 600 decades: Z zooms, P log-polar"},
      {roots({-1.0, -1e5}, {0.0, 0.0}, 1000), MapView{MapScale::Linear, 3, std::nullopt},
       "RETURN ends, L/R/U/D readout, Z/O zoom, P log-polar; 1000 roots beyond the frame"},
      {roots({-1.0, -1e5}, {0.0, 0.0}), MapView{MapScale::Linear, 3, std::nullopt},
       "RETURN ends, L/R/U/D readout, Z/O zoom, P log-polar; 1 root beyond the frame"},
      {roots({-1.0, -500.0, -5e5}, {0.0, 0.0, 0.0}), MapView{MapScale::LogPolar, 0, std::nullopt},
       "RETURN ends, L/R/U/D readout, P linear"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    test::MemoryConsole console("");
    test::RecordingPresenter::Log log;
    PlotDisplay display(console.console(), std::make_unique<test::RecordingPresenter>(log, ""));
    drawPoleZeroMap(display, c.map, c.view);
    const std::string row = display.screen().labelRow(24);
    ASSERT_LE(c.row.size(), 80u);
    EXPECT_EQ(row, c.row + std::string(80 - c.row.size(), ' '));
    const std::size_t note = c.row.find("; ");
    std::string copy;
    for (int column = 1; column <= 80; ++column)
      copy += display.screen().plotLabel(24, column) ? display.screen().plotLabel(24, column) : ' ';
    EXPECT_EQ(copy.substr(0, copy.find_last_not_of(' ') + 1), note == std::string::npos ? "" : c.row.substr(note + 2));
  }
}

// Keys: the cursor moves, the readout names the nearest mark as the roots
// print, Z and P redraw, RETURN ends.
TEST(PoleZeroMap, TheReadoutNamesTheMarkNearestTheCursor) {
  PoleZeroMap map;
  addRoots(map, std::vector<double>{-2.0, -2.0}, std::vector<double>{0.5, -0.5}, true);
  addRoots(map, std::vector<double>{1.0}, std::vector<double>{0.0}, false);
  test::MemoryConsole console("");
  test::RecordingPresenter::Log log;
  PlotDisplay display(console.console(), std::make_unique<test::RecordingPresenter>(log, "LRRRRRRRRRRRRRRRRZP\r"));
  showPoleZeroMap(display, map, "poles-zeros");
  ASSERT_EQ(log.shown.size(), 20u);
  EXPECT_NE(log.shown[0][0].find("Poles and zeros"), std::string::npos);
  EXPECT_EQ(log.shown[1][0].substr(0, 40), " Nearest pole :  -2.000        +    j * ");
  EXPECT_EQ(log.shown[17][0].substr(0, 44), " Nearest zero :   1.000        +    j *  0.0");
  EXPECT_NE(log.shown[19][22].find("log-polar"), std::string::npos);
  const std::optional<std::size_t> near = nearestPoint(map, MapView{}, display.graphics().toDots(-1.9, -0.4));
  ASSERT_TRUE(near);
  EXPECT_EQ(*near, 1u);
}

}  // namespace
}  // namespace zarb
