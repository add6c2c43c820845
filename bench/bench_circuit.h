// Circuits for the benchmarks, built device by device.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/circuit/device_list.h"

namespace zarb::bench {

// Appends a device of one slot with its two nodes and first value.
inline void addDevice(DeviceList& list, std::string_view code, int from, int to, float value) {
  Device& d = list.slot(++list.slotCount);
  ++list.deviceCount;
  d.setCode(code);
  d.fromNode = static_cast<std::int16_t>(from);
  d.toNode = static_cast<std::int16_t>(to);
  d.value1 = value;
}

}  // namespace zarb::bench
