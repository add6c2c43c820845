// The analysis run of the transfer-function program (the main menu's R): the
// circuit is modelled, its state model built and N(s)/D(s) formed, then the
// sub-menu serves views of that one transfer function until X.
#pragma once

#include "reactive/reactive_model.h"

namespace zarb {

// The engine's limits and rules for the transfer function: ten states, 31
// variables of every kind; zero-valued devices are replaced.
inline constexpr ReactiveRules kTransferRules{
    .scope = {Program::TF, Domain::Laplace},
    .stateLimit = 10,
    .voltageLimit = 31,
    .variableLimit = 31,
    .replacesZeroValues = true,
    .initialValues = false,
};

struct Session;

void runTransferAnalysis(Session& session);

}  // namespace zarb
