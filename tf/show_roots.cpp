#include "tf/show_roots.h"

#include "core/console/console.h"

namespace zarb {

RootStatus showRoots(Console& con, const ExactPolynomial& p, RootSelection which) {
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
    status = accurateRoots(p, roots);
    if (status != RootStatus::Ok) {
      con.line("Algorithm could not find factors");
    } else {
      con.line(heading);
      con.emptyLine();
      for (int i = 0; i < roots.count; ++i)
        con.print("(1X, G10.4, '    +    j * ', G10.4)",
                  {roots.re[static_cast<std::size_t>(i)], roots.im[static_cast<std::size_t>(i)]});
    }
  }
  con.emptyLine();
  con.prompt(" Press <RETURN> to continue");
  con.readLine();
  return status;
}

}  // namespace zarb
