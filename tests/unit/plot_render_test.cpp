// Both plots drawn dot for dot from fixed records (golden rasters), and the
// renderings of the presenters decoded back to the screen they came from.
#include <gtest/gtest.h>
#include <png.h>
#if ZARB_HAVE_SIXEL
#include <sixel/sixel.h>
#endif

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "plot/frequency_plot.h"
#include "plot/plot_display.h"
#include "plot/presenter.h"
#include "plot/svg_image.h"
#include "plot/time_plot.h"
#include "tests/unit/plot_test_support.h"
#include "tests/unit/test_temp_dir.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

using test::expectGolden;
using test::MemoryConsole;
using test::RecordingPresenter;

constexpr int kPictureRows = 384;

ExperimentalData measuredPoints() {
  ExperimentalData e;
  e.expFormat = 1;
  const float points[][3] = {
      {100.0f, 4.0f, -10.0f},      // drawn
      {1000.0f, 2.0f, -45.0f},     // drawn
      {10000.0f, -20.0f, -80.0f},  // drawn
      {5.0f, 0.0f, 0.0f},          // below the plotted range of frequencies: left out
      {31622.8f, -60.0f, 0.0f},    // below yMin: left out
      {0.0f, 0.0f, 0.0f},          // no logarithm: left out
  };
  for (const auto& p : points) {
    const auto k = static_cast<std::size_t>(e.expCount++);
    e.frequency[k] = p[0];
    e.magnitude[k] = p[1];
    e.phase[k] = p[2];
  }
  return e;
}

std::string labelText(const PlotScreen& screen) {
  std::string text;
  for (int r = 1; r <= kTextRows; ++r) {
    std::string row = screen.labelRow(r);
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  return text;
}

struct Drawn {
  RecordingPresenter::Log log;
  MemoryConsole console{""};
  PlotDisplay display{console.console(), std::make_unique<RecordingPresenter>(log, "")};
};

TEST(PlotRender, FrequencyPlotWithMeasuredPoints) {
  Drawn d;
  drawFrequencyResponse(d.display, test::gainPlotRecord(), measuredPoints());
  expectGolden("frequency_gain.pbm", rasterPbm(d.display.screen().raster()));
  expectGolden("frequency_gain.labels.txt", labelText(d.display.screen()));

  // Without the points, the crosses are all that changes: three of them.
  Drawn bare;
  drawFrequencyResponse(bare.display, test::gainPlotRecord(), ExperimentalData{});
  const Raster& with = d.display.screen().raster();
  const Raster& without = bare.display.screen().raster();
  int extra = 0, missing = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < kRasterWidth; ++x) {
      extra += with.dot(x, y) && !without.dot(x, y);
      missing += !with.dot(x, y) && without.dot(x, y);
    }
  EXPECT_EQ(missing, 0);
  EXPECT_GT(extra, 3 * 8);
  EXPECT_LT(extra, 3 * 40);
}

TEST(PlotRender, TimePlotWithNegativeValues) {
  Drawn d;
  TimePlotLabels labels;
  drawTimeResponse(d.display, test::negativeTimeRecord(), labels);
  expectGolden("time_negative.pbm", rasterPbm(d.display.screen().raster()));
  expectGolden("time_negative.labels.txt", labelText(d.display.screen()));
  expectGolden("time_negative.braille.txt", [&] {
    std::string text;
    for (const std::string& line : brailleLines(d.display.screen())) text += line + "\n";
    return text;
  }());
  EXPECT_EQ(labels.title, "Complete   response");
  EXPECT_EQ(labels.unit, "Volts");
}

// The resistor voltage of an RC (1 kohm, 1 uF) under a unit impulse, sampled
// from its closed form: the impulse itself marked at t = 0 with its weight,
// the regular part -1000 e^(-1000 t) drawn to its own scale.
TEST(PlotRender, ExactImpulseResponseWithItsMark) {
  StateModel m;
  m.order = 1;
  m.a[1][1] = -1000.0;
  m.b[1] = 1000.0;
  m.c[1] = -1.0;
  m.d = 1.0;
  ReactiveAnalysis analysis;
  ASSERT_TRUE(analyseStateModel(m, analysis));
  ResponseExpansion e;
  ASSERT_EQ(expandResponse(analysis, InputFunction{}, ResponseKind::ZeroState, e), ResponseStatus::Ok);
  TimePlotData plot;
  plot.responseCode = code2("S ");
  ASSERT_EQ(sampleResponse(e, {200, 0.005}, plot, [](int) {}), TimeStatus::Ok);
  EXPECT_FLOAT_EQ(plot.plotSamples[0], -1000.0f);
  ASSERT_TRUE(plot.impulseWeight);
  EXPECT_DOUBLE_EQ(*plot.impulseWeight, 1.0);
  Drawn d;
  TimePlotLabels labels;
  drawTimeResponse(d.display, plot, labels);
  expectGolden("time_impulse.pbm", rasterPbm(d.display.screen().raster()));
  expectGolden("time_impulse.labels.txt", labelText(d.display.screen()));
  EXPECT_NE(labelText(d.display.screen()).find("Impulse of weight 1.00E+00"), std::string::npos);
}

TEST(PlotRender, TimePlotLabelsKeepTheirTextForUnknownCodes) {
  Drawn d;
  TimePlotLabels labels;
  TimePlotData t = test::negativeTimeRecord();
  t.quantityCode = code2("C ");
  t.responseCode = code2("S ");
  drawTimeResponse(d.display, t, labels);
  EXPECT_EQ(labels.unit, "Amps ");
  EXPECT_EQ(labels.title, "Zero state response");
  t.quantityCode = code2("Q ");
  t.responseCode = code2("I ");
  drawTimeResponse(d.display, t, labels);
  EXPECT_EQ(labels.unit, "Amps ");
  EXPECT_EQ(labels.title, "Zero input response");
}

// A screen with dots, a label and a cell of dots hidden by a blank label.
PlotScreen sampleScreen() {
  PlotScreen s;
  Graphics g(s);
  g.setWindow(0, 639, 191, 0);
  g.moveTo(0, 0);
  g.lineTo(639, 191);
  g.moveTo(0, 191);
  g.lineTo(639, 0);
  s.setCursor(12, 38);
  s.put("Zarb 1.0");
  s.setCursor(1, 1);
  s.put(" ");
  return s;
}

TEST(PlotRender, ShownDotsAreTheRasterUnderTheLabels) {
  PlotScreen s = sampleScreen();
  EXPECT_TRUE(s.raster().dot(0, 0));
  EXPECT_FALSE(s.shownDot(0, 0));  // the blank written in row 1, column 1 hides it
  EXPECT_TRUE(s.shownDot(100, 30));
  // The glyph of 'Z' in row 12, column 38: its top row has dots.
  int lit = 0;
  for (int x = 37 * 8; x < 38 * 8; ++x) lit += s.shownDot(x, 11 * 8 + 1);
  EXPECT_GT(lit, 3);
}

#if ZARB_HAVE_SIXEL
// A sixel picture decoded by libsixel: colour indices and the palette.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels, palette;
  int pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Decoded decodeSixel(std::string image) {
  Decoded d;
  sixel_allocator_t* allocator = nullptr;
  if (sixel_allocator_new(&allocator, nullptr, nullptr, nullptr, nullptr) != SIXEL_OK) return d;
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int colours = 0;
  d.ok = sixel_decode_raw(reinterpret_cast<unsigned char*>(image.data()), static_cast<int>(image.size()), &pixels,
                          &d.width, &d.height, &palette, &colours, allocator) == SIXEL_OK;
  if (d.ok) {
    d.pixels.assign(pixels, pixels + static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height));
    d.palette.assign(palette, palette + static_cast<std::size_t>(colours) * 3);
  }
  sixel_allocator_free(allocator, pixels);
  sixel_allocator_free(allocator, palette);
  sixel_allocator_unref(allocator);
  return d;
}
#endif

TEST(PlotRender, SixelDecodesToTheScreen) {
#if !ZARB_HAVE_SIXEL
  GTEST_SKIP() << "libsixel-dev is not installed: the sixel picture is not decoded";
#else
  PlotScreen s = sampleScreen();
  const Decoded d = decodeSixel(sixelImage(s));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, kRasterWidth);
  ASSERT_EQ(d.height, kPictureRows);
  int wrong = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) wrong += (d.pixel(x, y) == 1) != s.shownDot(x, y / 2);
  EXPECT_EQ(wrong, 0);
  // Colour 1 is white, colour 0 black.
  ASSERT_GE(d.palette.size(), 6u);
  EXPECT_EQ(d.palette[3], 255);
  EXPECT_EQ(d.palette[0], 0);
#endif
}

// Scaled to a terminal's text area: the size that fits above the prompt row
// with the proportions kept, and every lit pixel of the screen still lit
// under the smaller picture (no line lost), nothing lit where the screen is dark.
TEST(PlotRender, SixelScaledToTheTerminal) {
  struct Fit {
    int w, h, columns, rows, width, height;
  };
  const Fit fits[] = {
      {480, 325, 80, 25, 480, 288},     // an 80 x 25 xterm with its 6 x 13 font, no border counted
      {484, 394, 80, 30, 480, 288},     // 80 x 30 with a border of 2 pixels counted: whole cells only
      {1004, 804, 100, 40, 1000, 600},  // 100 x 40 with a 10 x 20 font: larger, not a whole multiple
      {804, 504, 80, 25, 800, 480},     // 10 x 20
      {1610, 1000, 80, 25, 1600, 960},  // 20 x 40
      {1610, 500, 80, 25, 800, 480},    // the height decides
      {480, 260, 80, 20, 411, 246},     // 20 rows of 13 pixels: 19 for the picture
      {0, 0, 80, 25, 640, 384},         // unknown size
  };
  for (const Fit& f : fits) {
    const SixelSize size = fitSixel(f.w, f.h, f.columns, f.rows);
    EXPECT_EQ(size.width, f.width) << f.w << " x " << f.h;
    EXPECT_EQ(size.height, f.height) << f.w << " x " << f.h;
    if (f.h > 0) {
      EXPECT_LE(size.width, f.w / f.columns * f.columns) << "within the text area";
      EXPECT_LE(size.height, f.h / f.rows * (f.rows - 1)) << "the prompt row stays free";
    }
  }
#if !ZARB_HAVE_SIXEL
  GTEST_SKIP() << "libsixel-dev is not installed: the sixel picture is not decoded";
#else
  PlotScreen s = sampleScreen();
  const Decoded d = decodeSixel(sixelImage(s, 480, 288));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, 480);
  ASSERT_EQ(d.height, 288);
  // Each pixel covers the screen's pixels from its own start to the next
  // one's (at least one): lit exactly when one of them is.
  auto first = [](int i, int to, int from) { return i * from / to; };
  int wrong = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      bool any = false;
      const int top = first(y, 288, kPictureRows), left = first(x, 480, kRasterWidth);
      for (int py = top; py < std::max(top + 1, first(y + 1, 288, kPictureRows)); ++py)
        for (int px = left; px < std::max(left + 1, first(x + 1, 480, kRasterWidth)); ++px)
          any = any || s.shownDot(px, py / 2);
      wrong += (d.pixel(x, y) == 1) != any;
    }
  EXPECT_EQ(wrong, 0);
#endif
}

// The grey pixels of a 640 x 384 PNG, or nothing.
std::vector<png_byte> decodePng(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_GRAY;
  if (image.width != static_cast<unsigned>(kRasterWidth) || image.height != static_cast<unsigned>(kPictureRows))
    return {};
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

// Pixels of the picture that differ from the screen's bits (black = set).
int pngDifferences(const std::vector<png_byte>& pixels, const PlotScreen::ShownBits& bits) {
  int wrong = 0;
  for (int y = 0; y < kPictureRows; ++y)
    for (int x = 0; x < kRasterWidth; ++x) {
      const bool set = (bits[static_cast<std::size_t>((y / 2) * kTextColumns + x / 8)] & (0x80u >> (x % 8))) != 0;
      wrong += (pixels[static_cast<std::size_t>(y * kRasterWidth + x)] == 0) != set;
    }
  return wrong;
}

TEST(PlotRender, PngDecodesToTheScreen) {
  PlotScreen s = sampleScreen();
  std::optional<std::vector<std::uint8_t>> png = pngImage(s);
  ASSERT_TRUE(png);
  const std::vector<png_byte> pixels = decodePng(*png);
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pngDifferences(pixels, s.shownBits()), 0);
}

// The keys of a plot are for the screen: its PNG copy is the plot alone. A
// readout leaves the copy as the plot was last shown, with the mark and the
// value read, still without the keys.
TEST(PlotRender, ThePngCopyLeavesTheKeysOutAndKeepsTheReadout) {
  struct Case {
    const char* name;
    const char* keys;  // the plot's keys: RETURN ends it, another starts the readout
    bool marked;
  };
  const Case cases[] = {{"time plot", "\n", false}, {"frequency plot", "\n", false},
                        {"frequency readout", "xLLLU\n", true}};
  for (const Case& c : cases) {
    test::TempDir dir;
    RecordingPresenter::Log log;
    MemoryConsole console("N\n");  // no measured points
    PlotDisplay display(console.console(), std::make_unique<RecordingPresenter>(log, c.keys),
                        PlotOptions{PresenterChoice::Braille, dir.path(), dir.path(), std::nullopt});
    if (std::string_view(c.name) == "time plot") {
      TimePlotLabels labels;
      drawTimePlot(display, test::negativeTimeRecord(), labels);
    } else {
      drawFrequencyPlot(display, test::gainPlotRecord(),
                        GainPhaseSource{[](const void*, double, bool) { return -3.0; }, nullptr});
    }
    const PlotScreen& screen = display.screen();
    EXPECT_EQ(screen.marked(), c.marked) << c.name;
    // What the screen showed last held the keys.
    const std::vector<std::string>& shown = log.shown.back();
    EXPECT_TRUE(shown[0].find("RETURN") != std::string::npos || shown[23].find("RETURN") != std::string::npos)
        << c.name;
    const std::vector<png_byte> pixels = decodePng(test::readBytes((dir / "plot-001.png").string()));
    ASSERT_FALSE(pixels.empty()) << c.name;
    EXPECT_EQ(pngDifferences(pixels, screen.shownBits(PlotScreen::Hints::Left)), 0) << c.name;
    EXPECT_GT(pngDifferences(pixels, screen.shownBits()), 0) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "plot-002.png")) << c.name;
    // The SVG copy is the same picture: the mark's lines in it, the keys not.
    const std::string svg = test::readFile((dir / "plot-001.svg").string());
    EXPECT_EQ(svg.find("RETURN"), std::string::npos) << c.name;
    EXPECT_EQ(svg.find("L/R"), std::string::npos) << c.name;
    EXPECT_EQ(svg, svgImage(screen)) << c.name;
  }
}

// The mark of a readout is drawn as the plot is, on the raster and in its
// strokes (a box round the point, a dashed line at its frequency inside the
// frame), and taken away whole.
TEST(PlotRender, TheReadoutMarkComesAndGoesWithoutATrace) {
  PlotScreen s = sampleScreen();
  Graphics g(s);
  g.setWindow(0, 639, 191, 0);  // world coordinates are the dots
  const Raster plain = s.raster();
  const std::size_t strokes = s.strokes().size();
  g.markPoint(300, 100, 180, 20);
  EXPECT_TRUE(s.marked());
  EXPECT_GT(s.strokes().size(), strokes + 4);
  for (const auto& [x, y] : {std::pair{296, 98}, std::pair{304, 98}, std::pair{296, 102}, std::pair{304, 102},
                             std::pair{300, 98}, std::pair{296, 100}})
    EXPECT_TRUE(s.raster().dot(x, y)) << x << ", " << y;
  EXPECT_EQ(s.raster().dot(300, 100), plain.dot(300, 100));  // the point itself stays as the curve has it
  EXPECT_TRUE(s.raster().dot(300, 24));    // the dashed line: two rows on, two off
  EXPECT_TRUE(s.raster().dot(300, 25));
  EXPECT_FALSE(s.raster().dot(300, 26));
  EXPECT_FALSE(s.raster().dot(300, 20));   // not on the frame itself
  EXPECT_FALSE(s.raster().dot(300, 180));
  int added = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < kRasterWidth; ++x) {
      EXPECT_FALSE(plain.dot(x, y) && !s.raster().dot(x, y)) << "a dot lost at " << x << ", " << y;
      if (s.raster().dot(x, y) && !plain.dot(x, y)) {
        ++added;
        EXPECT_LE(std::abs(x - 300), 4) << x << ", " << y;
      }
    }
  EXPECT_GT(added, 40);
  // A new mark replaces the old one; a value that cannot be drawn has the line alone.
  g.markPoint(500, std::numeric_limits<double>::quiet_NaN(), 180, 20);
  EXPECT_FALSE(s.raster().dot(296, 98));
  EXPECT_TRUE(s.raster().dot(500, 100));
  EXPECT_FALSE(s.raster().dot(496, 100));
  s.clearMark();
  EXPECT_FALSE(s.marked());
  EXPECT_TRUE(std::ranges::equal(s.raster().memory(), plain.memory()));
  EXPECT_EQ(s.strokes().size(), strokes);
}

// Hints show on the screen over the plot and hide its dots there; the plot
// under them is what its copies show.
TEST(PlotRender, HintsAreForTheScreenOnly) {
  PlotScreen s = sampleScreen();
  s.putHint(12, 38, "KEYS");
  EXPECT_EQ(s.label(12, 38), 'K');
  EXPECT_EQ(s.plotLabel(12, 38), 'Z');
  EXPECT_EQ(s.label(12, 43), '1');  // "Zarb 1.0" goes on after the hint
  EXPECT_NE(s.shownBits(), s.shownBits(PlotScreen::Hints::Left));
  PlotScreen plain = sampleScreen();
  EXPECT_EQ(s.shownBits(PlotScreen::Hints::Left), plain.shownBits());
  s.clearHints();
  EXPECT_EQ(s.shownBits(), plain.shownBits());
}

// A PNG copy that cannot be written names the real cause once the plot has
// ended, not the missing folder that a failed creation leaves.
TEST(PlotRender, APngCopyThatCannotBeWrittenSaysWhy) {
  test::TempDir dir;
  dir.write("file");
  RecordingPresenter::Log log;
  MemoryConsole console("");
  PlotDisplay display(console.console(), std::make_unique<RecordingPresenter>(log, ""),
                      PlotOptions{PresenterChoice::Braille, dir / "file" / "plots", {}, {}});
  display.beginPlot();
  display.present();
  display.endPlot();
  // A read-only file system is one of the fault tests.
  const std::string out = console.output();
  EXPECT_NE(out.find("Cannot create the folder " + (dir / "file" / "plots").string() + ": Not a directory"),
            std::string::npos)
      << out;
}

TEST(PlotRender, BrailleCells) {
  PlotScreen s;
  // One dot in each of the eight 4 x 2 blocks of cell (1, 1): the full character.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) s.raster().plotDot(c * 4 + 3, r * 2 + 1, 1);
  // Cell (1, 2): only the block at the top right, the dot at the top left of cell (1, 3).
  s.raster().plotDot(8 + 4, 0, 1);
  s.raster().plotDot(16, 0, 1);
  s.setCursor(2, 80);
  s.put("X");
  std::vector<std::string> lines = brailleLines(s);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], "\u28FF\u2808\u2801");
  EXPECT_EQ(lines[1], std::string(79, ' ') + "X");
  EXPECT_EQ(lines[2], "");
}

TEST(PlotRender, SixelAnswerOfTheTerminal) {
  struct Case {
    const char* answer;
    bool sixel;
  };
  const Case cases[] = {{"\x1b[?62;4;6;22c", true},  {"\x1b[?63;1;2;4c", true}, {"\x1b[?4c", true},
                        {"\x1b[?1;2c", false},        {"\x1b[?62;14;6c", false}, {"", false},
                        {"\x1b[?62;44c", false},      {"\x1b[>41;4c", false}};
  for (const Case& c : cases) EXPECT_EQ(announcesSixel(c.answer), c.sixel) << c.answer + 1;
}

}  // namespace
}  // namespace zarb
