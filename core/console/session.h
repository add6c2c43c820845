// One run of a program: the circuit, the program's settings and the analysis
// tables, passed by reference to every dialogue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/circuit/device_list.h"
#include "core/circuit/input_function.h"
#include "core/console/console.h"
#include "core/console/profile.h"

namespace zarb {

struct Session {
  Session(const Profile& p, Console& c) : profile(p), console(c), circuit(emptyCircuit(p.program)) {}

  const Profile& profile;
  Console& console;
  DeviceList circuit;
  std::string circuitName;  // as last loaded or saved (completed), for the names of exported files
  InputFunction input;      // transient program
  int pointsPlotted = 0;    // transfer-function and transient programs
  int iterationCount = 1;   // transient program
  bool exitRequested = false;
  bool runAborted = false;
  std::unique_ptr<AnalysisStorage> storage;
  std::unique_ptr<AnalysisStorage> plotTables;  // the plotting programs: plotStorage(session)
  // The profile's command-line options as given: name and value.
  std::vector<std::pair<std::string_view, std::string>> options;

  std::optional<std::string> option(std::string_view name) const {
    for (const auto& [n, v] : options)
      if (n == name) return v;
    return std::nullopt;
  }
};

}  // namespace zarb
