/*
 * Turns a run's report into console lines, one status after the other. Most wording comes from the
 * program's table; the statuses that need device numbers or a modelling outcome take them from the
 * report itself.
 */
#include "core/console/run_messages.h"

#include "core/console/console.h"
#include "core/console/failure_report.h"
#include "core/console/network_run.h"

namespace zarb {

std::string sourceChoiceLine(const SourceChoice& choice) {
  std::string line = "Warning: device " + std::to_string(choice.input) + " is the input source; ";
  line += choice.zeroedCount == 1 ? "device " : "devices ";
  for (int i = 0; i < choice.zeroedCount; ++i) {
    // The last number is joined by "and", earlier ones by commas: 1, 2 and 3.
    if (i > 0) line += i + 1 == choice.zeroedCount ? " and " : ", ";
    line += std::to_string(choice.zeroed[static_cast<std::size_t>(i)]);
  }
  line += choice.zeroedCount == 1 ? " is set to zero." : " are set to zero.";
  return line;
}

void printRunReport(Console& con, const DeviceList& list, const RunReport& report, const RunWording& wording) {
  for (RunStatus status : report.list()) {
    // Refused and SeveralSources leave the loop body before the table lookup, so their entries in
    // wording are not read.
    if (status == RunStatus::Refused) {
      reportModelFailure(con, list, report.refusal);
      continue;
    }
    if (status == RunStatus::SeveralSources) {
      con.line(sourceChoiceLine(report.sources));
      continue;
    }
    const StatusText& text = wording[static_cast<std::size_t>(status)];
    for (std::size_t i = 0; i < text.lineCount; ++i) con.line(text.lines[i]);
    if (text.explainsFailure) reportFailureCause(con, list, FailureKind::NodeVoltages);
  }
}

void waitAfterWarnings(Console& con, const RunReport& report) {
  if (report.hasWarnings()) con.pauseToRead();
}

}  // namespace zarb
