/*
 * Runs one AC analysis from the main menu: the circuit is checked and solved once, and the
 * solution is then shown or written as often as the user asks. The session carries the circuit and
 * the console, and the sub-menu loop passes the solved storage by reference to the paging and
 * listing helpers. Both take their text from phasorTable, one page of devices at a time or the
 * whole list. The check has to come before the solve, because its repair can add a device to the
 * circuit.
 */
#include "ac/ac_menu.h"

#include <new>

#include "core/console/circuit_dialog.h"
#include "core/console/editor.h"
#include "core/console/network_run.h"
#include "core/console/session.h"
#include "core/console/table_export.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"

namespace zarb {
namespace {

constexpr std::string_view kSubMenu[] = {
    "     AC ANALYSIS (sub-menu)",
    " ",
    "V = Display phasor branch voltages",
    "C = Display phasor branch currents",
    "W = Write solution to data file",
    "X = Exit",
    " ",
    " ",
};

// An empty answer gives the null character, since std::string allows answer[0] at its end; it
// matches no command, so callers treat it like any other unlisted key.
char readCommand(Console& con) {
  std::string answer = con.readText(1);
  return upcaseChar(answer[0]);
}

void showTablePage(Session& s, const NetworkStorage& st, char kind, int first) {
  Console& con = s.console;
  con.setTextMode();
  for (const std::string& rec : phasorTable(s.circuit, st.solution, kind, first, pageLast(s.circuit, first)))
    con.record(rec);
}

void showPages(Session& s, const NetworkStorage& st, char kind) {
  Console& con = s.console;
  int pageStart = 1;
  if (severalPages(s.circuit)) {
    char answer;
    do {
      showTablePage(s, st, kind, pageStart);
      con.setCursor(23, 1);
      con.print("(A,A,\\)", {"      P to change page, ", "<RETURN> to continue "});
      answer = readCommand(con);
      // Runs even when the answer is not P, which does no harm because the loop then ends.
      pageStart = nextPageOf(s.circuit, pageStart);
    } while (answer == 'P');
    return;
  }
  showTablePage(s, st, kind, 1);
  con.setCursor(23, 1);
  con.print("(A,A,\\)", {"      Press ", "<RETURN> to continue"});
  con.readLine();
}

void writeListing(Session& s, const NetworkStorage& st) {
  Console& con = s.console;
  std::string typed;
  std::string name = askFileName(con, " Enter a file name : ", ".LST", &typed);
  std::string target = name;
  if (std::optional<std::string> existing = existingFile(name)) {
    askReplace(con, " Old version ", name);
    if (readCommand(con) != 'Y') return;
    // A replacement goes to the name existingFile returned, not to the one askFileName built.
    target = *existing;
  }
  std::vector<std::string> records = phasorTable(s.circuit, st.solution, 'V', 1, s.circuit.deviceCount);
  std::vector<std::string> currents = phasorTable(s.circuit, st.solution, 'C', 1, s.circuit.deviceCount);
  records.insert(records.end(), currents.begin(), currents.end());
  if (writeListingFile(con, target, records)) noteNameWritten(con, typed, ".LST", target, true);
}

}  // namespace

void acMenu(Session& s) {
  Console& con = s.console;
  if (!checkConnectivity(s)) return;
  if (!buildAndSolve(s, Domain::AC, kAcNetworkLimits)) return;
  const NetworkStorage& st = networkStorage(s);
  writeTableCsv(s, "ac", [&] { return phasorCsv(s.circuit, st.solution); });
  for (;;) {
    con.setTextMode();
    for (std::string_view line : kSubMenu) con.line(line);
    con.print("(A,\\)", {" Enter command : "});
    switch (readCommand(con)) {
      case 'V': showPages(s, st, 'V'); break;
      case 'C': showPages(s, st, 'C'); break;
      case 'W': writeListing(s, st); break;
      case 'X': return;
      default: break;
    }
  }
}

}  // namespace zarb
