// Both plots drawn dot for dot from fixed records (golden rasters), and the
// renderings of the presenters decoded back to the screen they came from.
#include <gtest/gtest.h>
#include <png.h>
#if ZARB_HAVE_SIXEL
#include <sixel/sixel.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "plot/frequency_plot.h"
#include "plot/plot_display.h"
#include "plot/presenter.h"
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
    int w, h, rows, width, height;
  };
  const Fit fits[] = {
      {480, 325, 25, 480, 288},    // an 80 x 25 xterm with its 6 x 13 font
      {804, 504, 25, 640, 384},    // 10 x 20: one whole scale fits
      {1610, 1000, 25, 1280, 768}, // twice
      {0, 0, 25, 640, 384},        // unknown size
  };
  for (const Fit& f : fits) {
    const SixelSize size = fitSixel(f.w, f.h, f.rows);
    EXPECT_EQ(size.width, f.width) << f.w << " x " << f.h;
    EXPECT_EQ(size.height, f.height) << f.w << " x " << f.h;
    if (f.h > 0) {
      EXPECT_LE(size.height, f.h * (f.rows - 1) / f.rows) << "the prompt row stays free";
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

TEST(PlotRender, PngDecodesToTheScreen) {
  PlotScreen s = sampleScreen();
  std::optional<std::vector<std::uint8_t>> png = pngImage(s);
  ASSERT_TRUE(png);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
  image.format = PNG_FORMAT_GRAY;
  ASSERT_EQ(image.width, static_cast<unsigned>(kRasterWidth));
  ASSERT_EQ(image.height, static_cast<unsigned>(kPictureRows));
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  int wrong = 0;
  for (int y = 0; y < kPictureRows; ++y)
    for (int x = 0; x < kRasterWidth; ++x)
      wrong += (pixels[static_cast<std::size_t>(y * kRasterWidth + x)] == 0) != s.shownDot(x, y / 2);
  EXPECT_EQ(wrong, 0);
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
