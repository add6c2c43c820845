// The analysis run of the transfer-function program (the main menu's R): the
// circuit is modelled, its state model built and N(s)/D(s) formed, then the
// sub-menu serves views of that one transfer function until X.
#pragma once

#include <string>

namespace zarb {

class Console;
struct Session;
struct TransferFunction;

void runTransferAnalysis(Session& session);

// The G command: asks for a frequency and writes the gain in dB and the phase
// there. Where N(jw) or D(jw) is exactly 0 the gain is written as minus or
// plus infinity (undefined where both are) and the phase as undefined.
void gainAtFrequency(Console& con, const TransferFunction& tf);

}  // namespace zarb
