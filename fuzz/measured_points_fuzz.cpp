// The measured-point reader, in each of its formats.
#include <cmath>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "plot/measured_points.h"

using namespace zarb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same bytes go through each format, as a text that suits one may be malformed in another.
  for (int format = 1; format <= 3; ++format) {
    const MeasuredPointRead read = readMeasuredPoints(text, format);
    // Checked before the loop below, which uses the count to index the arrays.
    fuzz::require(read.data.expCount >= 0 && read.data.expCount <= kMaxMeasuredPoints, "at most 100 points");
    for (int i = 0; i < read.data.expCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      fuzz::require(std::isfinite(read.data.frequency[k]) && std::isfinite(read.data.magnitude[k]) &&
                        std::isfinite(read.data.phase[k]),
                    "every point read is finite");
    }
    // The strict comparison also rules out a line listed twice; with fewer than two entries there
    // is nothing to compare.
    for (std::size_t i = 1; i < read.unreadableLines.size(); ++i)
      fuzz::require(read.unreadableLines[i - 1] < read.unreadableLines[i], "skipped lines in order");
  }
  return 0;
}
