// The transient program's analysis tables: the modelled network and its exact
// analysis, built once when the sub-menu opens and read by
// every command of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/console/profile.h"
#include "tr/expansion_memo.h"
#include "reactive/reactive_model.h"
#include "reactive/reactive_analysis.h"
#include "reactive/transfer_function.h"

namespace zarb {

struct Session;

// The engine's limits and rules for the transient responses: nine states, 30
// node voltages; the initial values enter.
inline constexpr ReactiveRules kTransientRules{
    .scope = {Program::TR, Domain::Laplace},
    .stateLimit = 9,
    .voltageLimit = 30,
    .variableLimit = kModelNodeLimit + kMaxStates + 1,
    .replacesZeroValues = false,
    .initialValues = true,
};

struct TransientStorage : AnalysisStorage {
  ReactiveNetwork network;
  ReactiveAnalysis analysis;  // the exact analysis of the run
  ExpansionMemo expansions;   // of the run's responses
};

std::unique_ptr<AnalysisStorage> allocateTransientStorage();
TransientStorage& transientStorage(Session& session);

// The line that tells to what the initial values of dependent states were
// made consistent: "... v3 = 0.5000 v4 = 0.5000" (v: a capacitor voltage,
// i: an inductor current, by device number).
std::string consistentStateLine(const std::vector<ConsistentState>& states);

// Builds the exact analysis from the session's circuit; a line (and a pause)
// follows for initial values made consistent.
// On failure the messages are printed, runAborted is set and false returned.
bool buildTransientRun(Session& session);

// The R command: builds the run once, then the sub-menu until X.
void transientMenu(Session& session);

}  // namespace zarb
