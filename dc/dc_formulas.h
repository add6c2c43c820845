// The main menu's F: the voltage and current of every device (or of the
// chosen ones) as formulas in the element symbols.
#pragma once

namespace zarb {

struct Session;

void showDcFormulas(Session& session);

}  // namespace zarb
