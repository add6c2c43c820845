// The transient program's analysis tables: the modelled network, the state
// model and its polynomials, built once when the sub-menu opens and read by
// every command of it.
#pragma once

#include <memory>

#include "core/console/profile.h"
#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "reactive/transfer_function.h"

namespace zarb {

struct Session;

struct TransientRun {
  StateModel model;
  TransferFunction tf;
  AdjugateTerms terms;
};

struct TransientStorage : AnalysisStorage {
  ReactiveNetwork network;
  TransientRun run;
};

std::unique_ptr<AnalysisStorage> allocateTransientStorage();
TransientStorage& transientStorage(Session& session);

// Builds the state model and its polynomials from the session's circuit.
// On failure the messages are printed, runAborted is set and false returned.
bool buildTransientRun(Session& session);

// The R command: builds the run once, then the sub-menu until X.
void transientMenu(Session& session);

}  // namespace zarb
