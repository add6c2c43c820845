// Where a transient deck starts when its .tran card has no uic, as a SPICE
// simulator starts it: from the DC operating point at t = 0, the input at its
// value then, every capacitor open and every inductor shorted. The suite's
// own DC solution (exact, rounded once) gives each capacitor's voltage and
// each inductor's current.
#pragma once

#include <cstdint>

#include "core/circuit/device_list.h"

namespace zarb {

enum class OperatingPointStatus : std::uint8_t {
  Ok,
  NoSolution,    // the DC network has no unique solution (a node reached only through capacitors, ...)
  TooLarge,      // the DC network needs more than the DC solution holds
  OutOfRange,    // a value beyond the 32-bit reals of the circuit files
};

// list: a transient circuit whose one live source (VS or CS) is the input,
// which is inputAtZero at t = 0. On Ok each CAP's value2 is its voltage and
// each IND's value2 its current at the operating point; otherwise list is as
// it was.
OperatingPointStatus startFromOperatingPoint(DeviceList& list, double inputAtZero);

}  // namespace zarb
