/*
 * Turns the text of a data file into points, one to a line, noting the lines that do not read and
 * stopping once kMaxMeasuredPoints have been taken.
 */
#include "plot/measured_points.h"

#include "core/console/free_input.h"

namespace zarb {

MeasuredPointRead readMeasuredPoints(std::string_view text, int expFormat) {
  MeasuredPointRead result;
  ExperimentalData& d = result.data;
  d.expFormat = static_cast<std::int16_t>(expFormat);
  if (expFormat < 1 || expFormat > 3) return result;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size() && d.expCount < kMaxMeasuredPoints) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counts blank and skipped lines too, so reported numbers match the file, starting at 1.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto k = static_cast<std::size_t>(d.expCount);
    float frequency = 0.0f, magnitude = 0.0f, phase = 0.0f;
    NumberTarget targets[3] = {&frequency, &magnitude, &phase};
    // In format 3 the second column is the phase. A quantity the format lacks stays 0.
    if (expFormat == 3) targets[1] = &phase;
    const std::size_t used = expFormat == 1 ? 3 : 2;
    // One line is one point: a line short of numbers is as unreadable as a
    // line of text.
    FreeFormRead read(std::span<const NumberTarget>(targets, used));
    if (read.feed(line) != FreeFormRead::Status::Done) {
      result.unreadableLines.push_back(lineNumber);
      continue;
    }
    d.frequency[k] = frequency;
    d.magnitude[k] = magnitude;
    d.phase[k] = phase;
    // Only a line read in full moves the count on, so skipped lines leave no gaps in the arrays.
    ++d.expCount;
  }
  return result;
}

}  // namespace zarb
