// Modelling of reactive networks for the transfer-function and transient
// programs: every capacitor, inductor and (transfer function) nonideal op amp
// becomes a source that carries a state variable and an element that gives its
// rate, from which the engine (state_model.h) writes the s-domain equations.
#pragma once

#include <array>
#include <cstdint>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"
#include "reactive/reactive_messages.h"
#include "reactive/state_model_types.h"

namespace zarb {

inline constexpr int kTransientMaxStates = 9;
inline constexpr int kReactiveElementLimit = 100;   // modelled elements
inline constexpr int kReactiveNodeLimit = kModelNodeLimit;  // nodes 0..50

// The modelled network of one run, in the s-domain (model_network.h: the
// states, their rate and drive elements and the input).
struct ReactiveNetwork {
  ModelNetwork network;
  int outputElement = 0;  // always the output device's element
  int outputNorator = 0;  // the norator whose current is the output and gets a variable of its own; 0 = none
};

// Rewrites the circuit (its output selection included) into net. program is
// Program::TF or Program::TR. The transfer-function program first replaces
// zero-valued devices in the list itself by what they are (their code
// changes, with a warning; a NOA of zero GBP becomes a short from its output
// to ground), before any other check, and models a NOA as the one-pole op amp with DC gain A0 and gain-bandwidth
// product GBP, drawing no input current. Every check runs and every message
// that applies goes to the report in print order; with several independent
// sources the last one is the input and a line names the ones set to zero.
// Returns !report.aborted().
// Nothing is written beyond 100 elements, node 50 or 10 states.
bool buildReactiveModel(DeviceList& list, Program program, ReactiveNetwork& net, ReactiveReport& report);

}  // namespace zarb
