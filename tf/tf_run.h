// The analysis run of the transfer-function program (the main menu's R): the
// circuit is modelled, its state model built and N(s)/D(s) formed, then the
// sub-menu serves views of that one transfer function until X.
#pragma once

namespace zarb {

struct Session;

void runTransferAnalysis(Session& session);

}  // namespace zarb
