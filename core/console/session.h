// One run of a program: the circuit, the program's settings and the analysis
// tables, passed by reference to every dialogue.
#pragma once

#include <memory>

#include "core/circuit/device_list.h"
#include "core/circuit/input_function.h"
#include "core/console/console.h"
#include "core/console/profile.h"

namespace zarb {

struct Session {
  Session(const Profile& p, Console& c) : profile(p), console(c) {
    circuit.capacity = p.limits.deviceLimit;
    circuit.nodeLimit = p.limits.nodeLimit;
    circuit.contDeviceLimit = p.limits.contDeviceLimit;
    circuit.pairedSlots = hasTwoSlotDevices(p.program);
  }

  const Profile& profile;
  Console& console;
  DeviceList circuit;
  InputFunction input;      // transient program
  int pointsPlotted = 0;    // transfer-function and transient programs
  int iterationCount = 1;   // transient program
  bool exitRequested = false;
  bool runAborted = false;
  std::unique_ptr<AnalysisStorage> storage;
};

}  // namespace zarb
