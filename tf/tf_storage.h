// The working tables of the transfer-function program, allocated once at
// start-up: what one analysis run builds (modelled network, state model,
// transfer function, exact and rounded) and keeps while its sub-menu is open. The plot record
// lives in the plot layer's tables.
#pragma once

#include <memory>

#include "core/console/profile.h"
#include "core/exact/root_memo.h"
#include "reactive/reactive_model.h"
#include "reactive/reactive_analysis.h"
#include "reactive/transfer_function.h"
#include "tf/elapsed_time.h"

namespace zarb {

struct Session;

struct TfStorage : AnalysisStorage {
  ReactiveNetwork network;
  ReactiveAnalysis analysis;
  TransferFunction transfer;  // analysis.tf
  ElapsedTime elapsed;  // of the last run
  RootMemo roots;       // of the run's polynomials, for P, Z and L
};

std::unique_ptr<AnalysisStorage> allocateTfStorage();
TfStorage& tfStorage(Session& session);

}  // namespace zarb
