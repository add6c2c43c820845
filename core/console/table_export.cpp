/*
 * Adds the --csv option and saves a finished run's table as one numbered file, silent on success
 * and holding the screen only when there is a problem to read.
 */
#include "core/console/table_export.h"

#include "core/console/console.h"
#include "core/console/export_files.h"
#include "core/console/session.h"

namespace zarb {
namespace {

constexpr ProgramOption kOptions[] = {
    {"--csv", "DIR", "also write the result table of every run as a CSV file in DIR", nullptr},
};

}  // namespace

std::span<const ProgramOption> tableProgramOptions() { return kOptions; }

void writeTableCsv(Session& s, std::string_view what, const std::function<std::string()>& csv) {
  const std::optional<std::string> dir = s.option("--csv");
  if (!dir) return;
  // With the stem RC and ac as what, the prefix is RC-ac-, and the number goes between it and
  // .csv.
  const ExportFile file{{*dir, exportStem(s.circuitName) + "-" + std::string(what) + "-", ".csv"}, csv()};
  const NumberedWrite written = writeNumberedFiles(std::span<const ExportFile>(&file, 1));
  if (written.problems.empty()) return;
  for (const std::string& problem : written.problems) s.console.line(problem);
  s.console.pauseToRead();
}

}  // namespace zarb
