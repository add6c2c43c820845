// The connectivity dialogue before an AC run: warning, repair, Proceed question.
#include "ac/ac_menu.h"
#include "core/console/session.h"
#include "core/network/connectivity.h"

#include <string>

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
    // The node the repair ties to ground, and why it needs it.
    const int m = check.unreachedNode;
    const std::string node = "Node " + std::to_string(m) +
                             (nodeUsed(s.circuit, m) ? " cannot be reached from device #1" : " is used by no device");
    // Tying a node that the walk cannot reach would repeat this warning for
    // ever (or until the slots run out): stop at once.
    if (!check.repairHelps || tieUnreachedNode(s.circuit, m) != RepairStatus::Tied) {
      con.record(" Unable to correct.");
      if (m >= 1 && m <= maxNode) con.line(node);
      s.runAborted = true;  // keep the warning on the screen
      return false;
    }
    con.line(node + ": device " + deviceLabel(s.circuit, s.circuit.deviceCount) + " now ties it to node 0");
    if (!askProceed(con)) return false;
  }
}

}  // namespace zarb
