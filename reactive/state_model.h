// The state equations x' = A x + B u, y = C x + D u of the modelled reactive
// network, found by superposition: the resistive network that remains is
// factored once and solved once for each state source and once for the input,
// each time with a unit value in that source and zero in all others.
#pragma once

#include <array>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "reactive/reactive_messages.h"
#include "reactive/reactive_model.h"

namespace zarb {

// The limits of the nodal system: the transfer-function program counts every
// variable (node voltages, state norator currents, the output norator's
// current), the transient program its node voltages only.
inline constexpr int kTransferVariableLimit = 31;
inline constexpr int kTransientVoltageLimit = 30;
inline constexpr int kStateVariableLimit = kTransientVoltageLimit + kMaxStates + 1;  // room for either

using StateMatrix = std::array<std::array<double, kMaxStates + 1>, kMaxStates + 1>;  // [row][column], from 1

// Every index from 1 (state numbers); entries beyond order are 0.
struct StateModel {
  int order = 0;
  StateVector x0{};  // initial state (transient)
  StateMatrix a{};   // a[m][s]: rate of change of state m per unit of state s
  StateVector b{};   // b[m]: rate of change of state m per unit input
  StateVector c{};   // c[s]: output per unit of state s
  double d = 0.0;    // output per unit input
};

// Fills model from the network of buildReactiveModel and the output
// selection. Merge failures, too many variables and a singular system go to
// the report (with the program's wording); returns !report.aborted(). Values
// that are rounding residue of an exact zero (for example the voltage of a
// zeroed source) are set to 0.
bool buildStateModel(const ReactiveNetwork& net, const OutputSelection& output, Program program,
                     StateModel& model, ReactiveReport& report);

}  // namespace zarb
