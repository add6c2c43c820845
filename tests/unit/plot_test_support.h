// Shared pieces of the plot tests: a console on memory streams, a presenter
// that records what it was shown and plays scripted keys, fixed plot records
// and golden files under tests/data/plots.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "plot/plot_data.h"
#include "plot/presenter.h"

namespace zarb::test {

// A plain-mode console reading the given text and writing to memory.
class MemoryConsole {
 public:
  explicit MemoryConsole(const std::string& input) : input_(input) {
    in_ = fmemopen(input_.data(), input_.size(), "r");
    out_ = open_memstream(&buffer_, &size_);
    console_ = std::make_unique<Console>(in_, out_, ConsoleMode::Plain);
  }
  ~MemoryConsole() {
    console_.reset();
    std::fclose(in_);
    std::fclose(out_);
    std::free(buffer_);
  }
  MemoryConsole(const MemoryConsole&) = delete;
  MemoryConsole& operator=(const MemoryConsole&) = delete;

  Console& console() { return *console_; }
  std::string output() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }

 private:
  std::string input_;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::unique_ptr<Console> console_;
};

// Keeps the label rows of every screen shown; keys come from a script, and
// RETURN once the script is used up.
class RecordingPresenter : public PlotPresenter {
 public:
  struct Log {
    std::vector<std::vector<std::string>> shown;  // label rows 1..24 of each showing
    int begins = 0;
    int leaves = 0;
  };
  RecordingPresenter(Log& log, std::string keys) : log_(log), keys_(keys.begin(), keys.end()) {}

  void begin() override { ++log_.begins; }
  void show(const PlotScreen& screen) override {
    std::vector<std::string> rows;
    for (int r = 1; r <= kTextRows; ++r) rows.push_back(screen.labelRow(r));
    log_.shown.push_back(rows);
  }
  int getKey() override {
    if (keys_.empty()) return 13;
    const char c = keys_.front();
    keys_.pop_front();
    return c == '\n' ? 13 : static_cast<unsigned char>(c);
  }
  void waitForReturn() override {
    while (getKey() != 13) {
    }
  }
  void leave() override { ++log_.leaves; }

 private:
  Log& log_;
  std::deque<char> keys_;
};

// A gain plot of 40 intervals from 10 to 1e5 rad/sec whose samples come from
// exact arithmetic only, so the record is the same on every machine.
inline FrequencyPlotData gainPlotRecord() {
  FrequencyPlotData d;
  d.pointCount = 40;
  d.plotKind = code2(kGainPlot);
  d.logFreqLow = 1.0f;
  d.logFreqHigh = 5.0f;
  d.yMin = 1.0e38f;
  d.yMax = -1.0e38f;
  for (int i = 0; i <= 40; ++i) {
    const double x = i / 40.0;
    // A resonant peak near the middle, then a fall of 40 dB.
    const double y = 6.0 * x * (1.0 - x) * 4.0 - 48.0 * x * x * x + 2.0;
    d.plotSamples[static_cast<std::size_t>(i)] = static_cast<float>(y);
    d.yMin = std::min(d.yMin, static_cast<float>(y));
    d.yMax = std::max(d.yMax, static_cast<float>(y));
  }
  return d;
}

// A complete voltage response of 50 intervals over 20 ms that swings below 0.
inline TimePlotData negativeTimeRecord() {
  TimePlotData d;
  d.pointCount = 50;
  d.quantityCode = code2("V ");
  d.responseCode = code2("C ");
  d.tStart = 0.0f;
  d.tEnd = 0.02f;
  d.yMin = 1.0e38f;
  d.yMax = -1.0e38f;
  for (int i = 0; i <= 50; ++i) {
    const double x = i / 50.0;
    const double y = 1.5 - 9.0 * x + 12.0 * x * x - 3.2 * x * x * x;
    d.plotSamples[static_cast<std::size_t>(i)] = static_cast<float>(y);
    d.yMin = std::min(d.yMin, static_cast<float>(y));
    d.yMax = std::max(d.yMax, static_cast<float>(y));
  }
  return d;
}

inline std::string goldenPath(const std::string& name) { return std::string(ZARB_TEST_DATA) + "/plots/" + name; }

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  const std::string text = readFile(path);
  return {text.begin(), text.end()};
}

// Compares with a golden file; UPDATE_GOLDEN=1 rewrites it instead.
inline void expectGolden(const std::string& name, const std::string& actual) {
  const std::string path = goldenPath(name);
  if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = readFile(path);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
  EXPECT_TRUE(expected == actual) << "differs from " << path << " (UPDATE_GOLDEN=1 rewrites it after review)";
}

}  // namespace zarb::test
