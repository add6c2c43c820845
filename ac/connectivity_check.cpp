// The connectivity dialogue before an AC run: warning, repair, Proceed question.
#include "ac/ac_menu.h"
#include "core/console/session.h"
#include "core/network/connectivity.h"

namespace zarb {
namespace {

// " Proceed [Y/N]? " until Y or N.
bool askProceed(Console& con) {
  for (;;) {
    con.print("(A,\\)", {" Proceed [Y/N]? "});
    std::string answer = con.readText(1);
    char c = upcaseChar(answer[0]);
    if (c == 'N') return false;
    if (c == 'Y') return true;
  }
}

}  // namespace

bool checkConnectivity(Session& s) {
  Console& con = s.console;
  const int maxNode = connectivityMaxNode(s.circuit);
  for (;;) {
    ConnectivityCheck check = checkConnectivityOnce(s.circuit, maxNode);
    if (check.verdict == Connectivity::Connected) return true;
    con.line(" ");
    con.line(check.verdict == Connectivity::NoncontinuousNode ? "WARNING: There exists a noncontinuous node!"
                                                               : "WARNING: Unconnected branche(s)!");
    // Tying a node that the walk cannot reach would repeat this warning for
    // ever (or until the slots run out): stop at once.
    if (!check.repairHelps || tieUnreachedNode(s.circuit, check.unreachedNode) != RepairStatus::Tied) {
      con.record(" Unable to correct.");
      s.runAborted = true;  // keep the warning on the screen
      return false;
    }
    if (!askProceed(con)) return false;
  }
}

}  // namespace zarb
