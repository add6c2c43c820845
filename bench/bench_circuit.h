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

// Circuits at the DC and AC programs' capacity (40 devices, 50 slots).
class CapacityBuilder {
 public:
  explicit CapacityBuilder(bool ac) {
    list_.capacity = ac ? 50 : 40;
    list_.pairedSlots = ac;
    clearCircuit(list_);
    list_.frequency = 1000.0f;
  }
  void add(std::string_view code, int from, int to, float value, int cont = 0) {
    addDevice(list_, code, from, to, value, cont);
  }
  int count() const { return list_.deviceCount; }
  const DeviceList& list() const { return list_; }

 private:
  DeviceList list_;
};

// A source into node 1, series elements on to the last node, and shunts to
// ground from every node until the list is full: the largest voltage systems
// (DC 30 node voltages, AC 25 complex ones).
inline DeviceList capacityChain(bool ac) {
  CapacityBuilder b(ac);
  const int last = ac ? 25 : 30, devices = ac ? 50 : 40;
  b.add("VS ", 1, 0, 10.0f);
  for (int n = 1; n < last; ++n) b.add(ac && n % 2 ? "IND" : "RES", n, n + 1, ac && n % 2 ? 0.1f : 100.0f);
  for (int n = last; b.count() < devices; n = n > 1 ? n - 1 : last)
    b.add(ac && n % 2 ? "CAP" : "RES", n, 0, ac && n % 2 ? 1e-6f : 1000.0f);
  return b.list();
}

}  // namespace zarb::bench
