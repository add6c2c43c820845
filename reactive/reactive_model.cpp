#include "reactive/reactive_model.h"

namespace zarb {

bool buildReactiveModel(DeviceList&, Program, ReactiveNetwork& net, ReactiveReport& report) {
  net = ReactiveNetwork{};
  return !report.aborted();
}

}  // namespace zarb
