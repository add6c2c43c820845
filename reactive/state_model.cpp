#include "reactive/state_model.h"

namespace zarb {

bool buildStateModel(const ReactiveNetwork&, const OutputSelection&, Program, StateModel& model,
                     ReactiveReport& report) {
  model = StateModel{};
  return !report.aborted();
}

}  // namespace zarb
