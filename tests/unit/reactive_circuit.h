// Circuits for the reactive-analysis tests: a transfer-function or transient
// device list with its output selection, and one run of the library.
#pragma once

#include <vector>

#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "reactive/transfer_function.h"
#include "tests/unit/test_circuit.h"

namespace zarb::test {

inline DeviceList reactiveList(const std::vector<Dev>& devs, int outputDevice, int outputKind) {
  DeviceList list = makeList(devs, false);
  list.capacity = 40;
  list.output = {static_cast<std::int16_t>(outputDevice), static_cast<std::int16_t>(outputKind)};
  return list;
}

inline constexpr int kVoltage = 1;
inline constexpr int kCurrent = 2;

// Modelling and the exact analysis, as a run does them; model and tf are
// copies of the analysis' own.
struct ReactiveRun {
  ReactiveNetwork net;
  ReactiveAnalysis analysis;
  StateModel model;
  TransferFunction tf;
  ReactiveReport report;
  bool ok = false;

  ReactiveRun(DeviceList& list, Program program) {
    ok = buildReactiveModel(list, program, net, report) &&
         analyseReactive(net, list.output, program, analysis, report);
    model = analysis.model;
    tf = analysis.tf;
  }
};

}  // namespace zarb::test
