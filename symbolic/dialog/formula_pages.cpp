/*
 * Lays a formula sheet out in screen pages, shows them in a prompt loop and writes the sheet to
 * two files on request. showFormulaSheet gets its pages from pagesOf once and then acts on each
 * answer, calling writeSheetFiles for W. symbolicFailure stands apart and supplies the message
 * when there is no sheet to show.
 */
#include "symbolic/dialog/formula_pages.h"

#include <algorithm>
#include <optional>

#include "core/console/circuit_dialog.h"
#include "core/console/console.h"
#include "core/console/session.h"

namespace zarb {
namespace {

// Asks again until neither target exists or each replacement is confirmed. Both names are settled
// before anything is written, so a refusal leaves both files untouched.
void writeSheetFiles(Session& s, const FormulaSheet& sheet) {
  Console& con = s.console;
  con.setTextMode();
  for (;;) {
    const std::string listing = askFileName(con, " Enter file name (ext will be .LST and .TEX) : ", ".LST");
    // Relies on the name ending in a four-character extension: "AMP.LST" loses its last 4
    // characters and becomes "AMP.TEX".
    std::string targets[2] = {listing, listing.substr(0, listing.size() - 4) + ".TEX"};
    bool confirmed = true;
    for (std::string& target : targets) {
      if (std::optional<std::string> existing = existingFile(target)) {
        askReplace(con, " Old version ", target);
        std::string answer = con.readText(2);
        upcase(answer, 1);
        // The answer is compared at its full width of two characters, so Y must be followed by a
        // blank.
        if (answer != "Y ") {
          confirmed = false;
          break;
        }
        target = *existing;
      }
    }
    if (!confirmed) continue;
    // Records, each with its carriage-control blank.
    auto record = [](std::string_view text) {
      std::string r(1, ' ');
      r.append(text);
      return r;
    };
    std::vector<std::string> records, tex;
    for (const std::string& line : sheetLines(sheet)) records.push_back(record(line));
    const std::string latex = sheetLatex(sheet);
    // Splits at newlines without adding a record for a final one: "a\n\nb\n" gives records for
    // "a", an empty line and "b".
    for (std::string_view rest = latex; !rest.empty();) {
      const std::size_t end = rest.find('\n');
      tex.push_back(record(rest.substr(0, end)));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    // If the listing cannot be written, the .TEX file is not tried.
    if (writeListingFile(con, targets[0], records) && writeListingFile(con, targets[1], tex))
      con.line("Written to " + targets[0] + " and " + targets[1]);
    con.pauseToRead();  // the screen is cleared next
    return;
  }
}

}  // namespace

std::string symbolicFailure(SymbolicStatus status) {
  // The figures in the message are those of the default limits, whatever limits the computation
  // was given.
  const SymbolicLimits& b = kSymbolicLimits;
  switch (status) {
    case SymbolicStatus::Ok: return {};
    case SymbolicStatus::OverBudget:
      return "Beyond the symbolic budget (" + std::to_string(static_cast<int>(b.seconds)) + " s, " +
             std::to_string(b.terms) + " terms): keep fewer devices symbolic";
    case SymbolicStatus::Singular: return "The equations have no solution in the element symbols";
    case SymbolicStatus::Disagrees: return "The symbolic result does not give the numeric one: please report the circuit";
    case SymbolicStatus::Failed: break;
  }
  return "The symbolic computation could not be run";
}

// Pages of whole blocks; a block longer than a page fills pages of its own.
std::vector<std::vector<std::string>> pagesOf(const FormulaSheet& sheet) {
  // Starting with one empty page keeps back() valid and lets showFormulaSheet index page 0 even
  // for an empty sheet.
  std::vector<std::vector<std::string>> pages(1);
  for (const std::vector<std::string>& block : sheetBlocks(sheet)) {
    // With 19 lines to a page, a block of 4 still fits after 15 lines, while one of 6 would make
    // 21 and opens a new page. A block of 25 fills 19 lines and leaves 6 on the next page, which
    // later blocks may share.
    if (!pages.back().empty() && pages.back().size() + block.size() > kSheetPageLines) pages.emplace_back();
    for (const std::string& line : block) {
      if (pages.back().size() == kSheetPageLines) pages.emplace_back();
      if (pages.back().empty() && line.empty()) continue;  // no page starts with a blank line
      pages.back().push_back(line);
    }
  }
  return pages;
}

void showFormulaSheet(Session& s, const FormulaSheet& sheet) {
  Console& con = s.console;
  const std::vector<std::vector<std::string>> pages = pagesOf(sheet);
  for (std::size_t page = 0;;) {
    con.setTextMode();
    for (const std::string& line : pages[page]) con.line(line);
    con.emptyLine();
    con.prompt(pages.size() > 1 ? " P to change page, W to write .LST and .TEX files, <RETURN> to continue : "
                                : " W to write .LST and .TEX files, <RETURN> to continue : ");
    std::string answer = con.readText(2);
    upcase(answer, 1);
    if (answer == "W ") writeSheetFiles(s, sheet);
    // W also ends here once its files are dealt with, and P on a single page acts like RETURN.
    if (answer != "P " || pages.size() == 1) return;
    page = (page + 1) % pages.size();
  }
}

}  // namespace zarb
