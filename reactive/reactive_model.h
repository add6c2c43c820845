// Modelling of reactive networks for the transfer-function and transient
// programs: every capacitor, inductor and (transfer function) nonideal op amp
// becomes a source that carries a state variable and an element that gives its
// rate (the s-domain of the device models), from which the engine
// (state_model.h) writes the s-domain equations.
#pragma once

#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"
#include "core/network/run_report.h"
#include "reactive/state_model.h"

namespace zarb {

inline constexpr int kReactiveElementLimit = 100;   // modelled elements
inline constexpr int kReactiveNodeLimit = kModelNodeLimit;  // nodes 0..50

// What a reactive program asks of the engine: the devices it models (a
// catalog column, in the s-domain), its limits and its rules.
struct ReactiveRules {
  ModelScope scope;
  int stateLimit = kMaxStates;  // reactive elements (states)
  int voltageLimit = 0;         // node voltages after the nullators are applied
  int variableLimit = 0;        // every variable: node voltages, state and output norator currents
  // Zero-valued devices are replaced in the list itself by what they are
  // (their code changes, with a warning; a NOA of zero GBP becomes a short
  // from its output to ground) before any other check; the states are then
  // counted with the replacements, before the checks of the modelling.
  bool replacesZeroValues = false;
  // The states' initial values enter (the zero-input response, and the
  // values dependent states hold at t = 0+).
  bool initialValues = false;
};

// The modelled network of one run, in the s-domain (model_network.h: the
// states, their rate and drive elements and the input).
struct ReactiveNetwork {
  ModelNetwork network;
  int outputElement = 0;  // always the output device's element
  int outputNorator = 0;  // the norator whose current is the output and gets a variable of its own; 0 = none
};

// Rewrites the circuit (its output selection included) into net. A NOA is
// the one-pole op amp with DC gain A0 and gain-bandwidth product GBP,
// drawing no input current. Every check runs and every status that applies
// goes to the report in print order; with several independent sources the
// last one is the input and a warning names the ones set to zero. Returns
// !report.aborted(). Nothing is written beyond 100 elements or node 50.
bool buildReactiveModel(DeviceList& list, const ReactiveRules& rules, ReactiveNetwork& net, RunReport& report);

}  // namespace zarb
