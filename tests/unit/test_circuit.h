// Small circuits for tests: a list of devices written as table rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/circuit/device_list.h"

namespace zarb::test {

// One device of a test circuit; in an AC list the code "+" is the companion
// slot of the XFM or ML before it.
struct Dev {
  const char* code;
  int from = 0;
  int to = 0;
  float v1 = 0.0f;
  float v2 = 0.0f;
  int cont = 0;
  int out = 0;
};

// One device with its fields; the code is blank padded.
inline Device makeDevice(std::string_view code, int from, int to, float v1 = 0.0f, float v2 = 0.0f, int cont = 0,
                         int out = 0, float v3 = 0.0f) {
  Device d;
  d.setCode(code);
  d.fromNode = static_cast<std::int16_t>(from);
  d.toNode = static_cast<std::int16_t>(to);
  d.outNode = static_cast<std::int16_t>(out);
  d.contDevice = static_cast<std::int16_t>(cont);
  d.value1 = v1;
  d.value2 = v2;
  d.value3 = v3;
  return d;
}

inline DeviceList makeList(const std::vector<Dev>& devs, bool ac, float omega = 1.0f) {
  DeviceList list;
  list.capacity = ac ? 50 : 40;
  list.pairedSlots = ac;
  list.frequency = omega;
  int s = 0;
  for (const Dev& d : devs) {
    Device& slot = list.slot(++s);
    if (std::string(d.code) != "+") {
      slot.setCode(d.code);
      ++list.deviceCount;
    }
    slot.fromNode = static_cast<std::int16_t>(d.from);
    slot.toNode = static_cast<std::int16_t>(d.to);
    slot.outNode = static_cast<std::int16_t>(d.out);
    slot.value1 = d.v1;
    slot.value2 = d.v2;
    slot.contDevice = static_cast<std::int16_t>(d.cont);
  }
  list.slotCount = static_cast<std::int16_t>(s);
  return list;
}

}  // namespace zarb::test
