// The reference circuits of the cross-check tests: each NAME.cir in a folder
// under tests/data holds a circuit as "* zarb WHAT ..." comment lines next to
// its netlist for the independent solver; NAME.out is what that solver printed.
#pragma once

#include <algorithm>
#include <filesystem>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/circuit/device_list.h"
#include "tests/unit/test_circuit.h"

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

// Reads "CODE from to out cont value1 value2" into a device; the companion
// slot of an AC two-slot device, "+", gets a blank code.
inline Device readDevice(std::istream& words) {
  std::string code;
  int from = 0, to = 0, out = 0, cont = 0;
  float v1 = 0.0f, v2 = 0.0f;
  words >> code >> from >> to >> out >> cont >> v1 >> v2;
  return makeDevice(code == "+" ? "" : code, from, to, v1, v2, cont, out);
}

}  // namespace zarb::test
