// The reference circuits of the cross-check tests: each NAME.cir in a folder
// under tests/data holds a circuit as "* zarb WHAT ..." comment lines next to
// its netlist for the independent solver; NAME.out is what that solver printed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/circuit/device_list.h"

namespace zarb::test {

// The .cir files of tests/data/<folder>, sorted by name.
inline std::vector<std::filesystem::path> crossCheckCircuits(std::string_view folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ZARB_TEST_DATA) / folder))
    if (e.path().extension() == ".cir") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// For a line "* zarb WHAT rest": WHAT, with words left at the rest; an empty
// text for any other line.
inline std::string zarbLine(const std::string& line, std::istringstream& words) {
  words.clear();
  words.str(line);
  std::string star, zarb, what;
  if (!(words >> star >> zarb >> what) || star != "*" || zarb != "zarb") return {};
  return what;
}

// Reads "CODE from to out cont value1 value2" into the device's fields
// (not its code) and returns CODE.
inline std::string readDeviceFields(std::istream& words, Device& d) {
  std::string code;
  int from = 0, to = 0, out = 0, cont = 0;
  float v1 = 0.0f, v2 = 0.0f;
  words >> code >> from >> to >> out >> cont >> v1 >> v2;
  d.fromNode = static_cast<std::int16_t>(from);
  d.toNode = static_cast<std::int16_t>(to);
  d.outNode = static_cast<std::int16_t>(out);
  d.contDevice = static_cast<std::int16_t>(cont);
  d.value1 = v1;
  d.value2 = v2;
  return code;
}

}  // namespace zarb::test
