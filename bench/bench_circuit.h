// Circuits for the benchmarks: devices appended one after another.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/circuit/device_list.h"

namespace zarb::bench {

inline void addDevice(DeviceList& list, std::string_view code, int from, int to, float value, int cont = 0) {
  Device& d = list.slot(++list.slotCount);
  ++list.deviceCount;
  d.setCode(code);
  d.fromNode = static_cast<std::int16_t>(from);
  d.toNode = static_cast<std::int16_t>(to);
  d.value1 = value;
  d.contDevice = static_cast<std::int16_t>(cont);
}

}  // namespace zarb::bench
