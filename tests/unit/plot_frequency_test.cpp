// The measured-point reader and dialogue, and the readout of the
// frequency-response plot.
#include "plot/frequency_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "plot/measured_points.h"
#include "plot/plot_csv.h"
#include "plot/plot_display.h"
#include "plot/plot_file.h"
#include "tests/unit/plot_test_support.h"
#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

using test::MemoryConsole;
using test::RecordingPresenter;

TEST(MeasuredPoints, ColumnsPerFormat) {
  struct Case {
    int format;
    const char* text;
    float frequency, magnitude, phase;
  };
  const Case cases[] = {
      {1, "100 -3 -45\n", 100, -3, -45},
      {1, "100,-3,-45, 7 8\n", 100, -3, -45},  // values beyond those needed are ignored
      {2, "1E3  -6.5  99\n", 1000, -6.5f, 0},
      {3, "  20, -90\r\n", 20, 0, -90},        // a DOS line end
      {3, "5 /\n", 5, 0, 0},                    // a slash ends the numbers of the line
  };
  for (const Case& c : cases) {
    MeasuredPointRead r = readMeasuredPoints(c.text, c.format);
    ASSERT_EQ(r.data.expCount, 1) << c.text;
    EXPECT_EQ(r.data.expFormat, c.format);
    EXPECT_EQ(r.data.frequency[0], c.frequency) << c.text;
    EXPECT_EQ(r.data.magnitude[0], c.magnitude) << c.text;
    EXPECT_EQ(r.data.phase[0], c.phase) << c.text;
    EXPECT_TRUE(r.unreadableLines.empty()) << c.text;
  }
}

TEST(MeasuredPoints, UnreadableLinesAreNamedAndSkipped) {
  MeasuredPointRead r = readMeasuredPoints("10 1 2\nfreq mag phase\n\n20 3\n30 4 5\n1e99 0 0\n40 6 7", 1);
  // Line 4 is short of its phase; line 6 is beyond a 32-bit real; line 7 has
  // no line end and still counts.
  EXPECT_EQ(r.data.expCount, 3);
  EXPECT_EQ(r.data.frequency[1], 30.0f);
  EXPECT_EQ(r.data.frequency[2], 40.0f);
  EXPECT_EQ(r.data.frequency[3], 0.0f);  // nothing of a skipped line is kept
  EXPECT_EQ(r.unreadableLines, (std::vector<int>{2, 3, 4, 6}));
  r = readMeasuredPoints("10 1 2\n20 3 4", 1);
  EXPECT_EQ(r.data.expCount, 2);
}

TEST(MeasuredPoints, AtMostAHundredPoints) {
  std::string text;
  for (int i = 1; i <= 150; ++i) text += std::to_string(i) + " " + std::to_string(-i) + "\n";
  MeasuredPointRead r = readMeasuredPoints(text, 2);
  EXPECT_EQ(r.data.expCount, 100);
  EXPECT_EQ(r.data.frequency[99], 100.0f);
  // Skipped lines do not count against the hundred.
  r = readMeasuredPoints("bad\n" + text, 2);
  EXPECT_EQ(r.data.expCount, 100);
  EXPECT_EQ(r.data.frequency[99], 100.0f);
  EXPECT_EQ(r.unreadableLines, std::vector<int>{1});
  EXPECT_EQ(readMeasuredPoints(text, 0).data.expCount, 0);
}

// The dialogue in a folder of its own.
class ExperimentalDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  test::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(ExperimentalDialog, Answers) {
  std::string hundred;
  for (int i = 1; i <= 150; ++i) hundred += std::to_string(i) + " " + std::to_string(i) + "\n";
  dir_.write("points.txt", hundred);
  dir_.write("TWO.DAT", "10 -1\nten -2\n1000 -3\n");
  struct Case {
    const char* input;
    int format, count;
    const char* output;  // after the form feed of the cleared screen
  };
  const Case cases[] = {
      {"N\n", 0, 0, "Use experimental data (Y/N) ? \n"},
      {"n\n", 0, 0, "Use experimental data (Y/N) ? \n"},
      {"Y\n0\n", 0, 0,
       "Use experimental data (Y/N) ? \n1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n"
       "3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"},
      {"\n4\nx\n\n2\nnone.txt\n\n", 0, 0,
       "Use experimental data (Y/N) ? \n"
       "1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"
       "Invalid entry\n(0 = plot without experimental data)\n"
       "1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"
       "Invalid entry\n(0 = plot without experimental data)\n"
       "1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"
       "Invalid entry\n(0 = plot without experimental data)\n"
       "1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"
       "Enter file name (include extension) : \nNo file found. Press <return> to continue.\n"},
      {"Y\n2\npoints.txt\n\n", 2, 100,
       "Use experimental data (Y/N) ? \n"
       "1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"
       "Enter file name (include extension) : \n100 points loaded.  Press <return> to continue.\n"},
      {"Y\n3\ntwo.dat\n\n", 3, 2,
       "Use experimental data (Y/N) ? \n"
       "1 - Frequency, Magnitude, Phase\n2 - Frequency, Magnitude\n3 - Frequency, Phase\nSelect data file format (1,2,3) :\n"
       "Enter file name (include extension) : \nLine    2 cannot be read as numbers; skipped.\n"
       " 2 points loaded.  Press <return> to continue.\n"},
  };
  for (const Case& c : cases) {
    MemoryConsole mc(c.input);
    ExperimentalData d = askExperimentalData(mc.console());
    EXPECT_EQ(d.expFormat, c.format) << c.input;
    EXPECT_EQ(d.expCount, c.count) << c.input;
    EXPECT_EQ(mc.output(), std::string("\f\n") + c.output) << c.input;
  }
}

// The readout over a transfer function 1000 / (s + 1000) sampled from 10 to
// 1e5 rad/sec.
double lowPass(const void* /*context*/, double omega, bool gain) {
  const double ratio = omega / 1000.0;
  return gain ? -10.0 * std::log10(1.0 + ratio * ratio) : -std::atan(ratio) * 180.0 / 3.141592653589793;
}

struct Readout {
  RecordingPresenter::Log log;
  std::vector<std::string> last;  // label rows of the last screen shown
};

Readout runReadout(const std::string& keys, const GainPhaseSource& source, std::string_view kind = kGainPlot) {
  Readout r;
  MemoryConsole mc("");
  PlotDisplay display(mc.console(), std::make_unique<RecordingPresenter>(r.log, keys));
  FrequencyPlotData d = test::gainPlotRecord();
  d.plotKind = code2(kind);
  drawFrequencyResponse(display, d, ExperimentalData{});
  readoutDialog(display, d, source);
  if (!r.log.shown.empty()) r.last = r.log.shown.back();
  return r;
}

// The readout of an unwrapped phase curve reads on the curve's branch: the
// exact phase, +90 degrees, where the curve runs at -270.
TEST(Readout, PhaseOnTheBranchOfTheCurve) {
  RecordingPresenter::Log log;
  MemoryConsole mc("");
  PlotDisplay display(mc.console(), std::make_unique<RecordingPresenter>(log, ""));
  FrequencyPlotData d = test::gainPlotRecord();
  d.plotKind = code2(kPhasePlot);
  for (int i = 0; i <= d.pointCount; ++i) d.plotSamples[static_cast<std::size_t>(i)] = -269.0f - 0.05f * static_cast<float>(i);
  d.yMin = -271.0f;
  d.yMax = -269.0f;
  const GainPhaseSource source{[](const void*, double, bool) { return 90.0; }, nullptr};
  readoutDialog(display, d, source);
  ASSERT_FALSE(log.shown.empty());
  EXPECT_EQ(log.shown.back()[11].substr(2, 9), "-2.70E+02");
}

// Measured points beyond the curve's values widen the value axis; a point
// off the frequency axis (or at 0 rad/sec) cannot be placed and is counted.
TEST(MeasuredPoints, WidenTheValueAxisOrAreCounted) {
  FrequencyPlotData d;
  d.plotKind = code2(kGainPlot);
  d.logFreqLow = 1.0f;
  d.logFreqHigh = 3.0f;
  d.yMin = -10.0f;
  d.yMax = 5.0f;
  ExperimentalData e;
  e.expFormat = 1;
  const float points[][3] = {{100, 12, -200}, {50, -30, 20}, {5, 90, 0}, {0, 50, 0}, {2000, 0, 0}};
  for (const auto& p : points) {
    const auto k = static_cast<std::size_t>(e.expCount++);
    e.frequency[k] = p[0];
    e.magnitude[k] = p[1];
    e.phase[k] = p[2];
  }
  int outside = 0;
  const FrequencyPlotData gain = withMeasuredPoints(d, e, outside);
  EXPECT_EQ(outside, 3);
  EXPECT_EQ(gain.yMin, -30.0f);
  EXPECT_EQ(gain.yMax, 12.0f);
  d.plotKind = code2(kPhasePlot);
  const FrequencyPlotData phase = withMeasuredPoints(d, e, outside);
  EXPECT_EQ(phase.yMin, -200.0f);
  EXPECT_EQ(phase.yMax, 20.0f);
  e.expFormat = 0;
  EXPECT_EQ(withMeasuredPoints(d, e, outside).yMax, 5.0f);
  EXPECT_EQ(outside, 0);
}

TEST(Readout, StartsAtTheMiddleFrequency) {
  const GainPhaseSource source{lowPass, nullptr};
  Readout r = runReadout("", source);
  ASSERT_EQ(r.log.shown.size(), 1u);
  // " Change=" starts in column 65, over the blanks after the instructions.
  EXPECT_EQ(r.last[0], " L/R to select digit, U/D to change, RETURN ends" + std::string(16, ' ') + " Change=1.E+00  ");
  EXPECT_EQ(r.last[11].substr(2, 9), "-3.01E+00");   // the gain at 1000 rad/sec
  EXPECT_EQ(r.last[22].substr(38, 10), "1.0000E+03");
  EXPECT_EQ(r.last[1].substr(2, 9), "         ");    // the outer labels are blanked out
  EXPECT_EQ(r.last[21].substr(2, 9), "         ");
  EXPECT_EQ(r.last[22].substr(11, 10), "          ");
  EXPECT_EQ(r.last[22].substr(66, 10), "          ");
  EXPECT_EQ(r.log.leaves, 1);
}

TEST(Readout, Keys) {
  const GainPhaseSource source{lowPass, nullptr};
  struct Case {
    const char* keys;
    const char* change;     // columns 65 to 78 of row 1
    const char* value;      // row 12, columns 3 to 11
    const char* frequency;  // row 23, columns 39 to 48
    std::size_t shown;
  };
  const Case cases[] = {
      {"lll", " Change=1.E+03", "-3.01E+00", "1.0000E+03", 4},
      {"LLLU", " Change=1.E+03", "-6.99E+00", "2.0000E+03", 5},
      {"LLLLLUU", " Change=1.E+05", "-3.01E+00", "1.0000E+03", 6},  // 1e3 + 1e5 is past the end
      {"LLLLDDDD", " Change=1.E+04", "-3.01E+00", "1.0000E+03", 5},  // below 10 rad/sec: refused
      {"RRd", " Change=1.E-02", "-3.01E+00", "9.9999E+02", 4},
      {"xyz?", " Change=1.E+00", "-3.01E+00", "1.0000E+03", 1},     // other keys do nothing
  };
  for (const Case& c : cases) {
    Readout r = runReadout(c.keys, source);
    EXPECT_EQ(r.log.shown.size(), c.shown) << c.keys;
    EXPECT_EQ(r.last[0].substr(64, 14), c.change) << c.keys;
    EXPECT_EQ(r.last[11].substr(2, 9), c.value) << c.keys;
    EXPECT_EQ(r.last[22].substr(38, 10), c.frequency) << c.keys;
  }
  Readout phase = runReadout("", source, kPhasePlot);
  EXPECT_EQ(phase.last[11].substr(2, 9), "-4.50E+01");
}

// The step stays a number: an L that would make it infinite, or an R that
// would take it below the normal doubles, is refused, so the way back works.
TEST(Readout, StepStaysWithinTheDoubles) {
  const GainPhaseSource source{lowPass, nullptr};
  Readout r = runReadout(std::string(400, 'L') + std::string(308, 'R') + "U", source);
  EXPECT_EQ(r.last[0].substr(64, 14), " Change=1.E+00");
  EXPECT_EQ(r.last[22].substr(38, 10), "1.0010E+03");
  EXPECT_EQ(r.log.shown.size(), 1u + 308 + 308 + 1);
  r = runReadout(std::string(400, 'R') + std::string(307, 'L') + "U", source);
  EXPECT_EQ(r.last[0].substr(64, 14), " Change=1.E+00");
  EXPECT_EQ(r.last[22].substr(38, 10), "1.0010E+03");
}

// The mark stands where the readout reads: at the frequency shown and the
// value shown (held at the frame when it lies beyond it), one mark at a time.
TEST(Readout, TheMarkFollowsThePointRead) {
  struct Case {
    const char* keys;
    double omega;
    double value;
  };
  const GainPhaseSource source{lowPass, nullptr};
  const Case cases[] = {{"", 1000.0, lowPass(nullptr, 1000.0, true)},
                        {"LLLU", 2000.0, lowPass(nullptr, 2000.0, true)},
                        {"LLLLUUUUUUUUU", 91000.0, lowPass(nullptr, 91000.0, true)}};
  for (const Case& c : cases) {
    RecordingPresenter::Log log;
    MemoryConsole mc("");
    PlotDisplay display(mc.console(), std::make_unique<RecordingPresenter>(log, c.keys));
    const FrequencyPlotData d = test::gainPlotRecord();
    drawFrequencyResponse(display, d, ExperimentalData{});
    const Raster plain = display.screen().raster();
    readoutDialog(display, d, source);
    ASSERT_TRUE(display.screen().marked()) << c.keys;
    const double uy = (d.yMax - d.yMin) / 84.0;
    const double y = std::clamp(c.value, d.yMin - uy, d.yMax + uy);
    const DotPoint at = display.graphics().toDots(std::log10(c.omega), y);
    const Raster& marked = display.screen().raster();
    EXPECT_TRUE(marked.dot(at.x - 4, at.y - 2) && marked.dot(at.x + 4, at.y + 2)) << c.keys;
    for (int yy = 0; yy < 192; ++yy)
      for (int x = 0; x < kRasterWidth; ++x)
        if (marked.dot(x, yy) != plain.dot(x, yy)) {
          EXPECT_LE(std::abs(x - at.x), 4) << c.keys << " at " << x;
        }
  }
}

// Samples on a pole or zero of the jw axis: +infinity runs the curve to the
// top of the frame, -infinity to the bottom, and the curve is broken at one
// without a value. The CSV says inf, -inf and nothing; the plot file keeps
// them (as finite reals that it loads again), and the loaded plot draws and
// reads the same.
TEST(FrequencyPlot, SamplesOffTheFrameOrWithoutValue) {
  FrequencyPlotData d = test::gainPlotRecord();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  d.plotSamples[36] = kInf;
  d.plotSamples[6] = -kInf;
  d.plotSamples[23] = std::numeric_limits<float>::quiet_NaN();
  RecordingPresenter::Log log;
  MemoryConsole mc("");
  PlotDisplay display(mc.console(), std::make_unique<RecordingPresenter>(log, ""));
  drawFrequencyResponse(display, d, ExperimentalData{});
  const Raster& raster = display.screen().raster();
  const Graphics& g = display.graphics();
  const double uy = (d.yMax - d.yMin) / 84.0;
  const auto x = [&](int i) { return d.logFreqLow + (static_cast<double>(d.logFreqHigh) - d.logFreqLow) * i / 40.0; };
  // The curve comes up to the top edge at its sample (the dot row below the
  // frame's), and down to the bottom edge.
  const DotPoint top = g.toDots(x(36), d.yMax + uy), bottom = g.toDots(x(6), d.yMin - uy);
  for (int r = top.y + 1; r <= top.y + 4; ++r) EXPECT_TRUE(raster.dot(top.x, r)) << r;
  for (int r = bottom.y - 4; r <= bottom.y - 1; ++r) EXPECT_TRUE(raster.dot(bottom.x, r)) << r;
  // Nothing between the frame's edges where the sample has no value.
  const DotPoint gap = g.toDots(x(23), d.yMax + uy), frameBottom = g.toDots(x(23), d.yMin - uy);
  for (int r = gap.y + 1; r < frameBottom.y; ++r) EXPECT_FALSE(raster.dot(gap.x, r)) << r;

  const GainPhaseSource read = sampleSource(d);
  EXPECT_EQ(read.at(std::pow(10.0, x(36)), true), kInf);
  EXPECT_EQ(read.at(std::pow(10.0, (x(35) + x(36)) / 2), true), kInf);
  EXPECT_EQ(read.at(std::pow(10.0, (x(6) + x(7)) / 2), true), -kInf);
  EXPECT_TRUE(std::isnan(read.at(std::pow(10.0, (x(22) + x(23)) / 2), true)));
  EXPECT_EQ(read.at(std::pow(10.0, x(24)), true), d.plotSamples[24]);

  const std::string csv = frequencyCsv(d);
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = csv.find('\n', at)) != std::string::npos; at = end + 1)
    rows.push_back(csv.substr(at, end - at));
  ASSERT_EQ(rows.size(), 42u);
  EXPECT_EQ(rows[37].substr(rows[37].find(',')), ",inf");
  EXPECT_EQ(rows[7].substr(rows[7].find(',')), ",-inf");
  EXPECT_EQ(rows[24].substr(rows[24].find(',')), ",");
  EXPECT_NE(rows[25].find(',') + 1, rows[25].size());

  FrequencyPlotData loaded;
  ASSERT_EQ(decodePlotFile(encodePlotFile(d), loaded), PlotFileStatus::Ok);
  EXPECT_EQ(loaded.plotSamples[36], kInf);
  EXPECT_EQ(loaded.plotSamples[6], -kInf);
  EXPECT_TRUE(std::isnan(loaded.plotSamples[23]));
  EXPECT_EQ(frequencyCsv(loaded), csv);
  PlotDisplay again(mc.console(), std::make_unique<RecordingPresenter>(log, ""));
  drawFrequencyResponse(again, loaded, ExperimentalData{});
  EXPECT_TRUE(std::ranges::equal(again.screen().raster().memory(), raster.memory()));
}

TEST(Readout, WithoutTransferFunction) {
  Readout r = runReadout("UDL\n", GainPhaseSource{});
  ASSERT_EQ(r.log.shown.size(), 1u);
  EXPECT_EQ(r.last[0].substr(0, 45), " No transfer function in memory (run R first)");
  EXPECT_EQ(r.last[22].substr(38, 10), "1.0000E+03");  // the drawing's labels stay
  EXPECT_EQ(r.log.leaves, 1);
}

TEST(Readout, ReturnAfterThePlotEndsWithoutReadout) {
  RecordingPresenter::Log log;
  MemoryConsole mc("N\n");
  PlotDisplay display(mc.console(), std::make_unique<RecordingPresenter>(log, "\n"));
  drawFrequencyPlot(display, test::gainPlotRecord(), GainPhaseSource{lowPass, nullptr});
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.begins, 1);
  EXPECT_EQ(log.leaves, 1);
  EXPECT_EQ(log.shown[0][0].find("L/R"), std::string::npos);
  // Ends in text mode: the screen is cleared.
  EXPECT_TRUE(mc.output().ends_with("\f\n"));
}

}  // namespace
}  // namespace zarb
