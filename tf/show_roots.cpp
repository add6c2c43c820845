/*
 * Prints the roots of one exact polynomial as a page that waits for RETURN, and words the root
 * finder's failures. showRoots asks the memo for the roots unless the polynomial is constant, and
 * the status it returns decides whether transferMenu redraws its menu.
 */
#include "tf/show_roots.h"

#include "core/console/console.h"

namespace zarb {

// Ok would get the factors message too, so callers test for Ok first.
std::string_view rootStatusLine(RootStatus status) {
  return status == RootStatus::BeyondRange ? "Root beyond the double-precision range" : "Algorithm could not find factors";
}

RootStatus showRoots(Console& con, const ExactPolynomial& p, RootSelection which, RootMemo& memo) {
  con.line("Please stand by ...");
  const bool poles = which == RootSelection::Poles;
  const std::string_view heading = poles ? "Poles of the system :" : "Zeros of the system :";
  const int degree = exactDegree(p);
  RootStatus status = RootStatus::Ok;
  con.emptyLine();
  if (degree <= 0) {
    con.line(heading);
    con.emptyLine();
    con.line("None found");
  } else {
    RootList roots;
    status = memo.roots(p, roots);
    // BeyondRange still lists the roots: the flag of each root picks its numbers or the message
    // line.
    if (status != RootStatus::Ok && status != RootStatus::BeyondRange) {
      con.line(rootStatusLine(status));
    } else {
      con.line(heading);
      con.emptyLine();
      for (int i = 0; i < roots.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (roots.beyondRange[k])
          con.line(rootStatusLine(RootStatus::BeyondRange));
        else
          con.print("(1X, G10.4, '    +    j * ', G10.4)", {roots.re[k], roots.im[k]});
      }
      if (status == RootStatus::BeyondRange) status = RootStatus::Ok;  // shown all the same
    }
  }
  con.emptyLine();
  con.prompt(" Press <RETURN> to continue");
  con.readLine();
  return status;
}

}  // namespace zarb
