// The editor menu.
#include "core/console/editor.h"

#include "core/console/page.h"
#include "core/console/session.h"

namespace zarb {
namespace {

// The command typed at the editor page: a letter alone in a two-character
// answer, or (transient program) the first character of the line.
char readEditorCommand(Session& s) {
  // Both ways turn an empty line into a blank, which the menu takes as M. "MX" gives 'M' when the
  // first character decides, otherwise '?'.
  Console& con = s.console;
  con.prompt(" Enter command: ");
  if (s.profile.editorReadsFirstCharacter) {
    std::string line = con.readLine();
    return upcaseChar(line.empty() ? ' ' : line[0]);
  }
  std::string answer = con.readText(2);
  if (answer[1] != ' ') return '?';  // longer answers are no command
  return upcaseChar(answer[0]);
}

void showEditorPage(Session& s) {
  Console& con = s.console;
  const Profile& p = s.profile;
  con.setTextMode();
  // The profile's title format must have an A descriptor for this text, or formatRecord aborts.
  con.print(p.editorTitleFormat, {"E D I T O R"});
  con.emptyLine();
  p.pageHook(s, "count");
  con.emptyLine();
  showPage(s, p.editorStatus);
  con.line("M = Modify the existing list [Default]");
  con.line("A = Add to list");
  for (const EditorCommand& extra : p.editorCommands) con.line(extra.menuLine);
  con.line("D = Delete list ");
  con.line("X = Exit the editor ");
  con.emptyLine();
}

// Anything but a clear yes keeps the list, an empty line included. "yes" confirms only under the
// leading-Y rule; the other rule sees "ye" and refuses.
bool confirmDelete(Session& s) {
  Console& con = s.console;
  con.prompt(" Are you sure (Y/N) ? ");
  if (s.profile.deleteConfirmsOnLeadingY) {
    std::string line = con.readLine();
    return !line.empty() && upcaseChar(line[0]) == 'Y';
  }
  std::string answer = con.readText(2);
  return answer == "Y " || answer == "y ";
}

}  // namespace

void circuitEditor(Session& s) {
  bool exitEditor = false;
  while (!exitEditor) {
    // An empty list has nothing to modify, so entry starts without the menu. Leaving entry with
    // the list still empty sets exitEditor, which ends this loop instead of asking forever.
    if (s.circuit.deviceCount == 0) {
      addToList(s, exitEditor);
      continue;
    }
    showEditorPage(s);
    char command = readEditorCommand(s);
    switch (command) {
      case 'M':
      case ' ': modifyMode(s, exitEditor); break;
      case 'A':
        if (!s.circuit.full()) addToList(s, exitEditor);
        break;
      case 'D':
        if (confirmDelete(s)) {
          clearCircuit(s.circuit);
          if (s.profile.afterDeleteList) s.profile.afterDeleteList(s);
          addToList(s, exitEditor);
        }
        break;
      case 'X': exitEditor = true; break;
      default:
        // Keys are compared with an upper-case command, and an extra command on M, A, D, X or
        // blank would never be reached.
        for (const EditorCommand& extra : s.profile.editorCommands)
          if (extra.key == command) extra.action(s);
        break;
    }
  }
}

}  // namespace zarb
