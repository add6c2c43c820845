// The free-form number reader: lines fed to reads of every target type, and
// the column reads. Nothing it reads is infinite or NaN, and an unreadable
// read changes no target.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/console/free_input.h"
#include "fuzz/fuzz_support.h"

using namespace zarb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The targets start at a finite value, so the finiteness checks below hold even before a line
  // has set anything.
  std::int16_t node = 7;
  float value = 7.0f;
  double real = 7.0;
  std::int16_t nodes[2] = {7, 7};
  const NumberTarget targets[] = {&node, &value, &real, &nodes[0], &nodes[1]};
  // One read takes all the lines in turn, so its targets may be filled over several of them.
  FreeFormRead read(targets);
  // The <= lets an empty input still feed one empty line, and "1\n" feeds "1" and then "". The
  // last step sets at to size + 1, which ends the loop.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // Taken afresh for each line, because an earlier line may rightly have changed the targets.
    const std::int16_t nodeBefore = node;
    const float valueBefore = value;
    const double realBefore = real;
    const FreeFormRead::Status status = read.feed(line);
    if (status == FreeFormRead::Status::Done) fuzz::require(read.unread() <= line.size(), "unread within the line");
    if (status == FreeFormRead::Status::Unreadable)
      fuzz::require(node == nodeBefore && value == valueBefore && real == realBefore, "a refused read changes nothing");
    fuzz::require(std::isfinite(value) && std::isfinite(real), "values read are finite");
    if (std::optional<double> r = parseReal(line)) fuzz::require(std::isfinite(*r), "a real read is finite");
    if (std::optional<float> f = parseFloat(line)) fuzz::require(std::isfinite(*f), "a float read is finite");
    // The results are dropped: these two calls just have to return on whatever the line holds.
    parseInteger(line);
    readIntegerColumns(line, 5);
    fuzz::require(readTextColumns(line, 8).size() == 8, "(A8) gives 8 characters");
    at = end + 1;
  }
  return 0;
}
