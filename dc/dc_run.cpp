/*
 * Runs the DC analysis and presents its result. The circuit is modelled and solved into the
 * session's network storage, from which the CSV table, the pages on the console and the listing
 * file are all formatted. Up to ten devices fit one page; beyond that the pages turn in a circle
 * until an answer other than P.
 */
#include "dc/dc_run.h"

#include <algorithm>
#include <new>

#include "core/console/circuit_dialog.h"
#include "core/console/csv_table.h"
#include "core/console/network_run.h"
#include "core/console/session.h"
#include "core/console/table_export.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"

namespace zarb {
namespace {

constexpr std::string_view kBorder =
    "('      +----------+------------+------------+----+'          ,'------------+-----------+')";
constexpr std::string_view kHeading =
    "('      |  DEVICE  |   VALUE    |    NODES   | CD |'          ,'   VOLTS    |    AMPS   |')";
// Takes nine values, in the order dcResultTable passes them. The widths must add up to those of
// kBorder: between its bars the device column has 2 + 2 + 2 + 3 + 1 = 10 characters, as many as
// the border has dashes there.
constexpr std::string_view kRow =
    "( 6X,'| #', I2, 2X, A3, ' | ', G10.4, ' | ', 3(I3),'  | ',      I2,' | ', G10.4, ' | ', G10.4, '|' )";
constexpr std::string_view kLegend[] = {
    "('      NODES : From node, To node, Output node ',                  '( for op amps )')",
    "('      CD    : Controlling device number ( for controlled'         ,' sources )')",
    "('      VALUE : In ohms, amps, volts, volts/amps, amps/'             ,'volts or unitless')",
};

void showTable(Console& con, const std::vector<std::string>& records) {
  for (const std::string& rec : records) con.record(rec);
}

// Asks for a name until it is new or its replacement is confirmed, then writes the devices of the
// whole circuit, not just the page on view.
void writeListing(Session& s, const NetworkStorage& st) {
  Console& con = s.console;
  con.setTextMode();
  for (;;) {
    std::string typed;
    std::string name = askFileName(con, " Enter file name (ext will be .LST) : ", ".LST", &typed);
    std::string target = name;
    if (std::optional<std::string> existing = existingFile(name)) {
      askReplace(con, " Old version ", name);
      std::string answer = con.readText(2);
      upcase(answer, 1);
      // Both characters count: y becomes "Y " and passes, while any other answer goes back to the
      // question for a name.
      if (answer != "Y ") continue;
      // An existing file is written under the name existingFile found, which need not be spelled
      // as typed.
      target = *existing;
    }
    // A failed write also ends the dialogue: the name is not noted and not asked for again.
    if (writeListingFile(con, target, dcResultTable(s.circuit, st.solution, 1, s.circuit.deviceCount)))
      noteNameWritten(con, typed, ".LST", target, true);
    return;
  }
}

// Shows one page and reads the answer to its prompt (two characters, the first upper case).
std::string showPage(Session& s, const NetworkStorage& st, int first, std::string_view piece1, std::string_view piece2) {
  Console& con = s.console;
  con.setTextMode();
  // The last page may be short: with 23 devices, the page from 21 ends at min(30, 23) = 23.
  int last = std::min(first + 9, static_cast<int>(s.circuit.deviceCount));
  showTable(con, dcResultTable(s.circuit, st.solution, first, last));
  con.setCursor(23, 1);
  con.print("(5X,A,A,\\)", {piece1, piece2});
  std::string answer = con.readText(2);
  upcase(answer, 1);
  return answer;
}

}  // namespace

std::vector<std::string> dcResultTable(const DeviceList& list, const NodalSolution& solution, int first, int last) {
  std::vector<std::string> records;
  records.push_back(formatRecord(kBorder).text);
  records.push_back(formatRecord(kHeading).text);
  records.push_back(formatRecord(kBorder).text);
  for (int k = first; k <= last; ++k) {
    const Device& d = list.slot(k);
    records.push_back(formatRecord(kRow, {static_cast<long long>(k), d.codeText(), static_cast<double>(d.value1),
                                          static_cast<long long>(d.fromNode), static_cast<long long>(d.toNode),
                                          static_cast<long long>(d.outNode), static_cast<long long>(d.contDevice),
                                          printedItem(solution, k, PrintedValue::Voltage),
                                          printedItem(solution, k, PrintedValue::Current)})
                          .text);
  }
  records.push_back(formatRecord(kBorder).text);
  for (std::string_view legend : kLegend) records.push_back(formatRecord(legend).text);
  return records;
}

std::string dcResultCsv(const DeviceList& list, const NodalSolution& solution) {
  CsvTable table({"device", "code", "from node", "to node", "voltage (V)", "current (A)"});
  for (int k = 1; k <= list.deviceCount; ++k) {
    const Device& d = list.slot(k);
    std::string code(d.codeText());
    // Drops the padding blanks. For a code of blanks only, the search gives npos, npos + 1 is 0,
    // and the whole text is erased.
    code.erase(code.find_last_not_of(' ') + 1);
    // DC results lie in the real parts alone.
    table.addRow({static_cast<long long>(k), code, static_cast<long long>(d.fromNode), static_cast<long long>(d.toNode),
                  solution.branchVoltage[static_cast<std::size_t>(k)].re,
                  solution.branchCurrent[static_cast<std::size_t>(k)].re});
  }
  return table.text();
}

int nextResultPage(int pageStart, int deviceCount) {
  // The wrap is the page start just past the last page. With 23 devices it is 31, so the starts
  // run 1, 11, 21 and then 1 again; up to ten devices leave the start unchanged.
  int wrap = deviceCount > 30 ? 41 : deviceCount > 20 ? 31 : deviceCount > 10 ? 21 : 0;
  if (wrap == 0) return pageStart;
  pageStart += 10;
  return pageStart == wrap ? 1 : pageStart;
}

bool solveDcCircuit(Session& s) {
  if (s.circuit.deviceCount == 0) {
    s.runAborted = true;
    s.console.line("No circuit in editor");
    return false;
  }
  return buildAndSolve(s, Domain::DC, kDcNetworkLimits);
}

void runDC(Session& s) {
  int pageStart = 1;
  // Cleared before the first step that can fail, so that a flag found set afterwards belongs to
  // this run.
  s.runAborted = false;
  if (!solveDcCircuit(s)) return;
  const NetworkStorage& st = networkStorage(s);
  // Written before the first page, so it does not depend on how the user answers the prompts.
  writeTableCsv(s, "dc", [&] { return dcResultCsv(s.circuit, st.solution); });

  if (s.circuit.deviceCount > 10) {
    for (;;) {
      std::string answer = showPage(s, st, pageStart, " P to change page, W to", " write to a data file, < RETURN > to continue");
      // W writes the listing and then leaves through the test below, since only P stays in the
      // loop.
      if (answer == "W ") writeListing(s, st);
      pageStart = nextResultPage(pageStart, s.circuit.deviceCount);
      if (answer != "P ") return;
    }
  }
  // Reached with ten devices or fewer: one page holds them all, so the prompt offers no P.
  std::string answer = showPage(s, st, 1, " W to write to data file,", " <RETURN> to continue");
  if (answer == "W ") writeListing(s, st);
}

}  // namespace zarb
