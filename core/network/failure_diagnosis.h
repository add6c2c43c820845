// Why a circuit has no nodal solution, told in terms of its devices: after a
// run fails on a singular system, the circuit is searched for the causes a
// user can mend. The search looks at the devices as they are connected, not
// at the modelled network, so what it names is what the device table shows.
#pragma once

#include <array>
#include <cstdint>

#include "core/circuit/device_list.h"

namespace zarb {

enum class DiagnosisKind : std::uint8_t {
  None,              // nothing found
  NodeGap,           // nodes: node numbers below the highest that no device uses
  FloatingGroup,     // nodes: a group joined to ground by no device at all
  CurrentOnlyGroup,  // nodes: a group joined to the rest only through current sources or
                     // norators (also a VCS, CCS or op-amp output); devices: those that join it
  VoltageLoop,       // devices: a loop of voltage sources, short circuits, nullators, norators,
                     // VVS and CVS outputs and op-amp outputs, in the order of the loop
};

inline constexpr int kDiagnosisListCapacity = kMaxSlots + 1;

struct FailureDiagnosis {
  DiagnosisKind kind = DiagnosisKind::None;
  std::array<std::int16_t, kDiagnosisListCapacity> nodes{};
  int nodeCount = 0;
  std::array<std::int16_t, kDiagnosisListCapacity> devices{};
  int deviceCount = 0;
};

// Which failure is being explained: a loop of voltage-defined devices is
// looked for first after a norator-current failure, last after the others.
enum class FailureKind : std::uint8_t { NodeVoltages, NoratorCurrents };

// The first cause found, in the order gap, floating group, group tied only
// through current sources, loop (the loop first for NoratorCurrents). Devices
// whose code the catalog does not know, and circuits whose nodes lie outside
// 0..50, are not judged (None).
FailureDiagnosis diagnoseFailure(const DeviceList& list, FailureKind failure);

}  // namespace zarb
