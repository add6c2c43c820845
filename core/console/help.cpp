// The help page of the entry dialogue: valid devices, commands and circuit rules.
#include <string>

#include "core/circuit/device_catalog.h"
#include "core/console/editor.h"
#include "core/console/page.h"
#include "core/console/session.h"

namespace zarb {
namespace {

// The second column starts at the 42nd character of the record.
constexpr std::size_t kSecondColumn = 41;

// Looks the code up for the given program; when findDevice returns null, the result is still the
// code followed by " = ", with no description.
std::string deviceText(std::string_view code, Program program) {
  const CatalogEntry* e = findDevice(code, program);
  std::string text(code);
  text += " = ";
  if (e) text += e->helpText;
  return text;
}

}  // namespace

void showHelp(Session& s) {
  Console& con = s.console;
  const Profile& p = s.profile;
  con.setTextMode();
  con.print("(32X,A)", {"VALID DEVICES"});
  for (const HelpPair& pair : p.helpDevices) {
    std::string rec(1, ' ');
    rec += deviceText(pair.left, p.program);
    // A pair with an empty right side gives a record with the left device alone, without padding.
    if (!pair.right.empty()) {
      // The leading blank counts toward the column: a left text of 20 characters makes a record of
      // 21, padded to 41, so the right text starts at the 42nd. The max keeps resize from cutting
      // a left text that already runs past the column; the right text then follows it directly.
      rec.resize(std::max(rec.size(), kSecondColumn), ' ');
      rec += deviceText(pair.right, p.program);
    }
    con.record(rec);
  }
  con.emptyLine();
  con.print("(32X,A)", {"VALID COMMANDS"});
  con.print("(A,A)", {" END : Ends the list,  BCK : Backs up one device", ",  HLP : Reprints this table"});
  con.emptyLine();
  const PageItem limits[] = {p.helpLimitsLine};
  showPage(s, limits);
  con.line("* \"From node\" is the same \"+ node\", \"To node\" is the same as \"- node\"");
  con.line("* Voltages: \"From node\" - \"To node\", Currents: from \"+ node\" to \"- node\"");
  con.line("* The circuit must contain a ground node (labeled 0)");
  con.line("* Node numbers must be consecutive. If there is node N, " + std::string(p.helpConsecutiveNodes));
  con.line("* A controlling device may control several sources. Controlling devices for");
  con.line("  controlled sources: " + std::string(p.helpControllingDevices));
  showPage(s, p.helpExtraLines);
  con.setCursor(p.helpPromptRow, 1);
  con.prompt(" Press <RETURN> to continue ");
  // The line read is discarded, so whatever is typed before RETURN has no effect here.
  con.readLine();
  con.setTextMode();
}

}  // namespace zarb
