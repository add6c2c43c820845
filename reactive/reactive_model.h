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

// The modelled network of one run. Element k is device k for k up to
// deviceCount; driveState marks the source that carries a state, rateState the
// element whose current (a state norator) or voltage (an inductor's current
// source) gives its derivative, and re holds the value the derivative is
// divided by (capacitance, 1/GBP, inductance) on those elements. Where a
// value is the reciprocal of a stored one, im holds the stored value itself,
// so that the exact analysis sees it: the GBP on a NOA's rate norator, the
// gain on a VCS's resistor (a conductance).
struct ReactiveNetwork {
  ModelNetwork network;
  int inputElement = 0;   // the element through which the unit input is applied; 0 = no source
  int outputElement = 0;  // always the output device's element
  int outputNorator = 0;  // the norator whose current is the output and gets a variable of its own; 0 = none
  int stateCount = 0;
  StateVector x0{};       // transient: v(0) of each CAP, i(0) of each IND, at its state number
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
