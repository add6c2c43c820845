// Measured points overlaid on a frequency-response plot: a text file, one
// point per line, free-form numbers whose columns depend on the format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

inline constexpr int kMaxMeasuredPoints = 100;

// expFormat: 0 none; 1 frequency, magnitude, phase; 2 frequency, magnitude;
// 3 frequency, phase.
struct ExperimentalData {
  std::int16_t expFormat = 0;
  std::int16_t expCount = 0;
  std::array<float, kMaxMeasuredPoints> frequency{};  // rad/sec
  std::array<float, kMaxMeasuredPoints> magnitude{};  // dB
  std::array<float, kMaxMeasuredPoints> phase{};      // degrees
};

struct MeasuredPointRead {
  ExperimentalData data;
  std::vector<int> unreadableLines;  // 1-based numbers of the lines skipped
};

// Reads up to 100 points from the text of a file. A line that cannot be read
// as the numbers its format asks for (an empty line included) is skipped and
// its number noted; the column a format does not read stays 0.
MeasuredPointRead readMeasuredPoints(std::string_view text, int expFormat);

}  // namespace zarb
