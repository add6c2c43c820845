// The two plot records: a frequency response (transfer-function program) and
// a time response (transient program). Samples are 32-bit reals, as the plot
// files store them; whoever fills a record rounds its double results once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarb {

inline constexpr int kMaxPlotSamples = 201;  // N + 1 for the largest N

inline constexpr int kFrequencyPointsMin = 10;
inline constexpr int kFrequencyPointsMax = 200;
inline constexpr int kFrequencyPointsDefault = 100;
inline constexpr int kTimePointsMin = 50;
inline constexpr int kTimePointsMax = 200;
inline constexpr int kTimePointsDefault = 200;

// plotKind of a frequency plot: "F " gain in dB, "A " phase in degrees.
inline constexpr std::string_view kGainPlot = "F ";
inline constexpr std::string_view kPhasePlot = "A ";

// The intervals a plot draws for its pointCount: held within what the
// record's samples hold.
constexpr int plottedIntervals(int pointCount) {
  return pointCount < 1 ? 1 : (pointCount >= kMaxPlotSamples ? kMaxPlotSamples - 1 : pointCount);
}

using PlotSamples = std::array<float, kMaxPlotSamples>;
using Code2 = std::array<char, 2>;  // a two-character code as stored in files

inline constexpr Code2 code2(std::string_view text) {
  return {text.size() > 0 ? text[0] : ' ', text.size() > 1 ? text[1] : ' '};
}
inline constexpr bool sameCode(const Code2& code, std::string_view text) {
  return code == code2(text);
}

struct FrequencyPlotData {
  // Sample i (from 0) at omega = 10^(logFreqLow + (logFreqHigh - logFreqLow) i / N).
  // A sample on a zero or pole of the jw axis is not finite: a gain of
  // -infinity or +infinity runs off the bottom or the top of the frame, and a
  // NaN (a phase there, or a gain where N and D are both 0) has no value, and
  // the curve leaves it out. yMin and yMax span the finite samples.
  PlotSamples plotSamples{};
  float yMin = 0.0f;
  float yMax = 0.0f;
  std::int16_t pointCount = kFrequencyPointsDefault;  // N
  Code2 plotKind = code2(kGainPlot);
  float logFreqLow = 0.0f;   // log10 of the lowest frequency, rad/sec
  float logFreqHigh = 0.0f;  // log10 of the highest frequency, rad/sec
};

// quantityCode: "V " voltage, "C " current. responseCode: "I " zero input,
// "S " zero state, "C " complete.
struct TimePlotData {
  PlotSamples plotSamples{};  // sample i (from 0) at t = tStart + (tEnd - tStart) i / N
  float yMin = 0.0f;
  float yMax = 0.0f;
  Code2 quantityCode = code2("V ");
  Code2 responseCode = code2("C ");
  float tStart = 0.0f;
  float tEnd = 0.0f;
  std::int16_t pointCount = kTimePointsDefault;  // N
  // The weight of an impulse at t = 0 in the response (0 when only its
  // derivatives are there), which the plot marks; the samples hold the
  // regular part. Not stored in plot files: a loaded plot has none.
  std::optional<double> impulseWeight;
  int impulseWeightExponent = 0;  // the weight is impulseWeight 2^this (0 unless a double cannot hold it)
  int impulseDerivatives = 0;     // and the highest derivative of the impulse it holds
};

}  // namespace zarb
