// The CSV copy of the result table of every DC or AC run (--csv DIR), named
// after the circuit: DIR/DIVIDER-dc-001.csv, DIR/RC-ac-001.csv, ... under
// the first number not yet taken, so no file there is ever replaced.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/console/profile.h"

namespace zarb {

struct Session;

// The --csv option of the two programs that print tables.
std::span<const ProgramOption> tableProgramOptions();

// With --csv: writes the table. A file that cannot be written is told in a
// line, and the program waits for RETURN so that the line is read.
// csv makes the table's text: only where --csv asks for it.
void writeTableCsv(Session& session, std::string_view what, const std::function<std::string()>& csv);

}  // namespace zarb
