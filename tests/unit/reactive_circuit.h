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

// Modelling, state model and polynomials, as a run does them.
struct ReactiveRun {
  ReactiveNetwork net;
  StateModel model;
  TransferFunction tf;
  AdjugateTerms terms;
  ReactiveReport report;
  bool ok = false;

  ReactiveRun(DeviceList& list, Program program) {
    ok = buildReactiveModel(list, program, net, report) &&
         buildStateModel(net, list.output, program, model, report) &&
         computeTransferFunction(model, program, tf, terms, report);
  }
};

}  // namespace zarb::test
