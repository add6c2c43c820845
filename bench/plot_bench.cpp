// Drawing and presenting a 201-point plot: the drawing of each plot alone,
// then each presenter's rendering of a drawn screen (braille text, sixel,
// PNG). The window presenter is measured with --benchmark_filter=Window when
// DISPLAY names an X server. Run build-bench/bench/plot_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/console/console.h"
#include "plot/frequency_plot.h"
#include "plot/plot_display.h"
#include "plot/presenter.h"
#include "plot/time_plot.h"
#include "plot/window_presenter.h"

namespace zarb {
namespace {

// A presenter that shows nothing, for timing the drawing alone.
class NoPresenter : public PlotPresenter {
 public:
  void show(const PlotScreen&) override {}
  // Answers at once with a fixed key, so a drawing that asks for one does not hold up the timing
  // loop.
  int getKey() override { return 13; }
  void waitForReturn() override {}
};

// The member order matters: sink must be open before console takes it, and console must exist
// before display is built on it.
struct Bench {
  std::FILE* sink = std::fopen("/dev/null", "w");
  Console console{stdin, sink, ConsoleMode::Plain};
  PlotDisplay display{console, std::make_unique<NoPresenter>()};
  ~Bench() { std::fclose(sink); }
};

// A falling gain curve over six decades. pointCount counts intervals, so 200 means 201 samples, 0
// to 200. Sample 100 lies at w = 1000, where g is -10 log10(2), about -3; the last, at w = 1e6, is
// about -120.
FrequencyPlotData frequencyRecord() {
  FrequencyPlotData d;
  d.pointCount = 200;
  d.logFreqLow = 0.0f;
  d.logFreqHigh = 6.0f;
  // The limits start reversed, so the first sample replaces both and the range comes from the data
  // alone.
  d.yMin = 1e38f;
  d.yMax = -1e38f;
  for (int i = 0; i <= 200; ++i) {
    const double w = std::pow(10.0, 6.0 * i / 200);
    const float g = static_cast<float>(-10 * std::log10(1 + std::pow(w / 1000, 4)));
    d.plotSamples[static_cast<std::size_t>(i)] = g;
    d.yMin = std::min(d.yMin, g);
    d.yMax = std::max(d.yMax, g);
  }
  return d;
}

// The points share the curve's frequency range but stop short of its end: i = 99 gives 10^5.94,
// about 871000. Magnitudes fall evenly from 0 to -49.5.
ExperimentalData hundredPoints() {
  ExperimentalData e;
  e.expFormat = 2;
  for (int i = 0; i < 100; ++i) {
    e.frequency[static_cast<std::size_t>(i)] = static_cast<float>(std::pow(10.0, 6.0 * i / 100));
    e.magnitude[static_cast<std::size_t>(i)] = -0.5f * static_cast<float>(i);
  }
  e.expCount = 100;
  return e;
}

TimePlotData timeRecord() {
  TimePlotData d;
  d.pointCount = 200;
  d.tEnd = 0.01f;
  d.yMin = 1e38f;
  d.yMax = -1e38f;
  for (int i = 0; i <= 200; ++i) {
    const double t = 0.01 * i / 200;
    // A damped oscillation that starts at 1 - 1.6 - 0.3 = -0.9, overshoots and settles towards
    // 0.7. Over the 0.01 of tEnd the cosine turns through 20 radians, a little over three periods.
    const float v = static_cast<float>(1 - std::exp(-400 * t) * std::cos(2000 * t) * 1.6 - 0.3);
    d.plotSamples[static_cast<std::size_t>(i)] = v;
    d.yMin = std::min(d.yMin, v);
    d.yMax = std::max(d.yMax, v);
  }
  return d;
}

void BM_DrawFrequencyPlot(benchmark::State& state) {
  Bench b;
  // The records are made before the loop, so only the drawing is timed.
  const FrequencyPlotData d = frequencyRecord();
  const ExperimentalData e = hundredPoints();
  for (auto _ : state) {
    drawFrequencyResponse(b.display, d, e);
    // Handing over the raster's address makes the drawn pixels count as used, so the drawing
    // cannot be optimised away.
    benchmark::DoNotOptimize(b.display.screen().raster().memory().data());
  }
}
BENCHMARK(BM_DrawFrequencyPlot);

void BM_DrawTimePlot(benchmark::State& state) {
  Bench b;
  const TimePlotData d = timeRecord();
  TimePlotLabels labels;
  for (auto _ : state) {
    drawTimeResponse(b.display, d, labels);
    benchmark::DoNotOptimize(b.display.screen().raster().memory().data());
  }
}
BENCHMARK(BM_DrawTimePlot);

// Draws once per process and hands the same picture to each presenter benchmark. The flag matters
// because the library may call a benchmark function several times while it settles the iteration
// count. The statics outlive the callers, so the returned reference stays valid; callers fetch it
// before their timed loop to keep the first drawing out of the result.
const PlotScreen& drawnScreen() {
  static Bench b;
  static bool drawn = false;
  if (!drawn) {
    drawFrequencyResponse(b.display, frequencyRecord(), hundredPoints());
    drawn = true;
  }
  return b.display.screen();
}

void BM_PresentBraille(benchmark::State& state) {
  const PlotScreen& s = drawnScreen();
  for (auto _ : state) benchmark::DoNotOptimize(brailleLines(s));
}
BENCHMARK(BM_PresentBraille);

void BM_PresentSixel(benchmark::State& state) {
  const PlotScreen& s = drawnScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string image = sixelImage(s);
    // Each pass overwrites the size, so the counter reports the last image and not a sum.
    bytes = image.size();
    benchmark::DoNotOptimize(image);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PresentSixel);

void BM_PresentPng(benchmark::State& state) {
  const PlotScreen& s = drawnScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = pngImage(s);
    // When no image comes back the benchmark still runs on and reports 0 bytes.
    bytes = png ? png->size() : 0;
    benchmark::DoNotOptimize(png);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PresentPng);

// One key of the readout: the mark moved (the raster under the old one given
// back, the new one drawn) and the screen rendered as braille text again.
void BM_ReadoutStep(benchmark::State& state) {
  Bench b;
  const FrequencyPlotData d = frequencyRecord();
  drawFrequencyResponse(b.display, d, hundredPoints());
  const PlotScreen& s = b.display.screen();
  const double middle = (static_cast<double>(d.yMin) + d.yMax) / 2.0;
  int step = 0;
  for (auto _ : state) {
    step = step < 500 ? step + 1 : 0;
    // Across the decades of the plot, one step of the readout at a time.
    const double lo = d.logFreqLow, hi = d.logFreqHigh;
    b.display.graphics().markPoint(lo + (hi - lo) * step / 500.0, middle, d.yMin, d.yMax);
    benchmark::DoNotOptimize(brailleLines(s));
  }
}
BENCHMARK(BM_ReadoutStep);

// Without a usable window this is reported as skipped, with the reason. SkipWithError does not
// leave the function, so each such branch returns by itself, and the second also closes sink.
void BM_PresentWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("DISPLAY is not set");
    return;
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  Console console{stdin, sink, ConsoleMode::Plain};
  std::string reason;
  std::unique_ptr<PlotPresenter> window = makeWindowPresenter(console, reason);
  if (!window) {
    state.SkipWithError(reason.c_str());
    std::fclose(sink);
    return;
  }
  const PlotScreen& s = drawnScreen();
  for (auto _ : state) window->show(s);  // each show ends with XFlush
  // The window was made with console, which writes to sink, so it is destroyed before sink is
  // closed.
  window.reset();
  std::fclose(sink);
}
BENCHMARK(BM_PresentWindow);

}  // namespace
}  // namespace zarb
