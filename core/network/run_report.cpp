#include "core/network/run_report.h"

namespace zarb {

bool endsRun(RunStatus status) {
  switch (status) {
    case RunStatus::ZeroCapacitance:
    case RunStatus::ZeroInductance:
    case RunStatus::ZeroResistance:
    case RunStatus::ZeroGainVoltageSource:
    case RunStatus::ZeroGainCurrentSource:
    case RunStatus::ZeroGbp:
    case RunStatus::SeveralSources: return false;
    default: return true;
  }
}

void RunReport::add(RunStatus status) {
  // The last entry is kept for a final abort, so a run that overflows the
  // list still ends.
  if (count < capacity - 1 || (count == capacity - 1 && endsRun(status))) statuses[static_cast<std::size_t>(count++)] = status;
}

void RunReport::refuse(const ModelOutcome& outcome) {
  if (outcome.status == ModelStatus::Ok) return;
  refusal = outcome;
  add(RunStatus::Refused);
}

bool RunReport::aborted() const {
  for (RunStatus s : list())
    if (endsRun(s)) return true;
  return false;
}

bool RunReport::hasWarnings() const {
  for (RunStatus s : list())
    if (!endsRun(s)) return true;
  return false;
}

}  // namespace zarb
