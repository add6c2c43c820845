// The messages of a run's report, in a program's wording: every status the
// analysis returned, in order, each as the program's table words it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/circuit/device_list.h"
#include "core/network/run_report.h"

namespace zarb {

class Console;

// The wording of one status: its lines, each printed as a record of its own
// (a carriage-control blank is put before it; a status the program leaves
// unsaid has none), and whether the causes of a failed solution follow it
// (failure_report.h).
struct StatusText {
  std::array<std::string_view, 2> lines{};
  std::uint8_t lineCount = 0;
  bool explainsFailure = false;
};

constexpr StatusText statusLine(std::string_view line, bool explainsFailure = false) {
  return {{line, {}}, 1, explainsFailure};
}
constexpr StatusText statusLines(std::string_view first, std::string_view second) { return {{first, second}, 2, false}; }
inline constexpr StatusText kUnsaid{};

// A program's wording of every status, indexed by RunStatus. SeveralSources
// and Refused have lines of their own (sourceChoiceLine, the modelling's
// refusal in the DC and AC programs' words).
using RunWording = std::array<StatusText, kRunStatusCount>;

// "Warning: device 4 is the input source; devices 1 and 2 are set to zero."
std::string sourceChoiceLine(const SourceChoice& choice);

// Prints every status of the report in order.
void printRunReport(Console& con, const DeviceList& list, const RunReport& report, const RunWording& wording);

// After a run that goes on with warnings: lets the user at a terminal read
// them before the analysis sub-menu clears the screen (Console::pauseToRead).
void waitAfterWarnings(Console& con, const RunReport& report);

}  // namespace zarb
