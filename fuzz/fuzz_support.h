// What the fuzz targets share: the four programs' profiles, an empty circuit
// of each, and a check that stops the run with a message (libFuzzer then
// keeps the input that broke it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/circuit/device_list.h"
#include "core/console/profile.h"
#include "programs/profiles.h"

namespace zarb::fuzz {

inline const Profile* const kProfiles[] = {&dcProfile(), &acProfile(), &tfProfile(), &trProfile()};

// The circuit a program starts with: its capacity and limits, no devices.
inline DeviceList emptyCircuit(const Profile& p) {
  DeviceList list;
  list.capacity = p.limits.deviceLimit;
  list.pairedSlots = hasTwoSlotDevices(p.program);
  list.nodeLimit = p.limits.nodeLimit;
  list.contDeviceLimit = p.limits.contDeviceLimit;
  clearCircuit(list);
  return list;
}

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) { return {data, size}; }

}  // namespace zarb::fuzz
